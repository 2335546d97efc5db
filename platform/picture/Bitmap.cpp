/*
 * Decodes BMP files into TBitmap, which stores 24-bit pixels in blue, green, red order with each
 * row padded to four bytes, and writes such bitmaps back as uncompressed 24-bit files.
 * BitmapReader runs in a fixed order: ReadHeaders checks the headers and fills its fields,
 * ReadPalette relies on the offsets that ReadHeaders set, and then ReadRows or ReadRle fills a
 * fresh picture. Any inconsistency throws EInvalidGraphic through Invalid. TBitmap owns a malloc'd
 * pixel block freed by FreePixels. ReadPictureFile loads a whole file under a size cap before
 * decoding.
 */
#include "platform/picture/Bitmap.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"
#include "platform/RegularFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Compression kinds of a bitmap file.
enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// Sizes of the file header and of the 40-byte info header; SaveToFile writes exactly these two.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

[[noreturn]] void Invalid(const std::string &why) { throw EInvalidGraphic("Bitmap image is not valid: " + why); }

// Little-endian reads: the bytes 0x34 0x12 give 0x1234.
std::uint16_t U16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Writes the low byte first, matching U16; Put32 writes the two halves in that order.
void Put16(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t *p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The field order b, g, r matches the byte order of one pixel in a TBitmap row.
struct Rgb {
    std::uint8_t b = 0, g = 0, r = 0;
};

// One channel of a bit-field pixel: its mask, where it starts and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A zero mask gives a channel that always reads 0. Bits above bitCount are rejected, such as
    // 0x10000 for 16-bit pixels. Shift counts trailing zero bits, and run & (run + 1) is zero only
    // for a solid run of 2^k-1. For example, 0x03E0 gives shift 5, run 0x1F and bits 5.
    static Channel From(std::uint32_t mask, int bitCount) {
        Channel c;
        c.mask = mask;
        if (mask == 0)
            return c;
        if (bitCount < 32 && (mask >> bitCount) != 0)
            Invalid("a colour mask reaches past the pixel");
        // Ends because the mask is known to be non-zero here.
        while (((mask >> c.shift) & 1u) == 0)
            ++c.shift;
        const std::uint32_t run = mask >> c.shift;
        if ((run & (run + 1)) != 0)
            Invalid("a colour mask is not one run of bits");
        // The bits < 32 guard stops at a full-width run, where a shift by 32 would be undefined.
        while (c.bits < 32 && ((run >> c.bits) & 1u) != 0)
            ++c.bits;
        return c;
    }
    // Scales a channel to 8 bits. Wider channels keep their top 8 bits. Narrower ones are
    // stretched: a 5-bit 31 gives 31*255/31 = 255, and 16 gives 16*255/31 = 131.
    std::uint8_t Take(std::uint32_t pixel) const {
        if (bits == 0)
            return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(v >> (bits - 8));
        return static_cast<std::uint8_t>(v * 255u / ((1u << bits) - 1u));
    }
};

class BitmapReader {
public:
    BitmapReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    void Read(TBitmap &out);

private:
    void ReadHeaders();
    void ReadPalette();
    void ReadMasks(const std::uint8_t *at);
    void ReadRows(TBitmap &out);
    void ReadRle(TBitmap &out);

    // An index beyond the palette reads as black instead of past the table.
    Rgb Colour(unsigned index) const { return index < m_palette.size() ? m_palette[index] : Rgb{}; }

    const std::uint8_t *m_data;
    std::size_t m_size;

    std::size_t m_headerSize = 0;
    std::size_t m_pixelOffset = 0;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    // Set when the stored height was negative; m_height holds the positive value from then on.
    bool m_topDown = false;
    unsigned m_bitCount = 0;
    std::uint32_t m_compression = BI_RGB;
    std::uint32_t m_imageSize = 0;
    std::uint32_t m_colorsUsed = 0;
    std::size_t m_afterHeader = 0;       // first byte after the header and its masks
    std::array<Channel, 3> m_channels{}; // red, green, blue
    std::vector<Rgb> m_palette;
};

// The picture is built in a local bitmap and moved into out only at the end, so a thrown error
// leaves out as it was. A 0x0 file clears out instead.
void BitmapReader::Read(TBitmap &out) {
    ReadHeaders();
    if (m_width == 0 && m_height == 0) {
        // The file of an empty bitmap.
        out.Clear();
        return;
    }
    ReadPalette();
    TBitmap picture;
    // SetSize zero-fills the block, so pixels that RLE data skips stay black.
    picture.SetSize(static_cast<int>(m_width), static_cast<int>(m_height));
    if (m_compression == BI_RLE8 || m_compression == BI_RLE4)
        ReadRle(picture);
    else
        ReadRows(picture);
    out = std::move(picture);
}

