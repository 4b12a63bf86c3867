/*
 * Upper-cases UTF-8 text character by character: each character is cut off with Utf8Text::Left,
 * decoded by Qt to code points and, when it is exactly one, mapped by QChar::toUpper and encoded
 * back; anything else is copied unchanged.
 */
#include "info/TextUpper.h"

#include <QChar>
#include <QList>
#include <QString>

#include "base/Utf8Text.h"

namespace velmora {

std::string TextUpper::Of(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const std::string character = Utf8Text::Left(text.substr(at), 1);
    at += character.size();
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1 && lead >= 0x80) {
      upper += character;  // a broken byte
      continue;
    }
    const QList<uint> code = QString::fromUtf8(character).toUcs4();
    if (code.size() != 1) {
      upper += character;
      continue;
    }
    const char32_t single = QChar::toUpper(static_cast<char32_t>(code[0]));
    upper += QString::fromUcs4(&single, 1).toStdString();
  }
  return upper;
}

}  // namespace velmora
