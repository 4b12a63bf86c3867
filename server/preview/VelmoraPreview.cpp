// VelmoraPreview: turns one posted bitmap into the PNG the hotline's page shows. The server runs
// it as a program of its own, with limits on its memory and time, so that a picture that
// crashes the decoder or takes too much of it ends this process only.
#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "BitmapHeader.h"
#include "PreviewHelper.h"
#include "PublishedFile.h"

namespace {

using velmora::server::BitmapHeader;
using Exit = velmora::server::PreviewHelper::Exit;

// The PNG goes into the published file as the encoder makes it, never whole in memory.
class PublishedDevice : public QIODevice {
 public:
  explicit PublishedDevice(velmora::server::PublishedFile& file) : file_(file) {
    open(QIODevice::WriteOnly);
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    file_.Write(std::string_view(data, static_cast<size_t>(size)));
    return size;
  }

 private:
  velmora::server::PublishedFile& file_;
};

// The process's address space now, in bytes.
unsigned long long AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// What the process takes before any picture: the decoder and the encoder set up on a tiny one.
int StartSize() {
  QImage tiny(1, 1, QImage::Format_RGB32);
  tiny.fill(0);
  QByteArray bitmap;
  QBuffer bitmapBuffer(&bitmap);
  bitmapBuffer.open(QIODevice::WriteOnly);
  QImageWriter(&bitmapBuffer, "bmp").write(tiny);
  bitmapBuffer.close();
  bitmapBuffer.open(QIODevice::ReadOnly);
  const QImage read = QImageReader(&bitmapBuffer, "bmp").read();
  QByteArray png;
  QBuffer pngBuffer(&png);
  pngBuffer.open(QIODevice::WriteOnly);
  if (read.isNull() || !QImageWriter(&pngBuffer, "png").write(read)) {
    return static_cast<int>(Exit::Failed);
  }
  std::printf("%llu\n", AddressSpace());
  return 0;
}

int Convert(const std::string& bitmap, const std::string& png, const std::string& temporary,
            uint64_t budget) {
  const BitmapHeader header = BitmapHeader::ReadFile(bitmap);
  if (header.verdict == BitmapHeader::Verdict::TooLarge || header.DecodedBytes() > budget) {
    return static_cast<int>(Exit::TooLarge);
  }
  if (header.verdict != BitmapHeader::Verdict::Whole) return static_cast<int>(Exit::Broken);
  // The format is fixed: the name says bitmap, and no other decoder is to see the bytes.
  QImageReader reader(QString::fromStdString(bitmap), "bmp");
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull() || image.width() != header.width || image.height() != header.height) {
    return static_cast<int>(Exit::Broken);
  }
  // A palette may name colours it does not have: it gets all 256, the missing ones black.
  if (image.format() == QImage::Format_Indexed8 && image.colorCount() < 256) {
    QList<QRgb> colours = image.colorTable();
    colours.resize(256, qRgb(0, 0, 0));
    image.setColorTable(colours);
  }
  try {
    velmora::server::PublishedFile file(png, temporary);
    PublishedDevice device(file);
    QImageWriter writer(&device, "png");
    if (!writer.write(image)) return static_cast<int>(Exit::Failed);
    file.Publish();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "VelmoraPreview: %s\n", failure.what());
    return static_cast<int>(Exit::Failed);
  }
  return static_cast<int>(Exit::Made);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--start-size") return StartSize();
  uint64_t budget = 0;
  const std::string text = argc == 5 ? argv[4] : "";
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), budget);
  if (argc != 5 || error != std::errc() || end != text.data() + text.size()) {
    std::fprintf(stderr, "Usage: VelmoraPreview BITMAP PNG TEMPORARY-FOLDER DECODED-BYTES\n");
    return static_cast<int>(Exit::Failed);
  }
  return Convert(argv[1], argv[2], argv[3], budget);
}