void BitmapReader::ReadHeaders() {
    // 26 bytes are the file header plus the smallest, 12-byte core header, which is enough to read
    // the header size at offset 14.
    if (m_size < kFileHeaderSize + 12)
        Invalid("the file is too short");
    if (m_data[0] != 'B' || m_data[1] != 'M')
        Invalid("the file does not begin with \"BM\"");
    // bfSize (offset 2) is left alone: writers disagree on it, and the real
    // size of the data is checked below against every field that needs it.
    m_pixelOffset = U32(m_data + 10);
    m_headerSize = U32(m_data + 14);
    const std::uint8_t *h = m_data + kFileHeaderSize;

    unsigned planes = 0;
    switch (m_headerSize) {
    // The core header stores the width and height as unsigned 16-bit values and has no compression
    // field, so it is never top-down and m_compression keeps BI_RGB.
    case 12: // the OS/2 core header
        if (m_size < kFileHeaderSize + 12)
            Invalid("the header is cut short");
        m_width = U16(h + 4);
        m_height = U16(h + 6);
        planes = U16(h + 8);
        m_bitCount = U16(h + 10);
        if (m_bitCount != 1 && m_bitCount != 4 && m_bitCount != 8 && m_bitCount != 24)
            Invalid("unsupported number of bits per pixel");
        break;
    case 40:
    case 52:
    case 56:
    case 108:
    case 124: {
        if (m_size < kFileHeaderSize + m_headerSize)
            Invalid("the header is cut short");
        // Read as signed 32-bit so that a negative height can mark top-down rows.
        m_width = static_cast<std::int32_t>(U32(h + 4));
        m_height = static_cast<std::int32_t>(U32(h + 8));
        planes = U16(h + 12);
        m_bitCount = U16(h + 14);
        m_compression = U32(h + 16);
        m_imageSize = U32(h + 20);
        // The resolution (offsets 24 and 28) and the count of important colours
        // (offset 36) have no effect on the picture.
        m_colorsUsed = U32(h + 32);
        break;
    }
    default: Invalid("unknown header size");
    }
    // The palette starts here, or the colour masks when a 40-byte header asks for them.
    m_afterHeader = kFileHeaderSize + m_headerSize;

    if (planes != 1)
        Invalid("the number of planes is not 1");
    switch (m_bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: Invalid("unsupported number of bits per pixel");
    }
    switch (m_compression) {
    case BI_RGB: break;
    case BI_RLE8:
        if (m_bitCount != 8)
            Invalid("RLE8 needs 8 bits per pixel");
        break;
    case BI_RLE4:
        if (m_bitCount != 4)
            Invalid("RLE4 needs 4 bits per pixel");
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (m_bitCount != 16 && m_bitCount != 32)
            Invalid("colour masks need 16 or 32 bits per pixel");
        break;
    default: Invalid("unsupported compression");
    }

    // m_height is 64-bit, so negating the most negative 32-bit height cannot overflow.
    if (m_height < 0) {
        if (m_compression == BI_RLE8 || m_compression == BI_RLE4)
            Invalid("compressed rows cannot be stored top-down");
        m_topDown = true;
        m_height = -m_height;
    }
    // A 0x0 file is accepted only as 24-bit uncompressed, which is what SaveToFile writes for an
    // empty bitmap.
    if (m_width == 0 && m_height == 0) {
        if (m_bitCount != 24 || m_compression != BI_RGB)
            Invalid("an empty bitmap of an unexpected kind");
        return;
    }
    if (m_width <= 0 || m_height <= 0)
        Invalid("the width or the height is not positive");
    // Caps the size before ReadRows or ReadRle touch the pixel data and before SetSize allocates.
    CheckPictureSize(static_cast<std::uint64_t>(m_width), static_cast<std::uint64_t>(m_height));

    // Colour masks: inside the header from the 52-byte header on, else right
    // behind the 40-byte header when the compression asks for them.
    if (m_compression == BI_BITFIELDS || m_compression == BI_ALPHABITFIELDS) {
        // Headers of 52 bytes or more hold the masks at offset 40, already inside the bytes
        // checked earlier. After a 40-byte header, three or four mask words follow, and
        // m_afterHeader moves past them so the palette and offset checks start behind them. Any
        // alpha mask is counted but not read.
        if (m_headerSize >= 52) {
            ReadMasks(h + 40);
        } else {
            const std::size_t count = m_compression == BI_ALPHABITFIELDS ? 4 : 3;
            if (m_size < m_afterHeader + count * 4)
                Invalid("the colour masks are cut short");
            ReadMasks(m_data + m_afterHeader);
            m_afterHeader += count * 4;
        }
    } else if (m_bitCount == 16) {
        // Without explicit masks, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8; the top
        // bits carry no colour.
        m_channels = {Channel::From(0x7C00, 16), Channel::From(0x03E0, 16), Channel::From(0x001F, 16)};
    } else if (m_bitCount == 32) {
        m_channels = {Channel::From(0xFF0000, 32), Channel::From(0x00FF00, 32), Channel::From(0x0000FF, 32)};
    }

    // Ensures that m_size - m_pixelOffset here, and m_pixelOffset - m_afterHeader in ReadPalette,
    // cannot underflow.
    if (m_pixelOffset < m_afterHeader || m_pixelOffset > m_size)
        Invalid("the pixel data offset lies outside the file");
    // m_imageSize later bounds the end of RLE data, so it must fit behind the pixel offset.
    if (m_imageSize > m_size - m_pixelOffset)
        Invalid("the image size runs past the end of the file");
}

