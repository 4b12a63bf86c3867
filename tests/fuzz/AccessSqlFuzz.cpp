#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSetup.h"
#include "db/AccessSql.h"

// Any statement: rewritten or refused, never a crash; what is rewritten is one statement that
// rewrites again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto rewritten = velmora::AccessSql::ForSqlite(text);
  if (!rewritten) return 0;
  if (rewritten->size() > text.size() + 32 + text.size() / 2 * 10) std::abort();
  if (!velmora::AccessSql::ForSqlite(*rewritten)) std::abort();
  return 0;
}
