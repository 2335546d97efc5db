/*
 * Decides whether a file name taken from a URL may be written into the program folder, first by
 * its text and then by what already lies on disk under that name.
 */
#include "shared/LocalPictureName.h"

#include "platform/TextCase.h"

#include "shared/ShareMisc.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

using platform::LowerCase;

namespace {

bool EndsWith(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool IsRefusedPictureName(const std::string &folder, const std::string &name) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return true;
    // Lower case makes "Muralto.XML" match as "muralto.xml" does.
    const std::string lower = LowerCase(name);
    for (const char *own :
         {"muralto.xml", "wallpaper.bmp", "muralto.hlp", "muralto", "trayvo", "muralto.exe", "trayvo.exe"})
        if (lower == own)
            return true;
    // rfind at position 0 tests for a prefix: "lang_de.xml" is refused, "mylang.xml" is not.
    if ((lower.rfind("lang", 0) == 0 && EndsWith(lower, ".xml")) || EndsWith(lower, ".mrl"))
        return true;
    // A program or library of the folder.
    struct stat st {};
    const std::string path = folder + name;
    // A name with no file yet, or one stat cannot read, passes; only an existing regular file with
    // any execute bit set is refused.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

std::string LocalPictureFile(const std::string &folder, const std::string &url) {
    const std::string name = ExtractUrlFileName(url);
    return IsRefusedPictureName(folder, name) ? std::string() : folder + name;
}
