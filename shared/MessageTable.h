#pragma once
// A program's numbered table of message lines. Code names a message only by
// its line number; each program brings its own built-in lines.
//
// A language file overwrites the table line by line. Message lines are
// formatted with arguments their users supply, so a translated line is taken
// only when it carries the same placeholders in the same order as the built-in
// line it replaces; otherwise the built-in line stays. Lines past the end of a
// shorter list keep their built-in texts; items past the end of the table
// change nothing.

#include <string>
#include <vector>

class TMessageTable {
public:
    explicit TMessageTable(const std::vector<std::string> &builtIn);

    // The text of line n; empty at or past the end.
    std::string Line(int n) const;
    int Count() const { return static_cast<int>(m_lines.size()); }

    // Overwrites line i with text when the placeholder rule allows it; true
    // when the line took the text.
    bool Overwrite(int i, const std::string &text);
    // Overwrites the lines from 0 on with the items of a translated list.
    void Translate(const std::vector<std::string> &lines);
    // Back to the built-in texts.
    void Reset() { m_lines = m_builtIn; }

    const std::vector<std::string> &BuiltIn() const { return m_builtIn; }

private:
    std::vector<std::string> m_builtIn;
    std::vector<std::string> m_lines;
};

// The placeholders of a message line in order, one letter each ('s' text, 'd'
// integer, either case), "%%" skipped. A directive the formatter does not know
// (or a "%" at the very end) gives '?', which matches nothing a built-in line holds.
std::string Placeholders(const std::string &line);
// A translated line may stand for the built-in one.
bool SamePlaceholders(const std::string &builtIn, const std::string &translated);
