/*
 * Turns a line-based board description into the bytes of a board's files and writes them below a
 * folder. BuildBoard reads line by line: an unindented line opens a block and an indented one adds
 * to the open block, so the order of lines matters. Record and listing texts are converted to code
 * page 437 and measured first, because the Make functions, which place them at fixed offsets, cut
 * a longer value silently. Contents collect in memory and are written after the last line is
 * accepted, so an error in the description leaves the disk untouched.
 */
#include "tools/board_builder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "text/code_page.h"

namespace {

// The size of a full record image and the default record size. A description may set another size,
// which changes the spacing of the records but not the field offsets inside them.
constexpr int ConferenceRecordSize = 548;
constexpr int DirectoryRecordSize = 96;

// Overwrites `width` bytes at `offset`, counted from 0. The new bytes are as many as the old ones,
// so the image keeps its size and later offsets stay right; the field must lie wholly inside the
// image.
void PutField(Text& image, size_t offset, size_t width, const Text& value) {
  image.replace(offset, width, SetFieldLeft(value, static_cast<int>(width)));
}

// Bytes outside the four fields stay NUL, while the fields themselves are padded with spaces. The
// menu file field ends at 453 + 29 = 482, right where the directory list begins, so it cannot be
// widened in place. BuildBoard checks lengths against its own table of the same widths; change
// both together.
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
  // The result in `ec` is not looked at: a folder that could not be made shows up below, when the
  // file in it fails to open.
  std::filesystem::create_directories(path.parent_path(), ec);
  // A file that an earlier run left read-only must become writable before it can be truncated.
  if (std::filesystem::exists(path))
    std::filesystem::permissions(path, std::filesystem::perms(0644), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << file.Content;
  // Closing flushes the buffered bytes, so a late failure such as a full disk still reaches the
  // stream state tested next, as does a failed open.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  if (file.ReadOnly) std::filesystem::permissions(path, std::filesystem::perms(0444), ec);
  return true;
}

// Whether `span` is one whole UTF-8 character (shortest form).
bool IsUtf8Character(const std::string& span) {
  const unsigned char lead = static_cast<unsigned char>(span[0]);
  // The lead byte fixes the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. ASCII and the
  // continuation bytes 0x80 to 0xBF give 0 and are turned down.
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and a lead above 0xF4 lies past
  // U+10FFFF. Comparing the size here also keeps the reads below inside the span.
  if (length == 0 || span.size() != length || lead < 0xC2 || lead > 0xF4) return false;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(span[k]) & 0xC0u) != 0x80u) return false;
  }
  const unsigned char second = static_cast<unsigned char>(span[1]);
  // Turns down overlong forms of three and four bytes: E0 80 AF would spell "/", which has a
  // one-byte form, and fails because 0x80 is below 0xA0.
  return !(lead == 0xE0 && second < 0xA0) && !(lead == 0xF0 && second < 0x90);
}

// The code page 437 bytes of a text of the description, which is UTF-8:
// ASCII stays as it is (control bytes too, as a DOS file holds them), and
// every other character becomes the byte that shows as it (a middle dot,
// U+00B7, makes 0xFA). False, naming the character, when code page 437 has none or the
// text is not UTF-8.
bool TakeCodePage437(const std::string& given, Text& bytes, std::string& why) {
  // On failure `bytes` keeps what was converted before the bad character, so callers use it only
  // after true.
  bytes.clear();
  for (size_t at = 0; at < given.size();) {
    const size_t start = at;
    if (static_cast<unsigned char>(given[at]) < 0x80) {
      bytes += given[at++];
      continue;
    }
    // The loop has no step of its own and relies on this call to move `at` forward; the bytes from
    // `start` up to the new `at` are then the ones to name in the message.
    const int byte = ReadGlyph(given, at);
    if (byte >= 0) {
      bytes += static_cast<char>(byte);
      continue;
    }
    const std::string span = given.substr(start, at - start);
    if (IsUtf8Character(span)) {
      why = "\"" + span + "\" is no character of code page 437";
    } else {
      char hex[8];
      // Without the cast, a negative char would be sign-extended and 0xE9 would print as
      // 0xFFFFFFE9, cut to the buffer.
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(given[start]));
      why = std::string("byte ") + hex +
            (start > 0 ? " after \"" + given.substr(0, start) + "\"" : std::string()) +
            " is no UTF-8 (listpage-board reads the board description as UTF-8)";
    }
    return false;
  }
  return true;
}

