#include "ReportView.h"

#include <gtest/gtest.h>

#include "TextFile.h"

namespace velmora::server {
namespace {

using namespace std::string_literals;

// The report's header lines: the title centred in equals signs, or in one on each side when it
// is long.
TEST(ReportView, SectionTitlesAreTheHeaderLines) {
  const struct {
    const char* line;
    std::optional<std::string> title;
  } cases[] = {
      {"=================================== Karomat ===================================",
       "Karomat"},
      {"== Karomat DB-Statistic ==", "Karomat DB-Statistic"},
      {"= Ein sehr langer Titel =", "Ein sehr langer Titel"},
      {"====> OK <====", std::nullopt},
      {"  -====> OK <====", std::nullopt},
      {">>-====> FAILED <====", std::nullopt},
      {"=== ungleich ==", std::nullopt},
      {"===  ===", std::nullopt},
      {"= = =", std::nullopt},
      {"=====", std::nullopt},
      {"", std::nullopt},
      {"ok-Ping : 12 ms", std::nullopt},
  };
  for (const auto& test : cases)
    EXPECT_EQ(ReportView::SectionTitle(test.line), test.title) << test.line;
}

// Sections are numbered in order; a report without sections has no jump list.
TEST(ReportView, TheJumpListFollowsTheSections) {
  const std::string html =
      ReportView::Html("\r\n== Eins ==\r\n\r\nok-a\r\n== Mitte ==\r\n\n== Zwei & Drei ==\n\n>>-b");
  EXPECT_NE(html.find("<li><a href=\"#abschnitt-1\">Eins</a></li><li><a href=\"#abschnitt-2\">"
                      "Zwei &amp; Drei</a></li>"),
            std::string::npos);
  EXPECT_NE(html.find("<mark class=\"failed\">&gt;&gt;-b</mark>\n</pre>"), std::string::npos);
  EXPECT_EQ(html.find("abschnitt-3"), std::string::npos);
  EXPECT_EQ(ReportView::Html("ok-a").find("<nav"), std::string::npos);
  std::string many;
  for (int i = 0; i < ReportView::kMaxSections + 5; ++i) many += "\n== T ==\n";
  const std::string capped = ReportView::Html(many + "\n");
  EXPECT_NE(capped.find("abschnitt-200\""), std::string::npos);
  EXPECT_EQ(capped.find("abschnitt-201"), std::string::npos);
}

// Text files as the tool's systems write them: UTF-16 with its mark, UTF-8, Windows-1252.
TEST(TextFile, TextsAreReadInTheirEncoding) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xFF\xFE"
       "G\0r\0\xF6\0\xDF\0"s,
       "Größ"},
      {"\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"s, "Größ"},
      {"Gr\xC3\xB6\xC3\x9F", "Größ"},
      {"Gr\xF6\xDF \x80", "Größ €"},
      // A page shows the start of a long file: a character cut off there is left out.
      {"Gr\xC3\xB6\xC3", "Grö"},
  };
  for (const auto& test : cases) EXPECT_EQ(TextFile::Readable(test.bytes), test.text) << test.text;
  EXPECT_TRUE(TextFile::IsTextName("SETUP.LOG"));
  EXPECT_FALSE(TextFile::IsTextName("seite.html"));
  EXPECT_FALSE(TextFile::IsTextName("txt"));
}

}  // namespace
}  // namespace velmora::server
