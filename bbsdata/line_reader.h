// The line reader: hands out the lines of one listing file, one per call,
// reading the file in chunks into one buffer and splitting them at their
// line ends.
//
// A line ends at CR LF, at a CR that no LF follows, or at an LF: listings
// written on DOS, on Linux, and DOS listings that a Linux tool appended to
// all give every line whole. The byte after a CR is skipped only when it is
// an LF; any other byte starts the next line. A Ctrl-Z anywhere but at the
// very end of the file is an ordinary character. A line that a chunk
// boundary cuts is not carried over in memory: reading moves back to the
// start of the line, which is read again at the start of the next chunk; a
// CR LF that the boundary splits is still one line end. File lengths and
// positions are 64-bit.
#ifndef LISTPAGE_BBSDATA_LINE_READER_H_
#define LISTPAGE_BBSDATA_LINE_READER_H_

#include <cstdint>
#include <string_view>

#include "board/file_access.h"
#include "text/text.h"

constexpr int ChunkSize = 8192;

// The reader's place in the file it serves, kept between calls. The program
// has one of these; it serves one file at a time.
struct LineReader {
  bool Active = false;    // a file is open and not yet finished
  int Fd = -1;            // the open file
  int64_t Position = 0;   // the file offset where the next chunk is read
  int64_t Remaining = 0;  // bytes from the start of Chunk to the end of the file
  int32_t ChunkLength = 0;
  int32_t ScanPos = 0;  // index in Chunk where the next line starts
  // Indexes in Chunk before which, from ScanPos on, no CR (no LF) lies; each
  // is a CR (an LF) or ChunkLength, and -1 before the chunk is searched.
  // They keep one search per line end, so that a listing without CRs is not
  // searched for one from every line to the chunk's end.
  int32_t NextCR = -1;
  int32_t NextLF = -1;
  // The bytes read so far end in a CR, so an LF that comes next is its pair.
  bool SkipLF = false;
  // Set, a missing file reads as empty and is not created: a reader that
  // must leave the board exactly as it found it.
  bool NeverCreate = false;
  char Chunk[ChunkSize] = {};
};

// The next line of the file at `path`, without its line end.
//
// The first call for a file opens it (a missing file is created empty) and
// sets `endFlag` to 0; later calls go on with the open file and look at the
// path only to see whether it is empty. The call that reaches the end of the
// file sets `endFlag` to -1, closes the file and returns the text after the
// last line end (less one final Ctrl-Z), or "" when there is none; the next
// call starts a new file. An empty path ends at once with "".
//
// A line of ChunkSize characters or more comes back cut to its first
// ChunkSize, once its line end has been found; reading goes on after that
// line end. A file that is no regular file, or cannot be opened, reads as
// empty.
//
// The view points into the reader's chunk and is valid until the next call.
std::string_view ReadLine(BoardFiles& files, LineReader& reader, const Text& path,
                          int16_t& endFlag);

#endif  // LISTPAGE_BBSDATA_LINE_READER_H_
