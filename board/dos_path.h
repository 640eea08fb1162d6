// DOS paths on a POSIX file system.
//
// A board keeps DOS paths in its files ("C:\PCB\DIR\DIR1"), while the board
// itself lives in a folder of the host, often in another letter case. Every
// path that listpage tests, opens or creates goes through ResolveDosPath.
#ifndef LISTPAGE_BOARD_DOS_PATH_H_
#define LISTPAGE_BOARD_DOS_PATH_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/dosbox_setup.h"
#include "board/replace_file.h"
#include "platform/host.h"
#include "text/text.h"

// How a path found its way to the host.
enum class PathRoute {
  Relative,      // no drive, no leading separator: from the current folder
  HostAbsolute,  // the conference file's path as typed on a host without drive letters
                 // ("/srv/bbs/..."), or on a host with them a path of its own drives
  AncestorRule,  // DOS-rooted on a drive without a mapping (rule 3 below)
  DriveMapping,  // DOS-rooted on a drive that LISTPAGE_DRIVE_<letter> or the DOSBox file maps
  NoSuchDrive,   // DOS-rooted on a drive that is not there (see DriveReach): names no file
};

// How a run reaches the paths of one drive.
enum class DriveReach {
  NoDrive,       // the path names no drive letter
  AncestorRule,  // unmapped, found from the current folder's ancestors (rule 3 below)
  Mapped,        // LISTPAGE_DRIVE_<letter> or the DOSBox file names a folder that exists
  HostDrive,     // unmapped, a drive of the host's own that is ready (Windows)
  NotReady,      // mapped to a folder that holds no drive (see NotReadyReason), or a host
                 // drive that is not ready: a run that needs it leaves every file as it was
  NoSuchDrive,   // not there: names no file, which is never created and reads as empty
};

// Why a drive is not ready.
enum class NotReadyReason {
  None,
  NoFolder,      // the mapped folder does not exist
  Empty,         // the mapped folder holds nothing: a drive with nothing on it holds no listing
  NotMounted,    // the mapped folder is a mount point (/etc/fstab) with nothing mounted on it
  Unreadable,    // the run's user may not read or search the mapped folder
  HostDrive,     // a drive of the host's own that is not ready
  DiskImage,     // the DOSBox file mounts a disk image there (imgmount), which listpage cannot read
  NoDosboxFile,  // LISTPAGE_DOSBOX_CONF names a file that cannot be read: no drive is known
};

// Where a drive's mapping comes from.
enum class DriveSource {
  None,      // unmapped
  Variable,  // LISTPAGE_DRIVE_<letter>, which wins over the DOSBox file
  Dosbox,    // a mount line of the DOSBox file
};

// What a run knows of one drive letter.
struct DriveFacts {
  char Letter = '\0';  // upper case; '\0' for a path without one
  DriveReach Reach = DriveReach::NoDrive;
  NotReadyReason WhyNotReady = NotReadyReason::None;
  DriveSource Source = DriveSource::None;
  Text Variable;       // the variable that maps it ("LISTPAGE_DRIVE_d"), "" when none does
  Text Value;          // that variable's value as set, or the DOSBox file's line
  Text Folder;         // the folder the value names (see rule 3); "" for a disk image
  int DosboxLine = 0;  // Source Dosbox: the line of the file, from 1
  // A CD-ROM of the DOSBox file (mount -t cdrom): DOS makes and writes no
  // file there, and neither does a run.
  bool ReadOnly = false;
};

struct ResolvedPath {
  Text HostPath;  // "" when the path resolves to nothing
  PathRoute Route = PathRoute::Relative;
  DriveFacts Drive;  // the path's drive
  // A DOS-rooted path: the folder its drive's root stands for, ending in a
  // separator: the mapped folder, the folder the ancestor rule found ("/"
  // when it found none), or on a host with drive letters the drive's own
  // root ("C:\\"). "" for any other path.
  std::string DriveRoot;
  Text DriveFolder;           // DriveMapping: the folder the mapping names
  bool DriveMissing = false;  // the drive is not ready (DriveReach::NotReady)
  bool Found = false;         // every component of HostPath exists
  // The lookup saw HostPath as a regular file of its own (no link), so the
  // one who opens it need not ask the host again; false when unknown.
  bool RegularFile = false;
  // A folder on the way could not be read just now, for a failure that may
  // pass (FailureMayPass): a name not found may exist after all, so nothing
  // may be made for it. The index keeps nothing of that read.
  HostError FolderNotRead = HostError::None;
  // Where the thread that looked it up holds HostPath's folder open
  // (KeepFolderOpen): that folder (Host::OpenFolder), and where HostPath's
  // last name begins; good until the thread's next lookup. -1 for none.
  int FolderFd = -1;
  size_t NameStart = 0;
};

