#pragma once
// A decoded picture held as 24-bit rows, top row first, blue-green-red per
// pixel, each row padded to four bytes as a Windows bitmap stores it.

#include <cstdint>
#include <vector>

namespace platform {

class TBitmap {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(m_width) * 3 + 3) & ~std::size_t(3); }

    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
        m_pixels.assign(RowBytes() * static_cast<std::size_t>(height), 0);
    }
    void Clear() { m_width = m_height = 0; m_pixels.clear(); m_pixels.shrink_to_fit(); }

    std::uint8_t *ScanLine(int y) { return m_pixels.data() + RowBytes() * static_cast<std::size_t>(y); }
    const std::uint8_t *ScanLine(int y) const { return m_pixels.data() + RowBytes() * static_cast<std::size_t>(y); }
    std::size_t ByteSize() const { return m_pixels.size(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace platform
