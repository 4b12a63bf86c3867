/*
 * Finds and parses the version resource of a PE file held in memory. Read checks the headers,
 * copies the section table, maps the resource table's RVA to a file offset, and uses
 * VersionDataEntry to descend three directory levels to one data entry. It then maps that entry's
 * RVA the same way and hands the bytes to ParseVersionBlock, which reads the fixed version words
 * and calls ReadTranslation for the first translation pair. Every read goes through View, so any
 * step that would leave the bytes ends in an empty result. ReadFile loads a host file with a size
 * cap and calls Read.
 */
#include "platform/files/PeVersion.h"

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

// Optional-header magic for 32-bit images; together with kPe32Plus it decides where the data
// directories start.
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
// Index of the resource table among the data directories; at 8 bytes per entry it sits 16 bytes
// into them.
constexpr uint32_t kResourceDirectory = 2;
// Resource type id looked for on the first level of the resource tree.
constexpr uint32_t kVersionType = 16;
// A fixed-info value must start with this word, or the block is rejected.
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
// Set in a directory entry's target when it names a subdirectory; masking it off leaves an offset
// inside the resource view.
constexpr uint32_t kSubdirectoryFlag = 0x80000000;
// Bounds the recursion of ReadTranslation through nested VarFileInfo blocks.
constexpr int kMaxBlockDepth = 8;
// Program files larger than this are not read whole for their version.
constexpr std::streamoff kMaxFileSize = 512 << 20;

