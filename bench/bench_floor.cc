// listpage-bench-floor: the system calls and the reads that a scan of the
// same listings cannot avoid, and nothing else, as the floor that
// scripts/bench measures listpage against.
//
//   listpage-bench-floor MODE LIST [-t THREADS] [-u]
//
// LIST holds the listings' host paths, one a line, as listpage finds them.
//
//   matching      each listing opened by its path, fstat, read, closed: what
//                 a lookup of a name spelled as on disk cannot avoid
//   matching-in-folder  as matching, each listing opened relative to its
//                 folder (openat), which is opened once for the listings in
//                 it that come one after another
//   case-variant  each listing's folder opened, fstat, getdents64 to the end,
//                 the listing opened relative to the folder (openat), fstat,
//                 read, both closed: what a lookup of a name spelled in
//                 another case cannot avoid (a folder's names are read once)
//   read          each listing opened (by each thread) and read in the scan's reads (256 KiB
//                 at a 64-byte boundary of the buffer, from offsets that are
//                 multiples of 64, each read overlapping the last by 128
//                 bytes), in ranges of 2 MiB that the threads take in turn,
//                 as the scan's workers do; nothing is counted
//
//   -t THREADS  the listings (or ranges) shared out among this many threads (1)
//   -u          each thread with a descriptor table of its own
//
// It prints the bytes read, so that no read can be left out.
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t ReadSize = 256 * 1024;
constexpr int64_t RangeLength = int64_t{2} << 20;

enum class Mode { Matching, MatchingInFolder, CaseVariant, Read };

struct Listing {
  std::string Path;
  std::string Folder;
  std::string Name;
};

struct Work {
  Mode How = Mode::Matching;
  bool OwnTables = false;
  std::vector<Listing> Listings;
  std::atomic<size_t> Next{0};
  std::atomic<int64_t> BytesRead{0};
};

// Reads [begin, end) of the open file in the scan's reads.
int64_t ReadRange(int fd, int64_t begin, int64_t end, char* area) {
  int64_t total = 0;
  int64_t base = begin > 0 ? (begin - 1) & ~int64_t{63} : 0;
  const int64_t limit = end + 32;
  while (base < limit) {
    const int64_t want = std::min(ReadSize, limit - base);
    const ssize_t got = pread(fd, area, static_cast<size_t>(want), base);
    if (got <= 0) break;
    total += got;
    // As the kernel does: the last two blocks of a read come again at the
    // start of the next, until a read reaches the end.
    if (got < want || base + got >= limit) break;
    base += (got - 128) / 64 * 64;
  }
  return total;
}

int64_t ReadWhole(int fd, char* area) {
  struct stat info;
  if (fstat(fd, &info) != 0) return 0;
  return ReadRange(fd, 0, info.st_size, area);
}

void ReadFolderNames(int folder) {
  alignas(8) char names[32768];
  while (syscall(SYS_getdents64, folder, names, sizeof names) > 0) {
  }
}

void TakeOwnTable() {
  // As a scan's worker does: its opens and closes queue behind no other
  // thread's, and it holds none of the files open before.
  syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_UNSHARE);
}

void RunThread(Work& work) {
  if (work.OwnTables) TakeOwnTable();
  std::vector<char> buffer(static_cast<size_t>(ReadSize + 512));
  char* const area = buffer.data() + (-reinterpret_cast<uintptr_t>(buffer.data()) & 63);
  int64_t bytes = 0;
  if (work.How == Mode::Read) {
    // The ranges of every listing in turn, as the workers take them.
    struct Range {
      size_t Listing;
      int64_t Begin;
    };
    std::vector<int> fds(work.Listings.size(), -1);
    std::vector<int64_t> lengths(work.Listings.size(), 0);
    for (size_t i = 0; i < work.Listings.size(); ++i) {
      fds[i] = open(work.Listings[i].Path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info;
      if (fds[i] >= 0 && fstat(fds[i], &info) == 0) lengths[i] = info.st_size;
    }
    std::vector<Range> ranges;
    for (size_t i = 0; i < work.Listings.size(); ++i) {
      for (int64_t at = 0; at < std::max<int64_t>(lengths[i], 1); at += RangeLength) {
        ranges.push_back({i, at});
      }
    }
    for (size_t r = work.Next.fetch_add(1); r < ranges.size(); r = work.Next.fetch_add(1)) {
      const size_t i = ranges[r].Listing;
      if (fds[i] < 0) continue;
      bytes += ReadRange(fds[i], ranges[r].Begin,
                         std::min(lengths[i], ranges[r].Begin + RangeLength), area);
    }
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
    work.BytesRead += bytes;
    return;
  }
  int kept = -1;
  const std::string* keptFolder = nullptr;
  for (size_t i = work.Next.fetch_add(1); i < work.Listings.size(); i = work.Next.fetch_add(1)) {
    const Listing& listing = work.Listings[i];
    if (work.How == Mode::MatchingInFolder) {
      if (keptFolder == nullptr || *keptFolder != listing.Folder) {
        if (kept >= 0) close(kept);
        kept = open(listing.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        keptFolder = &listing.Folder;
      }
      const int fd =
          openat(kept, listing.Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd < 0) continue;
      bytes += ReadWhole(fd, area);
      close(fd);
      continue;
    }
    if (work.How == Mode::Matching) {
      const int fd = open(listing.Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd < 0) continue;
      bytes += ReadWhole(fd, area);
      close(fd);
      continue;
    }
    const int folder =
        open(listing.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (folder < 0) continue;
    struct stat info;
    fstat(folder, &info);
    ReadFolderNames(folder);
    const int fd =
        openat(folder, listing.Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      bytes += ReadWhole(fd, area);
      close(fd);
    }
    close(folder);
  }
  if (kept >= 0) close(kept);
  work.BytesRead += bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: listpage-bench-floor matching|case-variant|read LIST [-t THREADS] [-u]\n");
    return 2;
  }
  Work work;
  const std::string mode = argv[1];
  if (mode == "matching") {
    work.How = Mode::Matching;
  } else if (mode == "matching-in-folder") {
    work.How = Mode::MatchingInFolder;
  } else if (mode == "case-variant") {
    work.How = Mode::CaseVariant;
  } else if (mode == "read") {
    work.How = Mode::Read;
  } else {
    std::fprintf(stderr, "listpage-bench-floor: unknown mode %s\n", argv[1]);
    return 2;
  }
  int threads = 1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "-u") == 0) {
      work.OwnTables = true;
    }
  }
  std::ifstream list(argv[2]);
  for (std::string path; std::getline(list, path);) {
    if (path.empty()) continue;
    const size_t slash = path.rfind('/');
    Listing listing;
    listing.Folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    listing.Name = slash == std::string::npos ? path : path.substr(slash + 1);
    listing.Path = std::move(path);
    work.Listings.push_back(std::move(listing));
  }
  if (threads == 1) {
    RunThread(work);
  } else {
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) running.emplace_back(RunThread, std::ref(work));
    for (std::thread& thread : running) thread.join();
  }
  std::printf("%lld\n", static_cast<long long>(work.BytesRead.load()));
  return 0;
}