// The code page 437 text of a record field `width` bytes wide: false, saying
// why, when it has no such text or does not fit.
bool TakeFieldText(const std::string& given, const std::string& field, size_t width, Text& value,
                   std::string& why) {
  // Conversion comes before the length test because the width counts code page 437 bytes: "é" is
  // two bytes in UTF-8 but takes one in the field.
  if (!TakeCodePage437(given, value, why)) {
    why = "the " + field + ": " + why;
    return false;
  }
  if (value.size() > width) {
    why = "the " + field + " \"" + given + "\" has " + std::to_string(value.size()) +
          " characters; its field holds " + std::to_string(width);
    return false;
  }
  return true;
}

// A file entry's line from the words of a "+" line, each in its columns;
// false, saying why, when a word does not fit them.
bool TakeListingEntry(const std::string& name, const std::string& size, const std::string& date,
                      const std::string& description, Text& line, std::string& why) {
  // No size exceeds npos, so these calls check the conversion alone; the column limits follow
  // below, where they can depend on each other.
  constexpr size_t Any = std::string::npos;
  Text nameText, sizeText, dateText, descriptionText;
  if (!TakeFieldText(name, "name", Any, nameText, why) ||
      !TakeFieldText(size, "size", Any, sizeText, why) ||
      !TakeFieldText(date, "date", Any, dateText, why) ||
      !TakeFieldText(description, "description", Any, descriptionText, why)) {
    return false;
  }
  const auto characters = [](const Text& text) {
    return std::to_string(text.size()) + (text.size() == 1 ? " character" : " characters");
  };
  if (sizeText.size() > MaxEntrySizeWidth) {
    why = "the size \"" + size + "\" has " + characters(sizeText) +
          "; an entry's size ends at column 21 and may start at column 13: 9 at most";
    return false;
  }
  // An 8- or 9-digit size runs left into columns 14 and 13, which the name
  // then cannot have.
  const size_t nameWidth = 21 - std::max<size_t>(7, sizeText.size());
  // A size of up to 7 characters leaves 21 - 7 = 14 columns for the name, 8 leave 13 and 9 leave
  // 12.
  if (nameText.size() > nameWidth) {
    why = "the name \"" + name + "\" has " + characters(nameText) + "; columns 1-" +
          std::to_string(nameWidth) + " hold it" +
          (sizeText.size() > 7 ? " beside a size of " + characters(sizeText) : std::string()) +
          ", " + std::to_string(nameWidth) + " at most";
    return false;
  }
  // A digit that touches the size would be read as one of its digits.
  if (nameText.size() == nameWidth && sizeText.size() >= 7 && !nameText.empty() &&
      std::isdigit(static_cast<unsigned char>(nameText.back())) &&
      std::isdigit(static_cast<unsigned char>(sizeText.front()))) {
    // This needs a name that fills its columns beside a size of at least 7 characters. A shorter
    // size is padded on the left, so at least one space separates the two.
    why = "the name \"" + name + "\" ends in a digit right before the size \"" + size +
          "\", which would be read as part of the size";
    return false;
  }
  if (dateText.size() > 8) {
    why = "the date \"" + date + "\" has " + characters(dateText) +
          "; columns 24-31 hold it, 8 at most";
    return false;
  }
  // The checks above match the widths used there, so nothing is cut.
  line = MakeListingEntry(nameText, sizeText, dateText, descriptionText);
  return true;
}

