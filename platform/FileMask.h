#pragma once
// A file mask of the platform's file list: patterns with "*" and "?"
// separated by ";" ("*.bmp;*.jpg;*.jpeg"). Names are matched without regard
// to letter case, so "PHOTO.JPG" matches "*.jpg".

#include <string>
#include <vector>

namespace platform {

class TFileMask {
public:
    explicit TFileMask(const std::string &mask = "*.*");

    bool Matches(const std::string &fileName) const;
    const std::string &Text() const { return m_text; }

private:
    std::string m_text;
    std::vector<std::u32string> m_patterns; // case-folded
};

} // namespace platform
