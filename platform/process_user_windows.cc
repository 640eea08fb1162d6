#include "platform/process_user.h"

// Windows has no user ids and no switch of user within a process: a run
// acts as whoever starts it.
RunUserFacts ReadRunUserFacts() {
  RunUserFacts facts;
  facts.HasUserIds = false;
  return facts;
}

bool SwitchProcessUser(uint32_t, uint32_t, const std::vector<uint32_t>&) {
  return false;
}
