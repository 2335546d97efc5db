#pragma once
// A JPEG picture decoded through libjpeg into a bitmap.
//
// libjpeg reports errors by calling back; here every error, a picture cut
// short and data that libjpeg would patch over as "corrupt" raise EJPEG, and
// a picture beyond the size limits of Bitmap.h raises EInvalidGraphic before
// its pixels are allocated. A failed load leaves the picture as it was.

#include "platform/picture/Bitmap.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class TMemoryStream;

class TJPEGImage {
public:
    void LoadFromMemory(const std::uint8_t *data, std::size_t size);
    // Reads from the stream's position to its end.
    void LoadFromStream(TMemoryStream &stream);
    // EFOpenError when the file cannot be opened.
    void LoadFromFile(const std::string &path);
    // Takes a copy of a bitmap's picture.
    void Assign(const TBitmap &bitmap) { m_bitmap = bitmap; }

    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    bool Empty() const { return m_bitmap.Empty(); }
    const TBitmap &Bitmap() const { return m_bitmap; }
    // Hands the decoded picture over without copying it; the image is empty after.
    TBitmap TakeBitmap();

private:
    TBitmap m_bitmap;
};

// Decodes JPEG data straight into a bitmap (see TJPEGImage for the errors).
// A progressive picture of more than 100 scans is refused. While it decodes
// on the main thread, pending events are processed at least every 100 ms, so
// the windows stay alive and a cancel can be clicked.
void DecodeJPEG(const std::uint8_t *data, std::size_t size, TBitmap &out);

// The picture's size as the header of JPEG data gives it; EJPEG when the
// header cannot be read.
void ReadJPEGSize(const std::uint8_t *data, std::size_t size, int &width, int &height);

// Decodes JPEG data at the smallest of libjpeg's scales (1/8, 2/8 .. 8/8 of
// each side) at which the decoded picture still covers width x height
// pixels, at full size when the picture is smaller: the picture a window
// shows in that area, without the time and memory of its full size. Gives
// the picture's full size as well. Errors and limits as DecodeJPEG (the size
// limits hold for the full size).
void DecodeJPEGToCover(const std::uint8_t *data, std::size_t size, int width, int height, TBitmap &out, int &fullWidth,
                       int &fullHeight);

// Ends every decode under way with the silent EAbort (the progress window's
// cancel button); decodes started later are not affected.
void CancelPictureDecoding() noexcept;
// How many cancels there have been: a caller that prepares a decode while
// events are handled sees whether one came meanwhile.
unsigned PictureDecodingCancels() noexcept;

// Tests: pending events are processed at every step of a decode, however
// fast the decode goes; false restores the 100 ms interval.
void SetDecodeEventsEveryStepForTesting(bool everyStep) noexcept;

// Tests: called on the decoding thread as each decode makes progress (empty
// removes it).
void SetJPEGProgressHookForTesting(std::function<void()> hook);

} // namespace platform
