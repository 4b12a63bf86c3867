/*
 * Builds the hotline's HTML as strings. Escape replaces the five characters that carry meaning in
 * HTML text and quoted attributes with entities. Frame wraps a body in the shared head, header and
 * heading; it escapes the title and account name but inserts the body as given. QueryValue
 * percent-encodes bytes for a URL, IsUtf8 checks text with Qt's decoder, and Style returns the
 * stylesheet text.
 */
#include "HotlinePage.h"

#include <QStringDecoder>

#include <cctype>
#include <cstdio>

namespace velmora::server {

std::string HotlinePage::Escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool HotlinePage::IsUtf8(std::string_view text) {
  // Stateless decoding judges the text as one whole, so an invalid byte or a sequence cut off at
  // the end sets the error; the decoded string is not used.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !utf8.hasError();
}

std::string HotlinePage::QueryValue(std::string_view text) {
  std::string value;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Letters, digits and - . _ ~ stay as they are; every other byte, 0x80 and up included,
    // becomes %XX, e.g. a blank gives %20.
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      value += c;
    } else {
      // Four bytes hold '%', two hex digits and the terminator.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      value += escape;
    }
  }
  return value;
}

std::string HotlinePage::TokenField(const std::string& formToken) {
  // The token is escaped because it lands inside a double-quoted attribute.
  return "<input type=\"hidden\" name=\"form_token\" value=\"" + Escape(formToken) + "\">";
}

std::string HotlinePage::Frame(const std::string& title, const std::string& body,
                               const std::string& account, const std::string& formToken) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
      "<title>" +
      Escape(title) +
      " – Velmora Hotline</title>"
      "<link rel=\"stylesheet\" href=\"/hotline/hotline.css\"></head><body><header>"
      "<a href=\"/hotline/\">Velmora Hotline</a>";
  // An empty account leaves out the sign-in line and the logout form; that form carries the form
  // token so the logout post can be checked against it.
  if (!account.empty()) {
    page += "<span class=\"account\">Angemeldet als " + Escape(account) +
            "</span><form method=\"post\" action=\"/hotline/logout\">" + TokenField(formToken) +
            "<button type=\"submit\">Abmelden</button></form>";
  }
  return page + "</header><main><h1>" + Escape(title) + "</h1>\n" + body +
         "</main></body></html>\n";
}

const char* HotlinePage::Style() {
  return "body{font-family:sans-serif;margin:0;color:#222;background:#fafafa}"
         "header{display:flex;gap:1em;align-items:center;padding:.5em 1em;background:#234;"
         "color:#fff}header a{color:#fff;font-weight:bold;text-decoration:none}"
         "header .account{margin-left:auto}header form{margin:0}"
         "main{padding:1em}table{border-collapse:collapse}"
         "th,td{border:1px solid #ccc;padding:.2em .5em;text-align:left}"
         "th{background:#eee}pre{font-family:monospace;background:#fff;border:1px solid #ccc;"
         "padding:.5em;overflow-x:auto}mark.failed{background:#fcc;color:#800}"
         ".section{font-weight:bold;color:#234}.error{color:#a00;font-weight:bold}"
         "nav.sections ul{columns:3}form.filter label{margin-right:1em}"
         "img.preview{max-width:100%;border:1px solid #ccc}.pages a{margin:0 .5em}";
}

}  // namespace velmora::server
