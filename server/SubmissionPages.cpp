/*
 * Builds the hotline's HTML pages from the entries SubmissionCatalog returns. List checks the
 * query's filter values, counts the matches, clamps the page number and lists one page of rows
 * with paging links. Submission shows one entry's facts and then Content, which shows either the
 * report text, a preview image, a note on the preview state, or the start of a text file. Preview
 * and Download answer with the stored file itself. Every page that takes an id parses it through
 * Number and answers 404 when it is invalid or unknown.
 */
#include "SubmissionPages.h"

#include <QString>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FormData.h"
#include "HotlinePage.h"
#include "ReportView.h"
#include "Submissions.h"
#include "TextFile.h"

namespace velmora::server {
namespace {

using Entry = SubmissionCatalog::Entry;

// At most `limit` bytes from the start of a file; nothing when it cannot be read.
std::optional<std::string> ReadStart(const std::string& path, uint64_t limit) {
  // The file is opened and its size taken first; if either fails, there is nothing to show.
  std::ifstream file(path, std::ios::binary);
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  if (!file || error) return std::nullopt;
  std::string text(std::min(limit, size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(limit));
  if (file.bad()) return std::nullopt;
  // The text is cut to the bytes actually read, which may be fewer than were allocated.
  text.resize(static_cast<size_t>(file.gcount()));
  return text;
}

// "1.234.567 Bytes", "1 Byte"
std::string Size(int64_t bytes) {
  std::string digits = std::to_string(bytes);
  // Dots go in every three digits from the right: "1234567" becomes "1234.567" and then
  // "1.234.567".
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ".");
  return digits + (bytes == 1 ? " Byte" : " Bytes");
}

// "1 Bericht", "2 Berichte"
std::string Counted(int64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

// "2026-12-14T10:00:00Z" in the server's local time with its zone: "2026-12-14 11:00:00 CET".
// A stamp that does not read is shown as it is.
std::string Received(const std::string& stamp) {
  std::tm utc{};
  // The stamp must match the whole format; trailing text counts as unreadable.
  const char* end = strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (!end || *end != '\0') return stamp;
  // timegm reads the fields as UTC, and localtime_r moves them to the server's zone.
  const std::time_t moment = timegm(&utc);
  std::tm local{};
  localtime_r(&moment, &local);
  char text[64];
  // strftime returns 0 when the text does not fit, and then the stamp is shown unchanged.
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local) ? text : stamp;
}

std::string Kind(const Entry& entry) {
  // Every kind other than "report" is shown as a file.
  return entry.kind == "report" ? "Bericht" : "Datei";
}

std::string Link(int64_t number) {
  return "<a href=\"/hotline/submission?id=" + std::to_string(number) + "\">" +
         std::to_string(number) + "</a>";
}

std::string FilterQuery(const SubmissionCatalog::Filter& filter) {
  // The separators are written as &amp; because the query goes inside an href attribute.
  return "kdnrkr=" + HotlinePage::QueryValue(filter.karomat) +
         "&amp;kdnrsv=" + HotlinePage::QueryValue(filter.sortiva) +
         "&amp;computer=" + HotlinePage::QueryValue(filter.computer);
}

std::string FilterForm(const SubmissionCatalog::Filter& filter) {
  const auto field = [](const char* label, const char* name, const std::string& value) {
    // maxlength only limits the browser; FilterValue checks the same values on the server.
    return std::string("<label>") + label + " <input name=\"" + name +
           "\" maxlength=\"64\" value=\"" + HotlinePage::Escape(value) + "\"></label>";
  };
  return "<form class=\"filter\" method=\"get\" action=\"/hotline/\" accept-charset=\"utf-8\">" +
         field("KDNR Karomat", "kdnrkr", filter.karomat) +
         field("KDNR Sortiva", "kdnrsv", filter.sortiva) +
         field("Computer", "computer", filter.computer) +
         "<button type=\"submit\">Suchen</button></form>\n";
}

// A filter value of the query: UTF-8, not too long; nothing when it is neither.
std::optional<std::string> FilterValue(const FormData& query, const char* name) {
  // A missing field counts as empty, which matches everything.
  const std::string value = query.Value(name).value_or("");
  // The value is limited in both bytes and characters; QString counts the characters in UTF-16
  // units.
  if (value.size() > SubmissionPages::kMaxFilterBytes || !HotlinePage::IsUtf8(value) ||
      QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).size() >
          SubmissionPages::kMaxFilterCharacters) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

SubmissionPages::SubmissionPages(const Index::Where& where) : catalog_(where) {}

std::optional<int64_t> SubmissionPages::Number(const std::string& query) {
  const auto form = FormData::Parse(query);
  // A query that does not parse counts as having no id.
  const std::string id = form ? form->Value("id").value_or("") : "";
  // At most 18 digits always fits in int64_t, so stoll cannot overflow here; signs, spaces and an
  // empty id are refused.
  if (id.empty() || id.size() > 18 || !std::all_of(id.begin(), id.end(), ::isdigit)) {
    return std::nullopt;
  }
  return std::stoll(id);
}

SubmissionPages::Page SubmissionPages::List(const std::string& query) {
  const auto parsed = FormData::Parse(query);
  // An empty form stands in for a query that failed to parse, so the checks below can still run
  // before the 400 answer.
  const FormData form = parsed.value_or(FormData());
  const auto karomat = FilterValue(form, "kdnrkr");
  const auto sortiva = FilterValue(form, "kdnrsv");
  const auto computer = FilterValue(form, "computer");
  // Any bad filter value refuses the whole search rather than being ignored.
  if (!parsed || !karomat || !sortiva || !computer) {
    return {400, "Ungültige Suche",
            "<p class=\"error\">Ein Suchbegriff ist zu lang oder kein gültiger Text.</p>"};
  }
  const SubmissionCatalog::Filter filter{*karomat, *sortiva, *computer};
  const auto counts = catalog_.Count(filter);
  // The page count is rounded up, and it is at least 1 even with no matches; with a page size of
  // P, P+1 submissions give 2 pages.
  const int64_t pages = std::max<int64_t>(1, (counts.all + kPageSize - 1) / kPageSize);
  const std::string wanted = form.Value("page").value_or("1");
  int64_t page = 1;
  // Only 1 to 9 digits are taken, and the number is clamped to the pages there are; with 3 pages,
  // page=999 shows page 3, and anything unreadable shows page 1.
  if (wanted.size() <= 9 && !wanted.empty() &&
      std::all_of(wanted.begin(), wanted.end(), ::isdigit)) {
    page = std::clamp<int64_t>(std::stoll(wanted), 1, pages);
  }
  std::string body = FilterForm(filter) + "<p class=\"counts\">" +
                     Counted(counts.all, "Einsendung", "Einsendungen") + ": " +
                     Counted(counts.reports, "Bericht", "Berichte") + ", " +
                     Counted(counts.files, "Datei", "Dateien") + "</p>\n";
  // Page n starts at offset (n-1)·kPageSize, in the newest-first order List returns.
  const auto entries = catalog_.List(filter, (page - 1) * kPageSize, kPageSize);
  // With no entries, the counts and the form are shown without a table or paging.
  if (entries.empty()) return {200, "Einsendungen", body + "<p>Keine Einsendungen gefunden.</p>"};
  body +=
      "<table class=\"submissions\"><thead><tr><th>Nr.</th><th>Eingang</th><th>Computer</th>"
      "<th>KDNR Karomat</th><th>KDNR Sortiva</th><th>Art</th><th>Datei</th><th>Größe</th>"
      "</tr></thead><tbody>\n";
  for (const Entry& entry : entries) body += Row(entry);
  return {200, "Einsendungen", body + "</tbody></table>\n" + Paging(filter, page, pages)};
}

std::string SubmissionPages::Row(const Entry& entry) {
  // Every text from the index is escaped; Kind and Size are made here and need no escaping.
  return "<tr><td>" + Link(entry.number) + "</td><td>" +
         HotlinePage::Escape(Received(entry.received)) + "</td><td>" +
         HotlinePage::Escape(entry.computer) + "</td><td>" + HotlinePage::Escape(entry.karomat) +
         "</td><td>" + HotlinePage::Escape(entry.sortiva) + "</td><td>" + Kind(entry) +
         "</td><td>" + HotlinePage::Escape(entry.fileName) + "</td><td>" + Size(entry.size) +
         "</td></tr>\n";
}

std::string SubmissionPages::Paging(const SubmissionCatalog::Filter& filter, int64_t page,
                                    int64_t pages) {
  // The links repeat the filter, so paging stays inside the same search.
  const auto link = [&filter](int64_t to, const char* text) {
    return "<a href=\"/hotline/?" + FilterQuery(filter) + "&amp;page=" + std::to_string(to) +
           "\">" + text + "</a>";
  };
  std::string paging = "<p class=\"pages\">";
  // The list runs newest first, so the previous page holds the newer entries.
  if (page > 1) paging += link(page - 1, "« Neuere");
  paging += "Seite " + std::to_string(page) + " von " + std::to_string(pages);
  if (page < pages) paging += link(page + 1, "Ältere »");
  return paging + "</p>\n";
}

SubmissionPages::Page SubmissionPages::Submission(const std::string& query) {
  const auto number = Number(query);
  // An unreadable id and an unknown one both give the same 404 page.
  const auto entry = number ? catalog_.Find(*number) : std::nullopt;
  if (!entry) return {404, "Nicht gefunden", "<p>Diese Einsendung gibt es nicht.</p>"};
  std::string body =
      "<table class=\"facts\"><tr><th>Eingang</th><td>" +
      HotlinePage::Escape(Received(entry->received)) + "</td></tr><tr><th>Computer</th><td>" +
      HotlinePage::Escape(entry->computer) + "</td></tr><tr><th>KDNR Karomat</th><td>" +
      HotlinePage::Escape(entry->karomat) + "</td></tr><tr><th>KDNR Sortiva</th><td>" +
      HotlinePage::Escape(entry->sortiva) + "</td></tr><tr><th>Art</th><td>" + Kind(*entry) +
      "</td></tr>";
  // A report has no file name of its own, so that row is shown for files only.
  if (entry->kind != "report") {
    body += "<tr><th>Datei</th><td>" + HotlinePage::Escape(entry->fileName) + "</td></tr>";
  }
  body += "<tr><th>Größe</th><td>" + Size(entry->size) +
          "</td></tr></table>\n<p><a class=\"download\" href=\"/hotline/download?id=" +
          std::to_string(entry->number) + "\">Herunterladen (" +
          HotlinePage::Escape(DownloadName(*entry)) + ")</a></p>\n";
  return {200, "Einsendung " + std::to_string(entry->number), body + Content(*entry)};
}

// What the page shows of the submission itself.
std::string SubmissionPages::Content(const Entry& entry) {
  if (entry.kind == "report") {
    // Only the first kMaxShownBytes are read; Cut says so when the entry is larger.
    const auto text = ReadStart(entry.storedFile, kMaxShownBytes);
    if (!text) return "<p class=\"error\">Der Bericht kann nicht gelesen werden.</p>";
    return Cut(entry) + ReportView::Html(TextFile::Readable(*text));
  }
  // The preview states are tried in this order, and any other value that is not empty gets the
  // generic note; an empty value means the file has no preview state, so it is shown as text or
  // offered for download.
  if (entry.preview == "png") {
    return "<p><img class=\"preview\" src=\"/hotline/preview?id=" + std::to_string(entry.number) +
           "\" alt=\"Bild der Einsendung " + std::to_string(entry.number) + "\"></p>\n";
  }
  if (entry.preview == "waiting") {
    return "<p>Vorschau folgt: das Bild wird gerade umgewandelt.</p>\n";
  }
  if (entry.preview == "refused") {
    return "<p class=\"error\">Keine Vorschau: von dieser Adresse kamen in dieser Stunde zu viele "
           "Bilder; es kann nur heruntergeladen werden.</p>\n";
  }
  if (entry.preview == "broken") {
    return "<p class=\"error\">Das Bild ist beschädigt und wird nicht angezeigt.</p>\n";
  }
  if (entry.preview == "too large") {
    return "<p class=\"error\">Das Bild ist zu groß für eine Vorschau; es kann nur "
           "heruntergeladen werden.</p>\n";
  }
  if (!entry.preview.empty()) {
    return "<p class=\"error\">Für dieses Bild wurde keine Vorschau gespeichert; es kann nur "
           "heruntergeladen werden.</p>\n";
  }
  // Only names that TextFile counts as text are shown inline; everything else is offered for
  // download only.
  if (!TextFile::IsTextName(entry.fileName)) {
    return "<p>Diese Datei wird nur zum Herunterladen angeboten.</p>\n";
  }
  const auto bytes = ReadStart(entry.storedFile, kMaxShownBytes);
  if (!bytes) return "<p class=\"error\">Die Datei kann nicht gelesen werden.</p>";
  std::string shown =
      "<pre class=\"file\">" + HotlinePage::Escape(TextFile::Readable(*bytes)) + "</pre>\n";
  // The note appears only when the stored size exceeds what is read for the page.
  if (static_cast<uint64_t>(entry.size) > kMaxShownBytes) {
    shown = "<p>Angezeigt wird das erste MiB; die ganze Datei über „Herunterladen“.</p>\n" + shown;
  }
  return shown;
}

// What a page says of a text longer than it shows.
std::string SubmissionPages::Cut(const Entry& entry) {
  // size is the sum of report and file sizes from the catalog's last column.
  if (static_cast<uint64_t>(entry.size) <= kMaxShownBytes) return "";
  return "<p>Angezeigt werden die ersten 2 MiB; alles über „Herunterladen“.</p>\n";
}

HttpResponse SubmissionPages::Preview(const std::string& query) {
  const auto number = Number(query);
  const auto entry = number ? catalog_.Find(*number) : std::nullopt;
  // Only entries whose preview is "png" have an image; every other entry answers 404.
  if (!entry || entry->preview != "png") return HttpResponse::Text(404, "Not Found", "text/plain");
  HttpResponse response;
  response.contentType = "image/png";
  response.file = Submissions::PreviewName(entry->storedFile);
  return response;
}

HttpResponse SubmissionPages::Download(const std::string& query) {
  const auto number = Number(query);
  const auto entry = number ? catalog_.Find(*number) : std::nullopt;
  if (!entry) return HttpResponse::Text(404, "Not Found", "text/plain");
  HttpResponse response;
  // A generic binary type keeps the browser from showing the stored file and makes it offer a
  // save.
  response.contentType = "application/octet-stream";
  response.file = entry->storedFile;
  response.headers.emplace_back("Content-Disposition",
                                "attachment; filename=\"" + DownloadName(*entry) + "\"");
  return response;
}

std::string SubmissionPages::DownloadName(const Entry& entry) {
  // Reports are offered as "bericht.txt"; the submission number in front tells downloads of the
  // same name apart, as in "42-" followed by the name as SafeName returns it.
  const std::string name = entry.kind == "report" ? "bericht.txt" : entry.fileName;
  return std::to_string(entry.number) + "-" + Submissions::SafeName(name);
}

}  // namespace velmora::server
