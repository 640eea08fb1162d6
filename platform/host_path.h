// The folder part and the last name of a host path, as the host spells them.
#ifndef LISTPAGE_PLATFORM_HOST_PATH_H_
#define LISTPAGE_PLATFORM_HOST_PATH_H_

#include <string>

#include "platform/host.h"

// True for a separator of the host's paths ("/", and on Windows also "\").
bool IsHostSeparator(const HostConventions& host, char c);

// The folder part of a host path ("." when it has none); a root keeps its
// separator ("/", "C:\"), and "C:NAME" is in "C:".
std::string FolderOfHostPath(const HostConventions& host, const std::string& hostPath);

// The last name of a host path.
std::string NameOfHostPath(const HostConventions& host, const std::string& hostPath);

// `name` in `folder`, with one separator between them.
std::string JoinHostPath(const HostConventions& host, const std::string& folder,
                         const std::string& name);

// Whether `path` is the folder `folder` or lies within it (both absolute
// host paths, spelled alike; letter case ignored on a host that ignores it).
bool WithinFolder(const HostConventions& host, const std::string& path, std::string folder);

#endif  // LISTPAGE_PLATFORM_HOST_PATH_H_
