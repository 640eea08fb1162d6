// The process's standard files, made safe before the run opens anything.
#ifndef LISTPAGE_PLATFORM_STANDARD_FILES_H_
#define LISTPAGE_PLATFORM_STANDARD_FILES_H_

// A closed standard descriptor would be handed to the next file opened, and
// the scan screen's line ends would land in it: each gap is filled with the
// null device. A write that fails (a file-size limit, a closed pipe) fails
// instead of ending the run, so the menu writer keeps the old menu. On
// Windows every descriptor, the standard ones included, is binary: text
// mode would turn CR LF into CR CR LF and end reads at Ctrl-Z.
void PrepareStandardFiles();

#endif  // LISTPAGE_PLATFORM_STANDARD_FILES_H_
