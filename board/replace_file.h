// Replacing a file by host path so that readers see either the old content
// or the whole new one, without losing what its owner set up around it.
//
// Usually the new bytes go to a temporary file in the same folder, which is
// renamed over the old file only when every write succeeded; it is given
// the old file's owner, group, permissions, ACL and extended attributes
// first. Where a rename would lose something (the file's other hard links,
// its owner or group, an attribute a new file cannot be given, or because no
// new file can be made in its folder) the file is written in place instead,
// as careful editors do. The choice is made by
// PlanFileReplacement, which writes nothing, so a checking tool can ask what
// a run would do; BeginFileReplacement carries out a plan.
#ifndef LISTPAGE_BOARD_REPLACE_FILE_H_
#define LISTPAGE_BOARD_REPLACE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/interrupt.h"

enum class ReplacementWay {
  Replace,  // through a temporary file and a rename
  InPlace,  // over the existing file's own bytes
  Direct,   // a character device or FIFO takes the bytes as they come
  Leave,    // nothing is written
};

enum class ReplacementReason {
  None,
  // InPlace:
  HardLinks,          // the file has more than one name
  OwnerOrGroup,       // a new file could not be given the old one's owner and group
  FolderNotWritable,  // no temporary file can be made beside it
  HeldOpen,           // Windows: another program holds it open without delete sharing
  Attributes,         // a new file could not be given its ACL or extended attributes
  // Leave:
  EmptyPath,
  MissingFolder,
  Folder,
  ReadOnly,            // no write permission bit, or none for this run's user
  Unreadable,          // must be written in place, but its old bytes cannot be read back
  DanglingLink,        // a link to nothing: following it could create a file elsewhere
  NoNewFile,           // nothing there yet, and its folder takes no new file
  Device,              // a block device or socket; on Windows a device name (CON, NUL, ...)
  AlteredName,         // Windows: a name ending in a dot or blank, which Windows would change
  LinkToOtherOwner,    // a link whose target belongs to another user than the link
  LinkOutsideFolders,  // a link whose target lies outside the folders it may lead to
  // PlanMenuReplacement:
  OutsideBoard,            // the file lies outside the board's folders
  FolderLinkToOtherOwner,  // a folder link on the way leads to a folder of another owner
  FolderLinkOutsideBoard,  // a folder link on the way leads outside the board's folders
  NamesAnInput,            // the file is one the run reads (Clash names it)
  ReadOnlyDrive,           // on a CD-ROM of the DOSBox file, where DOS writes nothing
};

struct ReplacementPlan {
  ReplacementWay Way = ReplacementWay::Leave;
  ReplacementReason Reason = ReplacementReason::EmptyPath;
  std::string HostPath;      // the path as given
  std::string TargetPath;    // the file written: a link's target, else HostPath
  bool ThroughLink = false;  // HostPath is a symbolic link, TargetPath where it leads
  // NamesAnInput: the name the run reads the file by; the folder links
  // refused: the link.
  std::string Clash;
  // HostPath was judged with every link on it followed, and is opened with
  // no link on the way (Host::OpenWithoutLinks): a folder swapped for a
  // link since then makes the write fail rather than go elsewhere.
  bool NoLinks = false;
};

// What replacing `hostPath` would do, given the files and permissions as they
// are now. Looks only; creates, opens and changes nothing. A link is followed
// only to a file of the link's own owner, and, when `linkFolders` names any
// folders (absolute host paths), only to a file within one of them.
//
// - Leave: the path is empty, its folder is missing, it names a folder, a
//   block device or socket, or a dangling link; it is a link that may not be
//   followed; the existing file has no write permission bit (also for root)
//   or this user may not write it; or there is no file and its folder takes
//   no new one.
// - Direct: a character device or FIFO.
// - InPlace: an existing regular file with more than one hard link, or one
//   whose owner and group this user cannot give a new file, or with an
//   extended attribute other than user attributes and ACLs (which the owner
//   of a new file may give it), or in a folder where this user cannot make
//   one (Leave, Unreadable, if the file cannot
//   also be read, since its old bytes are kept for a failed write).
// - Replace: every other case, including a file not there yet.
//
// On Windows there are no Direct plans: device names are Leave, as are names
// that Windows would change, and read-only means the read-only attribute. A
// file held open without delete sharing is written InPlace, as is one with
// more than one hard link.
ReplacementPlan PlanFileReplacement(Host& host, const std::string& hostPath,
                                    const std::vector<std::string>& linkFolders = {});

