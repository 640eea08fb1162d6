/*
 * Sends UTF-8 text to the Windows handle beneath a C stream, by a route that depends on whether
 * that handle is a console. Console text is converted to UTF-16; for other handles, reports are
 * re-encoded in a code page and documents pass as bytes. Both entry points flush the stream first,
 * because their own output bypasses its buffer and would otherwise come out ahead of text still
 * held there.
 */
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/text_output.h"

namespace {

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Invalid UTF-8 comes out as U+FFFD.
std::wstring Utf16Of(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // Given no buffer, the first call only returns the length needed; the second fills the string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // At most 1 MiB goes in one call. A short write resumes after the bytes taken, and a failed or
    // empty one drops the rest.
    const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : 1u << 20);
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

// The console takes a limited number of characters a call.
void WriteToConsole(HANDLE handle, std::string_view utf8) {
  const std::wstring wide = Utf16Of(utf8);
  size_t done = 0;
  while (done < wide.size()) {
    const DWORD chunk = static_cast<DWORD>(wide.size() - done < 8192 ? wide.size() - done : 8192);
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      return;
    }
    done += written;
  }
}

// `utf8` in the console's output code page, "\n" as CR LF.
std::string InConsoleCodePage(std::string_view utf8) {
  std::wstring wide;
  for (const wchar_t c : Utf16Of(utf8)) {
    // A CR already in front is not doubled: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (c == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
    wide += c;
  }
  // WideCharToMultiByte treats a length of 0 as an error, so an empty text ends here.
  if (wide.empty()) return std::string();
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) codePage = GetOEMCP();
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

void WriteText(std::FILE* stream, std::string_view text) {
  std::fflush(stream);
  const HANDLE handle = HandleOf(stream);
  if (IsConsole(handle)) {
    WriteToConsole(handle, text);
  } else {
    WriteBytes(handle, InConsoleCodePage(text));
  }
}

void WriteUtf8Document(std::FILE* stream, std::string_view document) {
  std::fflush(stream);
  const HANDLE handle = HandleOf(stream);
  if (IsConsole(handle)) {
    WriteToConsole(handle, document);
  } else {
    WriteBytes(handle, document);
  }
}
