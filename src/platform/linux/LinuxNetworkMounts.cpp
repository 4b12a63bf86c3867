/*
 * Finds SMB and CIFS mounts in a mountinfo-style table. Parse splits each line into fields, takes
 * the file system type and source after the "-" separator, unescapes the source and mount point,
 * and turns a "//server/share/..." source into a mount with server, share and a backslash-joined
 * sub-path; Read feeds it the text of /proc/self/mountinfo.
 */
#include "platform/linux/LinuxNetworkMounts.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace velmora::LinuxNetworkMounts {
namespace {

// The table writes blanks, tabs, line ends and backslashes in names as "\" and three octal
// digits.
std::string Unescape(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Example: "a\040b" has a backslash followed by 040, so it becomes "a b"; a backslash without
    // three octal digits after it is kept as it is.
    const bool octal = text[i] == '\\' && i + 3 < text.size() &&
                       text.find_first_not_of("01234567", i + 1) >= i + 4;
    if (octal) {
      plain += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

bool IsSmb(const std::string& type) {
  return type == "cifs" || type == "smb3" || type == "smbfs";
}

// "//server/share/sub/dir" (or with backslashes) as a mount.
std::optional<NetworkMount> FromSource(const std::string& source, const std::string& mountPoint) {
  std::string text = source;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // Only sources starting with two slashes count, after backslashes have become slashes; empty
  // pieces are dropped, so "//srv//docs/" gives server srv and share docs.
  if (text.rfind("//", 0) != 0) return std::nullopt;
  std::vector<std::string> parts;
  std::istringstream words(text.substr(2));
  for (std::string part; std::getline(words, part, '/');) {
    if (!part.empty()) parts.push_back(part);
  }
  if (parts.size() < 2) return std::nullopt;
  NetworkMount mount{mountPoint, parts[0], parts[1], ""};
  // Further pieces are joined with backslashes: "//srv/docs/a/b" gives subPath "\a\b".
  for (size_t i = 2; i < parts.size(); ++i) mount.subPath += "\\" + parts[i];
  return mount;
}

}  // namespace

std::vector<NetworkMount> Parse(const std::string& mountInfo) {
  std::vector<NetworkMount> mounts;
  std::istringstream lines(mountInfo);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // id parent device root mount-point options [optional fields...] - type source options
    size_t separator = 6;
    while (separator < words.size() && words[separator] != "-") ++separator;
    // A line without a "-" leaves separator at the end, and one with fewer than two fields after
    // it is skipped.
    if (words.size() < 5 || separator + 2 >= words.size()) continue;
    if (!IsSmb(words[separator + 1])) continue;
    if (auto mount = FromSource(Unescape(words[separator + 2]), Unescape(words[4]))) {
      mounts.push_back(*mount);
    }
  }
  return mounts;
}

std::vector<NetworkMount> Read() {
  std::ifstream file("/proc/self/mountinfo");
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str());
}

}  // namespace velmora::LinuxNetworkMounts
