/*
 * Tests preview making for submitted bitmaps at three levels. BitmapHeader judges raw bytes from
 * what the header declares; PreviewHelper runs a separate program that turns a bitmap into a PNG
 * under limits; PreviewQueue makes previews for stored submissions and records each one's state in
 * the index. Helpers build bitmaps byte by byte, so each case can bend one header field or the
 * run-length data. PostgreSQL is not used here: the index is opened on the data folder.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BitmapHeader.h"
#include "HotlineRig.h"
#include "PreviewHelper.h"
#include "PreviewQueue.h"
#include "Submissions.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Verdict = BitmapHeader::Verdict;
using Outcome = PreviewHelper::Outcome;

// Encodes value as its low `bytes` bytes, least significant first, as bitmap headers store
// numbers; Little(54, 4) gives 54, 0, 0, 0.
std::string Little(uint32_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xFF);
  return text;
}

// A bitmap with a 40-byte information header; `pixels` follow a palette of two colours.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                   const std::string& pixels, uint32_t offsetBeyond = 0) {
  // A 14-byte file header, the 40-byte information header and two 4-byte palette entries precede
  // the pixels; offsetBeyond pushes the declared data start past where the pixels really are.
  const uint32_t offset = 14 + 40 + 8 + offsetBeyond;
  // Fields in order: signature, file size, reserved, data offset, header size, width, height,
  // planes, bits, compression, image size, two resolutions, colours used (2), important colours.
  return "BM" + Little(offset + pixels.size(), 4) + Little(0, 4) + Little(offset, 4) +
         Little(40, 4) + Little(static_cast<uint32_t>(width), 4) +
         Little(static_cast<uint32_t>(height), 4) + Little(1, 2) + Little(bits, 2) +
         Little(compression, 4) + Little(pixels.size(), 4) + Little(2835, 4) + Little(2835, 4) +
         Little(2, 4) + Little(0, 4) + "\0\0\0\0\xFF\xFF\xFF\0"s + pixels;
}

// Run-length coded rows of one colour each, every row ended, then the end marker.
std::string RleRows(int width, int height) {
  std::string runs;
  for (int row = 0; row < height; ++row) {
    // A run count is one byte, so a row splits into runs of at most 255 pixels; 600 wide gives
    // 255, 255 and 90.
    for (int left = width; left > 0; left -= 255) {
      runs += static_cast<char>(std::min(left, 255));
      // The colour index alternates between rows, 0 and 1.
      runs += static_cast<char>(row % 2);
    }
    // Each row ends with the two-byte end-of-line code 0, 0; the final 0, 1 ends the bitmap.
    runs += "\0\0"s;
  }
  return runs + "\0\1"s;
}

// A top-down 24-bit bitmap of 4 × 4 red pixels.
std::string TopDown() {
  std::string rows;
  for (int row = 0; row < 4; ++row) {
    for (int x = 0; x < 4; ++x) rows += "\0\0\xFF"s;
  }
  // The height is stored as -4, which marks rows as top-down; the offset 54 is 14 + 40 with no
  // palette, and 12-byte rows need no padding.
  const std::string header = "BM" + Little(54 + rows.size(), 4) + Little(0, 4) + Little(54, 4) +
                             Little(40, 4) + Little(4, 4) + Little(static_cast<uint32_t>(-4), 4) +
                             Little(1, 2) + Little(24, 2) + Little(0, 4) + Little(rows.size(), 4) +
                             Little(0, 4) + Little(0, 4) + Little(0, 4) + Little(0, 4);
  return header + rows;
}

// An OS/2 bitmap (12-byte header), 2 × 2 at 24 bits.
std::string Os2() {
  // Each 2-pixel row holds 6 colour bytes padded to 8, since rows are padded to a multiple of 4.
  const std::string rows = "\1\2\3\4\5\6\0\0\7\x08\x09\x0A\x0B\x0C\0\0"s;
  // The offset 26 is 14 + 12, and this header stores width and height in 2 bytes each.
  return "BM" + Little(26 + rows.size(), 4) + Little(0, 4) + Little(26, 4) + Little(12, 4) +
         Little(2, 2) + Little(2, 2) + Little(1, 2) + Little(24, 2) + rows;
}

// Read gets the byte count alongside the stream, so it is not taken from the stream itself.
BitmapHeader Judge(const std::string& bytes) {
  std::istringstream file(bytes);
  return BitmapHeader::Read(file, bytes.size());
}

// What a bitmap says of itself decides whether it is whole, before any decoder sees it.
TEST(BitmapHeader, JudgesFromItsOwnHeaderAndData) {
  const std::string screen = testing::HotlineRig::Bitmap(320, 200);
  const struct {
    const char* name;
    std::string bytes;
    Verdict verdict;
  } cases[] = {
      {"a screenshot", screen, Verdict::Whole},
      {"top-down", TopDown(), Verdict::Whole},
      {"OS/2 header", Os2(), Verdict::Whole},
      {"runs over every row", Bitmap(40, 30, 8, 1, RleRows(40, 30)), Verdict::Whole},
      {"runs of 4 bits", Bitmap(600, 3, 4, 2, RleRows(600, 3)), Verdict::Whole},
      {"runs end at once", Bitmap(3162, 3162, 8, 1, "\0\1"s), Verdict::Broken},
      {"runs end early", Bitmap(40, 30, 8, 1, RleRows(40, 10)), Verdict::Broken},
      {"runs cut off", Bitmap(40, 30, 8, 1, RleRows(40, 30).substr(0, 50)), Verdict::Broken},
      {"runs past the last row", Bitmap(40, 3, 8, 1, RleRows(40, 5)), Verdict::Broken},
      {"runs top-down", Bitmap(40, -30, 8, 1, RleRows(40, 30)), Verdict::Broken},
      {"cut off", screen.substr(0, screen.size() - 1), Verdict::Broken},
      {"header only", screen.substr(0, 60), Verdict::Broken},
      {"too wide", Bitmap(BitmapHeader::kMaxSide + 1, 1, 8, 1, "\0\1"s), Verdict::TooLarge},
      {"too many pixels", Bitmap(9000, 9000, 8, 1, "\0\1"s), Verdict::TooLarge},
      {"huge", Bitmap(INT_MAX, INT_MAX, 32, 0, ""), Verdict::TooLarge},
      {"lowest height", Bitmap(10, INT_MIN, 24, 0, ""), Verdict::Broken},
      {"no width", Bitmap(0, 10, 24, 0, ""), Verdict::Broken},
      {"negative width", Bitmap(-10, 10, 24, 0, ""), Verdict::Broken},
      {"0 bits", Bitmap(2, 2, 0, 0, std::string(16, 'x')), Verdict::Broken},
      {"64 bits", Bitmap(2, 2, 64, 0, std::string(64, 'x')), Verdict::Broken},
      {"65535 bits", Bitmap(2, 2, 65535, 0, std::string(64, 'x')), Verdict::Broken},
      {"JPEG inside", Bitmap(2, 2, 24, 4, std::string(64, 'x')), Verdict::Broken},
      {"PNG inside", Bitmap(2, 2, 24, 5, std::string(64, 'x')), Verdict::Broken},
      {"data beyond the file", Bitmap(2, 2, 24, 0, std::string(16, 'x'), 1000), Verdict::Broken},
      {"empty", "", Verdict::Broken},
      {"a PNG", "\x89PNG\r\n\x1a\n"s + std::string(100, 'x'), Verdict::Broken},
  };
  // The helper case names go into each failure message.
  for (const auto& c : cases) EXPECT_EQ(Judge(c.bytes).verdict, c.verdict) << c.name;
  const BitmapHeader topDown = Judge(TopDown());
  EXPECT_EQ(topDown.height, 4);
  // Four bytes per pixel regardless of the 24-bit source: 4 × 4 × 4 = 64.
  EXPECT_EQ(topDown.DecodedBytes(), 64u);
  // Peek gets only the first 138 bytes, no whole file, and still yields 320 × 200 × 4.
  EXPECT_EQ(BitmapHeader::Peek(screen.substr(0, 138)).DecodedBytes(), 320u * 200u * 4u);
  // The suffix is matched regardless of case; a bare "bmp" or a further suffix is rejected.
  EXPECT_TRUE(BitmapHeader::IsBitmapName("vlmScreen.BMP"));
  EXPECT_FALSE(BitmapHeader::IsBitmapName("bmp"));
  EXPECT_FALSE(BitmapHeader::IsBitmapName("screen.bmp.exe"));
}

class PreviewHelperTest : public ::testing::Test {
 protected:
  // Writes the bytes to NAME.bmp in the test folder and asks for NAME.bmp.png beside it; the
  // program defaults to the one next to this test binary.
  Outcome Make(const std::string& name, const std::string& bytes, PreviewHelper::Limits limits = {},
               const std::string& program = PreviewHelper::BesideThisProgram()) {
    const std::string bitmap = folder_.Path() + "/" + name + ".bmp";
    std::ofstream(bitmap, std::ios::binary) << bytes;
    return PreviewHelper(program, limits).Make(bitmap, bitmap + ".png", folder_.Path());
  }
  bool Png(const std::string& name) { return fs::exists(folder_.Path() + "/" + name + ".bmp.png"); }
  testing::TempFolder folder_;
};

// The program makes the PNG of a whole bitmap within its budget, and nothing of the rest.
TEST_F(PreviewHelperTest, MakesWhatIsWholeAndWithinTheBudget) {
  const struct {
    const char* name;
    std::string bytes;
    Outcome outcome;
  } cases[] = {
      {"screen", testing::HotlineRig::Bitmap(320, 200), Outcome::Made},
      {"topdown", TopDown(), Outcome::Made},
      {"runs", Bitmap(40, 30, 8, 1, RleRows(40, 30)), Outcome::Made},
      {"bomb", Bitmap(3162, 3162, 8, 1, "\0\1"s), Outcome::Broken},
      {"cut", testing::HotlineRig::Bitmap(320, 200).substr(0, 60), Outcome::Broken},
      {"huge", Bitmap(10000, 1000, 32, 0, ""), Outcome::Broken},
      {"wide", Bitmap(20000, 1, 8, 1, "\0\1"s), Outcome::TooLarge},
  };
  // A PNG must exist exactly when the outcome is Made, so no other outcome may leave a partial
  // file.
  for (const auto& c : cases) {
    EXPECT_EQ(Make(c.name, c.bytes), c.outcome) << c.name;
    EXPECT_EQ(Png(c.name), c.outcome == Outcome::Made) << c.name;
  }
  const QImage shown(QString::fromStdString(folder_.Path() + "/screen.bmp.png"), "PNG");
  EXPECT_EQ(shown.size(), QSize(320, 200));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkCyan));
  const QImage top(QString::fromStdString(folder_.Path() + "/topdown.bmp.png"), "PNG");
  EXPECT_EQ(top.pixelColor(0, 0), QColor(Qt::red));
  // A picture larger than the budget is not decoded.
  PreviewHelper::Limits small;
  // One byte less than the 320 × 200 × 4 the screenshot decodes to.
  small.decodedBytes = 320 * 200 * 4 - 1;
  EXPECT_EQ(Make("budget", testing::HotlineRig::Bitmap(320, 200), small), Outcome::TooLarge);
}

// A helper that crashes or runs out of time has met a picture it could not take: broken; one
// that cannot start is a failure, not the picture's fault.
TEST_F(PreviewHelperTest, ACrashIsABrokenPicture) {
  const std::string crashing = folder_.Path() + "/crashing";
  // Each script answers a call whose first argument is --start-size with a number and exits 0, so
  // only the later conversion call crashes or hangs.
  std::ofstream(crashing) << "#!/bin/sh\n[ \"$1\" = --start-size ] && { echo 1000000; exit 0; }\n"
                             "kill -SEGV $$\n";
  const std::string sleeping = folder_.Path() + "/sleeping";
  std::ofstream(sleeping) << "#!/bin/sh\n[ \"$1\" = --start-size ] && { echo 1000000; exit 0; }\n"
                             "exec sleep 30\n";
  fs::permissions(crashing, fs::perms::owner_all);
  fs::permissions(sleeping, fs::perms::owner_all);
  const std::string screen = testing::HotlineRig::Bitmap(8, 8);
  PreviewHelper::Limits limits;
  limits.decodedBytes = 1ull << 30;  // room for the shell
  EXPECT_EQ(Make("a", screen, limits, crashing), Outcome::Broken);
  // 300 milliseconds against a 30-second sleep, so the wall limit must end the helper.
  limits.wall = std::chrono::milliseconds(300);
  EXPECT_EQ(Make("b", screen, limits, sleeping), Outcome::Broken);
  // A program that does not exist cannot start, giving Failed rather than Broken.
  EXPECT_EQ(Make("c", screen, limits, folder_.Path() + "/missing"), Outcome::Failed);
}

// The declared maximum equals the actual size, the content callback writes the bytes in one piece,
// and the preview state starts as given.
Submissions::Submission FileSubmission(const std::string& name, const std::string& bytes,
                                       const std::string& preview = "waiting") {
  Submissions::Submission submission;
  submission.kind = "file";
  submission.fileName = name;
  submission.maxContentBytes = bytes.size();
  submission.content = [bytes](const Submissions::Writer& write) { write(bytes); };
  submission.previewState = [preview] { return preview; };
  return submission;
}

// Reads the preview column of one row straight from the index; an empty text means no such row.
std::string PreviewState(const std::string& data, int64_t number) {
  const auto index = Index::Open(Index::Where(data), "", "");
  Index::Statement query(*index, "SELECT preview FROM submissions WHERE id = ?1");
  query.Bind(1, number);
  return query.Step() ? query.Text(0) : "";
}

// The queue makes the preview after the row is stored, counts it against the store's limit
// and drops it without room; what still waited at a stop is made after the next start.
TEST(PreviewQueue, MakesWaitingPreviewsAndCountsThem) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const std::string bitmap = testing::HotlineRig::Bitmap(200, 100);
  {
    Submissions store(data);
    // Store returns the new row's number, 1 for the first.
    ASSERT_EQ(store.Store(FileSubmission("screen.bmp", bitmap)), 1);
    EXPECT_EQ(PreviewState(data, 1), "waiting");
    PreviewQueue queue(store, {});
    queue.Add(1);
    queue.Drain();
    EXPECT_EQ(PreviewState(data, 1), "png");
    const std::string preview = Submissions::PreviewName(store.StoredFile(1));
    ASSERT_TRUE(fs::exists(preview));
    // StoredBytes counts the bitmap, the preview PNG and the bytes of the file name.
    EXPECT_EQ(store.StoredBytes(), bitmap.size() + fs::file_size(preview) + "screen.bmp"s.size());
    // Left waiting, as at a stop before the queue came to it.
    ASSERT_EQ(store.Store(FileSubmission("later.bmp", bitmap)), 2);
  }
  {
    Submissions store(data);
    // Not Add: Drain alone must find row 2, still marked waiting, from the index.
    PreviewQueue queue(store, {});
    queue.Drain();
    EXPECT_EQ(PreviewState(data, 2), "png");
  }
  // The limit leaves 90 bytes after the bitmap and its 10-byte name, which the test expects the
  // PNG to exceed.
  Submissions tight(folder.Path() + "/tight", bitmap.size() + 100);
  ASSERT_EQ(tight.Store(FileSubmission("screen.bmp", bitmap)), 1);
  PreviewQueue queue(tight, {});
  queue.Add(1);
  queue.Drain();
  EXPECT_EQ(PreviewState(folder.Path() + "/tight", 1), "no room");
  EXPECT_FALSE(fs::exists(Submissions::PreviewName(tight.StoredFile(1))));
  EXPECT_EQ(tight.StoredBytes(), bitmap.size() + "screen.bmp"s.size());
}

// Among several instances each takes up what it or nobody left waiting, never another's.
TEST(PreviewQueue, AnInstanceTakesOnlyItsOwnOrUnowned) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const std::string bitmap = testing::HotlineRig::Bitmap(20, 10);
  // Two stores share one data folder but carry the instance names "a" and "b".
  Submissions a(data, Submissions::kDefaultMaxStoreBytes, {}, "a");
  Submissions b(data, Submissions::kDefaultMaxStoreBytes, {}, "b");
  ASSERT_EQ(a.Store(FileSubmission("one.bmp", bitmap)), 1);
  ASSERT_EQ(a.Store(FileSubmission("two.bmp", bitmap)), 2);
  // Once a claims row 1, b cannot claim it; b still sees unowned row 2, while a sees both its own
  // claim and row 2.
  ASSERT_TRUE(a.ClaimPreview(1));
  EXPECT_FALSE(b.ClaimPreview(1));
  EXPECT_EQ(b.WaitingPreviews(), std::vector<int64_t>{2});
  EXPECT_EQ(a.WaitingPreviews(), (std::vector<int64_t>{1, 2}));
}

}  // namespace
}  // namespace velmora::server