// Splits "word rest of line" at the first blank.
void SplitWord(const std::string& line, std::string& word, std::string& rest) {
  // With no blank the whole line is the word and `rest` is empty. `line` is read again after
  // `word` is set, so the two must not be the same string.
  const size_t blank = line.find(' ');
  word = line.substr(0, blank);
  rest = blank == std::string::npos ? "" : TrimBlanks(line.substr(blank + 1));
}

}  // namespace

// Record N starts at 2 + N x size, so list order does not matter and skipped numbers leave NUL
// records. Conferences 0 and 2 at size 548 give 2 + 3 x 548 = 1646 bytes, with record 2 at 1098.
// With no conferences the file is its two-byte header.
Text MakeConferenceFile(int recordSize, const std::vector<ConferenceEntry>& conferences) {
  int last = -1;
  for (const ConferenceEntry& c : conferences) last = std::max(last, c.Number);
  // Records are placed at 2 + N x size; a size of 0 or less puts them all at 2.
  const size_t size = recordSize > 0 ? static_cast<size_t>(recordSize) : 0;
  Text file(2 + static_cast<size_t>(last + 1) * size + ConferenceRecordSize, '\0');
  // The header holds the record size, low byte first: 548 is 0x0224, stored as 0x24 0x02.
  file[0] = static_cast<char>(recordSize & 0xFF);
  file[1] = static_cast<char>((recordSize >> 8) & 0xFF);
  for (const ConferenceEntry& c : conferences) {
    const Text image = ConferenceImage(c);
    const size_t offset = 2 + static_cast<size_t>(c.Number) * size;
    // With records shorter than 548 bytes the next record overlays the tail.
    const size_t kept =
        size == 0 ? ConferenceRecordSize : std::min<size_t>(size, ConferenceRecordSize);
    // At size 300, for example, 300 bytes are copied: the name and upload listing fit, but the
    // fields from 453 on are left out. A repeated number replaces the earlier record.
    file.replace(offset, kept, image, 0, kept);
  }
  file.resize(2 + static_cast<size_t>(last + 1) * size);
  if (last >= 0 && size == 0) file.resize(2 + ConferenceRecordSize);
  return file;
}

// Records follow in list order with no header or separator, so three entries make 288 bytes. Bytes
// 30-59 and byte 95 of a record stay NUL.
Text MakeDirectoryList(const std::vector<DirectoryEntry>& directories) {
  Text file;
  for (const DirectoryEntry& d : directories) {
    Text record(DirectoryRecordSize, '\0');
    PutField(record, 0, 30, d.ListingPath);
    PutField(record, 60, 35, d.Description);
    file += record;
  }
  return file;
}

