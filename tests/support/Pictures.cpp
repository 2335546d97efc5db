#include "tests/support/Pictures.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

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

// A grey progressive picture of exactly `scans` scans (2 to 127): the DC
// scan, then one scan per AC coefficient, then refinements of them.
std::string EncodeProgressiveGray(int width, int height, int scans) {
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    const int firstPasses = std::min(scans - 1, 63);
    const int refinements = scans - 1 - firstPasses;
    const int al = refinements > 0 ? 1 : 0;
    for (int k = 1; k <= firstPasses; ++k)
        script.push_back({1, {0, 0, 0, 0}, k, k, 0, al});
    for (int k = 1; k <= refinements; ++k)
        script.push_back({1, {0, 0, 0, 0}, k, k, 1, 0});
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned y = cinfo.next_scanline;
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) % 31) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char *>(out), size);
    std::free(out);
    return bytes;
}

} // namespace testing_support
