// File access by the DOS or host names that the board's files hold (see
// ResolveHostPath): existence tests and reads of regular files for the
// readers, and the replacement of the menu. No other part of the program
// resolves such a name itself.
//
// Only regular files are ever opened for reading: a folder, device or FIFO
// reads as no file at all, so that no name in a board's files can make the
// run wait.
#ifndef LISTPAGE_BOARD_FILE_ACCESS_H_
#define LISTPAGE_BOARD_FILE_ACCESS_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "board/board_folders.h"
#include "board/dos_path.h"
#include "board/replace_file.h"
#include "platform/host.h"
#include "text/text.h"

// The board's files as one run reaches them: the host, the folder index
// that finds the board's names on it, the board's folders, and the files
// the run has read. The run makes one and hands it to every stage that
// touches a file; the scan's workers share it.
struct BoardFiles {
  explicit BoardFiles(Host& host) : OnHost(host), Folders(host) {}
  Host& OnHost;
  FolderIndex Folders;
  BoardFolders Board;
  // The files opened for reading are the run's inputs, which no output may
  // be. Until the menu is known (NoteMenuFile) each is noted by its
  // identity on the host, with the name it was opened by; from then on only
  // one that is the menu's file, so that 32,766 listings cost a comparison
  // each. Beside them, the listings a checking tool's plan would make, by
  // host path.
  std::mutex InputsLock;
  using FileIdentity = std::pair<uint64_t, uint64_t>;  // volume and file id
  std::vector<std::pair<FileIdentity, Text>> InputsRead;
  std::vector<std::pair<std::string, Text>> InputsToBeMade;
  std::atomic<bool> MenuNoted{false};
  // From WatchUnreadableInputs on: whether a regular file was there that
  // could not be opened for reading (this user may not read it, or the
  // host failed), with the name of the first.
  std::atomic<bool> WatchesUnreadable{false};
  std::atomic<bool> AnyUnreadable{false};
  Text FirstUnreadable;
  FileIdentity MenuIdentity{0, 0};  // {0, 0} while the menu's file is not there
  std::string MenuPath;             // the menu's file as it would be written
  // The menu's file as its folder names it, and how many names it has: a
  // file of one name can be opened by that name alone.
  std::string MenuName;
  uint32_t MenuLinks = 0;
};

// True when `name` names a regular file, links followed. Folders, devices
// and FIFOs never exist, nor does an empty name or one with a wildcard
// (see ResolveDosPath). Opens nothing.
bool FileExists(BoardFiles& files, const Text& name);

// Opens the regular file that `name` names for reading; -1 when there is
// none or it cannot be opened.
int OpenFileForReading(BoardFiles& files, const Text& name);

// As OpenFileForReading, except that a name that names nothing is first
// created as an empty file (mode 0666 less the umask), with the spelling
// that ResolveHostPath keeps for what does not exist. A name in a missing
// folder gives -1. A file without write permission is read like any other.
int OpenOrCreateFileForReading(BoardFiles& files, const Text& name);

// As the two above, also giving the file's length when it opens (0 when it
// does not), which saves asking for it again.
int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length);
int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length);

// As the two above, telling in `error` why no file was opened where the host
// said (HostError::None when the name names no regular file). After a
// failure that may pass (FailureMayPass) nothing has been made, and asking
// again later may find the file.
int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length, HostError& error);
int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length,
                               HostError& error);

// A file opened for reading, with what a thread that may not use its
// descriptor (one whose files are its own, Host::TakeOwnFiles) needs to
// open the same file again: its host path and its identity.
struct OpenedFile {
  int Fd = -1;
  int64_t Length = 0;
  std::string HostPath;
  BoardFiles::FileIdentity Identity{0, 0};
};

// As OpenFileForReading above, keeping the host path and identity too.
int OpenFileForReading(BoardFiles& files, const Text& name, OpenedFile& opened, HostError& error);

// For a reader that reads a listing whole from its start (the scan): as
// OpenFileForReading and OpenOrCreateFileForReading, except that where the
// lookup has just seen a regular file of its own, and it cannot be the
// menu's file (a name other than the menu's, while the menu's file has one
// name), the open asks the host nothing more: the length is -1, a link in
// the file's place is not followed, and the reader learns what it opened
// from its first read (ReadListingStart).
int OpenListingForReading(BoardFiles& files, const Text& name, OpenedFile& opened,
                          HostError& error);
int OpenOrCreateListingForReading(BoardFiles& files, const Text& name, int64_t& length,
                                  HostError& error);

