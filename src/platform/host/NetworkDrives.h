#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// The platform's answers about network drives.
namespace netDriveError {
constexpr int32_t kMoreData = 234;
constexpr int32_t kBadDevice = 1200;
constexpr int32_t kNotConnected = 2250;
}  // namespace netDriveError

// Which drives of the machine are network drives, and the universal names behind them.
class NetworkDrives {
 public:
  virtual ~NetworkDrives() = default;
  // The universal name ("\\server\share\rest") of a path on a drive: 0 and the name when
  // `capacity` holds it with its closing null; kMoreData and the size it needs in `needed`
  // when not; kNotConnected for a local drive; kBadDevice for a letter that is no drive.
  virtual int32_t UniversalName(const std::string& path, size_t capacity, std::string& name,
                                size_t& needed) const = 0;
  // The remote name of a drive ("X:"): 0 and "\\server\share", or an error as above.
  virtual int32_t Connection(const std::string& drive, std::string& name) const = 0;
};

}  // namespace velmora
