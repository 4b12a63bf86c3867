#include "codec/vlmCodeBase64.h"

#include <algorithm>
#include <cstring>

#include "base/Guard.h"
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

}  // namespace

vlmCodeBase64::vlmCodeBase64() : useAvx2_(base64::HaveAvx2()) {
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
  if (useAvx2_) {
    base64::EncodeBlocksAvx2(encode_, in, blocks, out);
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
  const bool ascii = std::all_of(Text.begin(), Text.end(), [](char c) { return (c & 0x80) == 0; });
  const Bytes converted = ascii ? Bytes() : CodePage::Utf8ToAnsi(Text, '\0');
  const std::string& source = ascii ? Text : converted;
  const auto* in = reinterpret_cast<const unsigned char*>(source.data());
  const size_t size = source.size();

  Data.assign(size / 4 * 3 + 8, '\0');
  char* out = Data.data();
  const auto emit = [&](uint32_t value) {
    std::memcpy(out, &value, 4);  // the fourth byte is overwritten by the next group
    out += 3;
  };
  const auto ordinary = [](unsigned char c) { return c > kLastDropped && c != '='; };

  unsigned char group[4];
  size_t kept = 0;
  size_t lastPadding = 0;  // bytes that "=" takes off the last whole group
  for (size_t i = 0; i < size;) {
    if (kept == 0 && i + 4 <= size && ordinary(in[i]) && ordinary(in[i + 1]) &&
        ordinary(in[i + 2]) && ordinary(in[i + 3])) {
      emit(decode_[in[i]] | decode_[in[i + 1]] << 6 | decode_[in[i + 2]] << 12 |
           decode_[in[i + 3]] << 18);
      lastPadding = 0;
      i += 4;
      continue;
    }
    const unsigned char c = in[i++];
    if (c <= kLastDropped) continue;
    group[kept++] = c;
    if (kept == 4) {
      emit(decode_[group[0]] | decode_[group[1]] << 6 | decode_[group[2]] << 12 |
           decode_[group[3]] << 18);
      lastPadding = group[2] == '=' ? 2 : group[3] == '=' ? 1 : 0;
      kept = 0;
    }
  }

  size_t length = static_cast<size_t>(out - Data.data());
  if (kept == 0) {
    length -= lastPadding;
  } else if (kept > 1) {
    // A short last group (the encoder never writes one) gives the bytes its characters fill.
    uint32_t value = 0;
    for (size_t k = 0; k < kept; ++k) value |= decode_[group[k]] << (6 * k);
    emit(value);
    length += kept == 3 && group[2] == '=' ? 1 : kept - 1;
  }
  Data.resize(length);
}

}  // namespace velmora
