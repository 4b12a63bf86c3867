/*
 * Windows-style path operations over the host file system. The string helpers work on backslash
 * paths alone. The other methods map a path through paths_ and call HostFileSystem; Absolute fills
 * in defaultPath_ for names that are not full paths. Reads go through ReadAt or FilePieces and
 * writes through WriteBytes, which first creates missing folders unless BypassCheck is set. The
 * existence checks fall back to a name-ordered wildcard lookup in the parent folder.
 */
#include "platform/files/vlmFileUtility.h"

#include <algorithm>
#include <cerrno>

#include "codec/CodePage.h"

namespace velmora {
namespace {

using Kind = HostFileSystem::Kind;

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string::npos;
}

// A path that cannot be mapped counts as Missing.
Kind KindOf(const PathMap& paths, const std::optional<std::string>& host) {
  return host ? paths.Files().KindOf(*host) : Kind::Missing;
}

// The kind of the first entry matching the pattern of the path's last name, in name order;
// nothing when none matches (a dangling link matches, as Missing).
std::optional<Kind> FirstMatch(const PathMap& paths, const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return std::nullopt;
  // The folder part keeps its trailing backslash.
  const auto folder = paths.ToHost(path.substr(0, slash + 1));
  if (!folder) return std::nullopt;
  const std::string pattern = path.substr(slash + 1);
  std::optional<HostFileSystem::Entry> first;
  for (auto& entry : paths.Files().List(*folder)) {
    // The smallest name by byte-wise string comparison wins, not by CompareText.
    if (PathMap::WildcardMatch(pattern, entry.name) && (!first || entry.name < first->name)) {
      first = std::move(entry);
    }
  }
  if (!first) return std::nullopt;
  return first->kind;
}

int64_t FileSize(const PathMap& paths, const std::string& host) {
  // An unknown size reads as 0.
  return paths.Files().Size(host).value_or(0);
}

// Reads `length` bytes from `start` (1-based); what lies past the end is filled with `fill`.
// A text read reports the bytes it got in `length` and moves `start` by them; a byte read
// moves `start` by the length asked for. Nothing when the file cannot be read.
std::optional<Bytes> ReadAt(const PathMap& paths, const std::optional<std::string>& host,
                            int32_t& length, int32_t& start, char fill, bool countRead) {
  if (!host) return {};
  int error = 0;
  // Only a regular file is opened: a FIFO would wait for a writer.
  const auto file = paths.Files().OpenToRead(*host, error);
  if (!file) return {};
  // Start is 1-based; zero or a negative start means 1.
  if (start <= 0) start = 1;
  // A negative length asks for the file's whole length from Start. For a 10-byte file with Start
  // 5, a text read that gets 6 bytes reports length 6 and start 11, and 4 fill bytes remain.
  if (length < 0) length = static_cast<int32_t>(std::min<int64_t>(file->Length(), INT32_MAX));
  Bytes data(static_cast<size_t>(length), fill);
  const int64_t got = file->ReadFully(start - 1, data.data(), data.size());
  // A negative count is a read error and gives nothing.
  if (got < 0) return {};
  if (countRead) length = static_cast<int32_t>(got);
  start += length;
  return data;
}

}  // namespace

vlmFileUtility::vlmFileUtility(const PathMap& paths, std::string defaultPath, std::string tempPath)
    : paths_(paths), defaultPath_(std::move(defaultPath)), tempPath_(std::move(tempPath)) {}

std::string vlmFileUtility::FilePath(std::string& PathName) {
  if (PathName.ends_with("\\")) return PathName;
  const size_t slash = PathName.rfind('\\');
  if (slash != std::string::npos) return PathName.substr(0, slash + 1);
  // Short names are completed in place: "C" becomes "C:\" and "C:" becomes "C:\".
  if (PathName.size() < 3) PathName += PathName.size() < 2 ? ":\\" : "\\";
  return PathName;
}

std::string vlmFileUtility::PathParent(const std::string& Path) {
  std::string trimmed = Path;
  while (trimmed.ends_with("\\")) trimmed.pop_back();
  const size_t slash = trimmed.rfind('\\');
  // "C:\Data\" gives "C:\"; "C:\" has no backslash once trimmed and comes back unchanged.
  if (slash == std::string::npos || slash + 1 <= 2) return Path;
  return trimmed.substr(0, slash + 1);
}

std::string vlmFileUtility::FileName(const std::string& PathName) {
  const size_t slash = PathName.rfind('\\');
  return slash == std::string::npos ? PathName : PathName.substr(slash + 1);
}

