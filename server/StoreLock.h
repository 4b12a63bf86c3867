#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace velmora {
class FileLock;
}

namespace velmora::server {

// Who owns a store's data folder. The sole server and `migrate` own it alone; instances share
// it, each owning its own unfinished files. Taken at once or not at all: a second owner is
// refused with the process that holds the store (or the instance name), never made to wait.
class StoreLock {
 public:
  struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // `instance` empty: the whole store; else the store shared and the instance's name alone.
  // `role` says who takes it ("VelmoraServer", "VelmoraServer migrate"). Throws Refused.
  StoreLock(const std::string& dataFolder, const std::string& instance, const std::string& role);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  std::string Holders(const std::string& ownFile) const;
  std::string folder_;
  std::unique_ptr<FileLock> store_;
  std::unique_ptr<FileLock> own_;
};

}  // namespace velmora::server