// Reads the red, green and blue masks in that order; masks that overlap or are all zero are
// rejected.
void BitmapReader::ReadMasks(const std::uint8_t *at) {
    for (std::size_t i = 0; i < 3; ++i)
        m_channels[i] = Channel::From(U32(at + i * 4), static_cast<int>(m_bitCount));
    if ((m_channels[0].mask & m_channels[1].mask) || (m_channels[0].mask & m_channels[2].mask) ||
        (m_channels[1].mask & m_channels[2].mask))
        Invalid("the colour masks overlap");
    if ((m_channels[0].mask | m_channels[1].mask | m_channels[2].mask) == 0)
        Invalid("all colour masks are empty");
}

void BitmapReader::ReadPalette() {
    // Core palettes use 3-byte entries and the others 4-byte entries; each is read as blue, green,
    // red.
    const bool core = m_headerSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    std::size_t count = 0;
    if (m_bitCount <= 8) {
        // A full table has 2^bitCount entries, 16 for 4-bit pixels; m_colorsUsed 0 means a full
        // table.
        const std::size_t most = std::size_t(1) << m_bitCount;
        if (m_colorsUsed > most)
            Invalid("more colours than the pixels can address");
        count = m_colorsUsed == 0 ? most : m_colorsUsed;
    } else {
        // An optional palette for displays with few colours; it must still fit.
        count = m_colorsUsed;
    }
    // The table must fit between the headers and the pixel data. Above 8 bits the table is only
    // checked, never read.
    if (count > (m_pixelOffset - m_afterHeader) / entrySize)
        Invalid("the colour table runs into the pixel data");
    if (m_bitCount > 8)
        return;
    m_palette.resize(count);
    const std::uint8_t *p = m_data + m_afterHeader;
    for (std::size_t i = 0; i < count; ++i, p += entrySize)
        m_palette[i] = Rgb{p[0], p[1], p[2]};
}

void BitmapReader::ReadRows(TBitmap &out) {
    const std::uint64_t width = static_cast<std::uint64_t>(m_width);
    const std::uint64_t height = static_cast<std::uint64_t>(m_height);
    // Stored rows are padded to 32 bits: width 3 at 24 bits is 72 bits, (72+31)/32 = 3 words, so
    // 12 bytes.
    const std::uint64_t rowBytes = ((width * m_bitCount + 31) / 32) * 4;
    // The product is computed in 64 bits, and every stored row must lie inside the file.
    if (rowBytes * height > m_size - m_pixelOffset)
        Invalid("the pixel data is shorter than the header says");
    const int w = static_cast<int>(m_width);
    for (std::uint64_t row = 0; row < height; ++row) {
        const std::uint8_t *src = m_data + m_pixelOffset + row * rowBytes;
        // Bottom-up files store the lowest row first, so stored row 0 goes to y = height-1.
        const int y = static_cast<int>(m_topDown ? row : height - 1 - row);
        std::uint8_t *dst = out.ScanLine(y);
        switch (m_bitCount) {
        case 1:
        case 4:
        case 8: {
            const unsigned perByte = 8 / m_bitCount;
            const unsigned mask = (1u << m_bitCount) - 1;
            for (int x = 0; x < w; ++x) {
                // Pixels are packed from the high bits down: at 4 bits, x=0 uses shift 4 and x=1
                // uses shift 0; at 1 bit, x=0 uses shift 7.
                const unsigned shift = 8 - m_bitCount * (1 + static_cast<unsigned>(x) % perByte);
                const Rgb c = Colour((src[static_cast<unsigned>(x) / perByte] >> shift) & mask);
                dst[0] = c.b;
                dst[1] = c.g;
                dst[2] = c.r;
                dst += 3;
            }
            break;
        }
        // Stored 24-bit pixels already have the blue, green, red order; only w*3 bytes are copied,
        // so the file's row padding is dropped.
        case 24: std::memcpy(dst, src, static_cast<std::size_t>(w) * 3); break;
        case 16:
        case 32:
            for (int x = 0; x < w; ++x) {
                // Channel 2 (blue) goes to byte 0 and channel 0 (red) to byte 2, matching the Rgb
                // layout.
                const std::uint32_t pixel = m_bitCount == 16 ? U16(src + x * 2) : U32(src + x * 4);
                dst[0] = m_channels[2].Take(pixel);
                dst[1] = m_channels[1].Take(pixel);
                dst[2] = m_channels[0].Take(pixel);
                dst += 3;
            }
            break;
        }
    }
}

