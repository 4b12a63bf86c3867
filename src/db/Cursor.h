#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/DbError.h"

namespace velmora {

// The rows of one query as a provider reads them, forward only.
class Cursor {
 public:
  struct Column {
    std::string name;
    bool autoIncrement = false;  // the key the database assigns itself
  };

  virtual ~Cursor() = default;

  virtual const std::vector<Column>& Columns() const = 0;
  // Moves to the next row. False at the end, and on a failure with the failure in `error`.
  virtual bool Next(std::optional<DbError>& error) = 0;
  // A value of the current row as text; nothing for NULL.
  virtual std::optional<std::string> Value(size_t column) const = 0;
};

}  // namespace velmora
