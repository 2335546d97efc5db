/*
 * Decodes fixture JPEGs and compares them pixel by pixel with reference PNM files. Broken or
 * oversized input must throw and leave the previously loaded picture as it was. The tests also
 * check the limit of one hundred progressive scans, event handling and cancelling during
 * DecodeJPEG, and CMYK colours, using a picture built here with libjpeg.
 */
#include "tests/support/Pictures.h"

#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"
#include "platform/picture/JPEGImage.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

using namespace platform;
using namespace testing_support;

namespace {

struct Decoded {
    const char *jpeg;
    const char *reference; // what djpeg makes of the same file
};

class DecodesLikeDjpeg : public ::testing::TestWithParam<Decoded> {};

TEST_P(DecodesLikeDjpeg, PixelForPixel) {
    TJPEGImage image;
    image.LoadFromFile(PictureFixture(GetParam().jpeg));
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture(GetParam().reference)), image.Bitmap()), "");
}

INSTANTIATE_TEST_SUITE_P(JPEG, DecodesLikeDjpeg,
                         ::testing::Values(Decoded{"photo.jpg", "photo.jpg.ppm"},
                                           Decoded{"progressive.jpg", "progressive.jpg.ppm"},
                                           Decoded{"gray.jpg", "gray.jpg.pgm"}),
                         [](const auto &info) { return std::string(info.param.jpeg).substr(0, 4); });

struct Broken {
    const char *name;
    const char *file;
    bool tooLarge; // refused for its size, before any pixel is decoded
};

class BrokenPicture : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenPicture, FailsAndLeavesThePictureAsItWas) {
    TJPEGImage image;
    // A good picture is loaded first, so the final comparison can show that the failed load
    // changed nothing.
    image.LoadFromFile(PictureFixture("photo.jpg"));
    const std::string bytes = ReadFileBytes(PictureFixture(GetParam().file));
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    // Rewinds the stream, since the write left its position at the end.
    stream.SetPosition(0);
    if (GetParam().tooLarge)
        EXPECT_THROW(image.LoadFromStream(stream), EInvalidGraphic);
    else
        EXPECT_THROW(image.LoadFromStream(stream), EJPEG);
    // The error text of the programs shows this number.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA_CODE);
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), image.Bitmap()), "");
}