// A bounds-checked window on bytes: every read says whether it fitted.
class View {
 public:
  // Holds no copy: the viewed bytes must outlive the View and every Sub taken from it.
  explicit View(std::string_view bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  bool Fits(uint64_t offset, uint64_t length) const {
    // The length is compared with the room left, not offset + length with the size, so no sum can
    // wrap: size 10, offset 8, length 4 gives 4 <= 2, false.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::optional<uint16_t> U16(uint64_t offset) const { return Little<uint16_t>(offset); }
  std::optional<uint32_t> U32(uint64_t offset) const { return Little<uint32_t>(offset); }
  // Offsets into the returned view count from its own start.
  std::optional<View> Sub(uint64_t offset, uint64_t length) const {
    if (!Fits(offset, length)) return {};
    return View(bytes_.substr(offset, length));
  }

 private:
  template <class Word>
  std::optional<Word> Little(uint64_t offset) const {
    if (!Fits(offset, sizeof(Word))) return {};
    Word value = 0;
    // Byte i is shifted left by 8*i, so bytes 0x34 0x12 give 0x1234; going through unsigned char
    // keeps a high byte from sign-extending.
    for (size_t i = 0; i < sizeof(Word); ++i) {
      value |= static_cast<Word>(static_cast<Word>(static_cast<unsigned char>(bytes_[offset + i]))
                                 << (8 * i));
    }
    return value;
  }

  std::string_view bytes_;
};

struct Section {
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

// The file offset of a relative virtual address, through the section table.
std::optional<uint64_t> FileOffset(const std::vector<Section>& sections, uint32_t rva) {
  for (const auto& section : sections) {
    const uint64_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
      // Example: virtualAddress 0x1000, rawOffset 0x600, rawSize 0x400 and rva 0x1300 give into
      // 0x300 and file offset 0x900.
      const uint64_t into = rva - section.virtualAddress;
      if (into >= section.rawSize) return {};
      return section.rawOffset + into;
    }
  }
  return {};
}

// The data entry found by descending from `directory`: the entry with id `type` on the first
// level, then the first entry on each level below.
std::optional<uint32_t> VersionDataEntry(const View& resources) {
  // Offsets count from the start of the resource view; the root directory is at 0.
  uint32_t directory = 0;
  for (int level = 0; level < 3; ++level) {
    // A directory header carries the named and id entry counts at 12 and 14; its 8-byte entries
    // follow from 16.
    const auto named = resources.U16(directory + 12);
    const auto ids = resources.U16(directory + 14);
    if (!named || !ids) return {};
    const uint32_t count = *named + *ids;
    std::optional<uint32_t> chosen;
    for (uint32_t i = 0; i < count && !chosen; ++i) {
      const uint64_t entry = directory + 16ull + 8ull * i;
      const auto name = resources.U32(entry);
      const auto target = resources.U32(entry + 4);
      if (!name || !target) return {};
      // Below the first level, the first entry is taken whatever its name or id.
      if (level > 0 || *name == kVersionType) chosen = *target;
    }
    if (!chosen) return {};
    const bool subdirectory = (*chosen & kSubdirectoryFlag) != 0;
    // Levels 0 and 1 must lead to subdirectories and level 2 to a data entry; anything else ends
    // the search.
    if (subdirectory != (level < 2)) return {};
    directory = *chosen & ~kSubdirectoryFlag;
  }
  // The data entry holds the data's RVA at +0 and its size at +4.
  return directory;
}

uint32_t Aligned(uint32_t offset) {
  // Rounds up to a multiple of 4: 6 stays 8 after rounding, 8 stays 8, 9 becomes 12.
  return (offset + 3) & ~3u;
}

// The offset of a block's value: after its three words and its null-terminated key.
std::optional<uint32_t> ValueOffset(const View& block, std::u16string* key) {
  // The key starts after three 16-bit words: length, value length and type.
  uint32_t at = 6;
  while (true) {
    const auto unit = block.U16(at);
    if (!unit) return {};
    at += 2;
    if (*unit == 0) break;
    if (key) *key += static_cast<char16_t>(*unit);
  }
  // The key "VS_VERSION_INFO" has 15 units plus a terminator, so at = 6 + 32 = 38, aligned to 40.
  return Aligned(at);
}

// Looks for \VarFileInfo\Translation among the children of the version block.
void ReadTranslation(const View& block, uint32_t childrenAt, int depth, bool inVarFileInfo,
                     PeVersion& version) {
  if (depth > kMaxBlockDepth) return;
  uint32_t at = childrenAt;
  // The loop stops once a language is set, so only the first Translation found is kept.
  while (at + 6 <= block.Size() && !version.language) {
    const auto length = block.U16(at);
    const auto valueLength = block.U16(at + 2);
    // A length below 6 would not cover the child's own header, so the walk stops there.
    if (!length || !valueLength || *length < 6) return;
    // The child is cut to its declared length, so its key and value reads cannot run into its
    // siblings.
    const auto child = block.Sub(at, *length);
    if (!child) return;
    std::u16string key;
    const auto valueAt = ValueOffset(*child, &key);
    if (!valueAt) return;
    // Four value bytes hold the language word and then the code page word; only this first pair is
    // read.
    if (inVarFileInfo && key == u"Translation" && *valueLength >= 4) {
      const auto language = child->U16(*valueAt);
      const auto codePage = child->U16(*valueAt + 2);
      if (language && codePage) {
        version.language = *language;
        version.codePage = *codePage;
      }
    } else if (key == u"VarFileInfo") {
      // VarFileInfo's children start after its value, aligned to 4.
      ReadTranslation(*child, Aligned(*valueAt + *valueLength), depth + 1, true, version);
    }
    // The next sibling starts at this child's aligned end.
    at = Aligned(at + *length);
  }
}

std::optional<PeVersion> ParseVersionBlock(const View& block) {
  const auto length = block.U16(0);
  const auto valueLength = block.U16(2);
  // The declared length must fit in the bytes given; the block is then cut to it.
  if (!length || !valueLength || *length > block.Size()) return {};
  const auto whole = block.Sub(0, *length);
  std::u16string key;
  const auto valueAt = ValueOffset(*whole, &key);
  // 52 bytes is the least value length accepted for the fixed information.
  if (!valueAt || key != u"VS_VERSION_INFO" || *valueLength < 52) return {};
  const auto signature = whole->U32(*valueAt);
  if (!signature || *signature != kFixedSignature) return {};
  PeVersion version;
  // Within the fixed information, the file version words sit at +8 and +12 and the product version
  // words at +16 and +20.
  const auto fileMS = whole->U32(*valueAt + 8);
  const auto fileLS = whole->U32(*valueAt + 12);
  const auto productMS = whole->U32(*valueAt + 16);
  const auto productLS = whole->U32(*valueAt + 20);
  if (!fileMS || !fileLS || !productMS || !productLS) return {};
  version.fileVersionMS = *fileMS;
  version.fileVersionLS = *fileLS;
  version.productVersionMS = *productMS;
  version.productVersionLS = *productLS;
  // A block without a translation still gives a version; language and codePage then stay empty.
  ReadTranslation(*whole, Aligned(*valueAt + *valueLength), 0, false, version);
  return version;
}

}  // namespace

std::optional<PeVersion> PeVersion::Read(std::string_view file) {
  const View pe(file);
  const auto mz = pe.U16(0);
  const auto headerAt = pe.U32(0x3C);
  // The word at 0x3C is the offset of the PE signature checked next.
  if (!mz || *mz != 0x5A4D || !headerAt) return {};
  const auto signature = pe.U32(*headerAt);
  if (!signature || *signature != 0x00004550) return {};
  // The COFF header follows the 4-byte signature: section count at +2, optional-header size at
  // +16, optional header at +20.
  const uint64_t coff = *headerAt + 4ull;
  const auto sectionCount = pe.U16(coff + 2);
  const auto optionalSize = pe.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = pe.U16(optional);
  if (!sectionCount || !optionalSize || !magic || (*magic != kPe32 && *magic != kPe32Plus)) {
    return {};
  }
  // The data directories start 96 or 112 bytes into the optional header, with their count 4 bytes
  // before them.
  const uint64_t directories = optional + (*magic == kPe32 ? 96 : 112);
  const auto directoryCount = pe.U32(optional + (*magic == kPe32 ? 92 : 108));
  // At least three directories are needed for index 2 to exist.
  if (!directoryCount || *directoryCount <= kResourceDirectory) return {};
  const auto resourceRva = pe.U32(directories + 8 * kResourceDirectory);
  const auto resourceSize = pe.U32(directories + 8 * kResourceDirectory + 4);
  if (!resourceRva || !resourceSize || *resourceRva == 0) return {};

  std::vector<Section> sections;
  // The section table follows the optional header at its declared size, not at the size implied by
  // the magic.
  const uint64_t table = optional + *optionalSize;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    // Section headers are 40 bytes long; a header cut off by the end of the file fails the whole
    // read.
    const uint64_t entry = table + 40ull * i;
    const auto virtualSize = pe.U32(entry + 8);
    const auto virtualAddress = pe.U32(entry + 12);
    const auto rawSize = pe.U32(entry + 16);
    const auto rawOffset = pe.U32(entry + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) return {};
    sections.push_back({*virtualAddress, *virtualSize, *rawSize, *rawOffset});
  }
  const auto resourceAt = FileOffset(sections, *resourceRva);
  if (!resourceAt) return {};
  // An offset equal to the file size would give an empty resource view, so it is refused too.
  if (*resourceAt >= pe.Size()) return {};
  // A resource size beyond the end of the file is cut to what the file holds.
  const auto resources =
      pe.Sub(*resourceAt, std::min<uint64_t>(*resourceSize, pe.Size() - *resourceAt));
  if (!resources) return {};
  const auto dataEntry = VersionDataEntry(*resources);
  if (!dataEntry) return {};
  // The data entry's RVA is mapped through the sections again; it is not relative to the resource
  // view.
  const auto dataRva = resources->U32(*dataEntry);
  const auto dataSize = resources->U32(*dataEntry + 4);
  if (!dataRva || !dataSize) return {};
  const auto dataAt = FileOffset(sections, *dataRva);
  if (!dataAt) return {};
  // The whole version block must lie inside the file.
  const auto block = pe.Sub(*dataAt, *dataSize);
  if (!block) return {};
  return ParseVersionBlock(*block);
}

std::optional<PeVersion> PeVersion::ReadFile(HostFileSystem& files, const std::string& hostPath) {
  Bytes bytes;
  // Any non-zero result from Read counts as failure; kMaxFileSize is passed as the read limit.
  if (files.Read(hostPath, bytes, kMaxFileSize) != 0) return {};
  return Read(bytes);
}

}  // namespace velmora
