#pragma once
// Version resources. Each program compiles its version block in and registers it
// at start-up; the queries below then answer for the running program file with
// that block (its file version and its string table). A program that registers
// nothing has no version resource.

#include <map>
#include <optional>
#include <string>

namespace platform {

struct VersionResource {
    std::string fileVersion;                                                  // e.g. "2.0.3.10"
    std::map<std::string, std::map<std::string, std::string>> stringFileInfo; // block -> key -> value
};

void RegisterVersionResource(const VersionResource *resource);

class TVersionInfo {
public:
    // Size of the version information of a program file; 0 when it has none.
    static std::size_t GetFileVersionInfoSize(const std::string &programFile);
    // The version information of a program file; empty when it has none.
    static std::optional<TVersionInfo> GetFileVersionInfo(const std::string &programFile);

    // Queries a value such as "\StringFileInfo\041604E4\FileVersion"; keys match
    // without regard to letter case.
    std::optional<std::string> VerQueryValue(const std::string &subBlock) const;

private:
    explicit TVersionInfo(const VersionResource &resource) : m_resource(resource) {}
    VersionResource m_resource;
};

} // namespace platform
