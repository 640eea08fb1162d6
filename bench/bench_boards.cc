// listpage-bench-board: writes the benchmark boards with the board builder.
//
//   listpage-bench-board huge-listing FOLDER [MIB]   one directory, one listing of MIB MiB (1024)
//   listpage-bench-board many-listings FOLDER [N]    N directories (2000) of 500 KiB listings
//   listpage-bench-board most-directories FOLDER     32,766 directories of tiny listings
//
// Every board has LISTPAGE.CNF and a conference file pcb/cnames.dat whose
// conference 0 names the directory list; listing lines are realistic, about
// 80 bytes each: file entries, continuation lines, now and then a heading.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/board_builder.h"

namespace {

void WriteText(const std::string& path, const Text& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Listing lines of about 80 bytes: three entries in four carry a
// continuation line, one block in fifty starts with a heading.
void WriteListing(const std::string& path, long long bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  long long written = 0;
  unsigned n = 0;
  Text buffer;
  while (written < bytes) {
    Text line;
    if (n % 200 == 0) {
      line = "---------------------------- Files uploaded this quarter ---------------------";
    } else if (n % 4 == 3) {
      line = Text(31, ' ') + "| Continued description of the file above, line two.";
    } else {
      char name[16], size[16], date[16];
      std::snprintf(name, sizeof name, "FILE%04u.ZIP", n % 10000);
      std::snprintf(size, sizeof size, "%u", (n * 7919u) % 9999999u);
      std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + n % 12, 1 + n % 28, 80 + n % 20);
      line = MakeListingEntry(name, size, date, "A useful program for the sysop, shareware");
    }
    line += "\r\n";
    buffer += line;
    written += static_cast<long long>(line.size());
    ++n;
    if (buffer.size() >= (1 << 20)) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
}

void WriteBoard(const std::string& folder, int directories, long long listingBytes) {
  WriteText(folder + "/LISTPAGE.CNF", "Benchmark Board\r\n");
  ConferenceEntry conference;
  conference.Name = "Benchmark";
  conference.UploadListing = "C:\\PCB\\UP.LST";
  conference.MenuFile = "C:\\PCB\\DIRMENU";
  conference.DirectoryList = "C:\\PCB\\DIR.LST";
  WriteText(folder + "/pcb/cnames.dat", MakeConferenceFile(548, {conference}));
  std::vector<DirectoryEntry> list;
  for (int i = 1; i <= directories; ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "C:\\PCB\\L\\%05d", i);
    list.push_back({path, "Directory " + std::to_string(i)});
    char host[32];
    std::snprintf(host, sizeof host, "/pcb/l/%05d", i);
    WriteListing(folder + host, listingBytes);
  }
  WriteText(folder + "/pcb/dir.lst", MakeDirectoryList(list));
  WriteListing(folder + "/pcb/up.lst", 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: listpage-bench-board huge-listing|many-listings|most-directories FOLDER [SIZE]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::string folder = argv[2];
  const long long size = argc > 3 ? std::atoll(argv[3]) : 0;
  if (kind == "huge-listing") {
    WriteBoard(folder, 1, (size > 0 ? size : 1024) << 20);
  } else if (kind == "many-listings") {
    WriteBoard(folder, size > 0 ? static_cast<int>(size) : 2000, 500 << 10);
  } else if (kind == "most-directories") {
    WriteBoard(folder, 32766, 300);
  } else {
    std::fprintf(stderr, "listpage-bench-board: unknown board %s\n", kind.c_str());
    return 2;
  }
  return 0;
}
