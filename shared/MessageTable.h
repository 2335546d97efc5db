#pragma once
// A program's numbered table of message lines. Code names a message only by
// its line number; each program brings its own built-in lines.
//
// A language file overwrites the table line by line; a text that it lacks or
// gives empty keeps the built-in line. A line whose built-in text holds no
// "%" is shown as it stands and takes any translated text. The other lines
// are format texts that their users fill with arguments: a translated line is
// taken only when it carries the same directives in the same order as the
// built-in line, and a "%" in it that starts no directive ("50%)", "100%")
// is kept as a percent sign. Lines past the end of a shorter list keep their
// built-in texts; items past the end of the table change nothing.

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

// A built-in line that its users format: one that holds a "%".
bool IsFormatLine(const std::string &builtIn);
// The directives of a message line in order, one letter each ('s' text, 'd'
// integer, either case). "%%" and a "%" that starts no directive (one not
// followed by a letter) are no directives. A directive the formatter does not
// know ("%x", "%5d") gives '?', which matches nothing a built-in line holds.
std::string Placeholders(const std::string &line);
// A translated line may stand for the built-in format line.
bool SamePlaceholders(const std::string &builtIn, const std::string &translated);
// The line as a format text that shows each "%" starting no directive as it
// is: such a sign is doubled.
std::string WithLiteralPercents(const std::string &line);
