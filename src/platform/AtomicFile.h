#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Replaces a host file whole or not at all: the data goes to a temporary file beside it
// ("<path>.velmora-new"), is flushed to disk and renamed over the file. False when any step
// failed; the old file is then untouched and the temporary file removed.
bool WriteFileAtomically(const std::string& hostPath, std::string_view data);

// Writes all of `data` to an open file, going on after short writes and interruptions.
bool WriteFully(int fd, std::string_view data);

}  // namespace velmora
