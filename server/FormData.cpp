/*
 * Reads a FormData that FormDecoder built. Parse runs a decoder with default options over the
 * whole body. Each accessor finds the first field of a name by a linear scan and reads its value
 * either from memory or from its spool file.
 */
#include "FormData.h"

#include "FormDecoder.h"

namespace velmora::server {

std::optional<FormData> FormData::Parse(std::string_view body) {
  FormDecoder decoder;
  decoder.Add(body);
  return decoder.Finish();
}

const FormData::Field* FormData::Find(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::optional<Bytes> FormData::Value(std::string_view name) const {
  const Field* field = Find(name);
  if (!field) return {};
  // A spooled field keeps an empty in-memory value, so its spool is read back whole instead.
  return field->spool ? field->spool->Contents() : field->value;
}

std::optional<uint64_t> FormData::Size(std::string_view name) const {
  const Field* field = Find(name);
  if (!field) return {};
  return field->size;
}

bool FormData::Pieces(std::string_view name,
                      const std::function<bool(std::string_view)>& take) const {
  const Field* field = Find(name);
  if (!field) return false;
  if (field->spool) {
    field->spool->Pieces(take);
    return true;
  }
  std::string_view rest = field->value;
  while (!rest.empty()) {
    // In-memory values are cut into the same kSpoolPiece size a spool uses, e.g. a 150 KiB value
    // goes to `take` as 64, 64 and 22 KiB.
    const size_t size = std::min<size_t>(rest.size(), FormDecoder::kSpoolPiece);
    if (!take(rest.substr(0, size))) break;
    rest.remove_prefix(size);
  }
  return true;
}

const Md5Stream* FormData::Digest(std::string_view name) const {
  const Field* field = Find(name);
  return field ? field->digest.get() : nullptr;
}

}  // namespace velmora::server
