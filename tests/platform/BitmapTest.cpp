#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"
#include "platform/picture/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace platform;
using namespace testing_support;

namespace {

TBitmap FromBytes(const std::string &bytes) {
    TBitmap bitmap;
    bitmap.LoadFromMemory(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    return bitmap;
}

class EveryKind : public ::testing::TestWithParam<const char *> {};

TEST_P(EveryKind, DecodesToItsPicture) {
    const std::string name = GetParam();
    TBitmap bitmap;
    bitmap.LoadFromFile(PictureFixture(name + ".bmp"));
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture(name + ".ppm")), bitmap), "");
}

INSTANTIATE_TEST_SUITE_P(Bitmap, EveryKind,
                         ::testing::Values("bmp1", "bmp4", "bmp4-rle", "bmp8", "bmp8-rle", "bmp8-topdown", "bmp8-core",
                                           "bmp8-fewcolors", "bmp16-555", "bmp16-565", "bmp24", "bmp24-topdown",
                                           "bmp24-v5", "bmp32", "bmp32-bitfields"),
                         [](const auto &info) {
                             std::string n = info.param;
                             for (char &c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

struct Lie {
    const char *name;
    const char *fixture;
    std::size_t offset; // where a little-endian 32-bit (or 16-bit) value is patched
    std::int64_t value;
    int width; // bytes patched: 2 or 4; 0 cuts the file at offset instead
};

void Patch(std::string &bytes, const Lie &lie) {
    if (lie.width == 0) {
        bytes.resize(lie.offset);
        return;
    }
    for (int i = 0; i < lie.width; ++i)
        bytes[lie.offset + i] = static_cast<char>((static_cast<std::uint64_t>(lie.value) >> (8 * i)) & 0xFF);
}

class LyingHeader : public ::testing::TestWithParam<Lie> {};

TEST_P(LyingHeader, IsRefusedAndTheOldPictureStays) {
    const Lie &lie = GetParam();
    std::string bytes = ReadFileBytes(PictureFixture(std::string(lie.fixture) + ".bmp"));
    Patch(bytes, lie);
    TBitmap bitmap;
    bitmap.LoadFromFile(PictureFixture("bmp24.bmp"));
    EXPECT_THROW(bitmap.LoadFromMemory(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()),
                 EInvalidGraphic);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA_CODE);
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("bmp24.ppm")), bitmap), "");
}

// Offsets: 0 "BM", 10 pixel offset, 14 header size, 18 width, 22 height,
// 26 planes, 28 bits per pixel, 30 compression, 34 image size, 46 colours used.
INSTANTIATE_TEST_SUITE_P(
    Bitmap, LyingHeader,
    ::testing::Values(
        Lie{"NotBM", "bmp24", 0, 'X', 2}, Lie{"HeightBeyondData", "bmp24", 22, 5000, 4},
        Lie{"TopDownHeightBeyondData", "bmp24", 22, -5000, 4}, Lie{"PixelOffsetPastEnd", "bmp24", 10, 100000, 4},
        Lie{"PixelOffsetInsideHeader", "bmp24", 10, 20, 4}, Lie{"HeaderSize20", "bmp24", 14, 20, 4},
        Lie{"HeaderSizeHuge", "bmp24", 14, 0x7FFFFFFF, 4}, Lie{"TwoPlanes", "bmp24", 26, 2, 2},
        Lie{"SevenBits", "bmp24", 28, 7, 2}, Lie{"Rle8On24Bits", "bmp24", 30, 1, 4},
        Lie{"Rle4On8Bits", "bmp8", 30, 2, 4}, Lie{"MasksOn8Bits", "bmp8", 30, 3, 4},
        Lie{"JpegCompression", "bmp24", 30, 4, 4}, Lie{"RleTopDown", "bmp8-rle", 22, -7, 4},
        Lie{"TooManyColours", "bmp8", 46, 300, 4}, Lie{"PaletteRunsIntoPixels", "bmp8-fewcolors", 46, 200, 4},
        Lie{"ImageSizePastEnd", "bmp24", 34, 100000, 4}, Lie{"ZeroWidth", "bmp24", 18, 0, 4},
        Lie{"NegativeWidth", "bmp24", 18, -13, 4}, Lie{"ZeroHeight", "bmp24", 22, 0, 4},
        Lie{"AbsurdWidth", "bmp24", 18, 100000, 4}, Lie{"AbsurdArea", "bmp24", 22, 20000, 4},
        Lie{"OverlappingMasks", "bmp16-565", 58, 0xFFE0, 4}, Lie{"MaskWithAGap", "bmp16-565", 54, 0xF00F, 4},
        Lie{"MaskPastTheSixteenBits", "bmp16-565", 54, 0x1F800, 4}, Lie{"CutInTheHeader", "bmp24", 40, 0, 0},
        Lie{"CutInThePixels", "bmp24", 300, 0, 0}, Lie{"CoreHeaderCut", "bmp8-core", 20, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// RLE streams that break their own rules.
std::string RleWith(const std::function<void(std::string &, std::size_t)> &change) {
    std::string bytes = ReadFileBytes(PictureFixture("bmp8-rle.bmp"));
    const std::size_t data = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    change(bytes, data);
    return bytes;
}

TEST(BitmapRle, StreamsThatBreakTheirRulesAreRefused) {
    struct Case {
        const char *what;
        std::function<void(std::string &, std::size_t)> change;
    };
    const Case cases[] = {
        {"a run past the row", [](std::string &b, std::size_t data) { b[data] = static_cast<char>(200); }},
        {"a move out of the picture",
         [](std::string &b, std::size_t data) {
             const std::size_t move = b.find(std::string("\0\2\3\0", 4), data);
             ASSERT_NE(move, std::string::npos);
             b[move + 2] = 50;
         }},
        {"data ending before the end mark",
         [](std::string &b, std::size_t) {
             b.resize(b.size() - 2);    // the end-of-bitmap mark
             std::memset(&b[34], 0, 4); // no image size: the data runs to the end of the file
         }},
    };
    for (const Case &k : cases)
        EXPECT_THROW(FromBytes(RleWith(k.change)), EInvalidGraphic) << k.what;
}

TEST(Bitmap, SavedFileIsABottomUp24BitBitmapThatReadsBackTheSame) {
    TempDir dir;
    TBitmap original;
    original.LoadFromFile(PictureFixture("bmp8-rle.bmp"));
    original.SaveToFile(dir.File("out.bmp"));
    const std::string bytes = dir.Read("out.bmp");
    const std::size_t rowBytes = (13 * 3 + 3) & ~3u;
    ASSERT_EQ(bytes.size(), 54 + rowBytes * 7);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    EXPECT_EQ(static_cast<unsigned char>(bytes[22]), 7); // positive height: bottom-up
    // The file's first row is the picture's bottom row.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 54, original.ScanLine(6), rowBytes));
    TBitmap back;
    back.LoadFromFile(dir.File("out.bmp"));
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("bmp8-rle.ppm")), back), "");
    // Only the file itself is left: the temporary file was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(Bitmap, EmptyBitmapWritesAFileThatReadsBackEmpty) {
    TempDir dir;
    TBitmap empty;
    empty.SaveToFile(dir.File("empty.bmp"));
    TBitmap back;
    back.LoadFromFile(PictureFixture("bmp24.bmp"));
    back.LoadFromFile(dir.File("empty.bmp"));
    EXPECT_TRUE(back.Empty());
}

