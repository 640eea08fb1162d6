/*
 * Passes bytes unchanged to the stream and flushes it after each write.
 */
#include "platform/text_output.h"

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void WriteUtf8Document(std::FILE* stream, std::string_view document) {
  WriteText(stream, document);
}
