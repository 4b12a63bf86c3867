#include "platform/files/vlmFileUtility.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "codec/CodePage.h"
#include "platform/files/HostFiles.h"
#include "platform/files/HostReadFile.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string::npos;
}

std::optional<fs::file_type> TypeOf(const std::optional<std::string>& host) {
  if (!host) return {};
  std::error_code error;
  const auto status = fs::status(*host, error);
  if (error || status.type() == fs::file_type::not_found) return {};
  return status.type();
}

// The type of the first entry matching the pattern of the path's last name, in name order.
std::optional<fs::file_type> FirstMatch(const PathMap& paths, const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  const auto folder = paths.ToHost(path.substr(0, slash + 1));
  if (!folder) return {};
  const std::string pattern = path.substr(slash + 1);
  std::vector<fs::directory_entry> matches;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    if (PathMap::WildcardMatch(pattern, entry.path().filename().string())) {
      matches.push_back(entry);
    }
  }
  if (matches.empty()) return {};
  const auto first = std::min_element(matches.begin(), matches.end(), [](auto& a, auto& b) {
    return a.path().filename() < b.path().filename();
  });
  return first->status(error).type();
}

int64_t FileSize(const std::string& host) {
  std::error_code error;
  const auto size = fs::file_size(host, error);
  return error ? 0 : static_cast<int64_t>(size);
}

// Reads `length` bytes from `start` (1-based); what lies past the end is filled with `fill`.
// A text read reports the bytes it got in `length` and moves `start` by them; a byte read
// moves `start` by the length asked for.
std::optional<Bytes> ReadAt(const std::optional<std::string>& host, int32_t& length, int32_t& start,
                            char fill, bool countRead) {
  // Only a regular file is opened: a FIFO would wait for a writer.
  if (!host || !HostFiles::IsRegular(*host)) return {};
  std::ifstream file(*host, std::ios::binary);
  if (!file) return {};
  if (start <= 0) start = 1;
  if (length < 0) length = static_cast<int32_t>(std::min<int64_t>(FileSize(*host), INT32_MAX));
  file.seekg(start - 1);
  if (!file) return {};
  Bytes data(static_cast<size_t>(length), fill);
  file.read(data.data(), length);
  const auto got = static_cast<int32_t>(file.gcount());
  if (countRead) length = got;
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
  if (PathName.size() < 3) PathName += PathName.size() < 2 ? ":\\" : "\\";
  return PathName;
}

std::string vlmFileUtility::PathParent(const std::string& Path) {
  std::string trimmed = Path;
  while (trimmed.ends_with("\\")) trimmed.pop_back();
  const size_t slash = trimmed.rfind('\\');
  if (slash == std::string::npos || slash + 1 <= 2) return Path;
  return trimmed.substr(0, slash + 1);
}

std::string vlmFileUtility::FileName(const std::string& PathName) {
  const size_t slash = PathName.rfind('\\');
  return slash == std::string::npos ? PathName : PathName.substr(slash + 1);
}

std::string vlmFileUtility::Extension(const std::string& PathName) {
  const size_t stop = PathName.find_last_of(".\\");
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
  return Path.starts_with("\\\\") && Path.find('\\', 2) != std::string::npos;
}

std::string vlmFileUtility::Absolute(const std::string& path) const {
  return IsPath(path) ? path : FilePathName("", path);
}

bool vlmFileUtility::FileExist(const std::string& PathName) const {
  if (!HasWildcard(PathName)) {
    if (const auto type = TypeOf(paths_.ToHost(PathName))) return *type != fs::file_type::directory;
  }
  const auto first = FirstMatch(paths_, Absolute(PathName));
  return first && *first != fs::file_type::directory;
}

bool vlmFileUtility::DirectoryExist(const std::string& Directory) const {
  if (HasWildcard(Directory)) {
    const auto first = FirstMatch(paths_, Directory);
    return first && *first == fs::file_type::directory;
  }
  return TypeOf(paths_.ToHost(Directory)) == fs::file_type::directory;
}

bool vlmFileUtility::DirectoryMake(const std::string& Directory) const {
  std::string path = Directory;
  if (path.ends_with("\\")) path.pop_back();
  if (DirectoryExist(path)) return true;
  std::vector<std::string> missing = {path};
  for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0;
       slash = path.rfind('\\', slash - 1)) {
    const std::string prefix = path.substr(0, slash);
    if (DirectoryExist(prefix.size() == 2 ? prefix + "\\" : prefix)) break;
    missing.push_back(prefix);
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    const auto host = paths_.ToHost(*level);
    std::error_code error;
    if (!host || (!fs::create_directory(*host, error) && error)) break;
  }
  return DirectoryExist(path);
}

