#pragma once
// A temporary folder removed with its contents when the object goes.

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &Path() const { return m_path; }
    // The folder with a trailing separator.
    std::string Folder() const { return m_path.string() + "/"; }
    std::string File(const std::string &name) const { return (m_path / name).string(); }

    void Write(const std::string &name, const std::string &bytes) const;
    std::string Read(const std::string &name) const;

private:
    std::filesystem::path m_path;
};

} // namespace testing_support