struct FileReplacement {
  Host* OnHost = nullptr;
  int Fd = -1;
  bool NoLinks = false;  // the plan's: files opened with no link on the way
  // Replace only: the old file, open and locked until its rename is done
  // (an in-place write holds the lock on Fd itself).
  int LockFd = -1;
  bool LockedOut = false;  // another run held the file's lock for the whole wait
  ReplacementWay Way = ReplacementWay::Leave;
  std::string TargetPath;
  std::string TemporaryPath;  // Replace only
  bool Failed = false;
  // InPlace only: where the next bytes go, the old length, and the old
  // content, read whole before the first write and put back should one fail.
  int64_t Offset = 0;
  int64_t OldLength = 0;
  std::string OldBytes;
  InterruptMask SavedInterrupts;
  // Replace only: bytes written since the disk was last asked to take them.
  size_t NotStarted = 0;
};

// A temporary file that a replacement of a file made beside it and neither
// put in place nor removed: its run was ended first (SIGKILL, a power cut).
// Runs name them "." NAME "." PID "." N ".tmp", NAME the file's name.
struct LeftTemporary {
  std::string HostPath;
  long ProcessId = 0;  // of the run that made it
  int64_t Length = 0;
};

// The temporary files of earlier replacements of `target` (a plan's
// TargetPath) beside it, in the order its folder lists them. Reads the
// folder; changes nothing.
std::vector<LeftTemporary> FindLeftTemporaries(Host& host, const std::string& target);

// Whether a run that carries out `plan` removes `left`: a run that writes
// the file removes the temporary files whose process no longer exists.
bool RunRemovesTemporary(Host& host, const ReplacementPlan& plan, const LeftTemporary& left);

// How long a run waits for another run's lock on the file it replaces, in
// milliseconds, and how long it pauses between two asks.
constexpr int ReplacementLockWait = 30000;
constexpr int LockPollPause = 50;

// Opens the replacement that `plan` describes; false (and nothing to write
// to) for Leave, or when the host refuses. Should the host refuse the
// temporary file, or its owner and group, that a Replace plan expected, the
// existing file is written in place instead.
//
// Before a Replace or InPlace write, the temporary files of this naming
// (".NAME.<process>.<n>.tmp") beside the file whose process no longer
// exists are removed: a run killed outright leaves its own behind.
//
// A device or FIFO that takes no byte for DirectWriteWait milliseconds is
// given up: nothing more is written to it.
//
// An in-place write holds back SIGINT, SIGTERM and SIGHUP until it is
// finished: there is no temporary file to remove, and an interrupt must
// find either the old bytes or the whole new content, not the start of one
// over the rest of the other.
//
// One run at a time writes a file: a Replace or InPlace write first takes
// the existing file's lock (Host::LockFile) and holds it from the read of
// the old file (its bytes, or its owner and attributes) until its write or
// rename is done. A run that finds it held asks again every LockPollPause
// milliseconds for up to `lockWait` in all, and gives up then: nothing is
// written (LockedOut), and the file stays as the other run leaves it. A
// rename by the run that held the lock puts a new file at the path, so the
// file locked is checked to be the one the path names, and the new one is
// locked in its place, within the same wait. A file that is not there yet
// takes no lock: the rename that makes it is atomic, so of two runs that
// make it at once, the last to rename leaves its whole file; so does a file
// this user may write but not read (which only a rename replaces, since an
// in-place write keeps the old bytes). Where the host keeps no locks the
// file is written as without them. A run waits before it holds back any
// interrupt, so an interrupt ends a waiting run at once.
bool BeginFileReplacement(Host& host, const ReplacementPlan& plan, FileReplacement& file,
                          int lockWait = ReplacementLockWait);

constexpr int DirectWriteWait = 5000;

// Whether another run holds the lock of the existing file that `plan`
// writes (Replace or InPlace) just now, so that a run now would wait for
// it. Opens the file for reading only and writes nothing; false when it
// cannot tell (no file, one this user may not read).
bool HeldByAnotherRun(Host& host, const ReplacementPlan& plan);

// Writes all bytes; a failure marks the replacement failed.
void WriteReplacement(FileReplacement& file, const char* data, size_t size);

// Writes all bytes at `offset` of a Replace's new file, whose bytes may so
// be written in any order; a failure, or another way, marks the
// replacement failed.
void WriteReplacementAt(FileReplacement& file, int64_t offset, const char* data, size_t size);

// Gives up a replacement before its first write counts: the new file is
// removed, an in-place write leaves the old bytes untouched (none was
// written yet), and the lock is let go. The old file is as it was.
void AbandonFileReplacement(FileReplacement& file);

// Puts the new content in place, on disk, when nothing failed. Otherwise the
// temporary file is removed, or the old bytes are put back, and the old file
// is as it was.
void FinishFileReplacement(FileReplacement& file);

#endif  // LISTPAGE_BOARD_REPLACE_FILE_H_
