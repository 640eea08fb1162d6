/*
 * Reduces host file names to upper-case DOS names of at most eight bytes, a dot and three more,
 * and numbers an alias such as SHAREW~1 for a name that does not fit. ReadDosName cuts down a name
 * as written in a path, while MakeDosNameTable takes a folder's names in order and records which
 * of them answers to which DOS name. NeedsDosNameTable tells beforehand whether a name calls for
 * that table.
 */
#include "board/dos_names.h"

#include <algorithm>
#include <utility>

#include "board/folded_names.h"

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') kept.push_back(c);
  }
  return kept;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = FoldCase(c);
  return upper;
}

}  // namespace

// Blanks go first, so the lengths count only what is left, and the case stays as written. For
// Wildcard and Refused, `name` holds the whole text without blanks, not cut.
DosNameKind ReadDosName(std::string_view written, std::string& name) {
  name.clear();
  for (const char c : written) {
    if (c != ' ') name.push_back(c);
  }
  for (const char c : name) {
    if (c == '*' || c == '?') return DosNameKind::Wildcard;
  }
  if (name == ".") return DosNameKind::Here;
  if (name == "..") return DosNameKind::Up;
  size_t dot = name.size();
  int dots = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '.') continue;
    if (dots++ == 0) dot = i;
  }
  if (dots > 1) return DosNameKind::Refused;
  if (dots == 0) {
    if (name.size() > 8) name.resize(8);
    return DosNameKind::Name;
  }
  // LONGLISTING.TEXT becomes LONGLIST.TEX; a dot with nothing after it is dropped.
  std::string base = name.substr(0, std::min<size_t>(dot, 8));
  const std::string_view extension = std::string_view(name).substr(dot + 1, 3);
  if (!extension.empty()) base.append(".").append(extension);
  name = std::move(base);
  return DosNameKind::Name;
}

// Splits at the last dot, so A.B.C passes with base A.B, though ReadDosName refuses it.
bool ShortNameOf(std::string_view hostName, std::string& dosName) {
  if (hostName.empty() || hostName.find(' ') != std::string_view::npos) return false;
  const size_t dot = hostName.rfind('.');
  const std::string_view base = dot == std::string_view::npos ? hostName : hostName.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : hostName.substr(dot + 1);
  if (base.size() > 8 || extension.size() > 3) return false;
  dosName = UpperCase(base);
  if (!extension.empty()) dosName.append(".").append(UpperCase(extension));
  return true;
}

// The base ends at the first dot left after the leading ones, the extension starts after the last:
// "my notes.old.html" gives MYNOTE and HTM.
void AliasParts(std::string_view hostName, std::string& base, std::string& extension) {
  while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
  base = UpperCase(WithoutBlanks(hostName.substr(0, hostName.find('.'))));
  if (base.size() > 6) base.resize(6);
  extension.clear();
  const size_t dot = hostName.rfind('.');
  if (dot == std::string_view::npos) return;
  extension = UpperCase(WithoutBlanks(hostName.substr(dot + 1)));
  if (extension.size() > 3) extension.resize(3);
}

std::string AliasOf(const std::string& base, const std::string& extension, int number) {
  const std::string tail = "~" + std::to_string(number);
  // A longer number takes bytes from the base: SHAREW with 10 gives SHARE~10. The test keeps the
  // unsigned subtraction from wrapping.
  std::string alias = base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
  if (!extension.empty()) alias.append(".").append(extension);
  return alias;
}

bool NeedsDosNameTable(std::string_view name) {
  // A folder of a board's listings holds thousands of names: asked without
  // making any.
  if (name.empty() || name.back() == '.') return true;
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ' || name[i] == '~') return true;
    if (name[i] == '.') dot = i;
  }
  return dot == std::string_view::npos ? name.size() > 8 : dot > 8 || name.size() - dot - 1 > 3;
}

// Numbers follow the order of `names`, and the answers are indexes into it. The table is not
// cleared here, and an answer already in it stays.
void MakeDosNameTable(const std::vector<std::string_view>& names, DosNameTable& table) {
  // Every DOS name given so far, for the names that one holds already.
  std::unordered_map<std::string, uint32_t> given;
  given.reserve(names.size());
  std::unordered_map<std::string, int> numbers;              // the last number of each six bytes
  std::vector<std::pair<std::string, std::string>> aliases;  // alias, its six bytes
  for (uint32_t i = 0; i < names.size(); ++i) {
    const std::string_view hostName = names[i];
    std::string dosName;
    // A name whose short form is taken falls through to an alias: after readme, ReadMe becomes
    // README~1.
    if (ShortNameOf(hostName, dosName) && given.emplace(dosName, i).second) {
      // Its own name, which a name with "~" may answer to before an alias
      // of a later name takes it too.
      if (dosName.size() != hostName.size() || dosName.find('~') != std::string::npos) {
        table.Answers.emplace(dosName, DosNameAnswer{i, false, false});
      }
      continue;
    }
    std::string base;
    std::string extension;
    AliasParts(hostName, base, extension);
    // The count ignores the extension and moves on even when the alias is already held.
    const std::string alias = AliasOf(base, extension, ++numbers[base]);
    const auto [held, fresh] = given.emplace(alias, i);
    // One that a name before it holds already answers for both.
    const auto answer = table.Answers.emplace(alias, DosNameAnswer{held->second, false, false});
    if (!fresh) {
      answer.first->second.Several = true;
      std::vector<uint32_t>& holders = table.Holders[alias];
      if (holders.empty()) holders.push_back(held->second);
      holders.push_back(i);
    }
    aliases.emplace_back(alias, base);
  }
  // Waits for the final counts, since the first alias of a base cannot know that a second follows.
  // Two bases can share an alias (SHAREW and SHAREX both reach SHARE~10), so Alike is only ever
  // raised.
  for (auto& [alias, base] : aliases) {
    table.Answers[alias].Alike = table.Answers[alias].Alike || numbers[base] > 1;
    table.AliasBases.emplace(alias, std::move(base));
  }
}
