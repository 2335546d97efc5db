#pragma once
// The console's numbered table of message lines. Code names a message only by
// its line number; a language file replaces the whole table.

#include <string>
#include <vector>

class TMessageTable {
public:
    TMessageTable();

    // The text of line n; empty at or past the end.
    std::string Line(int n) const;
    int Count() const { return static_cast<int>(m_lines.size()); }

    // The table is edited only as a whole: emptied, then one line per text.
    void Clear() { m_lines.clear(); }
    void Append(const std::string &line) { m_lines.push_back(line); }

    static const std::vector<std::string> &BuiltIn();

private:
    std::vector<std::string> m_lines;
};
