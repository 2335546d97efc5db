#pragma once
// A growable in-memory byte stream with a position, used as a download buffer.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TMemoryStream {
public:
    void Clear() {
        m_data.clear();
        m_position = 0;
    }
    std::size_t Size() const { return m_data.size(); }
    std::size_t Position() const { return m_position; }
    void SetPosition(std::size_t position) { m_position = position > m_data.size() ? m_data.size() : position; }

    void Write(const void *data, std::size_t count);
    // Writes the bytes at the position; an empty stream takes them over
    // without copying them.
    void Write(std::vector<std::uint8_t> &&bytes);
    std::size_t Read(void *data, std::size_t count);

    const std::uint8_t *Memory() const { return m_data.data(); }
    const std::vector<std::uint8_t> &Bytes() const { return m_data; }

    void LoadFromFile(const std::string &path);     // raises EFOpenError
    void SaveToFile(const std::string &path) const; // raises EFCreateError; writes a temporary file and renames it

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

} // namespace platform
