#include "bbsdata/configuration.h"

#include "platform/file_access.h"

void ReadConfiguration(BoardFiles& files, Text& boardTitle) {
  // No more of the line than the title can hold is ever needed.
  char bytes[BoardTitleWidth];
  int64_t length = 0;
  const int fd = OpenFileForReading(files, "LISTPAGE.CNF");
  if (fd >= 0) {
    length = ReadFileAt(files, fd, 0, bytes, BoardTitleWidth);
    CloseFile(files, fd);
  }
  Text line(bytes, static_cast<size_t>(length));
  // A Ctrl-Z ends the file, a CR the line; an LF after that CR would
  // belong to the line end, so neither is part of the title.
  line = line.substr(0, line.find_first_of("\r\x1a"));
  boardTitle = SetFieldLeft(line, BoardTitleWidth);
}
