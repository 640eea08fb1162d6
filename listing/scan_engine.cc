#include "listing/scan_engine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "board/file_access.h"
#include "platform/interrupt.h"
#include "text/text.h"

namespace {

// An int that threads sleep on until it changes. On Linux std::atomic's own
// wait is a futex. Where there is none (Windows), libstdc++ 12 waits through a
// shared pool that can miss a wake-up and leave the run asleep for good, so
// there the sleep is a condition variable's, told under its mutex.
struct WaitableInt : std::atomic<int> {
  using std::atomic<int>::atomic;
#if !defined(__linux__)
  void wait(int old) {
    std::unique_lock<std::mutex> lock(Sleep);
    Changed.wait(lock, [&] { return load() != old; });
  }
  void notify_one() {
    const std::lock_guard<std::mutex> lock(Sleep);
    Changed.notify_one();
  }
  void notify_all() {
    const std::lock_guard<std::mutex> lock(Sleep);
    Changed.notify_all();
  }

 private:
  std::mutex Sleep;
  std::condition_variable Changed;
#endif
};

// A row's count as a worker leaves it for the run.
struct RowSlot {
  // The row whose count the slot holds, 0 while it holds none. Stored last,
  // with release order: once the run sees its row here, the rest is there.
  WaitableInt Row{0};
  bool LeftToRun = false;  // the worker could not open the listing
  ListingCount Count;
};

// A long listing whose ranges the workers count at once. Only the worker
// that opened it reads it through File's descriptor, since a worker's files
// may be its own (Host::TakeOwnFiles); the others open it again.
struct SplitListing {
  uint64_t Serial = 0;           // tells the splits apart for the files workers hold
  const void* Opener = nullptr;  // the WorkerHold of the worker that opened it
  int Row = 0;
  OpenedFile File;  // its Length is the listing's
  int64_t Ranges = 0;
  int64_t NextRange = 0;  // the next range a worker takes
  int64_t RangesDone = 0;
  int64_t DataEnd = 0;  // the end of the stretch of data the host last told of
  // A worker could not open it again (another file is there now, say): the
  // ranges left are dropped, and the run counts the listing in row order.
  bool Broken = false;
  ListingCount Sum;
};

// What one worker holds while it helps with a scan, which it alone may read
// and close: the long listings it opened, while it may still take ranges of
// them, and another worker's that it opened again to help with.
struct WorkerHold {
  char* Buffer = nullptr;
  std::vector<std::pair<uint64_t, int>> Opened;  // the split's serial, the descriptor
  uint64_t HelpedSerial = 0;
  int HelpedFd = -1;
};

}  // namespace

// Rows go to the workers through atomics alone: a worker takes the next row
// number, counts its listing and leaves the count in the row's slot, where
// the run picks it up. Only long listings, which are few, take the lock.
struct ScanWork {
  BoardFiles* Files = nullptr;
  const DirectoryTable* Table = nullptr;
  int64_t SplitLength = 0;
  int RowsAhead = 0;
  int RowBatch = 0;             // the run wakes waiting workers once a batch
  std::atomic<int> NextRow{1};  // the next row a worker takes
  // Rows that workers have taken and not yet counted or split: while there
  // are none and no range is left to take, no work can come up any more.
  std::atomic<int> RowsInHand{0};
  std::atomic<bool> Stopping{false};
  std::unique_ptr<RowSlot[]> Slots;  // row r's count waits in Slots[r % RowsAhead]
  // Rows the run has taken: no worker counts a row more than RowsAhead
  // beyond. A worker that gets that far sleeps until the run has moved on by
  // a batch of rows, so that the run wakes workers once a batch, not once a row.
  WaitableInt TakenRows{0};
  std::atomic<bool> RunWaiting{false};  // the run sleeps until its row is counted

  // The files the workers may hold open at once: as many as the process may
  // still open, less what the run keeps for itself. A worker takes one for
  // each row it opens, which a long listing keeps until its last range, and
  // one for the folder it holds open (KeepFolders) for the whole scan.
  int WorkerFiles = 0;
  bool KeepFolders = false;  // room enough for every worker to hold a folder open
  std::atomic<int> FreeFiles{0};
  std::atomic<int> FileWaiters{0};  // threads asleep on FileFreed