// The host path that a DOS path names, as DOS works it out (DOSBox 0.74
// was asked for each rule; dos_names.h has the rules of one name):
//
// 0. Windows's namespace spellings of a path are that path: "\\?\C:\PCB\DIR"
//    and "\\.\C:\PCB\DIR" are read as "C:\PCB\DIR", "\\?\UNC\SERVER\SHARE\DIR"
//    (or "\\.\UNC\...") as "\\SERVER\SHARE\DIR", on every host; any other
//    path of those namespaces (a volume, a pipe, a device) stays as written
//    (and on Windows names no file: WindowsPath refuses it).
//    Each name is read as DOS reads it: blanks squeezed out, cut to the 8.3
//    form ("LONGLISTING" is LONGLIST, "MY FILES" MYFILES, "DIR1." DIR1). A
//    name with a wildcard ("*" or "?") names no file: the path resolves to
//    "", so nothing is opened or made for it. A name DOS refuses ("A.B.C",
//    "NAME..") is taken as the host name it is. "\" and "/" both part
//    names; a separator at the end, or twice, parts nothing.
// 1. "." and ".." are worked out from the text, never above a drive's root.
//    A path is DOS-rooted when it begins with a separator after its drive
//    ("C:\PCB", "\PCB", "/PCB"), on the path's drive or else the board's
//    own (see TakeBoardDrive). A path with a drive and no separator after it
//    ("D:FILES") goes from that drive's current folder: for the board's own
//    drive the current folder of the run, for another the folder the DOSBox
//    file's cd lines leave it in, else its root. Any other path goes from
//    the current folder; its leading ".." stop at the board's drive root
//    when the current folder lies within a mapped one.
// 2. A DOS-rooted path is looked up under its drive root. When the
//    environment variable LISTPAGE_DRIVE_<letter> (letter in either case,
//    the upper-case one first) names a folder, the drive root is that
//    folder; surrounding double quotes and trailing blanks of the value are
//    no part of it, as batch files write them, and a value of nothing else
//    counts as unset. Otherwise, when LISTPAGE_DOSBOX_CONF names a DOSBox
//    configuration file, its mount lines map the drives (dosbox_setup.h). A
//    mapping to no folder (or to a disk image) is a drive that is not
//    ready, and the path resolves to "" (so nothing is read or made for
//    it). On a host with drive letters an unmapped drive is the host's own:
//    one the host does not have names no file, one that is not ready is not
//    ready. Otherwise the ancestor rule serves the board's own drive, and
//    every drive while no letter is mapped: the drive root is the nearest of
//    the current folder and its ancestors that holds an entry whose name
//    matches the path's first component ignoring letter case; "/" where none
//    does. Once a letter is mapped, a path on a drive that is neither mapped
//    nor the board's own names no file, as DOS says of a drive that does not
//    exist, and resolves to "".
// 3. Each name is matched against its folder's entries: as spelled, else
//    ignoring ASCII letter case, the first in bytewise order when several
//    match, else by the DOS name the emulator gives an entry (an alias
//    SHAREW~1 of "Shareware Games", DIR1 of "dir1."); a name with a "~" is
//    matched by the DOS names first, as the emulator matches it. A name with
//    no match keeps its spelling, so a file that is created gets the name as
//    DOS reads it, in the case written. On a host that matches names in any
//    letter case itself (Windows) every component that exists is spelled as
//    its folder holds it, so that a report shows the name as the sysop sees
//    it ("ListPage.Cnf"); the drive and a mapping's folder stay as written;
//    a "~" name there is the file system's own short name.
//
// The conference file's path as the command line gives it (TakeBoardDrive)
// is typed on the host rather than read from the board's records: on a host
// with drive letters, and where it has neither a drive letter nor a
// backslash ("/srv/bbs/pcb/cnames.@@@", "pcb/cnames.@@@"), it is the host's
// own path, its names as written (trailing dots and blanks dropped) and
// matched ignoring case.
//
// A NUL byte ends the path, as it does for DOS. "" stays "".
//
// A run resolves thousands of paths in the same folders, and changes no
// folder but by the files it creates, which its folder index creates itself:
// each folder's names are read once, the first time a name in it does not
// exist as spelled (or at once, for a folder whose own name was found in
// another case, and for a name with a "~"), and kept for the rest of the
// run; a board in matching case has no folder read at all. A folder is known
// by its identity on the host (that of the folder opened to read it), so
// that one reached through a link is the same folder, read once, and a file
// made through one spelling is found through any other, also when it was
// made while another thread read its folder. The current folder, the drive
// mappings and the DOSBox file are asked for once too. Resolving itself
// never adds a name. A fresh index sees the folders as they are now (a test
// that changes its tree makes one). Lookups may come from several threads at
// once (the scan's workers resolve listings while the run does): the index
// keeps itself whole, and a thread waits only for a folder that another one
// reads just then. A folder read that fails for want of descriptors or
// memory, or by a signal, is forgotten at once: the next lookup reads the
// folder again.
struct FolderIndexState;
struct FolderIndex {
  explicit FolderIndex(Host& host);
  ~FolderIndex();
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;
  Host& OnHost;
  std::unique_ptr<FolderIndexState> State;
};

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath);

