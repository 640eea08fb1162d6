/*
 * Splits the UTF-16 command line anew and turns each unit into one byte, through a reverse table
 * built from GlyphOf.
 */
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <map>

#include "platform/command_arguments.h"
#include "text/code_page.h"

std::vector<std::string> CommandArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // When the split fails, the runtime's argv serves as it is, unconverted.
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  static const std::map<wchar_t, char> byteOf = [] {
    std::map<wchar_t, char> map;
    for (int b = 0x80; b <= 0xFF; ++b) {
      map[static_cast<wchar_t>(GlyphOf(static_cast<unsigned char>(b)))] = static_cast<char>(b);
    }
    return map;
  }();
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    std::string argument;
    for (const wchar_t* c = wide[i]; *c != L'\0'; ++c) {
      if (*c < 0x80) {
        argument += static_cast<char>(*c);
      } else {
        const auto found = byteOf.find(*c);
        // A character beyond 16 bits is two units, so it gives two question marks.
        argument += found == byteOf.end() ? '?' : found->second;
      }
    }
    arguments.push_back(argument);
  }
  // The pointers and their strings are one block, freed together.
  LocalFree(wide);
  return arguments;
}
