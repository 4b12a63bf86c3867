#include "FormDecoder.h"

#include "base/HexDigit.h"

namespace velmora::server {

FormDecoder::FormDecoder(std::string spoolFolder, size_t memoryBytes)
    : spoolFolder_(std::move(spoolFolder)), memoryBytes_(memoryBytes) {}

bool FormDecoder::Add(std::string_view piece) {
  for (const char c : piece) {
    if (broken_) break;
    broken_ = !Take(c);
  }
  return !broken_;
}

std::optional<FormData> FormDecoder::Finish() {
  if (broken_ || escape_ != Escape::None || !EndField()) return {};
  broken_ = true;  // the decoder is used up
  return std::move(form_);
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
    return true;
  }
  if (c == '%') {
    escape_ = Escape::Percent;
    return true;
  }
  return Keep(c == '+' ? ' ' : c);
}

bool FormDecoder::Keep(char c) {
  fieldStarted_ = true;
  if (!inValue_) {
    name_ += c;
    return name_.size() <= FormData::kMaxNameBytes;
  }
  value_ += c;
  if (value_.size() < memoryBytes_ && !spool_) return true;
  if (!spool_) spool_ = std::make_shared<SpoolFile>(spoolFolder_);
  // Written in pieces of at most 64 KiB, so a spooled value costs one small buffer.
  if (value_.size() >= std::min<size_t>(memoryBytes_, 64u << 10)) {
    spool_->Append(value_);
    value_.clear();
  }
  return true;
}

// An empty field ("&&") is skipped; "=" alone is a field with an empty name and value.
bool FormDecoder::EndField() {
  if (fieldStarted_) {
    if (form_.fields_.size() == FormData::kMaxFields) return false;
    if (spool_) spool_->Append(value_);
    FormData::Field field;
    field.name = std::move(name_);
    field.value = spool_ ? Bytes() : std::move(value_);
    field.spool = std::move(spool_);
    form_.fields_.push_back(std::move(field));
  }
  name_.clear();
  value_.clear();
  spool_.reset();
  inValue_ = false;
  fieldStarted_ = false;
  return true;
}

}  // namespace velmora::server
