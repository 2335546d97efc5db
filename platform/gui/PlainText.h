#pragma once
// The one place where texts reach the widgets. Texts from files, the site, a
// language file or the user are shown as plain text, never as HTML (so no
// markup is rendered and no link in them can be opened), and the line breaks
// the message lines use (a lone CR, CR LF or LF) all break the line.

#include <QString>

#include <string>

class QLabel;
class QWidget;

namespace platform {

// CR LF and a lone CR become LF, which every Qt widget breaks a line at.
std::string WithLineBreaks(const std::string &text);

// The UTF-8 text, with its line breaks made LF, as a QString.
QString DisplayText(const std::string &text);

// Shows the text in the label as plain text.
void SetPlainText(QLabel *label, const std::string &text);
// Makes an existing label show its texts as plain text from now on.
void MakePlain(QLabel *label);

// Sets a tool tip that shows the text as it is. Qt takes any tool tip that
// looks like HTML as HTML; such a text is handed over escaped instead.
void SetPlainToolTip(QWidget *widget, const std::string &text);
QString PlainToolTip(const std::string &text);

} // namespace platform
