// The theme names of the settings document: the limit of the Themes menu
// counts every line, empty ones included, and no line past it is read.

#include "console/ThemePages.h"

#include "platform/XMLDoc.h"
#include "shared/xml_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The theme names read from a list of these lines; the document is loaded
// without the settings file's size limit, so that the list can be long.
std::vector<std::string> NamesOf(const std::vector<std::string> &lines) {
    std::string xml = "<muralto><themes><lines>";
    for (const std::string &line : lines)
        xml += line.empty() ? "<line/>" : "<line>" + line + "</line>";
    xml += "</lines></themes></muralto>";
    auto root = platform::TXMLDocument::LoadFromXML(xml)->GetDocBinding<TXMLMuraltoType>("muralto");
    return ThemeNamesOf(*root->Get_Themes()->Get_Lines());
}

std::vector<std::string> Numbered(const std::string &prefix, std::size_t n) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

} // namespace

TEST(ThemeNames, EveryLineCountsTowardTheLimit) {
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        std::vector<std::string> names;
    };
    std::vector<std::string> emptyThenOne(80000, "");
    emptyThenOne.push_back("Praias");
    std::vector<std::string> emptyAtTheEdge(MaxThemes - 1, "");
    emptyAtTheEdge.insert(emptyAtTheEdge.end(), {"Praias", "Serras"});
    const std::vector<std::string> many = Numbered("T", MaxThemes + 100);
    const Case cases[] = {
        {"empty lines between names", {"Praias", "", "Serras"}, {"Praias", "Serras"}},
        {"80000 empty lines before a name", emptyThenOne, {}},
        {"the last line within the limit", emptyAtTheEdge, {"Praias"}},
        {"more names than the limit", many, Numbered("T", MaxThemes)},
        {"no lines", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NamesOf(c.lines), c.names) << c.name;
}
