#pragma once
// The Themes menu's data: the theme names of the settings document and the
// address of a theme's page on the site.

#include <cstddef>
#include <string>
#include <vector>

class IXMLLinesType;

// At most this many themes make the menu.
constexpr std::size_t MaxThemes = 500;

// The text of each of the first MaxThemes `line` items of themes/lines, in
// order; an empty line is no theme but counts toward the limit, and the lines
// after the limit are not read.
std::vector<std::string> ThemeNamesOf(IXMLLinesType &lines);

// A theme name as a menu caption: "&" shows as itself instead of marking a
// shortcut letter.
std::string ThemeCaption(const std::string &name);

// The site's folding of theme addresses: letters A to Z in lower case, every
// "&" removed, blanks as "_", and the accented letters of Portuguese (either
// case) as their plain lower-case letter; other letters stay.
std::string FoldThemeText(const std::string &text);

// A theme name as the settings document's text holds it: "&", "<" and ">" in
// their escaped forms ("&amp;", "&lt;", "&gt;").
std::string EscapedThemeName(const std::string &name);

// location + name + "/" + document, folded; the name is taken in its escaped
// form, so "&" leaves "amp;" in the address as the site names its pages. The
// name's path segment is percent-encoded after folding (";" stays), so that no
// letter of a name can change the shape of the address.
std::string ThemePageAddress(const std::string &location, const std::string &name, const std::string &document);
