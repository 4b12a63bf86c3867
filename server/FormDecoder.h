#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "ByteBudget.h"
#include "FormData.h"
#include "FormRules.h"
#include "codec/Md5Stream.h"

namespace velmora::server {

// Decodes form data as it arrives, piece by piece, so that a body never has to be held whole:
// a value that grows past `memoryBytes`, or past what the shared memory budget still grants,
// moves to an unnamed temporary file in `spoolFolder`, which the disk budget pays for. The
// result is the same for any cut of the body into pieces.
class FormDecoder {
 public:
  static constexpr size_t kMaxLineEnds = 1024;
  static constexpr size_t kSpoolPiece = 64u << 10;

  struct Options {
    std::string spoolFolder;
    size_t memoryBytes = std::numeric_limits<size_t>::max();
    ByteBudget* memory = nullptr;  // nothing: no shared limit
    ByteBudget* disk = nullptr;
    const FormRules* rules = nullptr;  // nothing: any fields
  };

  FormDecoder();
  explicit FormDecoder(Options options);

  // False once the body is refused (broken data, a field the rules do not allow or too long,
  // no room left); the rest is then ignored and Problem says why. Throws std::runtime_error
  // when a temporary file cannot be made or written.
  bool Add(std::string_view piece);
  // The fields, or nothing when the body was refused or ends inside an escape.
  std::optional<FormData> Finish();
  const std::optional<FormProblem>& Problem() const { return problem_; }

 private:
  enum class Escape { None, Percent, High };

  bool Take(char c);
  bool Byte(char c);
  bool EndField();
  bool EndName();
  bool Keep(char c);
  bool Spill();
  bool Refuse(int status, std::string text);

  Options options_;
  FormData form_;
  std::optional<FormProblem> problem_;
  bool inValue_ = false;
  bool fieldStarted_ = false;
  Escape escape_ = Escape::None;
  int high_ = 0;
  std::string lineEnd_;  // CR and LF seen last: dropped at the end of the body, kept before more
  std::string name_;
  const FormRules::Field* rule_ = nullptr;  // of the field being read, under rules
  std::set<std::string, std::less<>> seen_;
  Bytes value_;
  uint64_t valueBytes_ = 0;  // of the field being read, spooled ones included
  std::shared_ptr<SpoolFile> spool_;
  std::shared_ptr<Md5Stream> digest_;
  bool finished_ = false;
  uint64_t inMemory_ = 0;  // the values of the fields read so far, held in memory
  uint64_t spooled_ = 0;   // bytes written to temporary files
  size_t buffer_ = 0;      // the write buffer of the value being spooled
  std::shared_ptr<ByteBudget::Share> memory_;
  std::shared_ptr<ByteBudget::Share> disk_;
};

}  // namespace velmora::server
