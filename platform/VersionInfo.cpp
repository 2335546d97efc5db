/*
 * Keeps one registered version resource behind an atomic pointer and answers version queries from
 * it, but only for the running program's own file. RegisterVersionResource must run before the
 * queries, or they report no version information. GetFileVersionInfo copies the resource into a
 * TVersionInfo. VerQueryValue then splits a "\StringFileInfo\<block>\<key>" path and looks up
 * block and key without regard to case.
 */
#include "platform/VersionInfo.h"

#include "platform/TextCase.h"

#include "platform/AppPath.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace platform {

namespace {

// Null until a program registers its block; atomic so that registration and queries on other
// threads each see a whole pointer.
std::atomic<const VersionResource *> g_resource{nullptr};

const VersionResource *ResourceOf(const std::string &programFile) {
    const VersionResource *resource = g_resource.load();
    // The name must equal ProgramFile() exactly, as a case-sensitive string comparison; any other
    // file has no version resource.
    if (!resource || programFile != ProgramFile())
        return nullptr;
    return resource;
}

} // namespace

void RegisterVersionResource(const VersionResource *resource) { g_resource.store(resource); }

std::size_t TVersionInfo::GetFileVersionInfoSize(const std::string &programFile) {
    const VersionResource *resource = ResourceOf(programFile);
    if (!resource)
        return 0;
    std::size_t size = resource->fileVersion.size() + 1;
    for (const auto &[block, values] : resource->stringFileInfo)
        for (const auto &[key, value] : values)
            size += block.size() + key.size() + value.size() + 3;
    return size;
}

std::optional<TVersionInfo> TVersionInfo::GetFileVersionInfo(const std::string &programFile) {
    const VersionResource *resource = ResourceOf(programFile);
    if (!resource)
        return std::nullopt;
    return TVersionInfo(*resource);
}

std::optional<std::string> TVersionInfo::VerQueryValue(const std::string &subBlock) const {
    // "\StringFileInfo\<block>\<key>"
    const std::string prefix = "\\StringFileInfo\\";
    // The path must be longer than the prefix. The prefix itself matches without regard to case.
    if (subBlock.size() <= prefix.size() || !SameText(subBlock.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string rest = subBlock.substr(prefix.size());
    const auto sep = rest.find('\\');
    if (sep == std::string::npos)
        return std::nullopt;
    const std::string block = rest.substr(0, sep);
    // Only the first backslash separates the block from the key, so "\StringFileInfo\A\B\C" looks
    // up key "B\C" in block "A".
    const std::string key = rest.substr(sep + 1);
    // The map is ordered by exact case, so every block is compared with SameText. If a matching
    // block lacks the key, the search goes on to later blocks.
    for (const auto &[b, values] : m_resource.stringFileInfo) {
        if (!SameText(b, block))
            continue;
        for (const auto &[k, value] : values)
            if (SameText(k, key))
                return value;
    }
    return std::nullopt;
}

} // namespace platform
