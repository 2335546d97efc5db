/*
 * Creates a uniquely named folder under the system temporary folder, and removes it recursively on
 * destruction. Write and Read move whole files by name within it.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "muralto-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so tmpl then holds the created path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::Write(const std::string &name, const std::string &bytes) const {
    // An existing file is truncated. Read gives an empty string for a missing file.
    std::ofstream out(File(name), std::ios::binary);
    out << bytes;
}

std::string TempDir::Read(const std::string &name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testing_support
