#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Index.h"

namespace velmora::server {

// The hotline's view of the submissions in the server's index: lists with filters, counts and
// single entries. Reads only; safe to use from several threads.
class SubmissionCatalog {
 public:
  // Parts of the customer numbers and the computer name (any case); empty matches everything.
  struct Filter {
    std::string karomat;
    std::string sortiva;
    std::string computer;
  };
  struct Entry {
    int64_t number = 0;
    std::string received;  // UTC, ISO 8601
    std::string computer;
    std::string karomat;
    std::string sortiva;
    std::string kind;  // "report" or "file"
    std::string fileName;
    std::string storedFile;  // its path
    std::string preview;     // a bitmap's: "png", "broken", "too large", "no room"
    int64_t size = 0;
  };
  struct Counts {
    int64_t all = 0;
    int64_t reports = 0;
    int64_t files = 0;
  };

  // Opens the index; throws std::runtime_error when it cannot.
  explicit SubmissionCatalog(const Index::Where& where);

  Counts Count(const Filter& filter);
  // Newest first, from `offset` on, at most `limit`.
  std::vector<Entry> List(const Filter& filter, int64_t offset, int64_t limit);
  std::optional<Entry> Find(int64_t number);

  // A text for LIKE … ESCAPE '\' that matches `text` anywhere, its wildcards taken literally.
  static std::string ContainsPattern(const std::string& text);

 private:
  std::string folder_;
  std::mutex mutex_;
  std::unique_ptr<Index> index_;
};

}  // namespace velmora::server
