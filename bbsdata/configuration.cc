#include "bbsdata/configuration.h"

#include "platform/file_access.h"

void ReadConfiguration(Text& boardTitle) {
  // No more of the line than the title can hold is ever needed.
  char bytes[BoardTitleWidth];
  int64_t length = 0;
  const int fd = OpenFileForReading("LISTPAGE.CNF");
  if (fd >= 0) {
    length = ReadFileAt(fd, 0, bytes, BoardTitleWidth);
    CloseFile(fd);
  }
  Text line(bytes, static_cast<size_t>(length));
  // A Ctrl-Z ends the file, a CR the line; an LF after that CR would
  // belong to the line end, so neither is part of the title.
  line = line.substr(0, line.find_first_of("\r\x1a"));
  boardTitle = SetFieldLeft(line, BoardTitleWidth);
}