TEST(Bitmap, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    TempDir dir;
    TBitmap bitmap;
    bitmap.LoadFromFile(PictureFixture("bmp24.bmp"));
    EXPECT_THROW(bitmap.SaveToFile(dir.File("missing/out.bmp")), EFCreateError);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
}

TEST(Bitmap, StreamIsReadFromItsPosition) {
    const std::string bytes = ReadFileBytes(PictureFixture("bmp4.bmp"));
    TMemoryStream stream;
    stream.Write("junk", 4);
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(4);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("bmp4.ppm")), bitmap), "");
}

TEST(Bitmap, MissingFileRaisesFileOpenError) {
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromFile("/nonexistent/picture.bmp"), EFOpenError);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
}

TEST(Bitmap, SizeLimitsRefuseBeforeAllocating) {
    TBitmap bitmap;
    EXPECT_THROW(bitmap.SetSize(kMaxPictureSide + 1, 1), EInvalidGraphic);
    EXPECT_THROW(bitmap.SetSize(20000, 20000), EInvalidGraphic);
    EXPECT_NO_THROW(bitmap.SetSize(6000, 4000)); // 24 megapixels
    EXPECT_EQ(bitmap.ByteSize(), 18000u * 4000u);
}

TEST(Bitmap, SizedBitmapIsBlackAndCopiesAndMovesKeepTheirPixels) {
    TBitmap picture;
    picture.SetSize(5, 3); // rows of 15 bytes padded to 16
    for (int y = 0; y < 3; ++y)
        for (std::size_t i = 0; i < picture.RowBytes(); ++i)
            EXPECT_EQ(picture.ScanLine(y)[i], 0) << y << "," << i;
    picture.ScanLine(2)[14] = 200;

    TBitmap copy(picture);
    picture.ScanLine(2)[14] = 7; // the copy has pixels of its own
    EXPECT_EQ(copy.ScanLine(2)[14], 200);
    EXPECT_EQ(copy.ByteSize(), 48u);
    TBitmap assigned;
    assigned.SetSize(2, 2);
    assigned = copy;
    EXPECT_EQ(assigned.Width(), 5);
    EXPECT_EQ(assigned.ScanLine(2)[14], 200);
    assigned = TBitmap();
    EXPECT_TRUE(assigned.Empty());
    EXPECT_EQ(assigned.ByteSize(), 0u);

    TBitmap moved(std::move(copy));
    EXPECT_EQ(moved.ScanLine(2)[14], 200);
    EXPECT_TRUE(copy.Empty()); // NOLINT(bugprone-use-after-move): a moved-from bitmap is empty
    EXPECT_EQ(copy.ByteSize(), 0u);

    // A size beyond the limits keeps the picture there was.
    EXPECT_THROW(moved.SetSize(kMaxPictureSide + 1, 1), EInvalidGraphic);
    EXPECT_EQ(moved.ScanLine(2)[14], 200);
    EXPECT_EQ(moved.Height(), 3);
}

} // namespace

namespace {

// The flags of the memory mapping that holds an address, from /proc/self/smaps.
std::string MappingFlags(const void *address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' '))
            inside = from <= at && at < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

TEST(Bitmap, ALargePictureAsksForHugePages) {
    TBitmap large;
    large.SetSize(4000, 3000);
    const std::string flags = MappingFlags(large.ScanLine(1500));
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    // Still black: the advice keeps the zeroed pixels.
    EXPECT_EQ(large.ScanLine(2999)[11999], 0);
}

} // namespace
