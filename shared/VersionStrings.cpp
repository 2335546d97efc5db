/*
 * Builds a version block from fixed product values plus each program's description and file name,
 * and registers it with the platform. It also fills FileDescriptor by querying the version info of
 * the running program file key by key. RegisterProgramVersion keeps its block in a function-local
 * static, so the registered pointer stays valid after the call returns.
 */
#include "shared/VersionStrings.h"

#include "shared/ShareMisc.h"

#include "platform/AppPath.h"
#include "platform/VersionInfo.h"

#include <memory>

// Index i here and index i of the fields array in ReadVersionStrings must name the same field;
// both hold exactly 10 entries.
const std::array<const char *, 10> VersionKeys = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};

namespace {

// Serves both as the block's fixed version and as its FileVersion string, so the two always agree.
const char *const kFileVersion = "2.0.3.10";
const char *const kCompany = "Quendrix\xC2\xAE";

} // namespace

// A second call registers the new block before the assignment below frees the previous one, so a
// registered pointer is never left dangling in between.
void RegisterProgramVersion(const std::string &description, const std::string &fileName) {
    // The registered block must outlive every query: it lives until the end.
    static std::unique_ptr<platform::VersionResource> resource;
    // The string table key here must match the one ReadVersionStrings queries, or every value
    // reads back empty.
    auto block =
        std::make_unique<platform::VersionResource>(platform::VersionResource{kFileVersion,
                                                                              {{"041604E4",
                                                                                {
                                                                                    {"CompanyName", kCompany},
                                                                                    {"FileDescription", description},
                                                                                    {"FileVersion", kFileVersion},
                                                                                    {"InternalName", fileName},
                                                                                    {"LegalCopyright", kCompany},
                                                                                    {"LegalTrademarks", kCompany},
                                                                                    {"OriginalFilename", fileName},
                                                                                    {"ProductName", "Muralto"},
                                                                                    {"ProductVersion", "2.0"},
                                                                                    {"Comments", ""},
                                                                                }}}});
    platform::RegisterVersionResource(block.get());
    // Ownership passes to the static only after registration; the raw pointer given above stays
    // valid because the heap object does not move.
    resource = std::move(block);
}

void ReadVersionStrings(const std::string &versionWord) {
    const std::string program = platform::ProgramFile();
    // A size of zero means the file carries no version info, and FileDescriptor keeps its earlier
    // values.
    if (platform::TVersionInfo::GetFileVersionInfoSize(program) == 0)
        return;
    const auto info = platform::TVersionInfo::GetFileVersionInfo(program);
    if (!info)
        return;
    // Pointers into FileDescriptor, in VersionKeys order, so one loop can fill all ten fields.
    std::array<std::string *, 10> fields = {&FileDescriptor.CompanyName,      &FileDescriptor.FileDescription,
                                            &FileDescriptor.FileVersion,      &FileDescriptor.InternalName,
                                            &FileDescriptor.LegalCopyright,   &FileDescriptor.LegalTradeMarks,
                                            &FileDescriptor.OriginalFileName, &FileDescriptor.ProductName,
                                            &FileDescriptor.ProductVersion,   &FileDescriptor.Comments};
    for (std::size_t i = 0; i < VersionKeys.size(); ++i) {
        // A key absent from the table reads as the empty string instead of failing the whole read.
        const std::string value =
            info->VerQueryValue(std::string("\\StringFileInfo\\041604E4\\") + VersionKeys[i]).value_or("");
        *fields[i] = std::string(VersionKeys[i]) == "FileVersion" ? versionWord + " " + value : value;
    }
}
