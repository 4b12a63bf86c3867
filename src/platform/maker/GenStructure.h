#pragma once

#include <string>

#include "platform/maker/GenObject.h"

namespace velmora {

// Structure strings: named fields of any text, each written as NAME:LENGTH:VALUE; in turn, the
// length in bytes, so that a value may hold colons, semicolons and line breaks.
class GenStructure : public GenObject {
 public:
  GenStructure() : GenObject(kStructure) {}

  // The field's value; empty for a missing field or a damaged structure.
  static std::string ReadField(const std::string& structure, const std::string& field);
  // Sets the field (appended when new). The further arguments are those of the component's
  // interface; they do not change what is written.
  static void WriteField(std::string& structure, const std::string& field, const std::string& value,
                         int32_t = 0, int32_t = 0, bool = true, bool = true);
};

}  // namespace velmora
