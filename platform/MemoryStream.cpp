/*
 * Keeps the bytes in one vector with a read/write position that reads and writes both move.
 * Loading replaces the whole content and rewinds, while saving leaves the position as it is.
 */
#include "platform/MemoryStream.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

void TMemoryStream::Write(const void *data, std::size_t count) {
    if (count == 0)
        return;
    // Writing at position 8 of 10 bytes with a count of 5 grows the stream to 13; bytes before the
    // position are overwritten, not shifted.
    if (m_position + count > m_data.size())
        m_data.resize(m_position + count);
    std::memcpy(m_data.data() + m_position, data, count);
    m_position += count;
}

void TMemoryStream::Write(std::vector<std::uint8_t> &&bytes) {
    // An empty stream always has position 0, since Clear resets it and SetPosition clamps it to
    // the size.
    if (m_data.empty()) {
        m_data = std::move(bytes);
        m_position = m_data.size();
        return;
    }
    Write(bytes.data(), bytes.size());
}

std::size_t TMemoryStream::Read(void *data, std::size_t count) {
    // SetPosition keeps the position within the size, so the subtraction cannot wrap; at the end 0
    // bytes are read.
    const std::size_t n = std::min(count, m_data.size() - m_position);
    if (n)
        std::memcpy(data, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void TMemoryStream::LoadFromFile(const std::string &path) {
    std::string bytes;
    // The content is replaced only after the whole file was read, so a failure leaves the stream
    // as it was.
    if (!ReadRegularFile(path, bytes)) {
        throw FileOpenError(path, errno);
    }
    m_data.assign(bytes.begin(), bytes.end());
    m_position = 0;
}

void TMemoryStream::SaveToFile(const std::string &path) const {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char *>(m_data.data()), m_data.size()));
}

} // namespace platform
