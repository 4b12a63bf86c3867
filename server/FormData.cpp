#include "FormData.h"

#include "base/HexDigit.h"

namespace velmora::server {
namespace {

std::optional<Bytes> Decoded(std::string_view text) {
  Bytes bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] != '%') {
      bytes += text[i];
    } else {
      if (i + 2 >= text.size()) return {};
      const int high = HexDigitValue(text[i + 1]);
      const int low = HexDigitValue(text[i + 2]);
      if (high < 0 || low < 0) return {};
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return bytes;
}

}  // namespace

std::optional<FormData> FormData::Parse(std::string_view body) {
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  FormData form;
  size_t start = 0;
  while (start < body.size()) {
    size_t stop = body.find('&', start);
    if (stop == std::string_view::npos) stop = body.size();
    const std::string_view field = body.substr(start, stop - start);
    start = stop + 1;
    if (field.empty()) continue;
    if (form.fields_.size() == kMaxFields) return {};
    const size_t equals = field.find('=');
    const auto name = Decoded(field.substr(0, equals));
    const auto value =
        Decoded(equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
    if (!name || !value) return {};
    form.fields_.emplace_back(*name, *value);
  }
  return form;
}

std::optional<Bytes> FormData::Value(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace velmora::server
