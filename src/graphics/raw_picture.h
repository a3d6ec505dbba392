// A decoded picture as plain pixel words, and the size limit every reader enforces.
//
// TRawPicture is what the PNG, JPEG and BMP readers produce before the pixels are
// copied into a TBitmap32: Width x Height words of 0xAARRGGBB with straight
// (non-premultiplied) alpha, row-major, no padding between rows.
//
// Readers look at the size in a file's header before they decode anything and refuse
// pictures whose pixel count exceeds the limit they are given, so a forged header
// cannot make the program allocate gigabytes. The default sits far above any picture
// a notice uses.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

inline constexpr int64_t kMaxPicturePixels = 100'000'000;

struct TRawPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Thrown by the readers for a picture whose header announces more pixels than allowed.
class PictureTooLargeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws PictureTooLargeError (or std::runtime_error for a size below 1 x 1) unless
// aWidth x aHeight is a sane size within aMaxPixels. Each side must also fit an int
// with room for the byte stride of a 32-bit row.
inline void CheckPictureSize(int64_t aWidth, int64_t aHeight, int64_t aMaxPixels) {
  if (aWidth < 1 || aHeight < 1) throw std::runtime_error("Picture has no pixels");
  constexpr int64_t kMaxSide = (int64_t(1) << 29) - 1;
  if (aWidth > kMaxSide || aHeight > kMaxSide || aWidth * aHeight > aMaxPixels)
    throw PictureTooLargeError("Picture of " + std::to_string(aWidth) + " x " +
                               std::to_string(aHeight) + " pixels exceeds the limit of " +
                               std::to_string(aMaxPixels) + " pixels");
}