  std::mutex Lock;  // guards what follows
  std::condition_variable SplitReady;
  std::condition_variable FileFreed;  // a worker put a file down, or the scan stops
  std::list<SplitListing> Splits;     // oldest first
  uint64_t SplitsMade = 0;
  std::atomic<int64_t> OpenRanges{0};  // ranges not yet taken, read without the lock
};

// A scan is handed to the pool's workers by its generation: each worker
// that sees a new one joins the scan while it is still the current one, and
// the run waits for every worker that joined to leave before the scan's
// work goes away.
struct ScanThreads {
  std::mutex Lock;               // guards what follows; the atomics change only under it
  std::condition_variable Wake;  // a new scan, or the end
  std::condition_variable Left;  // the last worker has left its scan
  ScanWork* Current = nullptr;
  std::atomic<uint64_t> Generation{0};
  std::atomic<int> Joined{0};  // workers inside the current scan
  std::atomic<bool> Ending{false};
  std::vector<std::thread> Workers;
  std::vector<std::unique_ptr<char[]>> Buffers;  // one for each worker, made before it starts
};

namespace {

std::unique_ptr<char[]> MakeCountBuffer() {
  return std::unique_ptr<char[]>(new char[CountReadSize + CountPadding]);
}

ListingCount CountWholeListing(BoardFiles& files, int fd, int64_t length, char* buffer,
                               int64_t preread = -1) {
  CountRequest request;
  request.Files = &files;
  request.Fd = fd;
  request.Length = length;
  request.End = length;
  request.Buffer = buffer;
  request.Preread = preread;
  return CountListingRange(request);
}

// A listing opened with its length unknown (OpenListingForReading) is read
// from its start once: a short read is all of it, counted from the buffer
// (`whole`), else its length is asked for and it is counted as any other.
// False, the listing closed, where it turned out to be no regular file.
bool ReadListingHead(BoardFiles& files, OpenedFile& opened, char* buffer, ListingCount& whole,
                     bool& counted) {
  counted = false;
  if (opened.Fd < 0 || opened.Length >= 0) return true;
  int64_t got = 0;
  if (ReadListingStart(files, opened, CountArea(buffer), CountReadSize, got) < 0) {
    CloseFile(files, opened.Fd);
    opened.Fd = -1;
    return false;
  }
  if (got == opened.Length) {
    whole = CountWholeListing(files, opened.Fd, opened.Length, buffer, got);
    counted = true;
  }
  return true;
}

// The files that the run keeps for itself beside the workers': a listing
// and a folder being read, and where there is room, the folder it holds
// open (KeepFolderOpen).
constexpr int RunFiles = 2;

// Gives a file back to the workers' share.
void PutFileDown(ScanWork& work) {
  work.FreeFiles.fetch_add(1);
  if (work.FileWaiters.load() > 0) {
    const std::lock_guard<std::mutex> lock(work.Lock);
    work.FileFreed.notify_all();
  }
}

bool CountOneRange(ScanWork& work, WorkerHold& hold);
void PutDownFinished(ScanWork& work, WorkerHold& hold);

// Takes a file of the workers' share if one is free; false when none is.
bool TryTakeFile(ScanWork& work) {
  for (int free = work.FreeFiles.load(); free > 0;) {
    if (work.FreeFiles.compare_exchange_weak(free, free - 1)) return true;
  }
  return false;
}

// Takes a file of the workers' share, waiting while they hold them all and
// counting ranges of long listings meanwhile; false once the scan stops.
bool TakeFile(ScanWork& work, WorkerHold& hold) {
  for (;;) {
    if (TryTakeFile(work)) return true;
    if (work.OpenRanges.load() > 0 && CountOneRange(work, hold)) continue;
    // What this worker holds and no longer needs goes back before it waits.
    PutDownFinished(work, hold);
    if (TryTakeFile(work)) return true;
    std::unique_lock<std::mutex> lock(work.Lock);
    work.FileWaiters.fetch_add(1);
    while (!work.Stopping.load() && work.FreeFiles.load() <= 0 && work.OpenRanges.load() <= 0) {
      work.FileFreed.wait(lock);
    }
    work.FileWaiters.fetch_sub(1);
    if (work.Stopping.load()) return false;
  }
}

// Waits until the workers hold fewer files than now; false when they hold
// none, so that waiting would change nothing.
bool WaitForFewerFiles(ScanWork& work) {
  std::unique_lock<std::mutex> lock(work.Lock);
  const int held = work.WorkerFiles - work.FreeFiles.load();
  if (held <= 0) return false;
  work.FileWaiters.fetch_add(1);
  while (!work.Stopping.load() && work.WorkerFiles - work.FreeFiles.load() >= held) {
    work.FileFreed.wait(lock);
  }
  work.FileWaiters.fetch_sub(1);
  return true;
}

void LeaveRowCount(ScanWork& work, int r, bool leftToRun, ListingCount count) {
  RowSlot& slot = work.Slots[r % work.RowsAhead];
  slot.LeftToRun = leftToRun;
  slot.Count = count;
  slot.Row.store(r);
  // Waking the run costs a system call; it is made only when the run sleeps.
  if (work.RunWaiting.load()) slot.Row.notify_one();
}

// The ranges from the split's next one on that a hole holds whole, so that
// none of them counts anything and all are done at once; else 1, the next
// range, to be counted. A range counts the lines that start in it, and in a
// hole only one may start, at the range's first byte; with 64 NULs from
// there on it is no file entry (see PassHole in listing_count.cc). One
// question to the host passes over a hole of terabytes, where counting its
// ranges one by one would take a question each.
int64_t RangesInHole(ScanWork& work, SplitListing& split, int fd) {
  const int64_t begin = split.NextRange * work.SplitLength;
  // Inside the stretch of data last told of, there is nothing to ask.
  if (begin < split.DataEnd) return 1;
  DataRange data;
  if (!work.Files->OnHost.FindData(fd, begin, data)) {
    split.DataEnd = split.File.Length;
    return 1;
  }
  split.DataEnd = data.End;
  if (data.Begin - begin < 64) return 1;
  // Ranges up to `last` end at or before the data and start 64 bytes or
  // more before it.
  const int64_t last = std::min(
      {data.Begin / work.SplitLength - 1, (data.Begin - 64) / work.SplitLength, split.Ranges - 1});
  return std::max<int64_t>(last - split.NextRange + 1, 1);
}

std::list<SplitListing>::iterator SplitOf(ScanWork& work, uint64_t serial) {
  return std::find_if(work.Splits.begin(), work.Splits.end(),
                      [serial](const SplitListing& s) { return s.Serial == serial; });
}

// Leaves the count of a split whose ranges are all done for the run, under
// the lock; a broken one is left to the run to count.
void FinishSplitIfDone(ScanWork& work, std::list<SplitListing>::iterator split) {
  if (split->RangesDone != split->Ranges) return;
  LeaveRowCount(work, split->Row, split->Broken, split->Broken ? ListingCount() : split->Sum);
  work.Splits.erase(split);
}

// Drops the ranges of `split` that no worker has taken, under the lock: the
// run counts the listing itself.
void BreakSplit(ScanWork& work, std::list<SplitListing>::iterator split) {
  split->Broken = true;
  const int64_t dropped = split->Ranges - split->NextRange;
  split->NextRange = split->Ranges;
  work.OpenRanges.fetch_sub(dropped);
  split->RangesDone += dropped;
  FinishSplitIfDone(work, split);
}

// Closes the listing of another worker's that this one opened again.
void PutDownHelped(ScanWork& work, WorkerHold& hold) {
  if (hold.HelpedFd < 0) return;
  CloseFile(*work.Files, hold.HelpedFd);
  hold.HelpedFd = -1;
  hold.HelpedSerial = 0;
  PutFileDown(work);
}

// Closes the files this worker holds for splits that have no range left to
// take: no one reads them any more.
void PutDownFinished(ScanWork& work, WorkerHold& hold) {
  if (hold.Opened.empty() && hold.HelpedFd < 0) return;
  int closed = 0;
  bool helpedFinished = false;
  {
    const std::lock_guard<std::mutex> lock(work.Lock);
    const auto done = [&work](uint64_t serial) {
      const auto split = SplitOf(work, serial);
      return split == work.Splits.end() || split->NextRange >= split->Ranges;
    };
    std::erase_if(hold.Opened, [&](const std::pair<uint64_t, int>& opened) {
      if (!done(opened.first)) return false;
      CloseFile(*work.Files, opened.second);
      ++closed;
      return true;
    });
    helpedFinished = hold.HelpedFd >= 0 && done(hold.HelpedSerial);
  }
  for (; closed > 0; --closed) PutFileDown(work);
  if (helpedFinished) PutDownHelped(work, hold);
}

// Closes every file this worker holds, as it leaves the scan.
void PutDownAll(ScanWork& work, WorkerHold& hold) {
  for (const auto& [serial, fd] : hold.Opened) {
    CloseFile(*work.Files, fd);
    PutFileDown(work);
  }
  hold.Opened.clear();
  PutDownHelped(work, hold);
}

// Counts one range of the oldest long listing that has one left (or every
// range of a hole at once); false when none has. Another worker's listing
// is opened again for this one first, and kept for its next range.
bool CountOneRange(ScanWork& work, WorkerHold& hold) {
  std::unique_lock<std::mutex> lock(work.Lock);
  auto split = std::find_if(work.Splits.begin(), work.Splits.end(),
                            [](const SplitListing& s) { return s.NextRange < s.Ranges; });
  if (split == work.Splits.end()) return false;
  int fd = -1;
  if (split->Opener == &hold) {
    fd = split->File.Fd;
  } else if (split->Serial == hold.HelpedSerial) {
    fd = hold.HelpedFd;
  } else {
    const uint64_t serial = split->Serial;
    OpenedFile file;
    try {
      file = split->File;
    } catch (const std::bad_alloc&) {
      BreakSplit(work, split);
      return true;
    }
    lock.unlock();
    PutDownHelped(work, hold);
    int reopened = -1;
    if (TryTakeFile(work)) {
      reopened = OpenSameFile(*work.Files, file);
      if (reopened < 0) PutFileDown(work);
    }
    lock.lock();
    split = SplitOf(work, serial);
    if (reopened < 0) {
      // No file left to open it with, or another file is there now.
      if (split != work.Splits.end() && split->NextRange < split->Ranges) BreakSplit(work, split);
      return true;
    }
    hold.HelpedSerial = serial;
    hold.HelpedFd = reopened;
    if (split == work.Splits.end() || split->NextRange >= split->Ranges) return true;
    fd = reopened;
  }
  CountRequest request;
  request.Files = work.Files;
  request.Fd = fd;
  request.Begin = split->NextRange * work.SplitLength;
  request.End = std::min(request.Begin + work.SplitLength, split->File.Length);
  request.Length = split->File.Length;
  request.Buffer = hold.Buffer;
  const int64_t taken = RangesInHole(work, *split, fd);
  split->NextRange += taken;
  work.OpenRanges.fetch_sub(taken);
  const bool lastTaken = split->NextRange >= split->Ranges;
  ListingCount part;
  if (taken == 1) {
    lock.unlock();
    part = CountListingRange(request);
    lock.lock();
  }
  split->Sum = AddListingCounts(split->Sum, part);
  split->RangesDone += taken;
  FinishSplitIfDone(work, split);
  lock.unlock();
  // No one reads it again through this worker's file.
  if (lastTaken) PutDownFinished(work, hold);
  return true;
}

// A worker is done with the row it took; the last one wakes the workers
// that wait for ranges, which may then leave.
void PutRowDown(ScanWork& work) {
  if (work.RowsInHand.fetch_sub(1) == 1) {
    const std::lock_guard<std::mutex> lock(work.Lock);
    work.SplitReady.notify_all();
  }
}

// Counts row r's listing, or hands it to the workers in ranges, with the
// file that the worker took for it (which a long listing keeps). A row that
// the worker cannot count, for want of memory or of the file, is left to the
// run, which counts it in order as with one thread.
void CountRow(ScanWork& work, int r, WorkerHold& hold) {
  OpenedFile opened;
  try {
    // Only a listing that exists is opened here; one that must be created is
    // created by the run, in row order.
    const Text path = work.Table->TrimmedListingPath(r);
    HostError error = HostError::None;
    if (!path.empty()) OpenListingForReading(*work.Files, path, opened, error);
    ListingCount whole;
    bool counted = false;
    ReadListingHead(*work.Files, opened, hold.Buffer, whole, counted);
    const int fd = opened.Fd;
    if (fd < 0 || opened.Length <= work.SplitLength) {
      const ListingCount count =
          fd < 0 || counted ? whole
                            : CountWholeListing(*work.Files, fd, opened.Length, hold.Buffer);
      CloseFile(*work.Files, fd);
      PutFileDown(work);
      LeaveRowCount(work, r, fd < 0 && !path.empty(), count);
      // A folder that the row's lookup left to be read is read now, while
      // the run takes the row.
      if (FoldersLeftToRead(work.Files->Folders)) ReadFoldersLeft(work.Files->Folders);
      return;
    }
    hold.Opened.reserve(hold.Opened.size() + 1);
    const std::lock_guard<std::mutex> lock(work.Lock);
    SplitListing& added = work.Splits.emplace_back();
    added.Serial = ++work.SplitsMade;
    added.Opener = &hold;
    added.Row = r;
    added.Ranges = (opened.Length + work.SplitLength - 1) / work.SplitLength;
    added.File = std::move(opened);
    hold.Opened.emplace_back(added.Serial, fd);
    work.OpenRanges.fetch_add(added.Ranges);
    work.SplitReady.notify_all();
    work.FileFreed.notify_all();  // workers waiting for a file help with the ranges
  } catch (const std::bad_alloc&) {
    CloseFile(*work.Files, opened.Fd);
    PutFileDown(work);
    LeaveRowCount(work, r, true, ListingCount());
  }
}

// Counts for one scan until it stops or nothing is left to count.
void CountForScan(ScanWork& work, WorkerHold& hold) {
  while (!work.Stopping.load()) {
    // The ranges of a long listing come first: the run waits for its row
    // before any later one.
    if (work.OpenRanges.load() > 0 && CountOneRange(work, hold)) continue;
    work.RowsInHand.fetch_add(1);
    const int r = work.NextRow.fetch_add(1);
    if (r > work.Table->RowCount) {
      PutRowDown(work);
      break;
    }
    if (r > work.TakenRows.load() + work.RowsAhead) PutDownFinished(work, hold);
    for (int taken = work.TakenRows.load(); r > taken + work.RowsAhead;
         taken = work.TakenRows.load()) {
      if (work.Stopping.load()) return;
      work.TakenRows.wait(taken);
    }
    if (work.Stopping.load() || !TakeFile(work, hold)) return;
    CountRow(work, r, hold);
    PutRowDown(work);
  }
  // Every row is taken: only ranges of long listings are left to help with,
  // and only while another worker may still cut its listing into ranges.
  PutDownFinished(work, hold);
  std::unique_lock<std::mutex> lock(work.Lock);
  while (!work.Stopping.load()) {
    if (work.OpenRanges.load() > 0) {
      lock.unlock();
      CountOneRange(work, hold);
      lock.lock();
      continue;
    }
    if (work.RowsInHand.load() == 0) return;
    lock.unlock();
    PutDownFinished(work, hold);
    lock.lock();
    if (work.Stopping.load() || work.OpenRanges.load() > 0 || work.RowsInHand.load() == 0) {
      continue;
    }
    work.SplitReady.wait(lock);
  }
}

// Helps with one scan, with files of the worker's own where the host gives
// them, and closes every file it opened before it leaves.
void HelpWithScan(ScanWork& work, char* buffer) {
  work.Files->OnHost.TakeOwnFiles();
  const bool keepsFolder = work.KeepFolders && TryTakeFile(work);
  if (keepsFolder) KeepFolderOpen(work.Files->Folders);
  WorkerHold hold;
  hold.Buffer = buffer;
  CountForScan(work, hold);
  PutDownAll(work, hold);
  if (keepsFolder) {
    CloseKeptFolder(work.Files->Folders);
    PutFileDown(work);
  }
}

// A worker of the pool: helps with every scan it sees start until the pool
// ends, with the read buffer made for it.
void RunWorker(ScanThreads& threads, char* buffer) {
  uint64_t seen = 0;
  for (;;) {
    std::unique_lock<std::mutex> lock(threads.Lock);
    threads.Wake.wait(lock,
                      [&] { return threads.Ending.load() || threads.Generation.load() != seen; });
    if (threads.Ending.load()) return;
    seen = threads.Generation.load();
    ScanWork* const work = threads.Current;
    if (work == nullptr) continue;  // that scan has finished already
    threads.Joined.fetch_add(1);
    lock.unlock();
    HelpWithScan(*work, buffer);
    lock.lock();
    if (threads.Joined.fetch_sub(1) == 1) threads.Left.notify_all();
  }
}

// The run counts row r's listing itself, in row order: a missing listing is
// created empty. A failure that may pass (too many open files, say) is
// tried again each time the workers hold fewer files; once they hold none,
// the listing reads as nothing, and nothing is made for it.
ListingCount CountInRun(ListingScan& scan, int r) {
  const Text path = scan.Table->TrimmedListingPath(r);
  if (path.empty()) return ListingCount();
  int64_t length = 0;
  HostError error = HostError::None;
  int fd = OpenOrCreateListingForReading(*scan.Files, path, length, error);
  while (fd < 0 && FailureMayPass(error) && scan.Work && WaitForFewerFiles(*scan.Work)) {
    fd = OpenOrCreateListingForReading(*scan.Files, path, length, error);
  }
  if (fd < 0) return ListingCount();
  if (!scan.Buffer) scan.Buffer = MakeCountBuffer();
  OpenedFile opened;
  opened.Fd = fd;
  opened.Length = length;
  ListingCount count;
  bool counted = false;
  if (!ReadListingHead(*scan.Files, opened, scan.Buffer.get(), count, counted)) return count;
  if (!counted) count = CountWholeListing(*scan.Files, fd, opened.Length, scan.Buffer.get());
  CloseFile(*scan.Files, fd);
  if (FoldersLeftToRead(scan.Files->Folders)) ReadFoldersLeft(scan.Files->Folders);
  return count;
}

// A whole number from 1 on, or 0.
int PositiveNumber(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = std::min<long>(value * 10 + (*c - '0'), 1 << 20);
  }
  return static_cast<int>(value);
}

}  // namespace

