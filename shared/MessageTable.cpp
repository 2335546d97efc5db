#include "shared/MessageTable.h"

#include <cctype>

TMessageTable::TMessageTable(const std::vector<std::string> &builtIn) : m_builtIn(builtIn), m_lines(builtIn) {}

std::string TMessageTable::Line(int n) const {
    if (n < 0 || n >= Count())
        return {};
    return m_lines[static_cast<std::size_t>(n)];
}

bool TMessageTable::Overwrite(int i, const std::string &text) {
    if (i < 0 || i >= Count())
        return false;
    const auto index = static_cast<std::size_t>(i);
    if (!SamePlaceholders(m_builtIn[index], text))
        return false;
    m_lines[index] = text;
    return true;
}

void TMessageTable::Translate(const std::vector<std::string> &lines) {
    for (std::size_t i = 0; i < lines.size() && i < m_lines.size(); ++i)
        Overwrite(static_cast<int>(i), lines[i]);
}

std::string Placeholders(const std::string &line) {
    std::string kinds;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%')
            continue;
        if (i + 1 >= line.size()) {
            kinds += '?';
            break;
        }
        const char directive = static_cast<char>(std::tolower(static_cast<unsigned char>(line[++i])));
        if (directive == '%')
            continue;
        kinds += (directive == 's' || directive == 'd') ? directive : '?';
    }
    return kinds;
}

bool SamePlaceholders(const std::string &builtIn, const std::string &translated) {
    const std::string expected = Placeholders(builtIn);
    return expected.find('?') == std::string::npos && Placeholders(translated) == expected;
}
