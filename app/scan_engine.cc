#include "app/scan_engine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_access.h"
#include "platform/interrupt.h"
#include "text/text.h"

namespace {

// A row's count as a worker leaves it for the run.
struct RowSlot {
  int Row = 0;             // the row whose count this is; 0 while none is
  bool LeftToRun = false;  // the worker could not open the listing
  ListingCount Count;
};

// A long listing whose ranges the workers count at once.
struct SplitListing {
  int Row = 0;
  int Fd = -1;
  int64_t Length = 0;
  int64_t Ranges = 0;
  int64_t NextRange = 0;  // the next range a worker takes
  int64_t RangesDone = 0;
  ListingCount Sum;
};

}  // namespace

struct ScanWork {
  const DirectoryTable* Table = nullptr;
  std::mutex Lock;
  std::condition_variable WorkReady;  // the idle workers wait here
  std::condition_variable RowReady;   // the run waits here
  int NextRow = 1;                    // the next row a worker opens
  int TakenRows = 0;                  // rows the run has taken
  int IdleWorkers = 0;
  bool RunWaiting = false;
  bool Stopping = false;
  // Row r's count waits in Slots[r % RowsAhead]: no worker opens a row more
  // than RowsAhead beyond the last one taken.
  RowSlot Slots[RowsAhead];
  std::list<SplitListing> Splits;  // oldest first
  std::vector<std::thread> Workers;
};

namespace {

std::unique_ptr<char[]> MakeCountBuffer() {
  return std::unique_ptr<char[]>(new char[CountReadSize + CountPadding]);
}

ListingCount CountWholeListing(int fd, char* buffer) {
  CountRequest request;
  request.Fd = fd;
  request.Length = FileLength(fd);
  request.End = request.Length;
  request.Buffer = buffer;
  return CountListingRange(request);
}

// Called with the lock held.
void LeaveRowCount(ScanWork& work, int r, bool leftToRun, ListingCount count) {
  RowSlot& slot = work.Slots[r % RowsAhead];
  slot.Row = r;
  slot.LeftToRun = leftToRun;
  slot.Count = count;
  if (work.RunWaiting && r == work.TakenRows + 1) work.RowReady.notify_one();
}

void RunWorker(ScanWork& work) {
  const std::unique_ptr<char[]> buffer = MakeCountBuffer();
  std::unique_lock<std::mutex> lock(work.Lock);
  while (!work.Stopping) {
    // The ranges of the oldest long listing come first: the run waits for
    // that row before any later one.
    auto split = std::find_if(work.Splits.begin(), work.Splits.end(),
                              [](const SplitListing& s) { return s.NextRange < s.Ranges; });
    if (split != work.Splits.end()) {
      CountRequest request;
      request.Fd = split->Fd;
      request.Begin = split->NextRange++ * SplitLength;
      request.End = std::min(request.Begin + SplitLength, split->Length);
      request.Length = split->Length;
      request.Buffer = buffer.get();
      lock.unlock();
      const ListingCount part = CountListingRange(request);
      lock.lock();
      split->Sum = AddListingCounts(split->Sum, part);
      if (++split->RangesDone == split->Ranges) {
        CloseFile(split->Fd);
        LeaveRowCount(work, split->Row, false, split->Sum);
        work.Splits.erase(split);
      }
      continue;
    }

    const int r = work.NextRow;
    if (r > work.Table->RowCount || r > work.TakenRows + RowsAhead) {
      ++work.IdleWorkers;
      work.WorkReady.wait(lock);
      --work.IdleWorkers;
      continue;
    }
    ++work.NextRow;
    lock.unlock();
    // Only a listing that exists is opened here; one that must be created
    // is created by the run, in row order.
    const Text path = TrimBlanks(work.Table->Row(r).ListingPath);
    const int fd = path.empty() ? -1 : OpenFileForReading(path);
    const int64_t length = FileLength(fd);
    if (fd < 0 || length <= SplitLength) {
      const ListingCount count = fd < 0 ? ListingCount() : CountWholeListing(fd, buffer.get());
      CloseFile(fd);
      lock.lock();
      LeaveRowCount(work, r, fd < 0 && !path.empty(), count);
      continue;
    }
    lock.lock();
    SplitListing& added = work.Splits.emplace_back();
    added.Row = r;
    added.Fd = fd;
    added.Length = length;
    added.Ranges = (length + SplitLength - 1) / SplitLength;
    if (work.IdleWorkers > 0) work.WorkReady.notify_all();
  }
}

// The run counts row r's listing itself: it opens it as the one-pass scan
// does, creating a missing listing empty.
ListingCount CountInRun(ListingScan& scan, int r) {
  const Text path = TrimBlanks(scan.Table->Row(r).ListingPath);
  if (path.empty()) return ListingCount();
  const int fd = OpenOrCreateFileForReading(path);
  if (fd < 0) return ListingCount();
  if (!scan.Buffer) scan.Buffer = MakeCountBuffer();
  const ListingCount count = CountWholeListing(fd, scan.Buffer.get());
  CloseFile(fd);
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

ListingScan::ListingScan() = default;
ListingScan::~ListingScan() {
  FinishListingScan(*this);
}

void StartListingScan(ListingScan& scan, const DirectoryTable& table, int threads) {
  FinishListingScan(scan);
  scan.Table = &table;
  if (threads <= 1 || table.RowCount <= 0) return;
  scan.Work = std::make_unique<ScanWork>();
  ScanWork& work = *scan.Work;
  work.Table = &table;
  {
    // The workers never take an interrupt; the program's thread does.
    const InterruptBlock block;
    for (int i = 0; i < threads; ++i) {
      try {
        work.Workers.emplace_back(RunWorker, std::ref(work));
      } catch (const std::system_error&) {
        break;  // fewer workers, or none: the run then counts alone
      }
    }
  }
  if (work.Workers.empty()) scan.Work.reset();
}

ListingCount TakeListingCount(ListingScan& scan, int r) {
  if (!scan.Work) return CountInRun(scan, r);
  ScanWork& work = *scan.Work;
  RowSlot taken;
  {
    std::unique_lock<std::mutex> lock(work.Lock);
    RowSlot& slot = work.Slots[r % RowsAhead];
    while (slot.Row != r) {
      work.RunWaiting = true;
      work.RowReady.wait(lock);
    }
    work.RunWaiting = false;
    taken = slot;
    slot = RowSlot();
    work.TakenRows = r;
    if (work.IdleWorkers > 0) work.WorkReady.notify_one();
  }
  return taken.LeftToRun ? CountInRun(scan, r) : taken.Count;
}

void FinishListingScan(ListingScan& scan) {
  if (scan.Work) {
    ScanWork& work = *scan.Work;
    {
      const std::lock_guard<std::mutex> lock(work.Lock);
      work.Stopping = true;
    }
    work.WorkReady.notify_all();
    for (std::thread& worker : work.Workers) worker.join();
    for (const SplitListing& split : work.Splits) CloseFile(split.Fd);
    scan.Work.reset();
  }
  scan.Table = nullptr;
}
