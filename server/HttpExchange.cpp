/*
 * Looks up header lines of a request by name, with each name matched through CompareText in
 * TextCompareMode, and builds a text response from its parts.
 */
#include "HttpExchange.h"

#include <algorithm>

#include "base/TextCompare.h"

namespace velmora::server {

// Returns the first match in header order, so a header that is missing and one that was sent empty
// both give an empty string.
std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (CompareText(key, name, TextCompareMode) == 0) return value;
  }
  return {};
}

std::vector<std::string> HttpRequest::Values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (CompareText(key, name, TextCompareMode) == 0) values.push_back(value);
  }
  return values;
}

// Compares each value with the first. No line, a single line or repeats of one value give false;
// for example, "a","a" give false and "a","b" give true.
bool HttpRequest::Conflicting(const std::string& name) const {
  const auto values = Values(name);
  return std::any_of(values.begin(), values.end(),
                     [&values](const std::string& value) { return value != values.front(); });
}

HttpResponse HttpResponse::Text(int status, std::string text, std::string contentType) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(text);
  response.contentType = std::move(contentType);
  return response;
}

}  // namespace velmora::server
