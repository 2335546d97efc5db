#pragma once
// Texts of a language file put on the widgets of both programs. A text that
// the file lacks or gives empty leaves the built-in one: an empty menu title
// drops the menu from the bar, and an empty caption leaves a flat button
// without a face. Each function returns whether the text was set.

#include <string>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QWidget;

bool SetTranslatedText(QLabel *label, const std::string &text); // as plain text
bool SetTranslatedText(QAbstractButton *button, const std::string &text);
bool SetTranslatedText(QAction *action, const std::string &text);
bool SetTranslatedText(QMenu *menu, const std::string &text);      // the title
bool SetTranslatedText(QGroupBox *box, const std::string &text);   // the title
bool SetTranslatedTitle(QWidget *window, const std::string &text); // the window caption