int ScanThreadCount() {
  const int asked = PositiveNumber(std::getenv("LISTPAGE_THREADS"));
  if (asked > 0) return std::min(asked, MaxScanThreads);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, MaxScanThreads);
}

EarlyFolderRead::EarlyFolderRead() = default;

EarlyFolderRead::~EarlyFolderRead() {
  if (Thread && Thread->joinable()) Thread->join();
}

void StartEarlyFolderRead(EarlyFolderRead& read, BoardFiles& files, const DirectoryTable& table) {
  if (read.Thread || table.RowCount < 1) return;
  try {
    const Text path = table.TrimmedListingPath(1);
    if (path.empty()) return;
    // The thread never takes an interrupt; the program's thread does.
    const InterruptBlock block;
    read.Thread = std::make_unique<std::thread>([&files, path] {
      try {
        ResolveDosPath(files.Folders, path);
      } catch (const std::bad_alloc&) {
        // Nothing read: the scan reads it as it would have.
      }
    });
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
}

ScanPool::ScanPool() = default;
ScanPool::~ScanPool() {
  StopScanPool(*this);
}

void StartScanPool(ScanPool& pool, int threads) {
  StopScanPool(pool);
  if (threads <= 1) return;
  // A worker that cannot be made, or cannot start, is not started: fewer
  // workers, or none, and the run then counts alone.
  try {
    pool.Threads = std::make_unique<ScanThreads>();
    ScanThreads& started = *pool.Threads;
    started.Workers.reserve(static_cast<size_t>(threads));
    started.Buffers.reserve(static_cast<size_t>(threads));
    // The workers never take an interrupt; the program's thread does.
    const InterruptBlock block;
    for (int i = 0; i < threads; ++i) {
      started.Buffers.push_back(MakeCountBuffer());
      started.Workers.emplace_back(RunWorker, std::ref(started), started.Buffers.back().get());
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  if (pool.Threads && pool.Threads->Workers.empty()) pool.Threads.reset();
}

int ScanPoolThreads(const ScanPool& pool) {
  return pool.Threads ? static_cast<int>(pool.Threads->Workers.size()) : 0;
}

void StopScanPool(ScanPool& pool) {
  if (!pool.Threads) return;
  ScanThreads& threads = *pool.Threads;
  {
    const std::lock_guard<std::mutex> lock(threads.Lock);
    threads.Ending.store(true);
  }
  threads.Wake.notify_all();
  for (std::thread& worker : threads.Workers) worker.join();
  pool.Threads.reset();
}

ListingScan::ListingScan() = default;
ListingScan::~ListingScan() {
  FinishListingScan(*this);
}

namespace {

// Starts a scan on `pool`, the last scan of `scan` finished already.
void StartScanOn(ListingScan& scan, BoardFiles& files, const DirectoryTable& table, ScanPool& pool,
                 const ScanOptions& options) {
  scan.Files = &files;
  scan.Table = &table;
  if (table.RowCount <= 0) return;
  const int workers = pool.Threads ? ScanPoolThreads(pool) : 0;
  // Each worker may hold a file for its rows, a long listing's and a folder
  // it holds open; the run holds its folder open only beside what it keeps.
  const int left = files.OnHost.FilesLeftToOpen(3 * workers + RunFiles + 1);
  scan.RunKeepsFolder = left > RunFiles;
  if (scan.RunKeepsFolder) KeepFolderOpen(files.Folders);
  if (workers == 0) return;
  // Workers that could open no file would only wait; without the memory to
  // share the work out the run counts alone too.
  const int workerFiles = left - RunFiles - (scan.RunKeepsFolder ? 1 : 0);
  if (workerFiles <= 0) return;
  try {
    scan.Work = std::make_unique<ScanWork>();
    scan.Work->Slots.reset(
        new RowSlot[static_cast<size_t>(std::clamp(options.RowsAhead, 1, MaxRowCount))]);
  } catch (const std::bad_alloc&) {
    scan.Work.reset();
    return;
  }
  scan.Pool = &pool;
  ScanWork& work = *scan.Work;
  work.Files = &files;
  work.Table = &table;
  work.SplitLength = std::max<int64_t>(options.SplitLength, 1);
  work.RowsAhead = std::clamp(options.RowsAhead, 1, MaxRowCount);
  work.RowBatch = std::max(work.RowsAhead / 4, 1);
  work.WorkerFiles = workerFiles;
  work.FreeFiles.store(workerFiles);
  // A folder held for the whole scan leaves every worker two files.
  work.KeepFolders = workerFiles >= 3 * workers;
  ScanThreads& threads = *pool.Threads;
  {
    const std::lock_guard<std::mutex> lock(threads.Lock);
    threads.Current = &work;
    threads.Generation.fetch_add(1);
  }
  threads.Wake.notify_all();
}

}  // namespace

void StartListingScan(ListingScan& scan, BoardFiles& files, const DirectoryTable& table,
                      ScanPool& pool, const ScanOptions& options) {
  FinishListingScan(scan);
  StartScanOn(scan, files, table, pool, options);
}

void StartListingScan(ListingScan& scan, BoardFiles& files, const DirectoryTable& table,
                      int threads, const ScanOptions& options) {
  // Finishing the last scan ends its own pool: the new one starts after.
  FinishListingScan(scan);
  if (table.RowCount > 0) StartScanPool(scan.OwnPool, threads);
  StartScanOn(scan, files, table, scan.OwnPool, options);
}

ListingCount TakeListingCount(ListingScan& scan, int r) {
  if (!scan.Work) return CountInRun(scan, r);
  ScanWork& work = *scan.Work;
  RowSlot& slot = work.Slots[r % work.RowsAhead];
  if (slot.Row.load() != r) {
    // Told before looking again, so that a worker that leaves the count
    // meanwhile sees that it must wake the run.
    work.RunWaiting.store(true);
    for (int seen = slot.Row.load(); seen != r; seen = slot.Row.load()) slot.Row.wait(seen);
    work.RunWaiting.store(false);
  }
  const bool leftToRun = slot.LeftToRun;
  const ListingCount count = slot.Count;
  slot.Row.store(0, std::memory_order_relaxed);
  work.TakenRows.store(r);
  if (r % work.RowBatch == 0) work.TakenRows.notify_all();
  return leftToRun ? CountInRun(scan, r) : count;
}

void FinishListingScan(ListingScan& scan) {
  if (scan.Work) {
    ScanWork& work = *scan.Work;
    ScanThreads& threads = *scan.Pool->Threads;
    {
      const std::lock_guard<std::mutex> poolLock(threads.Lock);
      threads.Current = nullptr;  // no worker joins the scan from here on
    }
    {
      const std::lock_guard<std::mutex> lock(work.Lock);
      work.Stopping.store(true);
    }
    work.SplitReady.notify_all();
    work.FileFreed.notify_all();
    // Wakes the workers that wait for the run to move on.
    work.TakenRows.store(MaxRowCount * 2 + 1);
    work.TakenRows.notify_all();
    std::unique_lock<std::mutex> poolLock(threads.Lock);
    threads.Left.wait(poolLock, [&] { return threads.Joined.load() == 0; });
    poolLock.unlock();
    // Each worker has closed the files it opened as it left.
    scan.Work.reset();
  }
  StopScanPool(scan.OwnPool);
  if (scan.RunKeepsFolder) CloseKeptFolder(scan.Files->Folders);
  scan.RunKeepsFolder = false;
  scan.Pool = nullptr;
  scan.Table = nullptr;
}
