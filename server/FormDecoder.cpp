#include "FormDecoder.h"

#include "base/HexDigit.h"

namespace velmora::server {
namespace {

// Memory is taken from the shared budget in steps of this size; a spooled value's write
// buffer needs at least one step of its own, which every connection may have.
constexpr size_t kStep = 4096;

}  // namespace

FormDecoder::FormDecoder() : FormDecoder(Options()) {}

FormDecoder::FormDecoder(Options options)
    : options_(std::move(options)),
      memory_(std::make_shared<ByteBudget::Share>(options_.memory)),
      disk_(std::make_shared<ByteBudget::Share>(options_.disk)) {}

bool FormDecoder::Add(std::string_view piece) {
  for (const char c : piece) {
    if (problem_ || finished_) break;
    if (!Take(c)) Refuse(400, "ERROR : malformed form data");
  }
  return !problem_ && !finished_;
}

std::optional<FormData> FormDecoder::Finish() {
  if (escape_ != Escape::None || (!problem_ && !finished_ && !EndField())) {
    Refuse(400, "ERROR : malformed form data");
  }
  if (problem_ || finished_) return {};
  finished_ = true;
  // What the values take in memory and on the disk stays paid for while the form lives.
  form_.shares_ = {memory_, disk_};
  return std::move(form_);
}

bool FormDecoder::Refuse(int status, std::string text) {
  if (!problem_) problem_ = FormProblem{status, std::move(text)};
  return false;
}

// Line ends wait until the next byte shows whether they end the body. The client escapes
// its own, so a long run of them is no form data.
bool FormDecoder::Take(char c) {
  if (c == '\r' || c == '\n') {
    if (escape_ != Escape::None) return false;
    lineEnd_ += c;
    return lineEnd_.size() <= kMaxLineEnds;
  }
  for (const char held : lineEnd_) {
    if (!Keep(held)) return false;
  }
  lineEnd_.clear();
  return Byte(c);
}

bool FormDecoder::Byte(char c) {
  if (escape_ != Escape::None) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    if (escape_ == Escape::Percent) {
      high_ = digit;
      escape_ = Escape::High;
      return true;
    }
    escape_ = Escape::None;
    return Keep(static_cast<char>(high_ * 16 + digit));
  }
  if (c == '&') return EndField();
  fieldStarted_ = true;
  if (c == '=' && !inValue_) {
    inValue_ = true;
    return EndName();
  }
  if (c == '%') {
    escape_ = Escape::Percent;
    return true;
  }
  return Keep(c == '+' ? ' ' : c);
}

// Under rules a name must be one of theirs and come once.
bool FormDecoder::EndName() {
  if (!options_.rules) return true;
  const auto rule = options_.rules->fields.find(name_);
  if (rule == options_.rules->fields.end()) return Refuse(400, "ERROR : unknown form field");
  if (!seen_.insert(name_).second) {
    return Refuse(400, "ERROR : the form field " + name_ + " is repeated");
  }
  rule_ = &rule->second;
  if (rule_->digest) digest_ = std::make_shared<Md5Stream>();
  return true;
}

bool FormDecoder::Keep(char c) {
  fieldStarted_ = true;
  if (!inValue_) {
    name_ += c;
    return name_.size() <= FormData::kMaxNameBytes;
  }
  ++valueBytes_;
  if (rule_ && valueBytes_ > rule_->maxBytes) {
    return Refuse(
        rule_->statusTooLarge,
        "ERROR : " + name_ + (rule_->statusTooLarge == 413 ? " is too large" : " is too long"));
  }
  value_ += c;
  if (!spool_) {
    if (value_.size() < options_.memoryBytes &&
        memory_->Reserve(inMemory_ + value_.size(), kStep)) {
      return true;
    }
    return Spill();
  }
  return value_.size() < buffer_ || Spill();
}

// Writes the value so far to the field's temporary file. What the value held in memory goes
// back to the budget but its write buffer: one step always, more while the budget grants it.
bool FormDecoder::Spill() {
  if (!spool_) {
    spool_ = std::make_shared<SpoolFile>(options_.spoolFolder);
    memory_->ShrinkTo(inMemory_, kStep);
    buffer_ = memory_->Reserve(inMemory_ + kSpoolPiece, kStep) ? kSpoolPiece : kStep;
  }
  if (!disk_->Reserve(spooled_ + value_.size(), kSpoolPiece)) {
    return Refuse(503, "ERROR : the server is busy, please try again later");
  }
  if (digest_) digest_->Update(value_);
  spool_->Append(value_);
  spooled_ += value_.size();
  value_.clear();
  return true;
}

// An empty field ("&&") is skipped; "=" alone is a field with an empty name and value.
bool FormDecoder::EndField() {
  if (fieldStarted_) {
    if (!inValue_ && !EndName()) return false;
    if (form_.fields_.size() == FormData::kMaxFields) return false;
    if (spool_ && !Spill()) return false;
    if (digest_ && !spool_) digest_->Update(value_);
    FormData::Field field;
    field.name = std::move(name_);
    field.size = valueBytes_;
    field.value = spool_ ? Bytes() : std::move(value_);
    field.spool = std::move(spool_);
    field.digest = std::move(digest_);
    inMemory_ += field.value.size();
    form_.fields_.push_back(std::move(field));
    memory_->ShrinkTo(inMemory_, kStep);
  }
  name_.clear();
  value_.clear();
  valueBytes_ = 0;
  spool_.reset();
  digest_.reset();
  rule_ = nullptr;
  inValue_ = false;
  fieldStarted_ = false;
  return true;
}

}  // namespace velmora::server
