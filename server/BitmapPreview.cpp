#include "BitmapPreview.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <semaphore>
#include <string_view>

#include "PublishedFile.h"

namespace velmora::server {
namespace {

// Conversions take memory in proportion to the picture: only two at a time.
std::counting_semaphore<2> conversions(2);

uint32_t Little(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

// An uncompressed bitmap whose rows end before the picture does. Qt's reader fills in what is
// missing, which would show a cut-off screenshot as whole.
bool Truncated(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string head(54, '\0');
  if (!file.read(head.data(), static_cast<std::streamsize>(head.size())) ||
      Little(head, 14, 4) < 40) {
    return false;  // the reader judges short and old headers itself
  }
  const uint32_t compression = Little(head, 30, 4);
  if (compression != 0 && compression != 3 && compression != 6) return false;
  const uint64_t width = static_cast<uint64_t>(std::abs(static_cast<int32_t>(Little(head, 18, 4))));
  const uint64_t height = static_cast<uint64_t>(
      std::abs(static_cast<int64_t>(static_cast<int32_t>(Little(head, 22, 4)))));
  const uint64_t stride = (width * Little(head, 28, 2) + 31) / 32 * 4;
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  return error || size < Little(head, 10, 4) + stride * height;
}

}  // namespace

bool BitmapPreview::IsBitmapName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".bmp";
}

BitmapPreview::Outcome BitmapPreview::Make(const std::string& bitmap, const std::string& png,
                                           const std::string& temporaryFolder) {
  // The format is fixed: the name says bitmap, and no other decoder is to see the bytes.
  QImageReader reader(QString::fromStdString(bitmap), "bmp");
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return Outcome::Broken;
  if (size.width() > kMaxSide || size.height() > kMaxSide ||
      int64_t{size.width()} * size.height() > kMaxPixels) {
    return Outcome::TooLarge;
  }
  if (Truncated(bitmap)) return Outcome::Broken;
  QByteArray encoded;
  {
    // The picture and its PNG are held only while this conversion has its turn.
    conversions.acquire();
    const std::unique_ptr<void, void (*)(void*)> turn(&conversions,
                                                      [](void*) { conversions.release(); });
    QImage image = reader.read();
    if (image.isNull()) return Outcome::Broken;
    // A palette may name colours it does not have: it gets all 256, the missing ones black.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() < 256) {
      QList<QRgb> colours = image.colorTable();
      colours.resize(256, qRgb(0, 0, 0));
      image.setColorTable(colours);
    }
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return Outcome::Broken;
  }
  PublishedFile file(png, temporaryFolder);
  file.Write(std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
  file.Publish();
  return Outcome::Made;
}

std::string BitmapPreview::Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Made:
      return "png";
    case Outcome::TooLarge:
      return "too large";
    default:
      return "broken";
  }
}

}  // namespace velmora::server
