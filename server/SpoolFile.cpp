/*
 * Spools request bytes into a temporary file that has no name in the folder, then hands them back
 * whole or in pieces. Writes go through the file's own position, while every read uses pread at an
 * explicit offset, so reading back never moves where the next Append lands. size_ counts only
 * bytes the kernel accepted, and both readers stop there.
 */
#include "SpoolFile.h"

#include "NoRoom.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velmora::server {
namespace {

// A full disk or an exhausted quota becomes NoRoom, so callers can tell lack of space apart from
// other failures; the text carries the system's reason.
[[noreturn]] void Fail(const std::string& what) {
  const std::string text = what + ": " + std::strerror(errno);
  if (errno == ENOSPC || errno == EDQUOT) throw NoRoom(text);
  throw std::runtime_error(text);
}

// A file system without unnamed files gets a named one that is unlinked at once; a crash in
// between leaves a ".velmora-" file, which the store removes when it opens.
int OpenUnnamed(const std::string& folder) {
  // O_TMPFILE makes a file that never has a name; file systems that refuse it fall through to the
  // named route below.
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/.velmora-spool-XXXXXX";
  // mkostemp overwrites the six X characters in place, so it needs a writable, NUL-terminated copy
  // of the name.
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  const int named = mkostemp(path.data(), O_CLOEXEC);
  if (named < 0) Fail("cannot make a temporary file in " + folder);
  // Unlinking at once leaves only the descriptor, so the file vanishes with it.
  unlink(path.data());
  return named;
}

}  // namespace

SpoolFile::SpoolFile(const std::string& folder) : fd_(OpenUnnamed(folder)) {}

SpoolFile::~SpoolFile() {
  close(fd_);
}

void SpoolFile::Append(std::string_view data) {
  while (!data.empty()) {
    // write may take only part of the data; the loop resumes after the accepted bytes, and EINTR
    // simply retries.
    const ssize_t written = write(fd_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write a temporary file");
    data.remove_prefix(static_cast<size_t>(written));
    size_ += static_cast<uint64_t>(written);
  }
}

void SpoolFile::Pieces(const std::function<bool(std::string_view)>& take) const {
  // The buffer is never larger than the data, and it is empty for an empty file, in which case the
  // loop never runs.
  std::vector<char> piece(std::min<uint64_t>(size_, 64u << 10));
  for (uint64_t done = 0; done < size_;) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size_ - done, piece.size()));
    const ssize_t read = pread(fd_, piece.data(), wanted, static_cast<off_t>(done));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) Fail("cannot read a temporary file");
    // A false answer from take stops early, without reading the rest.
    if (!take(std::string_view(piece.data(), static_cast<size_t>(read)))) return;
    done += static_cast<uint64_t>(read);
  }
}

// Short reads are continued at the next offset until all size_ bytes are in memory.
Bytes SpoolFile::Contents() const {
  Bytes data(size_, '\0');
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t read =
        pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) Fail("cannot read a temporary file");
    done += static_cast<size_t>(read);
  }
  return data;
}

}  // namespace velmora::server
