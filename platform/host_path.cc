/*
 * Cuts, joins and compares host paths purely as text, and repeats partial reads and writes until
 * they are complete. FolderOfHostPath and NameOfHostPath both cut where NameStart says, so they
 * agree on where the name begins. Separators are recognised through IsHostSeparator, which takes
 * '/' on every host.
 */
#include "platform/host_path.h"

namespace {

// Where the last name of `hostPath` starts.
size_t NameStart(const HostConventions& host, const std::string& hostPath) {
  for (size_t i = hostPath.size(); i > 0; --i) {
    if (IsHostSeparator(host, hostPath[i - 1])) return i;
  }
  return host.DriveLetters && hostPath.size() >= 2 && hostPath[1] == ':' ? 2 : 0;
}

}  // namespace

bool IsHostSeparator(const HostConventions& host, char c) {
  return c == '/' || c == host.Separator;
}

std::string FolderOfHostPath(const HostConventions& host, const std::string& hostPath) {
  const size_t start = NameStart(host, hostPath);
  if (start == 0) return ".";
  if (!IsHostSeparator(host, hostPath[start - 1])) return hostPath.substr(0, start);
  // The root of a drive keeps its separator: "C:\" rather than "C:".
  const size_t separator = start - 1;
  if (separator == 0 || (host.DriveLetters && separator == 2 && hostPath[1] == ':')) {
    return hostPath.substr(0, start);
  }
  // "C:\DIR\A" has its last separator at 6 and gives "C:\DIR"; in "C:\A" it is at 2, so the branch
  // above keeps it.
  return hostPath.substr(0, separator);
}

std::string NameOfHostPath(const HostConventions& host, const std::string& hostPath) {
  return hostPath.substr(NameStart(host, hostPath));
}

int64_t ReadAllAt(Host& host, int file, int64_t offset, void* buffer, int64_t count) {
  char* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t got = host.ReadSome(file, offset + done, bytes + done, count - done);
    // The end of the file and a failure both stop here, so a short count does not tell which it
    // was.
    if (got <= 0) break;
    done += got;
  }
  return done;
}

bool WriteAll(Host& host, int file, int64_t offset, const char* data, size_t size) {
  int64_t done = 0;
  const int64_t count = static_cast<int64_t>(size);
  while (done < count) {
    // At -1 the file's own position moves on with each write, so nothing is added to it.
    const int64_t wrote =
        host.WriteSome(file, offset < 0 ? -1 : offset + done, data + done, count - done);
    // A write that takes nothing counts as a failure; going on could loop for ever.
    if (wrote <= 0) return false;
    done += wrote;
  }
  return true;
}

bool FailureMayPass(HostError error) {
  return error == HostError::TooManyOpen || error == HostError::NoMemory ||
         error == HostError::Interrupted;
}

bool WithinFolder(const HostConventions& host, const std::string& path, std::string folder) {
  while (folder.size() > 1 && IsHostSeparator(host, folder.back())) folder.pop_back();
  if (path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    char a = path[i];
    char b = folder[i];
    // Only ASCII letters are folded; other bytes must match exactly.
    if (host.NamesIgnoreCase) {
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    }
    if (a != b && !(IsHostSeparator(host, a) && IsHostSeparator(host, b))) return false;
  }
  // An equal prefix must end at a separator: "/a/bc" is not within "/a/b". The root "/" ends in
  // one itself, so "/a" is within it.
  return path.size() == folder.size() || IsHostSeparator(host, folder.back()) ||
         IsHostSeparator(host, path[folder.size()]);
}

std::string JoinHostPath(const HostConventions& host, const std::string& folder,
                         const std::string& name) {
  std::string path = folder;
  // An empty folder adds no separator, which would turn a relative name into one at the root.
  if (!path.empty() && !IsHostSeparator(host, path.back())) path += host.Separator;
  return path + name;
}
