#pragma once

#include <cstdint>
#include <string>

#include "HttpExchange.h"
#include "SubmissionCatalog.h"

namespace velmora::server {

// The pages of the hotline that show submissions, for a logged-in session: the list with its
// filters, a submission's page, a bitmap's preview and the downloads. Every text a client sent
// is escaped; nothing a client sent is ever served as anything but a download or a PNG made
// here.
class SubmissionPages {
 public:
  static constexpr int64_t kPageSize = 50;
  // The longest filter value, and the most of a report or text file a page shows.
  static constexpr int kMaxFilterCharacters = 64;
  static constexpr size_t kMaxFilterBytes = 4 * kMaxFilterCharacters;
  static constexpr uint64_t kMaxShownBytes = 2u << 20;

  // The page body and title; `account` and `formToken` go into the page's header.
  struct Page {
    int status = 200;
    std::string title;
    std::string body;
  };

  explicit SubmissionPages(const Index::Where& where);

  Page List(const std::string& query);
  Page Submission(const std::string& query);
  // Files: the PNG made of a bitmap, and a submission's stored file as a download.
  HttpResponse Preview(const std::string& query);
  HttpResponse Download(const std::string& query);

  // The number in a query's "id"; nothing unless it is one.
  static std::optional<int64_t> Number(const std::string& query);
  // The file name a download is saved under: letters, digits, ".", "-" and "_" only.
  static std::string DownloadName(const SubmissionCatalog::Entry& entry);

 private:
  std::string Content(const SubmissionCatalog::Entry& entry);
  static std::string Cut(const SubmissionCatalog::Entry& entry);
  static std::string Row(const SubmissionCatalog::Entry& entry);
  static std::string Paging(const SubmissionCatalog::Filter& filter, int64_t page, int64_t pages);

  SubmissionCatalog catalog_;
};

}  // namespace velmora::server
