#include "HttpExchange.h"

#include "base/TextCompare.h"

namespace velmora::server {

std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (CompareText(key, name, TextCompareMode) == 0) return value;
  }
  return {};
}

bool HttpRequest::Conflicting(const std::string& name) const {
  const std::string first = Header(name);
  for (const auto& [key, value] : headers) {
    if (CompareText(key, name, TextCompareMode) == 0 && value != first) return true;
  }
  return false;
}

HttpResponse HttpResponse::Text(int status, std::string text, std::string contentType) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(text);
  response.contentType = std::move(contentType);
  return response;
}

}  // namespace velmora::server
