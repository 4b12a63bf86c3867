#pragma once

namespace velmora {

// Window layouts are given in twips; the screen has 15 twips per pixel.
inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
  return twips / kTwipsPerPixel;
}

constexpr int PixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// A place given in twips (left, top, width, height) as the pixel rectangle of a window system.
template <class Rect>
constexpr Rect TwipsRect(int left, int top, int width, int height) {
  return Rect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// A font size in points as pixels of that screen (20 twips to the point), rounded: fonts sized
// so keep to the layouts whatever resolution the display claims.
constexpr int PointsToPixels(double points) {
  return static_cast<int>(points * 20 / kTwipsPerPixel + 0.5);
}

}  // namespace velmora
