#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "platform/files/PathMap.h"

namespace velmora {

// Paths, existence tests, directory chains and whole-file reads and writes, all in Windows
// paths of the machine. Texts read from and written to files carry one Windows-1252 character
// per byte. Nothing fails loudly: a path that maps nowhere behaves like a missing file.
class vlmFileUtility {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // `defaultPath` is the program's folder, `tempPath` the machine's temporary folder (both
  // Windows paths).
  vlmFileUtility(const PathMap& paths, std::string defaultPath, std::string tempPath);

  static std::string FilePath(std::string& PathName);
  static std::string PathParent(const std::string& Path);
  static std::string FileName(const std::string& PathName);
  static std::string Extension(const std::string& PathName);
  std::string FilePathName(const std::string& Path, const std::string& Name) const;
  static bool IsPath(const std::string& Path);

  bool FileExist(const std::string& PathName) const;
  bool DirectoryExist(const std::string& Directory) const;
  bool DirectoryMake(const std::string& Directory) const;

  // Hands the whole file to `take` in pieces of at most 1 MiB, until it returns false; false
  // when the file cannot be opened (not a regular file among others) or a read fails.
  bool FilePieces(const std::string& PathName,
                  const std::function<bool(std::string_view)>& take) const;

  std::string FileString(const std::string& PathName, int32_t& Length, int32_t& Start,
                         bool BypassCheck = false) const;
  // The writes answer 0 when the data is in the file, else the host's error number
  // (HostFileSystem::ErrorText tells it); ENOENT for a path that names no folder of the machine.
  int FileString(const std::string& PathName, int32_t& Length, int32_t& Start, bool BypassCheck,
                 const std::string& NewValue) const;
  std::vector<std::string> FileStringArray(const std::string& PathName,
                                           const std::string& RowSeparator) const;
  int FileStringArray(const std::string& PathName, const std::string& RowSeparator,
                      const std::vector<std::string>& NewValue) const;
  Bytes FileByteArray(const std::string& PathName, int32_t& Length, int32_t& Start) const;
  int FileByteArray(const std::string& PathName, int32_t& Length, int32_t& Start,
                    const Bytes& NewValue) const;
  bool SetFileLength(const std::string& PathName, int32_t NewLength) const;
  // Deletes the file: 0, or the host's error number (ENOENT for no file of the machine).
  int FileDelete(const std::string& PathName) const;
  // Deletes the folder and everything in it; symbolic links inside are removed, not followed.
  void DeleteFolder(const std::string& Folder) const;

  const std::string& DefaultPath() const { return defaultPath_; }
  // An empty text sets the machine's temporary folder.
  void SetDefaultPath(const std::string& value);

 private:
  std::string Absolute(const std::string& path) const;
  int WriteBytes(const std::string& PathName, int32_t& Length, int32_t& Start, bool BypassCheck,
                 const Bytes& data) const;

  const PathMap& paths_;
  std::string defaultPath_;
  std::string tempPath_;
};

}  // namespace velmora
