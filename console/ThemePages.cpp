/*
 * Builds the Themes menu's names and captions and each theme's page address. The name is escaped
 * as in the settings text, folded the way the site names its pages, then percent-encoded as one
 * path segment.
 */
#include "console/ThemePages.h"

#include "platform/net/WebAddress.h"
#include "shared/xml_def.h"

#include <array>
#include <utility>

std::vector<std::string> ThemeNamesOf(IXMLLinesType &lines) {
    std::vector<std::string> names = platform::ItemTexts(lines, MaxThemes);
    std::erase(names, std::string());
    return names;
}

std::string ThemeCaption(const std::string &name) {
    std::string caption;
    for (char c : name) {
        caption += c;
        if (c == '&')
            caption += '&';
    }
    return caption;
}

std::string FoldThemeText(const std::string &text) {
    // UTF-8 forms of the accented letters and their plain letters.
    static const std::array<std::pair<const char *, char>, 36> accents = {{
        {"ã", 'a'}, {"â", 'a'}, {"á", 'a'}, {"à", 'a'}, {"Ã", 'a'}, {"Â", 'a'}, {"Á", 'a'}, {"À", 'a'}, {"é", 'e'},
        {"è", 'e'}, {"ê", 'e'}, {"É", 'e'}, {"È", 'e'}, {"Ê", 'e'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"Í", 'i'},
        {"Ì", 'i'}, {"Î", 'i'}, {"õ", 'o'}, {"ô", 'o'}, {"ó", 'o'}, {"ò", 'o'}, {"Õ", 'o'}, {"Ô", 'o'}, {"Ó", 'o'},
        {"Ò", 'o'}, {"û", 'u'}, {"ú", 'u'}, {"ù", 'u'}, {"Û", 'u'}, {"Ú", 'u'}, {"Ù", 'u'}, {"ç", 'c'}, {"Ç", 'c'},
    }};
    std::string folded;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            folded += static_cast<char>(c - 'A' + 'a');
            ++i;
            continue;
        }
        // An "&" is dropped wherever it stands, so an escaped "&amp;" folds to "amp;".
        if (c == '&') {
            ++i;
            continue;
        }
        if (c == ' ') {
            folded += '_';
            ++i;
            continue;
        }
        // Each accent form is compared as a byte sequence at position i, so a multi-byte UTF-8
        // letter is consumed whole; other bytes are copied one at a time.
        bool replaced = false;
        for (const auto &[form, plain] : accents) {
            const std::string_view f(form);
            if (text.compare(i, f.size(), f) == 0) {
                folded += plain;
                i += f.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            folded += c;
            ++i;
        }
    }
    return folded;
}

std::string EscapedThemeName(const std::string &name) {
    std::string escaped;
    for (char c : name) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string ThemePageAddress(const std::string &location, const std::string &name, const std::string &document) {
    // Escaping comes before folding, so "Sol & Mar" gives "sol_amp;_mar". Only the name is
    // percent-encoded, so location and document keep their slashes.
    return FoldThemeText(location) + platform::PercentEncode(FoldThemeText(EscapedThemeName(name)), "-._~;") + "/" +
           FoldThemeText(document);
}
