/*
 * Turns a line-based board description into files on disk in two phases. BuildBoard first parses
 * the text, gathering file contents, conference entries and drive folders in memory; a line it
 * rejects ends the run before anything is written. Unindented lines open a block, indented lines
 * feed it, and the next directive or the end of input completes it. The conference file is
 * assembled last, from settings and entries collected in separate blocks, and WriteFile then
 * stores the files in order.
 */
#include "tools/board_builder.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr int ConferenceRecordSize = 548;
constexpr int DirectoryRecordSize = 96;

// SetFieldLeft returns exactly width bytes, so the image's length and later offsets do not move.
// An empty value gives spaces, not NULs.
void PutField(Text& image, size_t offset, size_t width, const Text& value) {
  image.replace(offset, width, SetFieldLeft(value, static_cast<int>(width)));
}

// Bytes outside the four fields stay NUL, among them the last 33, since 482 + 33 = 515.
Text ConferenceImage(const ConferenceEntry& entry) {
  Text image(ConferenceRecordSize, '\0');
  PutField(image, 0, 14, entry.Name);
  PutField(image, 156, 29, entry.UploadListing);
  PutField(image, 453, 29, entry.MenuFile);
  PutField(image, 482, 33, entry.DirectoryList);
  return image;
}

struct FileToWrite {
  std::string Path;
  Text Content;
  bool ReadOnly = false;
};

bool WriteFile(const std::string& folder, const FileToWrite& file, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(folder) / file.Path;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // An earlier run may have left this file read-only, and opening it for writing could then fail.
  if (std::filesystem::exists(path))
    std::filesystem::permissions(path, std::filesystem::perms(0644), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << file.Content;
  // Closing flushes buffered output, so the check below also sees late write errors, as well as a
  // failed open.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  if (file.ReadOnly) std::filesystem::permissions(path, std::filesystem::perms(0444), ec);
  return true;
}

// Splits "word rest of line" at the first blank.
void SplitWord(const std::string& line, std::string& word, std::string& rest) {
  // Without a blank, substr(0, npos) takes the whole line as the word. "name   Main Board" gives
  // "name" and "Main Board".
  const size_t blank = line.find(' ');
  word = line.substr(0, blank);
  rest = blank == std::string::npos ? "" : TrimBlanks(line.substr(blank + 1));
}

}  // namespace

// The file starts with the record size, low byte first (548 = 0x0224 gives 0x24, 0x02), followed
// by slots indexed by conference number. Numbers without an entry keep a NUL-filled slot. With no
// conferences, last stays -1 and the two header bytes are the whole file.
Text MakeConferenceFile(int recordSize, const std::vector<ConferenceEntry>& conferences) {
  int last = -1;
  for (const ConferenceEntry& c : conferences) last = std::max(last, c.Number);
  // Records are placed at 2 + N x size; a size of 0 or less puts them all at 2.
  const size_t size = recordSize > 0 ? static_cast<size_t>(recordSize) : 0;
  // For highest number 2 at size 548 the slots end at 2 + 3 x 548 = 1646; the resize after the
  // loop cuts off the extra 548.
  Text file(2 + static_cast<size_t>(last + 1) * size + ConferenceRecordSize, '\0');
  file[0] = static_cast<char>(recordSize & 0xFF);
  file[1] = static_cast<char>((recordSize >> 8) & 0xFF);
  for (const ConferenceEntry& c : conferences) {
    const Text image = ConferenceImage(c);
    const size_t offset = 2 + static_cast<size_t>(c.Number) * size;
    // With records shorter than 548 bytes the next record overlays the tail.
    const size_t kept =
        size == 0 ? ConferenceRecordSize : std::min<size_t>(size, ConferenceRecordSize);
    file.replace(offset, kept, image, 0, kept);
  }
  file.resize(2 + static_cast<size_t>(last + 1) * size);
  if (last >= 0 && size == 0) file.resize(2 + ConferenceRecordSize);
  return file;
}

Text MakeDirectoryList(const std::vector<DirectoryEntry>& directories) {
  Text file;
  for (const DirectoryEntry& d : directories) {
    // Bytes 30-59 and 95 stay NUL. Records follow one another with no header, so three entries
    // give 288 bytes.
    Text record(DirectoryRecordSize, '\0');
    PutField(record, 0, 30, d.ListingPath);
    PutField(record, 60, 35, d.Description);
    file += record;
  }
  return file;
}

Text MakeListingEntry(const Text& name, const Text& size, const Text& date,
                      const Text& description) {
  // The widths 14 + 7 + 2 + 8 + 2 add up to 33, which puts the description at column 34. An
  // overlong value is cut, so it cannot shift the columns after it.
  return SetFieldLeft(name, 14) + SetFieldRight(size, 7) + "  " + SetFieldLeft(date, 8) + "  " +
         description;
}

