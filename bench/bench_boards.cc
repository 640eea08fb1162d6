// listpage-bench-board: writes the benchmark boards with the board builder.
//
//   listpage-bench-board huge-listing FOLDER [MIB]   one directory, one listing of MIB MiB (1024)
//   listpage-bench-board many-listings FOLDER [N]    N directories (2000) of 500 KiB listings
//   listpage-bench-board most-directories FOLDER     32,766 directories of tiny listings
//   listpage-bench-board one-folder-CASE FOLDER      32,766 tiny listings in one folder
//   listpage-bench-board own-folders-CASE FOLDER     4,000 tiny listings, each in its own folder
//
// CASE is matching-case (the files on disk spelled as the records name them,
// in upper case) or case-variant (on disk in lower case, as after copying a
// board from DOS), so that the cost of matching names ignoring letter case
// shows beside the same board without it.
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

// How a board's listings are named and placed.
struct BoardShape {
  int Directories = 0;
  long long ListingBytes = 0;
  bool NamedListings = false;  // "DIR00001" rather than "00001", so that case can differ
  bool OwnFolders = false;     // each listing as LISTING in a folder of its own
  bool MatchingCase = false;   // the files on disk in upper case, as the records name them
};

// The host path (relative to the board's folder) of a DOS path below C:\.
std::string HostPathOf(const std::string& dosPath, bool matchingCase) {
  std::string path = dosPath.substr(3);
  for (char& c : path) {
    if (c == '\\') c = '/';
    if (!matchingCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return path;
}

void WriteBoard(const std::string& folder, const BoardShape& shape) {
  WriteText(folder + "/LISTPAGE.CNF", "Benchmark Board\r\n");
  ConferenceEntry conference;
  conference.Name = "Benchmark";
  conference.UploadListing = "C:\\PCB\\UP.LST";
  conference.MenuFile = "C:\\PCB\\DIRMENU";
  conference.DirectoryList = "C:\\PCB\\DIR.LST";
  const bool upper = shape.MatchingCase;
  WriteText(folder + "/" + HostPathOf("C:\\PCB\\CNAMES.DAT", upper),
            MakeConferenceFile(548, {conference}));
  std::vector<DirectoryEntry> list;
  for (int i = 1; i <= shape.Directories; ++i) {
    char path[32];
    const char* form = shape.OwnFolders      ? "C:\\PCB\\L\\D%05d\\LISTING"
                       : shape.NamedListings ? "C:\\PCB\\L\\DIR%05d"
                                             : "C:\\PCB\\L\\%05d";
    std::snprintf(path, sizeof path, form, i);
    list.push_back({path, "Directory " + std::to_string(i)});
    WriteListing(folder + "/" + HostPathOf(path, upper), shape.ListingBytes);
  }
  WriteText(folder + "/" + HostPathOf("C:\\PCB\\DIR.LST", upper), MakeDirectoryList(list));
  WriteListing(folder + "/" + HostPathOf("C:\\PCB\\UP.LST", upper), 1000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: listpage-bench-board huge-listing|many-listings|most-directories|\n"
                 "  one-folder-CASE|own-folders-CASE FOLDER [SIZE]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::string folder = argv[2];
  const long long size = argc > 3 ? std::atoll(argv[3]) : 0;
  BoardShape shape;
  if (kind == "huge-listing") {
    shape = {1, (size > 0 ? size : 1024) << 20};
  } else if (kind == "many-listings") {
    shape = {size > 0 ? static_cast<int>(size) : 2000, 500 << 10};
  } else if (kind == "most-directories") {
    shape = {32766, 300};
  } else if (kind == "one-folder-matching-case" || kind == "one-folder-case-variant") {
    shape = {32766, 300, true, false, kind.ends_with("matching-case")};
  } else if (kind == "own-folders-matching-case" || kind == "own-folders-case-variant") {
    shape = {4000, 300, true, true, kind.ends_with("matching-case")};
  } else {
    std::fprintf(stderr, "listpage-bench-board: unknown board %s\n", kind.c_str());
    return 2;
  }
  WriteBoard(folder, shape);
  return 0;
}
