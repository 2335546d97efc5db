#pragma once
// Where the texts of a language file go in the console's main window: one
// table of (element, item, target object name), applied by object name.

#include <cstddef>
#include <string>
#include <vector>

class IXMLApplangType;

// The element of `applang/main` a text comes from.
enum class TLangSource {
    FileCaption,    // menu/file, attribute "Caption"
    FileLine,       // menu/file, item
    BrowserCaption, // menu/browser, attribute "caption"
    BrowserLine,    // menu/browser, item
    HelpCaption,    // menu/help, attribute "caption"
    HelpLine,       // menu/help, item
    MenuSetup,      // menu/setup, text
    MenuApply,      // menu/apply, text
    MenuTheme,      // menu/theme, text
    PopupLine,      // menupopup, item
    ToolbarHint,    // toolbar_hint, item: the target's hint
};

struct TLangTarget {
    TLangSource source;
    int item; // the item of a list; 0 for the others
    const char *target;
};

// Every text the console takes from a language file, in the order applied.
const std::vector<TLangTarget> &ConsoleLanguageTargets();

// The text of one row; raises when the document does not hold the item.
std::string LanguageText(IXMLApplangType &document, const TLangTarget &row);

// The first maxLines items of main/textlines, in order; the items after them
// are not read.
std::vector<std::string> LanguageMessageLines(IXMLApplangType &document, std::size_t maxLines);
