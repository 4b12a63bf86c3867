#pragma once

#include <string>
#include <string_view>

namespace velmora::server {

// The hotline's HTML: every text that goes into a page passes Escape; pages are plain HTML with
// the style sheet of the server (Style), no script and nothing from elsewhere.
class HotlinePage {
 public:
  // Text for an element or a quoted attribute.
  static std::string Escape(std::string_view text);
  // True when the bytes are valid UTF-8 (what a browser's forms send).
  static bool IsUtf8(std::string_view text);
  // A value for a query string (UTF-8, %-escaped except letters, digits and "-._~").
  static std::string QueryValue(std::string_view text);

  // A whole page. With an account, its header names it and offers the logout form, which
  // carries the session's form token.
  static std::string Frame(const std::string& title, const std::string& body,
                           const std::string& account = {}, const std::string& formToken = {});
  // A hidden field with the form token.
  static std::string TokenField(const std::string& formToken);
  static const char* Style();
};

}  // namespace velmora::server
