#pragma once
// Image-set files just beyond the limits both programs share, each with the
// end of the reason its refusal gives: one table for both programs' tests.

#include "shared/ImageSetFile.h"

#include <string>
#include <vector>

namespace testing_support {

struct TOversizedImageSet {
    const char *name;
    std::string bytes;
    const char *reason;
};

// firstEntry is the ordinary entry before the overlong line.
inline std::vector<TOversizedImageSet> OversizedImageSets(const std::string &firstEntry) {
    return {
        {"file", std::string(MaxImageSetFileSize + 1, 'x'), "ele tem mais de 32 MB."},
        {"line", "1|" + firstEntry + "\r\n1|/" + std::string(MaxImageSetLineLength - 2, 'a') + "\r\n",
         "a linha 2 tem mais de 8192 caracteres."},
    };
}

} // namespace testing_support
