#pragma once
// Saves that never leave a half file: the bytes go to a temporary file in the
// same folder, are flushed, and the file is renamed over the old one.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Raises EFCreateError (with the last error set) when the file cannot be written;
// the old file is then left as it was.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

// The same for a file written piece by piece (a large bitmap is written row by
// row instead of being copied into one block first). Nothing replaces the old
// file until Commit; a writer destroyed without Commit removes its temporary file.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(std::string path); // raises EFCreateError
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter &) = delete;
    TAtomicFileWriter &operator=(const TAtomicFileWriter &) = delete;

    void Write(const void *data, std::size_t count); // raises EFCreateError
    void Commit();                                   // raises EFCreateError

private:
    void Flush();
    [[noreturn]] void Fail(int err);

    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    std::string m_buffer;
};

} // namespace platform