Text MakeListingEntry(const Text& name, const Text& size, const Text& date,
                      const Text& description) {
  // Name and size share 21 columns. "12345" gets a field of 7 and the name 14, so the date starts
  // at column 24 whatever the size's length.
  const int sizeWidth = static_cast<int>(std::clamp<size_t>(size.size(), 7, MaxEntrySizeWidth));
  return SetFieldLeft(name, 21 - sizeWidth) + SetFieldRight(size, sizeWidth) + "  " +
         SetFieldLeft(date, 8) + "  " + description;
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
  // Points at the file of an open directory-list, listing or file block, and is null otherwise.
  FileToWrite* current = nullptr;
  bool ctrlZ = false;
  bool lfEnds = false;
  bool openEnd = false;
  std::map<char, std::string> driveFolders;  // by upper-case letter

  // Completes the open block and clears its options. It must run before a new directive adds to
  // `files` or sets options, since it still writes through `current`.
  auto finishBlock = [&] {
    if (block == Block::DirectoryList) current->Content = MakeDirectoryList(directories);
    if (block == Block::Listing) {
      Text& content = current->Content;
      if (lfEnds) {
        Text lf;
        for (char c : content) {
          if (c != '\r') lf += c;
        }
        content = lf;
      }
      // The line end goes before Ctrl-Z is added; the other way round, the last byte would be 0x1A
      // and the line end would stay.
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
    // Skipped lines do not close a block. "#" counts in column 1 alone; an indented one is block
    // content.
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("  ", 0) == 0) {
      const std::string content = line.substr(2);
      std::string word, rest;
      SplitWord(content, word, rest);
      std::string why;
      if (block == Block::ConferenceFile && word == "record-size") {
        recordSize = std::atoi(rest.c_str());
      } else if (block == Block::Conference) {
        // The fields of the record, each as wide as listpage reads it.
        static const struct {
          const char* Word;
          const char* Field;
          size_t Width;
          Text ConferenceEntry::*Value;
        } fields[] = {
            {"name", "conference name", 14, &ConferenceEntry::Name},
            {"upload-listing", "upload listing path", 29, &ConferenceEntry::UploadListing},
            {"menu-file", "menu file path", 29, &ConferenceEntry::MenuFile},
            {"directory-list", "directory list path", 33, &ConferenceEntry::DirectoryList},
        };
        // The open block guarantees that `conferences` has a last element to fill. A field given
        // twice keeps its later value.
        const auto field = std::find_if(std::begin(fields), std::end(fields),
                                        [&](const auto& f) { return word == f.Word; });
        if (field == std::end(fields)) {
          error = where + "unknown conference field " + word;
          return false;
        }
        if (!TakeFieldText(rest, field->Field, field->Width, conferences.back().*field->Value,
                           why)) {
          error = where + why;
          return false;
        }
      } else if (block == Block::DirectoryList) {
        // The first bar splits the line, so a description may hold further bars. Without a bar the
        // whole line is the listing path and the description is empty.
        const size_t bar = content.find('|');
        DirectoryEntry d;
        if (!TakeFieldText(TrimBlanks(content.substr(0, bar)), "listing path", 30, d.ListingPath,
                           why) ||
            !TakeFieldText(bar == std::string::npos ? "" : TrimBlanks(content.substr(bar + 1)),
                           "description", 35, d.Description, why)) {
          error = where + why;
          return false;
        }
        directories.push_back(d);
      } else if ((block == Block::Listing || block == Block::File) && !content.empty() &&
                 content[0] == '|') {
        Text text;
        // Drops the bar and the one character after it. Further blanks are kept, and a lone bar
        // gives an empty line.
        if (!TakeCodePage437(content.size() > 2 ? content.substr(2) : "", text, why)) {
          error = where + why;
          return false;
        }
        current->Content += text + "\r\n";
      } else if (block == Block::Listing && word == "+") {
        std::istringstream fields(rest);
        std::string name, size, date;
        // Words missing at the end of the line stay empty and become blank columns.
        fields >> name >> size >> date;
        std::string text;
        std::getline(fields, text);
        Text entry;
        if (!TakeListingEntry(name, size, date, TrimBlanks(text), entry, why)) {
          error = where + why;
          return false;
        }
        current->Content += entry + "\r\n";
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
    // The drive line must come before the paths that use its letter, in either case.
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
      Text title;
      std::string why;
      if (!TakeCodePage437(rest, title, why)) {
        error = where + "the board title: " + why;
        return false;
      }
      files.push_back({"LISTPAGE.CNF", title + "\r\n", false});
      block = Block::None;
    } else if (word == "conference-file") {
      // Takes the whole rest of the line, so this path may contain blanks; no drive letter is
      // looked up in it.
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
      // The added blanks let "lf" match as a whole word even at either end of the options.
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
  // The last block has no directive after it to close it. This must precede the push below, which
  // may move the files `current` points into.
  finishBlock();
  if (!conferencePath.empty()) {
    files.push_back({conferencePath, MakeConferenceFile(recordSize, conferences), false});
  }
  // Files are written in description order with the conference file last, so a path given twice
  // ends with the later content. The first failure stops the loop, and files already written
  // remain.
  for (const FileToWrite& file : files) {
    if (!WriteFile(folder, file, error)) return false;
  }
  return true;
}
