#include "StoreLock.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/linux/FileLock.h"

namespace velmora::server {
namespace {

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// "process PID on HOST: ROLE", the line a holder leaves in its lock file.
std::string Holder(const std::string& role) {
  return "process " + std::to_string(getpid()) + " on " + HostName() + ": " + role;
}

// A line left by a process of this host that is gone tells nothing any more.
bool Gone(const std::string& holder) {
  int pid = 0;
  char host[256] = {};
  if (std::sscanf(holder.c_str(), "process %d on %255[^:]", &pid, host) != 2) return false;
  return host == HostName() && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Beside the instances' folders of unfinished files, where no stored file can be.
std::string UnfinishedFolder(const std::string& folder) {
  return folder + "/.unfinished";
}

std::string StoreFile(const std::string& folder) {
  return UnfinishedFolder(folder) + "/.lock";
}

}  // namespace

StoreLock::StoreLock(const std::string& dataFolder, const std::string& instance,
                     const std::string& role)
    : folder_(dataFolder) {
  std::filesystem::create_directories(UnfinishedFolder(folder_));
  if (std::filesystem::is_symlink(UnfinishedFolder(folder_))) {
    throw std::runtime_error(UnfinishedFolder(folder_) + " is a symbolic link, not a folder");
  }
  // The shared lock file is written by the sole owner: it must be no other file's name.
  struct stat info {};
  if (lstat(StoreFile(folder_).c_str(), &info) == 0 &&
      (!S_ISREG(info.st_mode) || info.st_nlink != 1)) {
    throw std::runtime_error(StoreFile(folder_) +
                             " is no plain file of its own (a link?): "
                             "remove it");
  }
  const bool alone = instance.empty();
  const std::string ownFile =
      alone ? StoreFile(folder_) : UnfinishedFolder(folder_) + "/" + instance + ".lock";
  store_ = std::make_unique<FileLock>(
      StoreFile(folder_), alone ? FileLock::Mode::TryExclusive : FileLock::Mode::TryShared);
  if (store_->Held() && !alone) {
    own_ = std::make_unique<FileLock>(ownFile, FileLock::Mode::TryExclusive);
  }
  const FileLock& taken = alone ? *store_ : (own_ ? *own_ : *store_);
  if (!taken.Held()) {
    if (taken.Error() != EWOULDBLOCK) {
      throw std::runtime_error("cannot lock the store " + folder_ + ": " +
                               std::strerror(taken.Error()));
    }
    const std::string holders = Holders(own_ ? ownFile : std::string());
    throw Refused("the store " + folder_ + " is in use" +
                  (holders.empty() ? std::string(" by another process") : " by " + holders));
  }
  if (!(alone ? store_ : own_)->Tell(Holder(alone ? role : role + " instance " + instance))) {
    throw std::runtime_error("the lock file of " + folder_ +
                             " is no plain file of its own (a link?): remove it");
  }
}

// A holder that ends cleanly leaves no line behind that could be taken for it.
StoreLock::~StoreLock() {
  (own_ ? own_ : store_)->Tell("");
}

// The lines of those that may hold the store: the one named by `ownFile` when given, else the
// sole owner and every instance.
std::string StoreLock::Holders(const std::string& ownFile) const {
  std::vector<std::string> files;
  if (!ownFile.empty()) {
    files.push_back(ownFile);
  } else {
    files.push_back(StoreFile(folder_));
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(UnfinishedFolder(folder_), error)) {
      if (entry.path().extension() == ".lock") files.push_back(entry.path().string());
    }
  }
  std::string holders;
  for (const std::string& file : files) {
    const std::string holder = FileLock::Told(file);
    if (holder.empty() || Gone(holder)) continue;
    holders += (holders.empty() ? "" : "; ") + holder;
  }
  return holders;
}

}  // namespace velmora::server
