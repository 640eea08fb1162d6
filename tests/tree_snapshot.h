// A picture of a folder tree (every entry's kind, permission bits, owner,
// size and content) so a test can say exactly what a run changed. With `withTimes`
// it holds every entry's modification and change times too, the folders'
// included: a file made and removed again still shows in its folder.
#ifndef LISTPAGE_TESTS_TREE_SNAPSHOT_H_
#define LISTPAGE_TESTS_TREE_SNAPSHOT_H_

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/run_program.h"
#ifdef _WIN32
#include "text/code_page.h"
#include "text/text.h"
#endif

using TreeSnapshot = std::map<std::string, std::string>;

inline TreeSnapshot SnapshotTree(const std::string& root, bool withTimes = false) {
  TreeSnapshot tree;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
#ifdef _WIN32
    // The kind and the read-only attribute as a POSIX mode, and content.
    const std::filesystem::file_status status = it->symlink_status(ec);
    using std::filesystem::file_type;
    const int kind = status.type() == file_type::regular     ? S_IFREG
                     : status.type() == file_type::directory ? S_IFDIR
                                                             : 0;
    std::string entry = std::to_string(kind | static_cast<int>(status.permissions())) + ":";
    if (withTimes) {
      entry += std::to_string(it->last_write_time(ec).time_since_epoch().count()) + ":";
    }
    if (status.type() == file_type::regular) {
      std::ifstream in(it->path(), std::ios::binary);
      entry += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The name in "/" form and code page 437, as the board's files spell it.
    static const std::map<wchar_t, char> byteOf = [] {
      std::map<wchar_t, char> map;
      for (int b = 255; b >= 1; --b) {
        map[static_cast<wchar_t>(NameToUtf16(Text(1, static_cast<char>(b)))[0])] =
            static_cast<char>(b);
      }
      return map;
    }();
    std::string name;
    for (const wchar_t c : it->path().wstring().substr(root.size())) {
      const auto found = byteOf.find(c);
      name += c == L'\\' ? '/' : found == byteOf.end() ? '?' : found->second;
    }
    tree[name] = entry;
#else
    const std::string path = it->path().string();
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    // "mode/uid/gid/size:", so that the mode still reads as the entry's first number.
    std::string entry = std::to_string(info.st_mode) + "/" + std::to_string(info.st_uid) + "/" +
                        std::to_string(info.st_gid) + "/" + std::to_string(info.st_size) + ":";
    if (withTimes) {
      for (const timespec& time : {info.st_mtim, info.st_ctim}) {
        entry += std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec) + ":";
      }
    }
    if (S_ISREG(info.st_mode)) entry += ReadWholeFile(path);
    if (S_ISLNK(info.st_mode)) entry += std::filesystem::read_symlink(it->path(), ec).string();
    tree[path.substr(root.size())] = entry;
#endif
  }
#ifdef _WIN32
  if (withTimes) {
    tree["."] =
        std::to_string(std::filesystem::last_write_time(root, ec).time_since_epoch().count());
  }
#else
  struct stat info;
  if (withTimes && stat(root.c_str(), &info) == 0) {
    tree["."] = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
#endif
  return tree;
}

// The entries that differ between two pictures, added, removed or changed.
inline std::map<std::string, std::string> TreeChanges(const TreeSnapshot& before,
                                                      const TreeSnapshot& after) {
  std::map<std::string, std::string> changes;
  for (const auto& [path, entry] : after) {
    auto old = before.find(path);
    if (old == before.end())
      changes[path] = "added";
    else if (old->second != entry)
      changes[path] = "changed";
  }
  for (const auto& [path, entry] : before) {
    if (!after.count(path)) changes[path] = "removed";
  }
  return changes;
}

#endif  // LISTPAGE_TESTS_TREE_SNAPSHOT_H_