void BitmapReader::ReadRle(TBitmap &out) {
    // The data ends at m_imageSize when it is given, otherwise at the end of the file; ReadHeaders
    // ensured that this end lies inside the file.
    const std::size_t end = m_imageSize ? m_pixelOffset + m_imageSize : m_size;
    std::size_t at = m_pixelOffset;
    const bool rle4 = m_compression == BI_RLE4;
    const std::int64_t w = m_width;
    const std::int64_t h = m_height;
    std::int64_t x = 0;
    std::int64_t row = 0; // counted from the bottom
    // at never passes end, so end - at cannot underflow.
    auto need = [&](std::size_t n) {
        if (end - at < n)
            Invalid("the compressed data ends before the end-of-bitmap mark");
    };
    // Every pixel is bounds-checked. Rows are counted from the bottom, hence scan line h-1-row.
    auto put = [&](unsigned index) {
        if (row >= h || x >= w)
            Invalid("a compressed run reaches past the picture");
        const Rgb c = Colour(index);
        std::uint8_t *dst = out.ScanLine(static_cast<int>(h - 1 - row)) + x * 3;
        dst[0] = c.b;
        dst[1] = c.g;
        dst[2] = c.r;
        ++x;
    };
    for (;;) {
        if (at == end && row >= h)
            return; // every row is there; the end mark is missing but nothing is
        need(2);
        const unsigned count = m_data[at];
        const unsigned value = m_data[at + 1];
        at += 2;
        // An encoded run repeats value count times. In RLE4 it alternates the high and low
        // nibbles: count 5 with value 0x12 gives 1,2,1,2,1.
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return;
        // A move may land exactly on the right or top edge, but any pixel then put there is
        // rejected.
        case 2: // move right and up
            need(2);
            x += m_data[at];
            row += m_data[at + 1];
            at += 2;
            if (x > w || row > h)
                Invalid("a compressed move leaves the picture");
            break;
        default: { // a literal run of `value` pixels, padded to a word
            // Literal runs hold two pixels per byte in RLE4 and are padded to an even byte count.
            // RLE8 with 3 pixels takes 3 bytes, padded to 4; RLE4 with 5 pixels takes 3 bytes,
            // also padded to 4.
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t(1);
            need(padded);
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = m_data[at + (rle4 ? i / 2 : i)];
                put(rle4 ? ((i & 1) ? byte & 0x0F : byte >> 4) : byte);
            }
            at += padded;
            break;
        }
        }
    }
}

// The pixels of a large picture are taken in huge pages where the system
// offers them on request: a picture of tens of megabytes then takes its memory
// in a few dozen page faults, not in thousands, still as its rows are first
// written. Only whole pages inside the block are advised.
constexpr std::size_t kHugePagesFrom = std::size_t(8) << 20;

// begin is rounded up and end rounded down to page boundaries, which assumes the page size is a
// power of two. madvise's result is ignored, so the call is only a hint.
void AdviseHugePages(std::uint8_t *pixels, std::size_t size) {
    if (size < kHugePagesFrom)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(pixels) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(pixels) + size) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

// || short-circuits, so the product is computed only when both sides are within kMaxPictureSide.
void CheckPictureSize(std::uint64_t width, std::uint64_t height) {
    if (width > static_cast<std::uint64_t>(kMaxPictureSide) || height > static_cast<std::uint64_t>(kMaxPictureSide) ||
        width * height > kMaxPicturePixels) {
        throw EInvalidGraphic("The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels)");
    }
}

