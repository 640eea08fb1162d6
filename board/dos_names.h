// Names as DOS reads them, and the DOS names that a DOS emulator gives the
// host's names (asked of DOSBox 0.74, whose folder of the host is a drive).
//
// A name in a DOS path is read into the 8.3 form: its blanks squeezed out,
// its part before the first dot cut to eight bytes and the part after it to
// three ("LONGLISTING" is LONGLIST, "README.TEXT" README.TEX, "MY FILES"
// MYFILES, "DIR1." DIR1). A name with a second dot ("A.B.C", "NAME..") is
// one DOS refuses.
//
// The emulator shows a host name that fits the 8.3 form (split at its last
// dot, blanks nowhere) as itself in upper case, a trailing dot dropped
// ("dir1." is DIR1). Any other host name, and one whose DOS name an earlier
// name of the folder holds already (a second "DIR1" in another case), gets
// an alias: the name without leading dots up to its first dot, blanks
// squeezed out, cut to six bytes, then "~" and a number, then the part after
// its last dot, blanks squeezed out, cut to three ("Shareware Games" is
// SHAREW~1, "Long Name.text" LONGNA~1.TEX, "my.long.name.txt" MY~1.TXT). The
// numbers count up by the six bytes before them, whatever follows, in the
// order the folder lists its names; past ~9 the six bytes shrink to make
// room (SHARE~10). Letters are upper-cased as ASCII; other bytes stay.
#ifndef LISTPAGE_BOARD_DOS_NAMES_H_
#define LISTPAGE_BOARD_DOS_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What one name of a DOS path is, as DOS reads it.
enum class DosNameKind {
  Name,      // an 8.3 name (possibly empty: a name of blanks alone)
  Here,      // "."
  Up,        // ".."
  Refused,   // a name of more than one dot: DOS opens no file by it
  Wildcard,  // "*" or "?" in it: it names no file
};

// Reads `written`, one name of a DOS path, into `name`: the 8.3 form for a
// Name, the name with its blanks squeezed out for a Refused one.
DosNameKind ReadDosName(std::string_view written, std::string& name);

// The DOS name of a host name that fits the 8.3 form, upper-cased; false,
// and `dosName` untouched, for one that needs an alias.
bool ShortNameOf(std::string_view hostName, std::string& dosName);

// The six bytes that an alias of `hostName` numbers by, and the part after
// the number (".TEX", or ""), upper-cased.
void AliasParts(std::string_view hostName, std::string& base, std::string& extension);

// The alias `number` of the parts that AliasParts gives: SHAREW~1, SHARE~10.
std::string AliasOf(const std::string& base, const std::string& extension, int number);

// The host names of a folder that answer to another DOS name than their
// own in any letter case: aliases, names with a trailing dot, and names
// with a "~" (which an alias may take from them).
struct DosNameAnswer {
  uint32_t Entry = 0;  // the first host name, in the folder's order, that answers to it
  // An alias whose number hangs on the order of the folder's names: others
  // share its six bytes.
  bool Alike = false;
  bool Several = false;  // more than one host name answers to it
};
struct DosNameTable {
  std::unordered_map<std::string, DosNameAnswer> Answers;  // by DOS name
  // For each answer that is an alias, the six bytes it numbers by.
  std::unordered_map<std::string, std::string> AliasBases;
  // For each DOS name that several names answer to, those names.
  std::unordered_map<std::string, std::vector<uint32_t>> Holders;
};

// True when some name of `names` may answer to another DOS name than its
// own: only then is a table worth making.
bool NeedsDosNameTable(std::string_view name);

// The table of the names of one folder, `names` in the order the folder
// lists them.
void MakeDosNameTable(const std::vector<std::string_view>& names, DosNameTable& table);

#endif  // LISTPAGE_BOARD_DOS_NAMES_H_
