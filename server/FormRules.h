#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace velmora::server {

// What a form body may carry: each named field at most once, its decoded value no longer than
// its limit. A form without rules takes any fields.
struct FormRules {
  struct Field {
    uint64_t maxBytes = 0;
    int statusTooLarge = 400;  // the answer to a longer value: 400, or 413 for the large field
    bool digest = false;       // an MD5 of the value is kept as it arrives
  };
  std::map<std::string, Field, std::less<>> fields;
};

// Why a body is refused, as the answer says it.
struct FormProblem {
  int status = 400;
  std::string text;
};

}  // namespace velmora::server
