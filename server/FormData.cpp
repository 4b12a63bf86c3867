#include "FormData.h"

#include "FormDecoder.h"

namespace velmora::server {

std::optional<FormData> FormData::Parse(std::string_view body) {
  FormDecoder decoder;
  decoder.Add(body);
  return decoder.Finish();
}

std::optional<Bytes> FormData::Value(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name != name) continue;
    return field.spool ? field.spool->Contents() : field.value;
  }
  return {};
}

}  // namespace velmora::server