INSTANTIATE_TEST_SUITE_P(JPEG, BrokenPicture,
                         ::testing::Values(Broken{"Truncated", "truncated.jpg", false},
                                           Broken{"DamagedScan", "damaged.jpg", false},
                                           Broken{"HtmlPage", "page.html", false}, Broken{"Bitmap", "bmp24.bmp", false},
                                           Broken{"AbsurdDimensions", "huge.jpg", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// An empty stream raises EJPEG and leaves the image empty.
TEST(JPEG, EmptyDataFails) {
    TJPEGImage image;
    TMemoryStream stream;
    EXPECT_THROW(image.LoadFromStream(stream), EJPEG);
    EXPECT_TRUE(image.Empty());
}

TEST(JPEG, MissingFileRaisesFileOpenError) {
    TJPEGImage image;
    EXPECT_THROW(image.LoadFromFile("/nonexistent/photo.jpg"), EFOpenError);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
}

TEST(JPEG, TakeBitmapHandsThePictureOverAndEmptiesTheImage) {
    TJPEGImage image;
    image.LoadFromFile(PictureFixture("photo.jpg"));
    const TBitmap taken = image.TakeBitmap();
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(taken.Width(), 64);
    EXPECT_EQ(taken.Height(), 48);
}

// A CMYK picture as Adobe programs write it (inks stored inverted).
std::string EncodeCmyk(int width, int height, const std::uint8_t cmykInverted[4]) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x)
        std::copy(cmykInverted, cmykInverted + 4, &row[static_cast<std::size_t>(x) * 4]);
    // jpeg_write_scanlines advances next_scanline by the one row it is given, so the loop runs
    // height times.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char *>(out), size);
    std::free(out);
    return bytes;
}

const std::uint8_t *Bytes(const std::string &s) { return reinterpret_cast<const std::uint8_t *>(s.data()); }

TEST(JPEG, ProgressivePicturesOfUpToAHundredScansDecode) {
    struct Case {
        int scans;
        bool decodes;
    };
    // 100 scans still decode. From 101 up, the decode raises EJPEG with a "Too many scans" message
    // and ERROR_INVALID_DATA, and the output bitmap stays empty.
    const Case cases[] = {{10, true}, {64, true}, {100, true}, {101, false}, {127, false}};
    for (const Case &k : cases) {
        const std::string bytes = EncodeProgressiveGray(64, 48, k.scans);
        TBitmap out;
        if (k.decodes) {
            EXPECT_NO_THROW(DecodeJPEG(Bytes(bytes), bytes.size(), out)) << k.scans;
            EXPECT_EQ(out.Width(), 64) << k.scans;
        } else {
            try {
                DecodeJPEG(Bytes(bytes), bytes.size(), out);
                ADD_FAILURE() << k.scans << " scans were accepted";
            } catch (const EJPEG &e) {
                EXPECT_NE(std::string(e.what()).find("Too many scans"), std::string::npos) << e.what();
                EXPECT_EQ(e.ErrorCode(), ERROR_INVALID_DATA_CODE);
            }
            EXPECT_TRUE(out.Empty());
        }
    }
}

// Events are processed at every step of the decodes while it lives, so that
// a test reaches the events' handling however fast the machine decodes.
// A progressive picture of ten scans has steps enough.
struct EventsAtEveryStep {
    EventsAtEveryStep() { SetDecodeEventsEveryStepForTesting(true); }
    ~EventsAtEveryStep() { SetDecodeEventsEveryStepForTesting(false); }
};

TEST(JPEG, ADecodeKeepsHandlingEvents) {
    EventsAtEveryStep everyStep;
    const std::string bytes = EncodeProgressiveGray(800, 600, 10);
    TBitmap out;
    bool decoding = false;
    int handledWhileDecoding = 0;
    QTimer ticker;
    ticker.setInterval(0);
    // A zero-interval timer fires whenever events are processed. DecodeJPEG runs synchronously, so
    // a tick can see decoding set to true only if it runs from inside the decode.
    QObject::connect(&ticker, &QTimer::timeout, [&] { handledWhileDecoding += decoding ? 1 : 0; });
    ticker.start();
    decoding = true;
    DecodeJPEG(Bytes(bytes), bytes.size(), out);
    decoding = false;
    ticker.stop();
    EXPECT_EQ(out.Width(), 800);
    EXPECT_GT(handledWhileDecoding, 1) << "the timer's events were handled while the picture decoded";
}

TEST(JPEG, CancelEndsADecodeUnderWay) {
    EventsAtEveryStep everyStep;
    const std::string bytes = EncodeProgressiveGray(800, 600, 10);
    TBitmap out;
    // The bitmap is preset to 4 by 4 so the test can see that the cancelled decode did not touch
    // it.
    out.SetSize(4, 4);
    bool decoding = false;
    bool cancelledWhileDecoding = false;
    // The progress window's cancel button, clicked while the decode runs.
    QTimer::singleShot(0, [&] {
        cancelledWhileDecoding = decoding;
        CancelPictureDecoding();
    });
    decoding = true;
    EXPECT_THROW(DecodeJPEG(Bytes(bytes), bytes.size(), out), EAbort);
    decoding = false;
    EXPECT_TRUE(cancelledWhileDecoding);
    EXPECT_EQ(out.Width(), 4) << "a cancelled decode leaves the bitmap as it was";
    // A later decode is not affected.
    EXPECT_NO_THROW(DecodeJPEG(Bytes(bytes), bytes.size(), out));
    EXPECT_EQ(out.Width(), 800);
}

TEST(JPEG, CmykPictureDecodesToItsColours) {
    // No ink but 20 % black on a full-strength orange: inverted values.
    const std::uint8_t cmyk[4] = {250, 150, 50, 204};
    const std::string bytes = EncodeCmyk(16, 16, cmyk);
    TJPEGImage image;
    image.LoadFromMemory(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    ASSERT_EQ(image.Width(), 16);
    // Reads pixel (8, 8); each pixel takes three bytes, with red at offset 2 and blue at offset 0.
    const std::uint8_t *p = image.Bitmap().ScanLine(8) + 8 * 3;
    // Each channel is expected near the stored value times the black value over 255: red
    // 250*204/255 = 200, green 120, blue 40. The tolerance of 3 allows for lossy coding.
    EXPECT_NEAR(p[2], 250 * 204 / 255, 3);
    EXPECT_NEAR(p[1], 150 * 204 / 255, 3);
    EXPECT_NEAR(p[0], 50 * 204 / 255, 3);
}

} // namespace
