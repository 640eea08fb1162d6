// For tests on Linux: a file's extended attributes read and set directly,
// and an ACL in the form the kernel keeps it as system.posix_acl_access, so
// that no ACL tools are needed.
#ifndef LISTPAGE_TESTS_FILE_ATTRIBUTES_H_
#define LISTPAGE_TESTS_FILE_ATTRIBUTES_H_

#include <sys/xattr.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An ACL's value: a version, then (tag, permissions, id) entries; the tags
// are user::, user:, group::, group:, mask:: and other:: (1, 2, 4, 8, 0x10,
// 0x20), and ~0u is no id.
inline std::string AclValue(const std::vector<std::array<uint32_t, 3>>& entries) {
  std::string value;
  const auto put = [&value](uint32_t number, int bytes) {
    for (int i = 0; i < bytes; ++i) value.push_back(static_cast<char>(number >> (8 * i)));
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return value;
}

// user::rw-, user:`uid`:rw-, group::r--, mask::rw-, other::--- (mode 0660).
inline std::string AclWithUserWriting(uint32_t uid) {
  return AclValue({{1, 6, ~0u}, {2, 6, uid}, {4, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}});
}

inline std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  char names[4096];
  const ssize_t size = listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size;) {
    const std::string name(names + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    const ssize_t got = getxattr(path.c_str(), name.c_str(), value, sizeof value);
    if (got >= 0) attributes[name] = std::string(value, static_cast<size_t>(got));
  }
  return attributes;
}

inline bool SetAttribute(const std::string& path, const std::string& name,
                         const std::string& value) {
  return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

#endif  // LISTPAGE_TESTS_FILE_ATTRIBUTES_H_
