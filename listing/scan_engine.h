// The scan engine: the listings of a directory table counted by worker
// threads ahead of the run, which takes each row's count in row order.
//
// Workers open the listings that exist, read-only, and count them with the
// counting kernel; a listing longer than the split length is cut into
// ranges that several workers count at once; the ranges that a hole of a
// sparse listing holds whole are done at once, uncounted, so that the cost
// follows the listing's data, not its length. A listing that a worker cannot
// open is left to the run, which opens it in row order (creating a missing
// one empty), so the tree after the run is the same whatever the threads
// did. With one thread there are no workers: the run counts every listing
// itself when it takes its row.
//
// Each worker's files are its own where the host gives them
// (Host::TakeOwnFiles), so that its opens and closes wait for no other
// thread's: it reads and closes only the files it opened. A long listing is
// read through its opener's file by the opener alone; another worker that
// helps with its ranges opens it again, and where the file there is no
// longer the same (or no file is left to open it with) the run counts the
// listing in row order.
//
// Memory stays bounded: one read buffer of CountReadSize per worker and one
// for the run, and at most RowsAhead rows counted ahead of the run.
#ifndef LISTPAGE_LISTING_SCAN_ENGINE_H_
#define LISTPAGE_LISTING_SCAN_ENGINE_H_

#include <cstdint>
#include <memory>
#include <thread>

#include "board/file_access.h"
#include "listing/listing_count.h"
#include "records/directory_table.h"

constexpr int MaxScanThreads = 8;

// How the workers share the listings out; a test or a fuzz target makes
// both small, to cut small listings into many ranges.
struct ScanOptions {
  // A listing longer than this is counted in ranges of this length (the
  // last one shorter) by several workers at once; at least 1.
  int64_t SplitLength = int64_t{2} << 20;
  // No row is counted more than this many rows ahead of the one the run
  // takes last; at least 1.
  int RowsAhead = 256;
};

// The threads a scan uses: LISTPAGE_THREADS when it holds a whole number
// from 1 on (at most MaxScanThreads), else the processor's cores, at most
// MaxScanThreads and at least one.
int ScanThreadCount();

// The table's first listing looked up on a thread of its own while the run
// makes ready for its scan, so that a folder the lookup reads at once (one
// reached through a name in another case, whose names have letters: a
// folder of 32,766 names takes milliseconds) is read, or being read, when
// the scan's lookups come; a folder that the lookup leaves to be read later
// is left to the scan's workers, as ever. It reads names only; it opens,
// makes and changes no file. The thread is joined when the read goes; none
// is started where none can be.
struct EarlyFolderRead {
  EarlyFolderRead();
  ~EarlyFolderRead();
  EarlyFolderRead(const EarlyFolderRead&) = delete;
  EarlyFolderRead& operator=(const EarlyFolderRead&) = delete;
  std::unique_ptr<std::thread> Thread;
};
void StartEarlyFolderRead(EarlyFolderRead& read, BoardFiles& files, const DirectoryTable& table);

struct ScanThreads;  // the worker threads and how a scan hands them its work
struct ScanWork;     // what the workers of one scan share with the run

// Worker threads that serve one scan after another; each holds its read
// buffer for as long as it lives. A pool of no threads serves no scan: the
// run then counts alone.
struct ScanPool {
  std::unique_ptr<ScanThreads> Threads;
  ScanPool();
  ~ScanPool();
  ScanPool(const ScanPool&) = delete;
  ScanPool& operator=(const ScanPool&) = delete;
};

// Starts `threads` workers, fewer if the host cannot start that many, none
// for one thread or fewer (the calling thread is then the only one).
void StartScanPool(ScanPool& pool, int threads);

// The workers of the pool; 0 when it has none.
int ScanPoolThreads(const ScanPool& pool);

// Stops the workers and waits for them to end; no scan may be running on
// the pool.
void StopScanPool(ScanPool& pool);

struct ListingScan {
  BoardFiles* Files = nullptr;
  const DirectoryTable* Table = nullptr;
  ScanPool OwnPool;                // started by StartListingScan with a thread count
  ScanPool* Pool = nullptr;        // the pool whose workers count for this scan
  std::unique_ptr<ScanWork> Work;  // none without workers
  std::unique_ptr<char[]> Buffer;  // the run's own read buffer
  bool RunKeepsFolder = false;     // the run holds its listings' folder open (KeepFolderOpen)
  ListingScan();
  ~ListingScan();
  ListingScan(const ListingScan&) = delete;
  ListingScan& operator=(const ListingScan&) = delete;
};

// Starts counting the listings of rows 1 to RowCount with the workers of
// `pool`, while the calling thread takes the counts and shows them; with no
// workers the calling thread counts every listing. The table's ListingPath
// column must not change until the scan is finished.
void StartListingScan(ListingScan& scan, BoardFiles& files, const DirectoryTable& table,
                      ScanPool& pool, const ScanOptions& options = ScanOptions());

// As above on `threads` workers of the scan's own (none with one thread or
// fewer), which end with the scan.
void StartListingScan(ListingScan& scan, BoardFiles& files, const DirectoryTable& table,
                      int threads, const ScanOptions& options = ScanOptions());

// The counts of row r's listing; rows are taken in order 1, 2, ..., each
// once. Waits while a worker still counts it.
ListingCount TakeListingCount(ListingScan& scan, int r);

// Stops the scan: its workers go back to their pool (and a pool of the
// scan's own ends). The scan can be started again.
void FinishListingScan(ListingScan& scan);

#endif  // LISTPAGE_LISTING_SCAN_ENGINE_H_
