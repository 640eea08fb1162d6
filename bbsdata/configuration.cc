#include "bbsdata/configuration.h"

#include "board/file_access.h"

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
  // A Ctrl-Z ends the file; the line ends at its first CR or LF, as listing
  // lines do, so a file saved with LF or CR line ends gives its first line
  // too.
  line = line.substr(0, line.find_first_of("\r\n\x1a"));
  boardTitle = SetFieldLeft(line, BoardTitleWidth);
}
