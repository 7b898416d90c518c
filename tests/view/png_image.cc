/*
 * Unpacks PNG bytes in memory into RGB pixels through libpng's simplified API, and reads, parses,
 * compares and prints single colours.
 */
#include "tests/view/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

bool DecodePng(const std::string& bytes, Picture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    return false;
  }
  // libpng converts whatever the PNG holds to three bytes a pixel, the layout PixelAt indexes.
  image.format = PNG_FORMAT_RGB;
  picture.Width = int(image.width);
  picture.Height = int(image.height);
  picture.Pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

Rgb PixelAt(const Picture& picture, int x, int y) {
  // Outside the picture each channel is -1, which equals no decoded one (0 to 255).
  if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return Rgb{-1, -1, -1};
  const unsigned char* p = &picture.Pixels[(std::size_t(y) * picture.Width + x) * 3];
  return Rgb{p[0], p[1], p[2]};
}

Rgb Colour(const char* hex) {
  // Skips the "#", so "#AA5500" gives 170, 85, 0.
  long value = std::strtol(hex + 1, nullptr, 16);
  return Rgb{int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)};
}

int Distance(Rgb a, Rgb b) {
  int d = std::abs(a.R - b.R);
  if (std::abs(a.G - b.G) > d) d = std::abs(a.G - b.G);
  if (std::abs(a.B - b.B) > d) d = std::abs(a.B - b.B);
  return d;
}

std::string ToString(Rgb c) {
  char text[16];
  // The masks keep each channel to two digits; a -1 from PixelAt prints as FF.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.R & 0xFF, c.G & 0xFF, c.B & 0xFF);
  return text;
}
