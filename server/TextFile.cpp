/*
 * Picks the posted files that count as text by their extension and turns their bytes into UTF-8
 * for the page; Readable tries the UTF-16 byte-order marks first, then UTF-8, then falls back to
 * the code page.
 */
#include "TextFile.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "codec/CodePage.h"

namespace velmora::server {

bool TextFile::IsTextName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  // The extension keeps its dot, so "Setup.LOG" becomes ".log" once lowercased; a name ending in
  // "." matches nothing.
  std::string extension = name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 6> kText = {".txt", ".log", ".ini",
                                                     ".csv", ".reg", ".inf"};
  return std::find(kText.begin(), kText.end(), extension) != kText.end();
}

std::string TextFile::Readable(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return CodePage::Utf16LeToUtf8(bytes.substr(2));
  if (bytes.starts_with("\xFE\xFF")) {
    // Big-endian: an odd last byte is dropped and each pair swapped, so FE FF 00 41 becomes 41 00,
    // an "A".
    std::string swapped(bytes.substr(2, (bytes.size() - 2) & ~size_t{1}));
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return CodePage::Utf16LeToUtf8(swapped);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A sequence cut off at the end (the page shows the start of a long file) is no error.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text.toStdString();
  // One invalid byte sends the whole input, without its UTF-8 mark, through the code page.
  return CodePage::AnsiToUtf8(bytes);
}

}  // namespace velmora::server