// Rows take 3 bytes per pixel padded to four bytes: width 5 gives 15, padded to 16. A zero width
// or height makes the bitmap empty. The old pixels are released only after the new block is
// allocated, so a failed allocation leaves the bitmap as it was.
void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0)
        throw EInvalidGraphic("Invalid picture size");
    CheckPictureSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (width == 0 || height == 0) {
        Clear();
        return;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t size = rowBytes * static_cast<std::size_t>(height);
    auto *pixels = static_cast<std::uint8_t *>(std::calloc(size, 1));
    if (!pixels)
        throw std::bad_alloc();
    AdviseHugePages(pixels, size);
    m_pixels.reset(pixels);
    m_size = size;
    m_width = width;
    m_height = height;
}

void TBitmap::FreePixels::operator()(std::uint8_t *pixels) const noexcept { std::free(pixels); }

// Both constructors delegate to the matching assignment operator.
TBitmap::TBitmap(const TBitmap &other) { *this = other; }

TBitmap::TBitmap(TBitmap &&other) noexcept { *this = std::move(other); }

// Makes a deep copy of m_size bytes, allocated before the old block is released, so bad_alloc
// leaves the target unchanged. An empty source clears the target.
TBitmap &TBitmap::operator=(const TBitmap &other) {
    if (this == &other)
        return *this;
    if (other.Empty()) {
        Clear();
        return *this;
    }
    auto *pixels = static_cast<std::uint8_t *>(std::malloc(other.m_size));
    if (!pixels)
        throw std::bad_alloc();
    std::memcpy(pixels, other.m_pixels.get(), other.m_size);
    m_pixels.reset(pixels);
    m_size = other.m_size;
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

// Leaves the source empty with zero size, so its destructor frees nothing.
TBitmap &TBitmap::operator=(TBitmap &&other) noexcept {
    if (this == &other)
        return *this;
    m_pixels = std::move(other.m_pixels);
    m_size = other.m_size;
    m_width = other.m_width;
    m_height = other.m_height;
    other.m_size = 0;
    other.m_width = other.m_height = 0;
    return *this;
}

void TBitmap::LoadFromMemory(const std::uint8_t *data, std::size_t size) { BitmapReader(data, size).Read(*this); }

// Decodes from the current position to the end of the stream, then moves the position to the end
// even if the bitmap used fewer bytes; if decoding throws, the position is unchanged.
void TBitmap::LoadFromStream(TMemoryStream &stream) {
    const std::size_t from = stream.Position();
    LoadFromMemory(stream.Memory() + from, stream.Size() - from);
    stream.SetPosition(stream.Size());
}

void TBitmap::LoadFromFile(const std::string &path) {
    // kMaxPictureFileSize caps the size of the file that is read into memory.
    const std::vector<std::uint8_t> bytes = ReadPictureFile(path, kMaxPictureFileSize);
    LoadFromMemory(bytes.data(), bytes.size());
}

void TBitmap::SaveToFile(const std::string &path) const {
    // m_size already includes the row padding. The pixels start at offset 54, right behind the two
    // headers, with no palette, and the positive height marks bottom-up rows.
    const std::uint32_t imageSize = static_cast<std::uint32_t>(m_size);
    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header{};
    header[0] = 'B';
    header[1] = 'M';
    Put32(&header[2], static_cast<std::uint32_t>(header.size()) + imageSize);
    Put32(&header[10], static_cast<std::uint32_t>(header.size()));
    std::uint8_t *info = &header[kFileHeaderSize];
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(m_width));
    Put32(info + 8, static_cast<std::uint32_t>(m_height));
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 16, BI_RGB);
    Put32(info + 20, imageSize);

    // Commit runs only after the header and every row have been written, so an exception skips it.
    TAtomicFileWriter writer(path);
    writer.Write(header.data(), header.size());
    // A bitmap file stores its rows bottom-up, padded exactly as ours are.
    for (int y = m_height - 1; y >= 0; --y)
        writer.Write(ScanLine(y), RowBytes());
    writer.Commit();
}

// The size is taken from fstat and checked before allocating. FdCloser closes the descriptor on
// every exit, including throws. The read loop retries on EINTR and stops early if the file shrank;
// bytes added after fstat are not read.
std::vector<std::uint8_t> ReadPictureFile(const std::string &path, std::size_t maxSize) {
    auto openError = [&](int err) { return FileOpenError(path, err); };
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        throw openError(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw openError(errno);
    // A negative st_size is refused along with an oversized one, so the cast to size_t below
    // cannot wrap.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxSize) {
        throw EInvalidGraphic("The picture file is too large");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw openError(errno);
        }
        if (n == 0)
            break; // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace platform
