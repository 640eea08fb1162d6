#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <map>

#include "platform/command_arguments.h"
#include "text/code_page.h"

namespace {

// `wide` in code page 437: each character that code page has becomes its
// byte, any other "?".
std::string InCodePage437(const wchar_t* wide) {
  static const std::map<wchar_t, char> byteOf = [] {
    std::map<wchar_t, char> map;
    for (int b = 0x80; b <= 0xFF; ++b) {
      map[static_cast<wchar_t>(GlyphOf(static_cast<unsigned char>(b)))] = static_cast<char>(b);
    }
    return map;
  }();
  std::string bytes;
  for (const wchar_t* c = wide; *c != L'\0'; ++c) {
    if (*c < 0x80) {
      bytes += static_cast<char>(*c);
    } else {
      const auto found = byteOf.find(*c);
      bytes += found == byteOf.end() ? '?' : found->second;
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(InCodePage437(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool TypedCommandTail(std::string& tail) {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) return false;
  // The program name, as CommandLineToArgvW reads it: a double quote
  // quotes it to the next one; unquoted, a blank or a tab ends it.
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  tail = InCodePage437(line);
  return true;
}