// The first read of a listing opened with its length unknown: up to
// `count` bytes from its start into `buffer`, in one read. A read that
// stops short has met the listing's end, as a regular file's does: its
// length is what it gave. Otherwise (a full read, or one that failed)
// the host is asked what was opened: -1 unless it is a regular file, else
// its length, and `opened` gets its identity; `got` says how much of the
// buffer holds the listing's first bytes.
int64_t ReadListingStart(BoardFiles& files, OpenedFile& opened, char* buffer, int64_t count,
                         int64_t& got);

// Opens the file of `opened` again for reading, by its host path: -1 unless
// the regular file there is still the same (a file whose identity the host
// does not tell is never the same). It was noted as an input already.
int OpenSameFile(BoardFiles& files, const OpenedFile& opened);

// The length of the open file in bytes; 0 when it cannot be told.
int64_t FileLength(BoardFiles& files, int fd);

// Reads up to `count` bytes at `offset` and returns the number read: less
// than `count` only at the end of the file or when reading fails.
int64_t ReadFileAt(BoardFiles& files, int fd, int64_t offset, void* buffer, int64_t count);

void CloseFile(BoardFiles& files, int fd);

// What a name from the board's files stands for, as the run's open of a
// listing sees it.
enum class ListingKind {
  NoPath,         // the name is empty, or resolves to nothing
  RegularFile,    // a regular file that can be opened for reading
  Unreadable,     // a regular file that this user may not read
  Missing,        // nothing, in a folder that exists
  MissingFolder,  // nothing, and its folder does not exist either
  BrokenLink,     // a symbolic link to nothing
  Folder,
  Device,         // a device, FIFO or socket
  NoSuchDrive,    // on a drive that is not there: it names no file
  DriveNotReady,  // on a drive that is not ready (DriveReach::NotReady)
};

// Why the run's open of a listing reads nothing.
enum class ListingRefusal {
  None,
  NoPath,
  NoFile,             // a folder, device, FIFO, socket or dangling link: never opened
  Unreadable,         // this user may not read it
  MissingFolder,      // missing, and nothing is made in a missing folder
  FolderTakesNoFile,  // missing, and this user may not make a file in its folder
  NoSuchDrive,        // on a drive that is not there: names no file
  DriveNotReady,      // on a drive that is not ready: a run stops before it opens one
  OutsideBoard,       // missing, and outside the board's folders (board_folders.h): never made
  LinkOnTheWay,       // missing, and a folder link on the way may not be followed to make it
  ReadOnlyDrive,      // missing, on a CD-ROM of the DOSBox file: DOS makes no file there
};

struct ListingOpenPlan {
  ResolvedPath Resolved;  // HostPath: the name as the host spells what was found
  ListingKind Kind = ListingKind::NoPath;
  bool WouldCreate = false;  // missing, and the run creates it empty
  // WouldCreate: where it is made, its folder as the board's folders judged
  // it (every link followed).
  std::string JudgedPath;
  ListingRefusal WhyNot = ListingRefusal::NoPath;
};

// What OpenOrCreateFileForReading would find and do for `name`, asked as
// this run's (effective) user; creates, and changes, nothing. A checking
// tool asks this rather than the host.
ListingOpenPlan PlanListingOpen(BoardFiles& files, const Text& name);

// From now on, a regular file that the run opens for reading and cannot is
// noted (AnyUnreadable): a read that fails is no empty file, and a run that
// met one leaves the menu as it is.
void WatchUnreadableInputs(BoardFiles& files);

// Notes the file that `menuFilePath` names as the menu's, for the inputs'
// bookkeeping above: the run calls it once, before it reads any listing.
void NoteMenuFile(BoardFiles& files, const Text& menuFilePath);

// Notes that a checking tool's plan makes the listing of `plan` (one that
// WouldCreate), so that a menu planned over it is seen as an input.
void NoteListingToBeMade(BoardFiles& files, const Text& name, const ListingOpenPlan& plan);

// What writing the file that `name` names would do: nothing on a CD-ROM of
// the DOSBox file, nothing outside the
// board's folders (CheckBoardWrite), nothing over a file the run has read
// (an input: the conference file, the directory list, a listing,
// LISTPAGE.CNF), else PlanFileReplacement on its host path, a link at its
// name followed only into the board's folders and the link's own folder.
// Writes nothing, so that a checking tool sees the decision the writer
// takes.
ReplacementPlan PlanMenuReplacement(BoardFiles& files, const Text& name);

// Opens the replacement of the file that `name` names, as PlanMenuReplacement
// decides; write it with WriteReplacement, end it with FinishMenuReplacement.
bool BeginMenuReplacement(BoardFiles& files, const Text& name, FileReplacement& file);

// FinishFileReplacement; a file that its rename brings into being is found
// by later lookups in any letter case.
void FinishMenuReplacement(BoardFiles& files, FileReplacement& file);

#endif  // LISTPAGE_BOARD_FILE_ACCESS_H_