std::string vlmFileUtility::Extension(const std::string& PathName) {
  const size_t stop = PathName.find_last_of(".\\");
  // A backslash after the last dot means no extension: "C:\a.b\file" gives "", and "x.tar.gz"
  // gives "gz".
  if (stop == std::string::npos || PathName[stop] == '\\') return {};
  return PathName.substr(stop + 1);
}

std::string vlmFileUtility::FilePathName(const std::string& Path, const std::string& Name) const {
  std::string path = Path.empty() ? defaultPath_ : Path;
  if (!path.ends_with("\\")) path += '\\';
  return path + Name;
}

bool vlmFileUtility::IsPath(const std::string& Path) {
  if (Path.size() >= 3 && std::isalpha(static_cast<unsigned char>(Path[0])) && Path[1] == ':' &&
      Path[2] == '\\') {
    return true;
  }
  // A UNC path needs a backslash after the server name: "\\server" alone is not a path.
  return Path.starts_with("\\\\") && Path.find('\\', 2) != std::string::npos;
}

std::string vlmFileUtility::Absolute(const std::string& path) const {
  return IsPath(path) ? path : FilePathName("", path);
}

bool vlmFileUtility::FileExist(const std::string& PathName) const {
  if (!HasWildcard(PathName)) {
    const Kind kind = KindOf(paths_, paths_.ToHost(PathName));
    // A folder counts as no file; a missing plain name still goes on to the lookup below.
    if (kind != Kind::Missing) return kind != Kind::Folder;
  }
  const auto first = FirstMatch(paths_, Absolute(PathName));
  return first && *first != Kind::Folder;
}

bool vlmFileUtility::DirectoryExist(const std::string& Directory) const {
  // Only the first match in name order is tested, so a later matching folder does not count.
  if (HasWildcard(Directory)) return FirstMatch(paths_, Directory) == Kind::Folder;
  return KindOf(paths_, paths_.ToHost(Directory)) == Kind::Folder;
}

bool vlmFileUtility::DirectoryMake(const std::string& Directory) const {
  std::string path = Directory;
  if (path.ends_with("\\")) path.pop_back();
  if (DirectoryExist(path)) return true;
  std::vector<std::string> missing = {path};
  // Prefixes are tried from longest to shortest until one exists. A two-character prefix such as
  // "C:" is tested as the root "C:\".
  for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0;
       slash = path.rfind('\\', slash - 1)) {
    const std::string prefix = path.substr(0, slash);
    if (DirectoryExist(prefix.size() == 2 ? prefix + "\\" : prefix)) break;
    missing.push_back(prefix);
  }
  // Folders are created from the shallowest down; EEXIST is accepted, and any other error stops
  // the loop.
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    const auto host = paths_.ToHost(*level);
    if (!host) break;
    const int error = paths_.Files().MakeFolder(*host);
    if (error != 0 && error != EEXIST) break;
  }
  // The answer is whether the folder exists now, not whether every MakeFolder succeeded.
  return DirectoryExist(path);
}

bool vlmFileUtility::FilePieces(const std::string& PathName,
                                const std::function<bool(std::string_view)>& take) const {
  const auto host = paths_.ToHost(PathName);
  if (!host) return false;
  int error = 0;
  const auto file = paths_.Files().OpenToRead(*host, error);
  if (!file) return false;
  // One 1 MiB buffer is reused for every piece.
  std::vector<char> piece(1u << 20);
  for (int64_t offset = 0;;) {
    const int64_t got = file->ReadAt(offset, piece.data(), piece.size());
    // A read error returns false even after pieces were passed on.
    if (got < 0) return false;
    // A take that returns false ends the read, and the method still returns true.
    if (got == 0 || !take(std::string_view(piece.data(), static_cast<size_t>(got)))) break;
    offset += got;
  }
  return true;
}

std::string vlmFileUtility::FileString(const std::string& PathName, int32_t& Length, int32_t& Start,
                                       bool /*BypassCheck*/) const {
  // Bytes past the end become spaces, and Length reports the bytes actually read.
  const auto data = ReadAt(paths_, paths_.ToHost(PathName), Length, Start, ' ', true);
  return data ? CodePage::AnsiToUtf8(*data) : std::string();
}

int vlmFileUtility::FileString(const std::string& PathName, int32_t& Length, int32_t& Start,
                               bool BypassCheck, const std::string& NewValue) const {
  return WriteBytes(PathName, Length, Start, BypassCheck, CodePage::Utf8ToAnsi(NewValue));
}

