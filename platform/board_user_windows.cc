#include "platform/board_user.h"

// Windows has no switch of user within a process: a run acts as whoever
// starts it.
RunUser PlanRunUser() {
  return RunUser();
}

// Only a plan that keeps the user can be carried out here.
bool TakeRunUser(const RunUser& user) {
  return user.Kind != RunUserKind::Unknown && user.Kind != RunUserKind::BoardUser;
}
