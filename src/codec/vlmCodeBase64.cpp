#include "codec/vlmCodeBase64.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Guard.h"
#include "base/Utf8Text.h"
#include "base/VbError.h"
#include "codec/Base64Kernel.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {

using base64::kLineLength;
constexpr unsigned char kLastDropped = 30;

size_t EncodedLength(size_t bytes) {
  const size_t characters = 4 * ((bytes + 2) / 3);
  const size_t breaks = characters == 0 ? 0 : (characters - 1) / kLineLength;
  return characters + 2 * breaks;
}

// The widest kernel this processor runs, if any.
vlmCodeBase64::BlockKernel VectorKernel() {
  if (base64::HaveAvx512Vbmi()) return base64::EncodeBlocksAvx512;
  if (base64::HaveAvx2()) return base64::EncodeBlocksAvx2;
  return nullptr;
}

}  // namespace

vlmCodeBase64::vlmCodeBase64() : vectorKernel_(VectorKernel()) {
  InitRadixTable(std::string(kStandardAlphabet));
}

void vlmCodeBase64::InitRadixTable(const std::string& Alphabet) {
  Guard guard{"vlmCodeBase64", "InitRadixTable", this};
  const Bytes letters = CodePage::Utf8ToAnsi(Alphabet);
  const bool valid = guard.Do([&] {
    if (letters.size() != encode_.size()) {
      throw VbError(vbErr::InvalidCall, "The alphabet needs 64 characters", "vlmCodeBase64");
    }
  });
  if (!valid) return;
  decode_.fill(0);
  for (size_t i = 0; i < encode_.size(); ++i) {
    encode_[i] = letters[i];
    decode_[static_cast<unsigned char>(letters[i])] = static_cast<uint8_t>(i);
  }
  for (size_t k = 0; k < fields_.size(); ++k) {
    for (size_t c = 0; c < 256; ++c) {
      const bool special = c <= kLastDropped || c == '=';
      fields_[k][c] = decode_[c] << (6 * k) | (special ? Decoder::kSpecial : 0);
    }
  }
  for (uint32_t value = 0; value < pairs_.size(); ++value) {
    pairs_[value] = static_cast<uint16_t>(static_cast<unsigned char>(encode_[value & 63]) |
                                          static_cast<unsigned char>(encode_[value >> 6]) << 8);
  }
}

std::string vlmCodeBase64::EnCodeB2S(const Bytes& Data) {
  std::string text(EncodedLength(Data.size()), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(Data.data());
  char* out = text.data();
  const auto put = [&](const char* characters, size_t count) {
    std::memcpy(out, characters, count);
    out += count;
  };

  // Whole blocks, each followed by more output and so by a line break after both lines.
  const size_t blocks = Data.empty() ? 0 : (Data.size() - 1) / base64::kBlockBytes;
  char block[base64::kBlockCharacters];
  if (vectorKernel_) {
    vectorKernel_(encode_, in, blocks, out);
    out += blocks * base64::kBlockLines;
    in += blocks * base64::kBlockBytes;
  } else {
    for (size_t i = 0; i < blocks; ++i, in += base64::kBlockBytes) {
      base64::EncodeBlockScalar(pairs_, in, block);
      put(block, kLineLength);
      put("\r\n", 2);
      put(block + kLineLength, kLineLength);
      put("\r\n", 2);
    }
  }
  const size_t left = Data.size() - blocks * base64::kBlockBytes;

  // The rest starts a line: at most 148 characters, broken once after 74.
  unsigned char last[base64::kBlockBytes] = {};
  std::memcpy(last, in, left);
  base64::EncodeBlockScalar(pairs_, last, block);
  const size_t characters = 4 * ((left + 2) / 3);
  if (left % 3 != 0) {
    block[characters - 1] = '=';
    if (left % 3 == 1) block[characters - 2] = '=';
  }
  if (characters > kLineLength) {
    put(block, kLineLength);
    put("\r\n", 2);
    put(block + kLineLength, characters - kLineLength);
  } else {
    put(block, characters);
  }
  return text;
}

Bytes vlmCodeBase64::DeCodeS2B(const std::string& Text) {
  Bytes data;
  Base64DeCodeFASTBA(Text, data);
  return data;
}

void vlmCodeBase64::Base64DeCodeFASTBA(const std::string& Text, Bytes& Data) {
  // Characters beyond ASCII count by their ANSI byte; those the code page lacks become 0,
  // which is dropped with the control characters.
  const bool ascii = Utf8Text::AsciiEnd(Text, 0) == Text.size();
  const Bytes converted = ascii ? Bytes() : CodePage::Utf8ToAnsi(Text, '\0');
  Data.clear();
  Decoder decoder(*this);
  decoder.Add(ascii ? std::string_view(Text) : std::string_view(converted), Data);
  decoder.Finish(Data);
}

// The 24 bits of four characters, the first character's in the lowest bits, with kSpecial set
// when one of them is a control character or "=".
uint32_t vlmCodeBase64::Decoder::Bits(const unsigned char* group) const {
  return fields_[0][group[0]] | fields_[1][group[1]] | fields_[2][group[2]] | fields_[3][group[3]];
}

void vlmCodeBase64::Decoder::Add(std::string_view text, Bytes& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  const size_t start = out.size();
  // Every four characters give three bytes at most; one more, as each group stores four.
  out.resize(start + size / 4 * 3 + 7);
  char* at = out.data() + start;
  const auto put = [&](uint32_t value) {
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
    std::memcpy(at, &value, sizeof value);
    at += 3;
  };
  const auto take = [&](uint32_t value, size_t padding) {
    if (holding_) put(held_);
    holding_ = padding != 0;
    if (holding_) {
      held_ = value;
      heldPadding_ = padding;
    } else {
      put(value);
    }
  };
  for (size_t i = 0; i < size;) {
    // Runs of ordinary characters (no control character and no "="), two groups at a time.
    while (kept_ == 0 && !holding_ && i + 8 <= size) {
      const uint32_t first = Bits(in + i);
      const uint32_t second = Bits(in + i + 4);
      if ((first | second) & kSpecial) break;
      put(first);
      put(second);
      i += 8;
    }
    if (i == size) break;
    if (kept_ == 0 && i + 4 <= size) {
      const uint32_t value = Bits(in + i);
      if ((value & kSpecial) == 0) {
        take(value, 0);
        i += 4;
        continue;
      }
    }
    const unsigned char c = in[i++];
    if (c <= kLastDropped) continue;
    group_[kept_++] = c;
    if (kept_ == 4) {
      take(Bits(group_) & kValueBits, group_[2] == '=' ? 2 : group_[3] == '=' ? 1 : 0);
      kept_ = 0;
    }
  }
  out.resize(static_cast<size_t>(at - out.data()));
}

void vlmCodeBase64::Decoder::Finish(Bytes& out) {
  const auto append = [&out](uint32_t value, size_t count) {
    const char bytes[3] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16)};
    out.append(bytes, count);
  };
  if (holding_) append(held_, kept_ == 0 ? 3 - heldPadding_ : 3);
  holding_ = false;
  if (kept_ > 1) {
    // A short last group (the encoder never writes one) gives the bytes its characters fill.
    uint32_t value = 0;
    for (size_t k = 0; k < kept_; ++k) value |= fields_[k][group_[k]] & kValueBits;
    append(value, kept_ == 3 && group_[2] == '=' ? 1 : kept_ - 1);
  }
  kept_ = 0;
}

}  // namespace velmora
