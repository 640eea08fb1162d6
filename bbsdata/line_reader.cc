#include "bbsdata/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/file_access.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

// Closes the file, makes the reader idle and reports the end.
std::string_view EndFile(BoardFiles& files, LineReader& reader, int16_t& endFlag,
                         std::string_view text) {
  CloseFile(files, reader.Fd);
  reader.Fd = -1;
  reader.Active = false;
  reader.Position = 0;
  reader.Remaining = 0;
  reader.ChunkLength = 0;
  reader.ScanPos = 0;
  reader.NextCR = -1;
  reader.NextLF = -1;
  reader.SkipLF = false;
  endFlag = -1;
  return text;
}

// Reads the next chunk at Position: ChunkSize bytes, or what remains, and
// moves Position past it. False when nothing is left. A file that turns out
// shorter than its length said is taken to end where the read ended.
bool ReadChunk(BoardFiles& files, LineReader& reader) {
  const int32_t length = static_cast<int32_t>(std::min<int64_t>(ChunkSize, reader.Remaining));
  if (length < 1) return false;
  const int32_t got =
      static_cast<int32_t>(ReadFileAt(files, reader.Fd, reader.Position, reader.Chunk, length));
  if (got < length) reader.Remaining = got;
  reader.Position += got;
  reader.ChunkLength = got;
  reader.ScanPos = 0;
  reader.NextCR = -1;
  reader.NextLF = -1;
  // The LF of a CR LF that the previous chunk's end split.
  if (reader.SkipLF && got > 0 && reader.Chunk[0] == LF) reader.ScanPos = 1;
  reader.SkipLF = false;
  return got > 0;
}

// Index of the first `c` in bytes[from, to), or `to`.
int32_t Find(const char* bytes, int32_t from, int32_t to, char c) {
  const void* found = std::memchr(bytes + from, c, static_cast<size_t>(to - from));
  return found == nullptr ? to : static_cast<int32_t>(static_cast<const char*>(found) - bytes);
}

// The first CR or LF in bytes[0, length), or nullptr.
const char* FindLineEnd(const char* bytes, int32_t length) {
  const int32_t cr = Find(bytes, 0, length, CR);
  const int32_t end = Find(bytes, 0, cr, LF);
  return end < length ? bytes + end : nullptr;
}

// The chunk holds the first ChunkSize characters of a line whose end lies
// beyond it. Looks for that line end further on and returns the chunk as the
// line, leaving Position after the line end; when the file ends first, the
// chunk comes with the end of the file.
[[gnu::noinline]] std::string_view ReadLongLine(BoardFiles& files, LineReader& reader,
                                                int16_t& endFlag) {
  const std::string_view line(reader.Chunk, static_cast<size_t>(reader.ChunkLength));
  // Position is at the end of the chunk.
  int64_t after = reader.Remaining - reader.ChunkLength;
  char ahead[ChunkSize];
  // A hole of a sparse listing holds only NULs, no line end: the search
  // passes over it unread, so that a listing of terabytes made by truncate
  // costs what its data costs. The host is asked again past each stretch of
  // data it told of.
  int64_t dataEnd = -1;
  while (after > 0) {
    if (reader.Position >= dataEnd) {
      DataRange data;
      if (!files.OnHost.FindData(reader.Fd, reader.Position, data)) {
        dataEnd = INT64_MAX;
      } else {
        dataEnd = data.End;
        const int64_t hole = std::min(data.Begin - reader.Position, after);
        if (hole > 0) {
          reader.Position += hole;
          after -= hole;
          continue;
        }
      }
    }
    const int64_t got =
        ReadFileAt(files, reader.Fd, reader.Position, ahead, std::min<int64_t>(ChunkSize, after));
    if (got <= 0) break;
    const char* end = FindLineEnd(ahead, static_cast<int32_t>(got));
    if (end == nullptr) {
      reader.Position += got;
      after -= got;
      continue;
    }
    int64_t consumed = end - ahead + 1;
    if (*end == CR) {
      if (consumed < got) {
        if (ahead[consumed] == LF) ++consumed;
      } else {
        reader.SkipLF = true;
      }
    }
    reader.Position += consumed;
    after -= consumed;
    // The next call finds no line end after ScanPos and reads on at
    // Position, or ends the file when nothing is left.
    reader.Remaining = reader.ChunkLength + after;
    reader.ScanPos = reader.ChunkLength;
    return line;
  }
  return EndFile(files, reader, endFlag, line);
}

}  // namespace

std::string_view ReadLine(BoardFiles& files, LineReader& reader, const Text& path,
                          int16_t& endFlag) {
  if (path.empty()) return EndFile(files, reader, endFlag, std::string_view());
  if (!reader.Active) {
    reader.Active = true;
    endFlag = 0;
    reader.Fd = reader.NeverCreate ? OpenFileForReading(files, path)
                                   : OpenOrCreateFileForReading(files, path);
    reader.Position = 0;
    reader.Remaining = FileLength(files, reader.Fd);
    if (!ReadChunk(files, reader)) return EndFile(files, reader, endFlag, std::string_view());
  }

  for (;;) {
    const char* const chunk = reader.Chunk;
    const int32_t length = reader.ChunkLength;
    const int32_t scan = reader.ScanPos;
    if (scan < length) {
      if (reader.NextCR < scan) reader.NextCR = Find(chunk, scan, length, CR);
      // Only an LF before that CR can end the line.
      if (reader.NextLF < scan) reader.NextLF = Find(chunk, scan, reader.NextCR, LF);
      const int32_t end = std::min(reader.NextCR, reader.NextLF);
      if (end < length) {
        int32_t next = end + 1;
        if (chunk[end] == CR) {
          if (next < length) {
            if (chunk[next] == LF) ++next;
          } else if (length != reader.Remaining) {
            // The LF that may pair with this CR opens the next chunk.
            reader.SkipLF = true;
          }
        }
        reader.ScanPos = next;
        return std::string_view(chunk + scan, static_cast<size_t>(end - scan));
      }
    }

    if (length == reader.Remaining) {
      // The chunk reaches the end of the file: what follows the last line
      // end is the remainder, less a final Ctrl-Z.
      std::string_view remainder(chunk + scan, static_cast<size_t>(length - scan));
      if (!remainder.empty() && remainder.back() == CtrlZ) remainder.remove_suffix(1);
      return EndFile(files, reader, endFlag, remainder);
    }

    // Moving back by a whole chunk would read the same chunk for ever.
    if (scan == 0) return ReadLongLine(files, reader, endFlag);

    // The next chunk starts with the first byte after the last line end:
    // the bytes after it are read again, not kept.
    reader.Position -= length - scan;
    reader.Remaining -= scan;
    if (!ReadChunk(files, reader)) return EndFile(files, reader, endFlag, std::string_view());
  }
}
