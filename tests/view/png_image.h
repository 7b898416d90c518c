// Decoded PNG pictures for the viewer's tests: its own pictures and the
// browser's screenshots, read pixel by pixel.
#pragma once

#include <string>
#include <vector>

struct Rgb {
  int R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

struct Picture {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;  // RGB, row by row
};

// False, with libpng's reason, when the bytes are not a PNG.
bool DecodePng(const std::string& bytes, Picture& picture, std::string& error);
Rgb PixelAt(const Picture& picture, int x, int y);
// "#RRGGBB" as a colour.
Rgb Colour(const char* hex);
// How far two colours are apart (the largest difference of a channel).
int Distance(Rgb a, Rgb b);
std::string ToString(Rgb c);

// The PC palette's colours that the tests look for.
inline const Rgb Black = Colour("#000000"), Blue = Colour("#0000AA"), LightBlue = Colour("#5555FF"),
                 Yellow = Colour("#FFFF55"), LightMagenta = Colour("#FF55FF"),
                 DarkGrey = Colour("#555555");
