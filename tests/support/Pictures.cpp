#include "Pictures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string PictureFixture(const std::string &name) {
    const char *root = std::getenv("MURALTO_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/pictures/" + name;
}

std::string ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

RgbPicture ReadPnm(const std::string &path) {
    const std::string bytes = ReadFileBytes(path);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    RgbPicture picture;
    in >> magic >> picture.width >> picture.height >> maxValue;
    in.get();
    if ((magic != "P5" && magic != "P6") || maxValue != 255)
        throw std::runtime_error("not a binary 8-bit PNM: " + path);
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    const std::size_t at = static_cast<std::size_t>(in.tellg());
    picture.rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c)
            picture.rgb[i * 3 + c] = static_cast<std::uint8_t>(bytes.at(at + (magic == "P6" ? i * 3 + c : i)));
    }
    return picture;
}

std::string CompareWithBitmap(const RgbPicture &expected, const platform::TBitmap &actual, int tolerance) {
    std::ostringstream out;
    if (expected.width != actual.Width() || expected.height != actual.Height()) {
        out << "size " << actual.Width() << "x" << actual.Height() << ", expected " << expected.width << "x"
            << expected.height;
        return out.str();
    }
    for (int y = 0; y < expected.height; ++y) {
        const std::uint8_t *row = actual.ScanLine(y);
        for (int x = 0; x < expected.width; ++x) {
            const std::uint8_t *want = expected.At(x, y);
            const std::uint8_t *got = row + x * 3;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(got[2 - c]) - int(want[c])) > tolerance) {
                    out << "pixel " << x << "," << y << " is rgb(" << int(got[2]) << "," << int(got[1]) << ","
                        << int(got[0]) << "), expected rgb(" << int(want[0]) << "," << int(want[1]) << ","
                        << int(want[2]) << ")";
                    return out.str();
                }
            }
        }
    }
    return {};
}

void BlockColour(int column, int row, std::uint8_t rgb[3]) {
    rgb[0] = static_cast<std::uint8_t>(40 + column * 70);
    rgb[1] = static_cast<std::uint8_t>(200 - row * 60);
    rgb[2] = static_cast<std::uint8_t>((column + row) % 2 ? 230 : 20);
}

platform::TBitmap SolidBlocks(int width, int height, int columns, int rows) {
    platform::TBitmap bitmap;
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *p = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            std::uint8_t rgb[3];
            BlockColour(x * columns / width, y * rows / height, rgb);
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    }
    return bitmap;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string> &value) : m_name(std::move(name)) {
    if (const char *old = std::getenv(m_name.c_str()))
        m_old = old;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace testing_support