// A lookup of a name without letters, in a folder that the rules would read
// at once (one reached through a name in another case), looks at the name
// itself rather than wait for the folder's names, and leaves the folder to
// be read later, so that a scan's first rows need not wait for a folder of
// 32,766 names: whoever can spare the time reads such folders (a scan's
// worker once it has left a row's count), and the lookups after them ask
// the host nothing. Nothing but what later lookups ask the host changes.
bool FoldersLeftToRead(FolderIndex& folders);
void ReadFoldersLeft(FolderIndex& folders);

// From now on the calling thread holds open the folder of the names it
// looks up, from its second name in the same folder on, so that its next
// names there are looked at and opened without the folder's path walked
// again (ResolvedPath::FolderFd): one file more, which the caller counts
// against the open-files limit. The same thread closes it with
// CloseKeptFolder before it stops looking up names or ends; a thread past
// the index's own memos (16) keeps none.
void KeepFolderOpen(FolderIndex& folders);
void CloseKeptFolder(FolderIndex& folders);

// The drive letter that `dosPath` names, as ResolveDosPath reads it, in
// upper case; '\0' for none. A path that names no file (a wildcard) still
// names its drive.
char DriveLetterOfPath(std::string_view dosPath);

// ResolveDosPath(folders, dosPath).HostPath.
Text ResolveHostPath(FolderIndex& folders, const Text& dosPath);

// One name of a path that its folder holds in more than one letter case
// ("DIR13" made empty by a run, "dir13" restored from a backup): every entry
// it matches, and the one that rule 3 takes.
struct NameInCase {
  std::string HostPath;  // the folder as the path reaches it, then the entry's name
  EntryFacts Facts;      // links followed
};
struct SeveralCases {
  std::vector<NameInCase> Entries;  // in bytewise order
  size_t Taken = 0;                 // the entry the path resolves to
};

// ResolveDosPath, also naming each component on the way that matches
// several entries of its folder, with the one taken. Every folder on the way
// is read for it (a run reads one only where a name is not there as
// spelled), so it is a checking tool's question. Nothing is found on a host
// that matches names in any letter case itself.
ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases);

// One name of a path that the emulator's DOS names found (rule 3) where the
// emulator may well answer otherwise: an alias whose number hangs on the
// order its folder lists the names that alias alike (SHAREW~1 and SHAREW~2
// of "Shareware Games" and "Shareware Other"), or a DOS name that two of
// the folder's names answer to.
struct AliasAnswer {
  std::string HostPath;  // the folder as the path reaches it, then the name taken
  std::string DosName;   // as DOS reads the path's name ("SHAREW~1")
  // Alike: the names of the folder that alias alike, in the order the folder
  // lists them; Several: the names that answer to DosName.
  std::vector<std::string> Names;
  bool Several = false;
};

// As above, also naming the aliases that the emulator may take otherwise.
ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases,
                            std::vector<AliasAnswer>& aliases);

// Makes the drive of `conferenceFilePath` (the conference file as the
// command line names it) the board's own drive, C: when it names none; C:
// until this is called, and that path one typed on the host (see above).
// Call it before any other path is resolved. The drive taken, in upper case.
char TakeBoardDrive(FolderIndex& folders, const Text& conferenceFilePath);

// The drive that `dosPath` names, as ResolveDosPath reaches it; each drive
// is asked of the host once a run (one folder test for a mapped drive), so
// that asking for every path of a board costs next to nothing.
DriveFacts DriveOfPath(FolderIndex& folders, const Text& dosPath);

// The drives that LISTPAGE_DRIVE_<letter> or the DOSBox file maps, in letter
// order.
std::vector<DriveFacts> DriveMappings(FolderIndex& folders);

// The DOSBox file that LISTPAGE_DOSBOX_CONF names, as the run takes it:
// null when the variable is not set.
const DosboxSetup* DosboxFile(FolderIndex& folders);

// Where a drive-relative path ("D:FILES") on `letter` goes from: the folder
// the DOSBox file's cd lines leave the drive in ("\PCB"), with the line of
// the last cd taken (0 for the root).
struct DriveCurrentFolder {
  Text Folder = "\\";
  int Line = 0;
};
DriveCurrentFolder CurrentFolderOfDrive(FolderIndex& folders, char letter);

// Creates `hostPath` (as ResolveDosPath gave it) as a new empty file, only
// where nothing is, and opens it for reading; later lookups of the name in
// another letter case find it. -1, and `error`, when the host refuses.
int CreateFileForReading(FolderIndex& folders, const std::string& hostPath, HostError& error);

// As above, made at `judgedPath` (the same file, its folder as the board's
// folders judged it, every link followed), opened with no link on the way
// (Host::OpenWithoutLinks).
int CreateFileForReading(FolderIndex& folders, const std::string& hostPath,
                         const std::string& judgedPath, HostError& error);

// FinishFileReplacement; a file that its rename brings into being is found
// by later lookups in any letter case.
void FinishFileReplacement(FolderIndex& folders, FileReplacement& file);

#endif  // LISTPAGE_BOARD_DOS_PATH_H_
