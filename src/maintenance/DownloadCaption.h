#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The main window's caption while its HTTP client downloads: the kilobytes that arrived so far,
// in the user's number format ("Download: 2048,00 KByte").
class DownloadCaption {
 public:
  explicit DownloadCaption(std::string decimalSeparator)
      : decimalSeparator_(std::move(decimalSeparator)) {}

  // Before each download.
  void Reset() { characters_ = 0; }
  // The client's chunk event: one character of the text per byte that arrived. The chunk is
  // always kept.
  void PackageArrived(std::string_view chunk, bool& doNotAdd);

 private:
  std::string decimalSeparator_;
  int64_t characters_ = 0;
};

}  // namespace velmora
