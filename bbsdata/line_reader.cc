#include "bbsdata/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/file_access.h"

namespace {

constexpr char CR = '\r';
constexpr char CtrlZ = '\x1a';

// Closes the file, makes the reader idle and reports the end.
std::string_view EndFile(LineReader& reader, int16_t& endFlag, std::string_view text) {
  CloseFile(reader.Fd);
  reader.Fd = -1;
  reader.Active = false;
  reader.Position = 0;
  reader.Remaining = 0;
  reader.ChunkLength = 0;
  reader.ScanPos = 0;
  reader.LastCR = 0;
  endFlag = -1;
  return text;
}

// Reads the next chunk at Position: ChunkSize bytes, or what remains, and
// moves Position past it. False when nothing is left. A
// file that turns out shorter than its length said is taken to end where
// the read ended.
bool ReadChunk(LineReader& reader) {
  const int32_t length = static_cast<int32_t>(std::min<int64_t>(ChunkSize, reader.Remaining));
  if (length < 1) return false;
  const int32_t got =
      static_cast<int32_t>(ReadFileAt(reader.Fd, reader.Position, reader.Chunk, length));
  if (got < length) reader.Remaining = got;
  reader.Position += got;
  reader.ChunkLength = got;
  reader.ScanPos = 0;
  return got > 0;
}

// The chunk holds the first ChunkSize characters of a line whose CR lies
// beyond it. Looks for that CR further on and returns the chunk as the
// line, leaving Position after the CR and the byte after it; when
// the file ends first, the chunk comes with the end of the file.
[[gnu::noinline]] std::string_view ReadLongLine(LineReader& reader, int16_t& endFlag) {
  const std::string_view line(reader.Chunk, static_cast<size_t>(reader.ChunkLength));
  // Position is at the end of the chunk.
  int64_t after = reader.Remaining - reader.ChunkLength;
  char ahead[ChunkSize];
  while (after > 0) {
    const int64_t got =
        ReadFileAt(reader.Fd, reader.Position, ahead, std::min<int64_t>(ChunkSize, after));
    if (got <= 0) break;
    const void* cr = std::memchr(ahead, CR, static_cast<size_t>(got));
    if (cr == nullptr) {
      reader.Position += got;
      after -= got;
      continue;
    }
    // On after the CR and the byte after it, which may lie beyond this read.
    const int64_t consumed = std::min<int64_t>(static_cast<const char*>(cr) - ahead + 2, after);
    reader.Position += consumed;
    after -= consumed;
    // The next call finds no CR after ScanPos and reads on at Position, or
    // ends the file when nothing is left.
    reader.Remaining = reader.ChunkLength + after;
    reader.ScanPos = reader.ChunkLength;
    return line;
  }
  return EndFile(reader, endFlag, line);
}

}  // namespace

std::string_view ReadLine(LineReader& reader, const Text& path, int16_t& endFlag) {
  if (path.empty()) return EndFile(reader, endFlag, std::string_view());
  if (!reader.Active) {
    reader.Active = true;
    endFlag = 0;
    reader.Fd = OpenOrCreateFileForReading(path);
    reader.Position = 0;
    reader.Remaining = FileLength(reader.Fd);
    if (!ReadChunk(reader)) return EndFile(reader, endFlag, std::string_view());
  }

  for (;;) {
    const char* const chunk = reader.Chunk;
    const int32_t length = reader.ChunkLength;
    const int32_t scan = reader.ScanPos;
    if (scan < length) {
      const void* cr = std::memchr(chunk + scan, CR, static_cast<size_t>(length - scan));
      if (cr != nullptr) {
        const int32_t found = static_cast<int32_t>(static_cast<const char*>(cr) - chunk);
        reader.LastCR = found;
        reader.ScanPos = found + 2;
        return std::string_view(chunk + scan, static_cast<size_t>(found - scan));
      }
    }

    if (length == reader.Remaining) {
      // The chunk reaches the end of the file: what follows the last CR is
      // the remainder, less a final Ctrl-Z.
      std::string_view remainder;
      if (scan < length) {
        remainder = std::string_view(chunk + scan, static_cast<size_t>(length - scan));
      }
      if (!remainder.empty() && remainder.back() == CtrlZ) remainder.remove_suffix(1);
      return EndFile(reader, endFlag, remainder);
    }

    // Moving back by a whole chunk would read the same chunk for ever.
    if (scan == 0) return ReadLongLine(reader, endFlag);

    // The next chunk starts with the first byte after the last line end:
    // the bytes after it are read again, not kept. When the last CR was the
    // chunk's very last byte, `back` is -1 and Position moves forward past
    // the byte after it.
    const int32_t back = length - scan;
    reader.Position -= back;
    reader.Remaining += back - length;
    if (!ReadChunk(reader)) return EndFile(reader, endFlag, std::string_view());
  }
}