int vlmFileUtility::WriteBytes(const std::string& PathName, int32_t& Length, int32_t& Start,
                               bool BypassCheck, const Bytes& data) const {
  std::string path = PathName;
  if (!BypassCheck) {
    // The path is made absolute and its folder created; FilePath gets a copy because it can change
    // its argument.
    path = Absolute(path);
    std::string folder = path;
    DirectoryMake(FilePath(folder));
  }
  const auto host = paths_.ToHost(path);
  if (!host) return ENOENT;
  // A non-negative Length cuts the data to that many bytes.
  const Bytes part =
      Length < 0 ? data
                 : data.substr(0, std::min<size_t>(data.size(), static_cast<size_t>(Length)));
  if (Length == -1) {
    // The new contents replace the file whole, or nothing changes: the text at Start, after
    // Start - 1 zero bytes.
    if (Start <= 0) Start = 1;
    const int error = paths_.Files().Replace(*host, part, Start - 1);
    if (error == 0) Start += Length;
    return error;
  }
  // Start -1 appends: for a 100-byte file it becomes 101, so the write begins at offset 100.
  if (Start == -1) Start = static_cast<int32_t>(FileSize(paths_, *host)) + 1;
  if (Start <= 0) Start = 1;
  const int error = paths_.Files().WriteAt(*host, Start - 1, part);
  // Start moves past the bytes written.
  if (error == 0) Start += static_cast<int32_t>(part.size());
  return error;
}

std::vector<std::string> vlmFileUtility::FileStringArray(const std::string& PathName,
                                                         const std::string& RowSeparator) const {
  // Length -1 and Start 1 read the whole file.
  int32_t length = -1;
  int32_t start = 1;
  const std::string text = FileString(PathName, length, start);
  std::vector<std::string> rows;
  // An empty or unreadable file gives no rows, not one empty row.
  if (text.empty()) return rows;
  if (RowSeparator.empty()) return {text};
  size_t begin = 0;
  // "a;;b" split on ";" gives "a", "", "b"; a trailing separator gives a final empty row.
  for (size_t at = text.find(RowSeparator); at != std::string::npos;
       at = text.find(RowSeparator, begin)) {
    rows.push_back(text.substr(begin, at - begin));
    begin = at + RowSeparator.size();
  }
  rows.push_back(text.substr(begin));
  return rows;
}

int vlmFileUtility::FileStringArray(const std::string& PathName, const std::string& RowSeparator,
                                    const std::vector<std::string>& NewValue) const {
  std::string text;
  for (size_t i = 0; i < NewValue.size(); ++i) {
    if (i > 0) text += RowSeparator;
    text += NewValue[i];
  }
  int32_t length = -1;
  int32_t start = 1;
  std::string folder = PathName;
  // The folder is made here, so the write below passes BypassCheck and replaces the whole file.
  DirectoryMake(FilePath(folder));
  return FileString(PathName, length, start, true, text);
}

Bytes vlmFileUtility::FileByteArray(const std::string& PathName, int32_t& Length,
                                    int32_t& Start) const {
  const std::string path = Absolute(PathName);
  // A byte read needs an existing file that is not a folder; gaps are zero bytes and Start moves
  // by the length asked for.
  if (!FileExist(path)) return {};
  const auto data = ReadAt(paths_, paths_.ToHost(path), Length, Start, '\0', false);
  return data ? *data : Bytes();
}

int vlmFileUtility::FileByteArray(const std::string& PathName, int32_t& Length, int32_t& Start,
                                  const Bytes& NewValue) const {
  return WriteBytes(PathName, Length, Start, false, NewValue);
}

bool vlmFileUtility::SetFileLength(const std::string& PathName, int32_t NewLength) const {
  const auto host = paths_.ToHost(PathName);
  // Only a regular file with a non-negative length is truncated.
  if (!host || NewLength < 0 || KindOf(paths_, host) != Kind::Regular) return false;
  return paths_.Files().Truncate(*host, NewLength) == 0;
}

int vlmFileUtility::FileDelete(const std::string& PathName) const {
  const auto host = paths_.ToHost(PathName);
  // A path that cannot be mapped gives ENOENT.
  return host ? paths_.Files().Remove(*host) : ENOENT;
}

void vlmFileUtility::DeleteFolder(const std::string& Folder) const {
  const auto host = paths_.ToHost(Folder);
  if (!host || KindOf(paths_, host) != Kind::Folder) return;
  // A drive or share root is the machine's own link to it: removing it loses the drive.
  if (paths_.IsDeviceRoot(Folder)) return;
  paths_.Files().RemoveTree(*host);
}

void vlmFileUtility::SetDefaultPath(const std::string& value) {
  // An empty value falls back to the temp path.
  defaultPath_ = value.empty() ? tempPath_ : value;
}

}  // namespace velmora
