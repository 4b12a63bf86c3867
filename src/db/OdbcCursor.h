#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/Cursor.h"

namespace velmora {

// The rows of a statement the ODBC driver ran. The values of the current row are read once,
// as text, when the cursor moves onto it.
class OdbcCursor : public Cursor {
 public:
  // Takes over the statement handle.
  explicit OdbcCursor(void* statement);
  ~OdbcCursor() override;
  OdbcCursor(const OdbcCursor&) = delete;
  OdbcCursor& operator=(const OdbcCursor&) = delete;

  const std::vector<Column>& Columns() const override { return columns_; }
  bool Next(std::optional<DbError>& error) override;
  std::optional<std::string> Value(size_t column) const override;

 private:
  // One value of the row, in pieces as the driver gives them; false on a failure.
  bool Read(unsigned short column, std::optional<std::string>& value,
            std::optional<DbError>& error);

  void* statement_;
  std::vector<Column> columns_;
  std::vector<std::optional<std::string>> row_;
};

}  // namespace velmora
