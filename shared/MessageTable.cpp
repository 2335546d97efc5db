/*
 * Keeps the built-in lines and the current lines side by side. Each translated line is judged by
 * scanning its percent signs: PercentAt classifies one sign, Placeholders lists the directives,
 * and WithLiteralPercents doubles the stray signs so the formatter prints them. Reset simply
 * copies the built-in lines back.
 */
#include "shared/MessageTable.h"

#include <cctype>
#include <string_view>

TMessageTable::TMessageTable(const std::vector<std::string> &builtIn) : m_builtIn(builtIn), m_lines(builtIn) {}

std::string TMessageTable::Line(int n) const {
    if (n < 0 || n >= Count())
        return {};
    return m_lines[static_cast<std::size_t>(n)];
}

bool TMessageTable::Overwrite(int i, const std::string &text) {
    if (i < 0 || i >= Count() || text.empty())
        return false;
    const auto index = static_cast<std::size_t>(i);
    // Checked against the built-in line, never the current one, so an earlier translation does not
    // change which rule applies.
    const std::string &builtIn = m_builtIn[index];
    if (!IsFormatLine(builtIn)) {
        // Shown as it stands: any text will do.
        m_lines[index] = text;
        return true;
    }
    if (!SamePlaceholders(builtIn, text))
        return false;
    // Stored with stray signs doubled: "50%)" becomes "50%%)", while "%s" is kept.
    m_lines[index] = WithLiteralPercents(text);
    return true;
}

void TMessageTable::Translate(const std::vector<std::string> &lines) {
    // Refusals are ignored: a refused item leaves its line as it was.
    for (std::size_t i = 0; i < lines.size() && i < m_lines.size(); ++i)
        Overwrite(static_cast<int>(i), lines[i]);
}

namespace {

// What a "%" at position i of a line starts: "%%", a directive (a letter,
// after any width, precision or index marks, as "%s", "%5d", "%0:s"), or a
// percent sign that stands for itself ("50%)", "100%" at the end, "5% off").
struct PercentSign {
    enum { Escaped, Directive, Literal } kind;
    char letter;        // the directive's letter in lower case, '?' with marks
    std::size_t length; // of the sequence
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

PercentSign PercentAt(const std::string &line, std::size_t i) {
    // Tested before the marks, so "%%d" is an escape followed by a plain "d".
    if (i + 1 < line.size() && line[i + 1] == '%')
        return {PercentSign::Escaped, 0, 2};
    std::size_t j = i + 1;
    while (j < line.size() && std::string_view("0123456789:.*-").find(line[j]) != std::string_view::npos)
        ++j;
    if (j < line.size() && IsAsciiLetter(line[j])) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(line[j])));
        // Any mark turns the letter into '?': "%5d" gives '?', "%d" gives 'd'.
        return {PercentSign::Directive, j == i + 1 ? letter : '?', j + 1 - i};
    }
    // Length 1, so the scan goes on right after the sign: in "100% off" it continues at the blank.
    return {PercentSign::Literal, 0, 1};
}

} // namespace

bool IsFormatLine(const std::string &builtIn) { return builtIn.find('%') != std::string::npos; }

std::string Placeholders(const std::string &line) {
    std::string kinds;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != '%') {
            ++i;
            continue;
        }
        const PercentSign sign = PercentAt(line, i);
        if (sign.kind == PercentSign::Directive)
            kinds += (sign.letter == 's' || sign.letter == 'd') ? sign.letter : '?';
        i += sign.length;
    }
    return kinds;
}

bool SamePlaceholders(const std::string &builtIn, const std::string &translated) {
    const std::string expected = Placeholders(builtIn);
    // A built-in line holding '?' can never be replaced, even by an identical text.
    return expected.find('?') == std::string::npos && Placeholders(translated) == expected;
}

std::string WithLiteralPercents(const std::string &line) {
    std::string out;
    out.reserve(line.size() + 8);
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != '%') {
            out += line[i++];
            continue;
        }
        const PercentSign sign = PercentAt(line, i);
        if (sign.kind == PercentSign::Literal)
            out += '%';
        // The original sequence is copied after any added sign, so escapes and directives pass
        // unchanged.
        out.append(line, i, sign.length);
        i += sign.length;
    }
    return out;
}
