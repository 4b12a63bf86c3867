#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/HiveKey.h"

namespace velmora {

// A registry hive in Wine's text format ("WINE REGISTRY Version 2"). Loading keeps what the
// file says of each key (time, class, link) and each value; saving writes keys and values
// as Wine writes them, so a hive that Wine wrote loads and saves byte for byte the same.
class Hive {
 public:
  // An empty hive whose header names the branch it holds ("\\Machine", "\\User\\.Default").
  Hive(std::string_view relativeTo, uint64_t now);

  // Nothing when the text does not start with the format's first line or holds a key deeper
  // than kMaxDepth. A value whose data cannot be read loads as Wine loads it, as an empty
  // REG_NONE value; that line and any other line the loader does not understand are saved
  // again as they were. CR LF line ends are read as line ends and written back as such.
  static std::optional<Hive> Parse(std::string_view text, uint64_t now);
  // The same for a text that `read` delivers in pieces: it fills the buffer with up to `size`
  // bytes and answers their count, 0 at the end, -1 when reading failed. Only a few lines are
  // held at a time. Nothing, with `readFailed` set, when reading failed; `stoppedAt` then
  // holds the number of the line where reading stopped (1 for the first).
  using Source = std::function<int64_t(char* buffer, size_t size)>;
  static std::optional<Hive> Parse(const Source& read, uint64_t now, bool& readFailed,
                                   size_t* stoppedAt = nullptr);
  std::string Serialize() const;
  // The same text handed to `write` in pieces, so that saving a large hive needs no buffer of
  // its size; false once `write` answered false (the rest is not written then).
  using Writer = std::function<bool(std::string_view piece)>;
  bool Serialize(const Writer& write) const;

  HiveKey& Root() { return *root_; }
  const HiveKey& Root() const { return *root_; }
  // The memory the hive's keys and values take.
  const HiveStore& Store() const { return *store_; }

  // FILETIME ticks of 1970-01-01, and of the current moment.
  static constexpr uint64_t kTicks1970 = 116444736000000000ull;
  static constexpr uint64_t kTicksPerSecond = 10000000ull;
  static uint64_t Now();

  // How many levels of keys Windows allows below a hive's root.
  static constexpr size_t kMaxDepth = 512;

 private:
  Hive();

  struct EndTree {
    void operator()(HiveKey* root) const { root->~HiveKey(); }
  };

  std::string preamble_;  // the lines before the first key, kept as they were
  std::unique_ptr<HiveStore> store_;
  std::unique_ptr<HiveKey, EndTree> root_;  // in the store, so it ends before it
  bool crlf_ = false;
  // The size of the text the hive was read from: what a save reserves first.
  size_t loadedBytes_ = 0;
};

}  // namespace velmora
