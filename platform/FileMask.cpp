/*
 * Splits the mask once into trimmed, case-folded patterns, then tests each name against them with
 * a backtracking wildcard match. Both sides are folded to UCS-4 code points, so "?" stands for one
 * character and not one byte, and letter case is ignored beyond ASCII too.
 */
#include "platform/FileMask.h"

#include <QList>
#include <QString>

namespace platform {

namespace {

std::u32string Folded(const std::string &text) {
    const QList<uint> ucs4 = QString::fromStdString(text).toCaseFolded().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// "*" any run of characters, "?" one character; "*.*" means every file, also
// names without a dot.
bool Match(const std::u32string &pattern, const std::u32string &name) {
    // Only a whole pattern of "*.*" is taken as every file; a "*.*" within a longer pattern still
    // needs a dot in the name.
    if (pattern == U"*.*" || pattern == U"*")
        return true;
    std::size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            // On a mismatch the last star takes one more character: for "*.jpg" against "a.jpg",
            // "." first fails on "a", then the star takes "a" and ".jpg" matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

TFileMask::TFileMask(const std::string &mask) : m_text(mask) {
    std::size_t start = 0;
    // The "<=" also visits the part after the last ";"; an empty mask yields no pattern and so
    // matches no name.
    while (start <= mask.size()) {
        const std::size_t end = std::min(mask.find(';', start), mask.size());
        std::string part = mask.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty())
            m_patterns.push_back(Folded(part));
        start = end + 1;
    }
}

bool TFileMask::Matches(const std::string &fileName) const {
    const std::u32string name = Folded(fileName);
    for (const std::u32string &pattern : m_patterns)
        if (Match(pattern, name))
            return true;
    return false;
}

} // namespace platform