bool vlmFileUtility::FilePieces(const std::string& PathName,
                                const std::function<bool(std::string_view)>& take) const {
  const auto host = paths_.ToHost(PathName);
  if (!host || !HostFiles::IsRegular(*host)) return false;
  const auto file = HostReadFile::Open(*host);
  if (!file) return false;
  std::vector<char> piece(1u << 20);
  for (int64_t offset = 0;;) {
    const int64_t got = file->ReadAt(offset, piece.data(), piece.size());
    if (got <= 0 || !take(std::string_view(piece.data(), static_cast<size_t>(got)))) break;
    offset += got;
  }
  return true;
}

std::string vlmFileUtility::FileString(const std::string& PathName, int32_t& Length, int32_t& Start,
                                       bool /*BypassCheck*/) const {
  const auto data = ReadAt(paths_.ToHost(PathName), Length, Start, ' ', true);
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
    path = Absolute(path);
    std::string folder = path;
    DirectoryMake(FilePath(folder));
  }
  const auto host = paths_.ToHost(path);
  if (!host) return ENOENT;
  const Bytes part =
      Length < 0 ? data
                 : data.substr(0, std::min<size_t>(data.size(), static_cast<size_t>(Length)));
  if (Length == -1) {
    // The new contents replace the file whole, or nothing changes: the text at Start, after
    // Start - 1 zero bytes.
    if (Start <= 0) Start = 1;
    const int error = HostFiles::Replace(*host, part, Start - 1);
    if (error == 0) Start += Length;
    return error;
  }
  if (Start == -1) Start = static_cast<int32_t>(FileSize(*host)) + 1;
  if (Start <= 0) Start = 1;
  const int error = HostFiles::WriteAt(*host, Start - 1, part);
  if (error == 0) Start += static_cast<int32_t>(part.size());
  return error;
}

std::vector<std::string> vlmFileUtility::FileStringArray(const std::string& PathName,
                                                         const std::string& RowSeparator) const {
  int32_t length = -1;
  int32_t start = 1;
  const std::string text = FileString(PathName, length, start);
  std::vector<std::string> rows;
  if (text.empty()) return rows;
  if (RowSeparator.empty()) return {text};
  size_t begin = 0;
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
  DirectoryMake(FilePath(folder));
  return FileString(PathName, length, start, true, text);
}

Bytes vlmFileUtility::FileByteArray(const std::string& PathName, int32_t& Length,
                                    int32_t& Start) const {
  const std::string path = Absolute(PathName);
  if (!FileExist(path)) return {};
  const auto data = ReadAt(paths_.ToHost(path), Length, Start, '\0', false);
  return data ? *data : Bytes();
}

int vlmFileUtility::FileByteArray(const std::string& PathName, int32_t& Length, int32_t& Start,
                                  const Bytes& NewValue) const {
  return WriteBytes(PathName, Length, Start, false, NewValue);
}

bool vlmFileUtility::SetFileLength(const std::string& PathName, int32_t NewLength) const {
  const auto host = paths_.ToHost(PathName);
  if (!host || NewLength < 0 || TypeOf(host) != fs::file_type::regular) return false;
  return HostFiles::Truncate(*host, NewLength) == 0;
}

int vlmFileUtility::FileDelete(const std::string& PathName) const {
  const auto host = paths_.ToHost(PathName);
  return host ? HostFiles::Remove(*host) : ENOENT;
}

void vlmFileUtility::DeleteFolder(const std::string& Folder) const {
  const auto host = paths_.ToHost(Folder);
  if (!host || TypeOf(host) != fs::file_type::directory) return;
  // A drive or share root is the machine's own link to it: removing it loses the drive.
  if (paths_.IsDeviceRoot(Folder)) return;
  std::error_code error;
  // remove_all removes symbolic links themselves and never descends through them.
  fs::remove_all(*host, error);
}

void vlmFileUtility::SetDefaultPath(const std::string& value) {
  defaultPath_ = value.empty() ? tempPath_ : value;
}

}  // namespace velmora
