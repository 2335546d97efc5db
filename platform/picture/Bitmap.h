#pragma once
// A decoded picture held as 24-bit rows, top row first, blue-green-red per
// pixel, each row padded to four bytes as a Windows bitmap stores it.
//
// Reading takes every kind of Windows bitmap file (1, 4, 8, 16, 24 and 32 bits
// per pixel, top-down and bottom-up rows, RLE4, RLE8 and bit-field masks) and
// checks each header field against the data before it allocates anything;
// writing always produces a 24-bit bottom-up file. A picture larger than the
// limits below is refused, so a hostile file cannot exhaust memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TMemoryStream;

// The largest picture the programs decode: no side above kMaxPictureSide and
// no more than kMaxPicturePixels pixels (a 300 MB bitmap).
constexpr int kMaxPictureSide = 32768;
constexpr std::uint64_t kMaxPicturePixels = 100'000'000;

// Raises EInvalidGraphic when a picture of this size is beyond the limits.
void CheckPictureSize(std::uint64_t width, std::uint64_t height);

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap &other);
    TBitmap(TBitmap &&other) noexcept;
    TBitmap &operator=(const TBitmap &other);
    TBitmap &operator=(TBitmap &&other) noexcept;
    ~TBitmap() = default;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(m_width) * 3 + 3) & ~std::size_t(3); }

    // Raises EInvalidGraphic beyond the size limits; the old picture then stays.
    void SetSize(int width, int height);
    void Clear() {
        m_width = m_height = 0;
        m_pixels.reset();
        m_size = 0;
    }

    std::uint8_t *ScanLine(int y) { return m_pixels.get() + RowBytes() * static_cast<std::size_t>(y); }
    const std::uint8_t *ScanLine(int y) const { return m_pixels.get() + RowBytes() * static_cast<std::size_t>(y); }
    std::size_t ByteSize() const { return m_size; }

    // The bitmap file kinds. A file that is not a valid bitmap raises
    // EInvalidGraphic and a file that cannot be opened EFOpenError; in both
    // cases the bitmap keeps its old picture.
    void LoadFromMemory(const std::uint8_t *data, std::size_t size);
    // Reads from the stream's position to its end.
    void LoadFromStream(TMemoryStream &stream);
    void LoadFromFile(const std::string &path);

    // Writes a 24-bit bottom-up bitmap file through a temporary file renamed
    // over the old one (EFCreateError on failure, the old file then stays). An
    // empty bitmap gives a file of 0 x 0 pixels.
    void SaveToFile(const std::string &path) const;

private:
    int m_width = 0;
    int m_height = 0;
    struct FreePixels {
        void operator()(std::uint8_t *pixels) const noexcept;
    };
    // Zeroed by the allocator: the pages of a large picture are taken from the
    // system as the pixels are first written, not all at once when it is sized.
    std::unique_ptr<std::uint8_t[], FreePixels> m_pixels;
    std::size_t m_size = 0;
};

// Reads a whole file into memory (EFOpenError with the last error set when it
// cannot be opened or read; EInvalidGraphic when it is larger than maxSize).
std::vector<std::uint8_t> ReadPictureFile(const std::string &path, std::size_t maxSize);

// The largest picture file or download the programs take (a 24-bit bitmap at
// the pixel limit, with its headers).
constexpr std::size_t kMaxPictureFileSize = kMaxPicturePixels * 4 + 4096;

} // namespace platform
