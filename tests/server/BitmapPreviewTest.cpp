/*
 * Tests that BitmapPreview turns whole BMP files into PNG previews and refuses truncated, empty,
 * non-BMP or oversized ones, leaving no PNG for them. The tests also check how the Submissions
 * store handles previews: it keeps each one beside its file, counts it in the stored bytes, finds
 * it again on restart, and skips it when the byte limit leaves no room. RleBitmap writes a BMP
 * header by hand, so size limits can be tested with files of only a few bytes.
 */
#include "BitmapPreview.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "HotlineRig.h"
#include "Submissions.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Writes the lowest `bytes` bytes of value least significant first: Little(0x0102, 2) gives
// "\x02\x01".
std::string Little(uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xFF);
  return text;
}

// A run-length coded 8-bit bitmap of any size in a few bytes: only its end marker.
std::string RleBitmap(uint32_t width, uint32_t height) {
  const std::string pixels = "\x00\x01"s;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and two 4-byte
  // palette entries.
  const uint32_t offset = 14 + 40 + 8;
  // Header fields in order: file size, reserved, pixel offset, header size, width, height, one
  // plane, 8 bits per pixel, compression 1 (8-bit run-length), data size, two resolution fields,
  // two colours used, zero important, then the two palette entries.
  return "BM" + Little(offset + pixels.size(), 4) + Little(0, 4) + Little(offset, 4) +
         Little(40, 4) + Little(width, 4) + Little(height, 4) + Little(1, 2) + Little(8, 2) +
         Little(1, 4) + Little(pixels.size(), 4) + Little(2835, 4) + Little(2835, 4) +
         Little(2, 4) + Little(0, 4) + "\0\0\0\0\xFF\xFF\xFF\0"s + pixels;
}

// Each bitmap gets its PNG, a broken or huge one is not converted, and no PNG is left of those.
TEST(BitmapPreview, ConvertsWhatIsWholeAndWithinBounds) {
  testing::TempFolder folder;
  const struct {
    const char* name;
    std::string bytes;
    BitmapPreview::Outcome outcome;
  } cases[] = {
      {"screen", testing::HotlineRig::Bitmap(320, 200), BitmapPreview::Outcome::Made},
      {"rle", RleBitmap(40, 30), BitmapPreview::Outcome::Made},
      {"wide", RleBitmap(BitmapPreview::kMaxSide + 1, 1), BitmapPreview::Outcome::TooLarge},
      {"huge", RleBitmap(9000, 9000), BitmapPreview::Outcome::TooLarge},
      {"cut", testing::HotlineRig::Bitmap(320, 200).substr(0, 60), BitmapPreview::Outcome::Broken},
      {"empty", "", BitmapPreview::Outcome::Broken},
      {"png", "\x89PNG\r\n\x1a\n"s + std::string(100, 'x'), BitmapPreview::Outcome::Broken},
  };
  for (const auto& test : cases) {
    const std::string bitmap = folder.Path() + "/" + test.name + ".bmp";
    // The temporary stream is flushed and closed at the end of this statement, before Make reads
    // the file.
    std::ofstream(bitmap, std::ios::binary) << test.bytes;
    const std::string png = bitmap + ".png";
    EXPECT_EQ(BitmapPreview::Make(bitmap, png, folder.Path()), test.outcome) << test.name;
    // A PNG must exist exactly when the outcome is Made, so a refused bitmap leaves no partial
    // output behind.
    EXPECT_EQ(fs::exists(png), test.outcome == BitmapPreview::Outcome::Made) << test.name;
  }
  // The screen case is read back to check that the conversion kept its size and its pixel colours.
  const QImage shown(QString::fromStdString(folder.Path() + "/screen.bmp.png"), "PNG");
  EXPECT_EQ(shown.size(), QSize(320, 200));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkCyan));
  EXPECT_TRUE(BitmapPreview::IsBitmapName("vlmScreen.BMP"));
  EXPECT_FALSE(BitmapPreview::IsBitmapName("bmp"));
  // Only the last extension counts, and a bare "bmp" with no dot is not a bitmap name.
  EXPECT_FALSE(BitmapPreview::IsBitmapName("screen.bmp.exe"));
}

Submissions::Submission FileSubmission(const std::string& name, const std::string& bytes) {
  Submissions::Submission submission;
  submission.kind = "file";
  submission.fileName = name;
  submission.maxContentBytes = bytes.size();
  // The bytes are captured by value, so the submission stays usable after the caller's string is
  // gone.
  submission.content = [bytes](const Submissions::Writer& write) { write(bytes); };
  return submission;
}

// The store keeps a bitmap's PNG beside it, counts it against its limit and keeps it at the
// next start; without room for it the bitmap is stored all the same, without a preview.
TEST(BitmapPreview, TheStoreKeepsAndCountsPreviews) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const std::string bitmap = testing::HotlineRig::Bitmap(200, 100);
  uint64_t stored = 0;
  std::string preview;
  {
    // This store goes out of scope at the closing brace, so the next store opens the same folder
    // as a fresh start.
    Submissions store(data);
    ASSERT_EQ(store.Store(FileSubmission("screen.bmp", bitmap)), 1);
    preview = Submissions::PreviewName(store.StoredFile(1));
    ASSERT_TRUE(fs::exists(preview));
    stored = store.StoredBytes();
    // The count covers the bitmap, its preview file and the length of the stored file name.
    EXPECT_EQ(stored, bitmap.size() + fs::file_size(preview) + "screen.bmp"s.size());
  }
  std::vector<std::string> log;
  Submissions store(data, Submissions::kDefaultMaxStoreBytes,
                    [&log](const std::string& line) { log.push_back(line); });
  // The streamed log.front() is evaluated only when the check fails, which is only when the log
  // holds a line.
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_TRUE(fs::exists(preview));
  EXPECT_EQ(store.StoredBytes(), stored);

  // The limit leaves room for the bitmap and its 10-byte name but not for a preview.
  Submissions tight(folder.Path() + "/tight", bitmap.size() + 100);
  ASSERT_EQ(tight.Store(FileSubmission("screen.bmp", bitmap)), 1);
  EXPECT_FALSE(fs::exists(Submissions::PreviewName(tight.StoredFile(1))));
  EXPECT_EQ(tight.StoredBytes(), bitmap.size() + "screen.bmp"s.size());
}

}  // namespace
}  // namespace velmora::server
