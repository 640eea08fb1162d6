// The scan engine: the listings of a directory table counted by worker
// threads ahead of the run, which takes each row's count in row order.
//
// Workers open the listings that exist, read-only, and count them with the
// counting kernel; a listing longer than SplitLength is cut into ranges that
// several workers count at once. A listing that a worker cannot open is left
// to the run, which opens it in row order as the one-pass scan does
// (creating a missing one empty), so the tree after the run is the same
// whatever the threads did. With one thread there are no workers: the run
// counts every listing itself when it takes its row.
//
// Memory stays bounded: one read buffer of CountReadSize per worker and one
// for the run, and at most RowsAhead rows counted ahead of the run.
#ifndef LISTPAGE_LISTING_SCAN_ENGINE_H_
#define LISTPAGE_LISTING_SCAN_ENGINE_H_

#include <cstdint>
#include <memory>

#include "listing/listing_count.h"
#include "records/directory_table.h"

constexpr int MaxScanThreads = 8;
constexpr int RowsAhead = 256;
constexpr int RowBatch = RowsAhead / 4;   // the run wakes waiting workers once a batch
constexpr int64_t SplitLength = 2 << 20;  // also the length of each range

// The threads a scan uses: LISTPAGE_THREADS when it holds a whole number
// from 1 on (at most MaxScanThreads), else the processor's cores, at most
// MaxScanThreads and at least one.
int ScanThreadCount();

struct ScanWork;  // the workers and what they share with the run

struct ListingScan {
  const DirectoryTable* Table = nullptr;
  std::unique_ptr<ScanWork> Work;  // none with one thread
  std::unique_ptr<char[]> Buffer;  // the run's own read buffer
  ListingScan();
  ~ListingScan();
  ListingScan(const ListingScan&) = delete;
  ListingScan& operator=(const ListingScan&) = delete;
};

// Starts counting the listings of rows 1 to RowCount with `threads` workers,
// while the calling thread takes the counts and shows them; with one thread
// or fewer there are no workers and the calling thread counts every listing.
// The table's ListingPath column must not change until the scan is finished.
void StartListingScan(ListingScan& scan, const DirectoryTable& table, int threads);

// The counts of row r's listing; rows are taken in order 1, 2, ..., each
// once. Waits while a worker still counts it.
ListingCount TakeListingCount(ListingScan& scan, int r);

// Stops the workers; the scan can be started again.
void FinishListingScan(ListingScan& scan);

#endif  // LISTPAGE_LISTING_SCAN_ENGINE_H_