bool BuildBoard(const std::string& description, const std::string& folder, std::string& error) {
  std::vector<FileToWrite> files;
  std::string conferencePath;
  int recordSize = ConferenceRecordSize;
  std::vector<ConferenceEntry> conferences;
  std::vector<DirectoryEntry> directories;
  enum class Block {
    None,
    ConferenceFile,
    Conference,
    DirectoryList,
    Listing,
    File
  } block = Block::None;
  FileToWrite* current = nullptr;
  bool ctrlZ = false;
  bool lfEnds = false;
  bool openEnd = false;
  std::map<char, std::string> driveFolders;  // by upper-case letter

  // Must run before a new directive changes current or the option flags, because it applies them
  // to the block that is ending. Directory entries are cleared for the next list, while
  // conferences accumulate until the end.
  auto finishBlock = [&] {
    if (block == Block::DirectoryList) current->Content = MakeDirectoryList(directories);
    if (block == Block::Listing) {
      Text& content = current->Content;
      // The order matters: line ends are converted first, then the final one is dropped, and 0x1A
      // is appended last. With all three options "a\r\n" becomes "a\n", then "a", then "a"
      // followed by 0x1A.
      if (lfEnds) {
        Text lf;
        for (char c : content) {
          if (c != '\r') lf += c;
        }
        content = lf;
      }
      if (openEnd) {
        if (!content.empty() && content.back() == '\n') content.pop_back();
        if (!content.empty() && content.back() == '\r') content.pop_back();
      }
      if (ctrlZ) content += '\x1a';
    }
    directories.clear();
    ctrlZ = false;
    lfEnds = false;
    openEnd = false;
  };

  std::istringstream in(description);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("  ", 0) == 0) {
      const std::string content = line.substr(2);
      std::string word, rest;
      SplitWord(content, word, rest);
      // Takes effect for the whole conference file, since records are laid out after the last line
      // is read.
      if (block == Block::ConferenceFile && word == "record-size") {
        recordSize = std::atoi(rest.c_str());
      } else if (block == Block::Conference) {
        ConferenceEntry& c = conferences.back();
        if (word == "name")
          c.Name = rest;
        else if (word == "upload-listing")
          c.UploadListing = rest;
        else if (word == "menu-file")
          c.MenuFile = rest;
        else if (word == "directory-list")
          c.DirectoryList = rest;
        else {
          error = where + "unknown conference field " + word;
          return false;
        }
      } else if (block == Block::DirectoryList) {
        // Without a bar, the whole line is the listing path and the description stays empty.
        const size_t bar = content.find('|');
        DirectoryEntry d;
        d.ListingPath = TrimBlanks(content.substr(0, bar));
        if (bar != std::string::npos) d.Description = TrimBlanks(content.substr(bar + 1));
        directories.push_back(d);
      } else if ((block == Block::Listing || block == Block::File) && !content.empty() &&
                 content[0] == '|') {
        // Drops the bar and the character after it, keeping further indentation; a bare "|" gives
        // an empty line.
        current->Content += (content.size() > 2 ? content.substr(2) : "") + "\r\n";
      } else if (block == Block::Listing && word == "+") {
        // The first three words are name, size and date; getline takes what is left, so a
        // description keeps its inner spaces.
        std::istringstream fields(rest);
        std::string name, size, date;
        fields >> name >> size >> date;
        std::string text;
        std::getline(fields, text);
        current->Content += MakeListingEntry(name, size, date, TrimBlanks(text)) + "\r\n";
      } else {
        error = where + "this line belongs to no block";
        return false;
      }
      continue;
    }
    finishBlock();
    std::string word, rest;
    SplitWord(line, word, rest);
    std::string path, options;
    SplitWord(rest, path, options);
    // Drive prefixes are resolved as the line is read, so the drive line must come earlier. After
    // "drive D cdrom", "d:files/cd1" becomes "cdrom/files/cd1".
    if (path.size() >= 2 && path[1] == ':' &&
        (word == "directory-list" || word == "listing" || word == "file")) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
      const auto drive = driveFolders.find(letter);
      if (drive == driveFolders.end()) {
        error = where + "no drive line for " + path.substr(0, 2);
        return false;
      }
      path = drive->second + "/" + path.substr(2);
    }
    if (word == "board-title") {
      files.push_back({"LISTPAGE.CNF", rest + "\r\n", false});
      block = Block::None;
    } else if (word == "conference-file") {
      conferencePath = rest;
      block = Block::ConferenceFile;
    } else if (word == "conference") {
      conferences.push_back(ConferenceEntry());
      conferences.back().Number = std::atoi(rest.c_str());
      block = Block::Conference;
    } else if (word == "drive") {
      if (path.size() != 1 || !std::isalpha(static_cast<unsigned char>(path[0])) ||
          options.empty()) {
        error = where + "a drive line is: drive LETTER FOLDER";
        return false;
      }
      driveFolders[static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))] = options;
      block = Block::None;
    } else if (word == "directory-list" || word == "listing" || word == "file") {
      files.push_back({path, "", options.find("read-only") != std::string::npos});
      current = &files.back();
      ctrlZ = options.find("ctrl-z") != std::string::npos;
      // The added blanks make lf match as a whole word; a plain search would also find it inside a
      // longer one.
      lfEnds = (" " + options + " ").find(" lf ") != std::string::npos;
      openEnd = options.find("open-end") != std::string::npos;
      block = word == "directory-list" ? Block::DirectoryList
              : word == "listing"      ? Block::Listing
                                       : Block::File;
    } else {
      error = where + "unknown directive " + word;
      return false;
    }
    // `current` points into `files`; keep it valid as the vector grows.
    if (block != Block::DirectoryList && block != Block::Listing && block != Block::File) {
      current = nullptr;
    }
  }
  finishBlock();
  // Without a conference-file line, the conference entries are left out of the board.
  if (!conferencePath.empty()) {
    files.push_back({conferencePath, MakeConferenceFile(recordSize, conferences), false});
  }
  // Stops at the first failure; files written before it stay on disk.
  for (const FileToWrite& file : files) {
    if (!WriteFile(folder, file, error)) return false;
  }
  return true;
}
