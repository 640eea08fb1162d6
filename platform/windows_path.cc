/*
 * Turns code page 437 paths into UTF-16 and turns away those that Windows would take for a device
 * or read under another name. Both public functions widen the path and hand it to Check, which
 * walks it component by component; WindowsPath accepts the answer None, while NamesDevice asks
 * whether it was Device. Nothing is kept between calls.
 */
#include "platform/windows_path.h"

#include <string_view>

#include "text/code_page.h"

namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

wchar_t UpperAscii(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameAscii(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Windows takes these names for devices in any folder, whatever follows the
// first dot.
bool IsDeviceName(std::wstring_view name) {
  // Without a dot find gives npos and substr keeps the whole name; "CON .TXT" becomes "CON " here
  // and "CON" after the next line.
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (SameAscii(name, device)) return true;
  }
  if (name.size() != 4) return false;
  const std::wstring_view stem = name.substr(0, 3);
  if (!SameAscii(stem, L"COM") && !SameAscii(stem, L"LPT")) return false;
  // The superscript digits count as digits here.
  const wchar_t digit = name[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

enum class Refusal { None, Device, AlteredName };

Refusal Check(const std::wstring& path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == L'.' || path[2] == L'?') && IsSeparator(path[3])) {
    return Refusal::Device;
  }
  size_t start = 0;
  // A drive ("C:") is not a name.
  if (path.size() >= 2 && path[1] == L':') start = 2;
  Refusal refusal = Refusal::None;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view name = std::wstring_view(path).substr(start, end - start);
    if (!name.empty() && name != L"." && name != L"..") {
      if (IsDeviceName(name)) return Refusal::Device;
      // The walk goes on after this, because a device further along outranks it: "DIR.\NUL" is
      // Device, not AlteredName.
      if (name.back() == L'.' || name.back() == L' ') refusal = Refusal::AlteredName;
    }
    // After the last component this is size() + 1, which ends the loop; a closing separator leaves
    // one empty name, which is skipped.
    start = end + 1;
  }
  return refusal;
}

std::wstring Wide(const std::string& hostPath) {
  const std::u16string utf16 = NameToUtf16(hostPath);
  return std::wstring(utf16.begin(), utf16.end());
}

}  // namespace

bool WindowsPath(const std::string& hostPath, std::wstring& wide) {
  wide.clear();
  if (hostPath.empty()) return false;
  std::wstring path = Wide(hostPath);
  if (Check(path) != Refusal::None) return false;
  wide = std::move(path);
  return true;
}

bool NamesDevice(const std::string& hostPath) {
  return Check(Wide(hostPath)) == Refusal::Device;
}
