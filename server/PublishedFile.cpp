/*
 * Writes a file under a temporary name and gives it its final name only at the end. The
 * constructor creates the temporary file exclusively, named from the path's last component plus a
 * random suffix. `Write` appends bytes and counts them. `Publish` closes the file and hard-links
 * the temporary name to the final path. The destructor closes the file if it is still open and
 * always unlinks the temporary name, so after `Publish` only the final name remains.
 */
#include "PublishedFile.h"

#include "NoRoom.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

namespace velmora::server {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  const std::string text = what + ": " + std::strerror(errno);
  // A full disk or quota becomes NoRoom, which callers can answer apart from other failures.
  if (errno == ENOSPC || errno == EDQUOT) throw NoRoom(text);
  throw std::runtime_error(text);
}

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  // Sixteen hex digits from one 64-bit draw, lowest nibble first; bits ending in 0x2f give a
  // suffix starting "f2".
  for (uint64_t bits = generator(), i = 0; i < 16; ++i, bits >>= 4) suffix += kDigits[bits & 15];
  return suffix;
}

}  // namespace

PublishedFile::PublishedFile(std::string path, const std::string& temporaryFolder)
    : path_(std::move(path)),
      temporary_(temporaryFolder + "/" + path_.substr(path_.rfind('/') + 1) + ".velmora-" +
                 RandomSuffix()) {
  // With O_EXCL, a clashing name fails here instead of sharing another object's file.
  fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
  if (fd_ < 0) Fail("cannot make " + temporary_);
}

PublishedFile::~PublishedFile() {
  if (fd_ >= 0) close(fd_);
  unlink(temporary_.c_str());
}

void PublishedFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd_, data.data(), data.size());
    // A short write loops for the rest; an interrupted one is retried, and zero bytes counts as
    // failure.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write " + temporary_);
    data.remove_prefix(static_cast<size_t>(written));
    size_ += static_cast<uint64_t>(written);
  }
}

void PublishedFile::Publish() {
  const int fd = fd_;
  // The descriptor is cleared first, so the destructor never closes it a second time, even when
  // this close fails and throws.
  fd_ = -1;
  if (close(fd) != 0) Fail("cannot write " + temporary_);
  // link() never replaces an existing name; the temporary name goes with the object.
  if (link(temporary_.c_str(), path_.c_str()) != 0) Fail("cannot name " + path_);
}

}  // namespace velmora::server
