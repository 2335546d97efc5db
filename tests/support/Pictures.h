#pragma once
// Helpers for picture tests: fixture paths, PNM reference pictures, pixel
// comparison, and a program's environment variables set for one test.

#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A fixture of tests/fixtures/pictures.
std::string PictureFixture(const std::string &name);

// An RGB picture read from a binary PGM or PPM file (grey repeated in each channel).
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t *At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};
RgbPicture ReadPnm(const std::string &path);

// Empty when the bitmap holds exactly the picture; else where they first differ.
std::string CompareWithBitmap(const RgbPicture &expected, const platform::TBitmap &actual, int tolerance = 0);

// A bitmap of blocks of solid colour (for pictures that are scaled), or any size.
platform::TBitmap SolidBlocks(int width, int height, int columns, int rows);
// The colour of block (column, row) of SolidBlocks, as r, g, b.
void BlockColour(int column, int row, std::uint8_t rgb[3]);

std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);

// A grey progressive JPEG picture of exactly `scans` scans (2 to 127), made
// with libjpeg: the DC scan, one scan per AC coefficient, then refinements.
std::string EncodeProgressiveGray(int width, int height, int scans);

// Sets (or with nullopt removes) an environment variable until the object goes.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string> &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace testing_support
