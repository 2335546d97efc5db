#pragma once
// Makes a file (or folder) one that a program can only read, for the lifetime
// of the object: immutable (chattr +i) when the tests run as root, whom file
// modes do not stop; without write permission otherwise. Restores it when it
// goes.

#include <string>

namespace testing_support {

class ScopedReadOnlyFile {
public:
    explicit ScopedReadOnlyFile(std::string file);
    ~ScopedReadOnlyFile();
    ScopedReadOnlyFile(const ScopedReadOnlyFile &) = delete;
    ScopedReadOnlyFile &operator=(const ScopedReadOnlyFile &) = delete;

    // False when the file system offers no way to do it here.
    bool Done() const { return m_done; }

private:
    std::string m_file;
    bool m_immutable = false;
    bool m_done = false;
    unsigned m_mode = 0; // the permissions it had
};

} // namespace testing_support
