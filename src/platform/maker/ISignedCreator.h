#pragma once

#include <string>

namespace velmora {

// Whoever asks the maker's general component for an object answers its challenge.
class ISignedCreator {
 public:
  virtual ~ISignedCreator() = default;
  // Replaces the challenge with the answer (modVLMSecurity::privIdentify).
  virtual void Identify(std::string& pIdentStr) = 0;
};

// The creator every part of the tool is: it answers with privIdentify.
class SignedCreator : public ISignedCreator {
 public:
  void Identify(std::string& pIdentStr) override;
};

}  // namespace velmora
