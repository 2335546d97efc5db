#pragma once
// Saves that never leave a half file: the bytes go to a temporary file in the
// same folder, are flushed, and the file is renamed over the old one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A save through a symbolic link saves the file the link leads to: the
// temporary file is made beside that file and renamed over it, and the link
// stays. A file its owner made read-only is never replaced (EFCreateError,
// access denied).
//
// Raises EFCreateError (with the last error set) when the file cannot be written;
// the old file is then left as it was.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

// The file a save of path writes: the end of its chain of symbolic links.
std::string SaveTarget(const std::string &path);

// Removes the temporary files that saves of these files left behind when their
// program was killed, whatever their age, and no other file: the name of a
// save's temporary file carries a mark of its own (".~muralto-" and six
// characters), so a user's copy ("muralto.xml.backup", ".bak", ".123456") stays. A temporary file still being written
// by a running save (of this or another program) is left alone: the save holds
// a lock on it. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::vector<std::string> &files);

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
