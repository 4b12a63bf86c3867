#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FormData.h"
#include "base/Bytes.h"

namespace velmora::server {

// One request as the server's routes see it: the target as it came (the tool's own escapes
// untouched), its path and query, the header lines and, for the requests that take one, the
// body decoded as form data while it arrived.
struct HttpRequest {
  std::string method;
  std::string version;
  std::string target;
  std::string path;   // the target up to "?"
  std::string query;  // after "?", as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<FormData> form;  // for a form body: its fields, nothing when it did not decode
  std::string remoteAddress;

  // The first header line of that name (any case); empty when there is none.
  std::string Header(const std::string& name) const;
  // The values of every header line of that name (any case), in order.
  std::vector<std::string> Values(const std::string& name) const;
  // True when header lines of that name give different values.
  bool Conflicting(const std::string& name) const;
};

// The answer: a body in memory, or a file sent straight from the disk.
struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain";
  Bytes body;
  std::string file;  // when set, the body is this file's contents
  std::vector<std::pair<std::string, std::string>> headers;

  static HttpResponse Text(int status, std::string text, std::string contentType);
};

}  // namespace velmora::server
