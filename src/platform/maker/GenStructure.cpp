/*
 * Reads and writes named fields by walking the structure from its start. FieldAt parses one
 * NAME:LENGTH:VALUE; record, and Find steps from each record's end to the next until the name
 * matches. A damaged record stops the walk, so fields behind it are not found, and a write then
 * appends a new record.
 */
#include "platform/maker/GenStructure.h"

#include <charconv>
#include <optional>

namespace velmora {
namespace {

struct Field {
  size_t start = 0;  // of the name
  size_t end = 0;    // after the ";"
  std::string name;
  std::string value;
};

// The field that starts at `at`; nothing when the structure is damaged there.
std::optional<Field> FieldAt(const std::string& structure, size_t at) {
  const size_t nameEnd = structure.find(':', at);
  if (nameEnd == std::string::npos) return {};
  const size_t lengthEnd = structure.find(':', nameEnd + 1);
  if (lengthEnd == std::string::npos) return {};
  size_t length = 0;
  const char* first = structure.data() + nameEnd + 1;
  const char* last = structure.data() + lengthEnd;
  // The length must be one or more decimal digits and nothing else, so an empty length or "5x"
  // fails.
  if (std::from_chars(first, last, length).ptr != last || first == last) return {};
  const size_t valueStart = lengthEnd + 1;
  // Compared as length >= size - valueStart, after valueStart is bounded, so no sum can overflow.
  // For example, "A:3:abc;" has valueStart 4 and size 8; 3 < 4, and index 7 holds the ";".
  if (valueStart > structure.size() || length >= structure.size() - valueStart ||
      structure[valueStart + length] != ';') {
    return {};
  }
  return Field{at, valueStart + length + 1, structure.substr(at, nameEnd - at),
               structure.substr(valueStart, length)};
}

std::optional<Field> Find(const std::string& structure, const std::string& name) {
  for (size_t at = 0; at < structure.size();) {
    const auto field = FieldAt(structure, at);
    if (!field) return {};
    // The first field with the name wins; a later duplicate is neither read nor replaced.
    if (field->name == name) return field;
    at = field->end;
  }
  return {};
}

}  // namespace

std::string GenStructure::ReadField(const std::string& structure, const std::string& field) {
  const auto found = Find(structure, field);
  return found ? found->value : "";
}

void GenStructure::WriteField(std::string& structure, const std::string& field,
                              const std::string& value, int32_t, int32_t, bool, bool) {
  // The length is the value's byte count, so the value is stored as it is, whatever characters it
  // holds.
  const std::string written = field + ":" + std::to_string(value.size()) + ":" + value + ";";
  if (const auto found = Find(structure, field)) {
    // The whole old record, its length included, is replaced, so what follows shifts but still
    // parses.
    structure.replace(found->start, found->end - found->start, written);
  } else {
    structure += written;
  }
}

}  // namespace velmora
