/*
 * Sets a language-file text on a label, button, action, menu, group box or window caption, each
 * through that widget's own setter, and skips empty texts.
 */
#include "shared/TranslatedText.h"

#include "platform/gui/PlainText.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace {

// Hands the text, with its line breaks made LF, to set, unless it is empty.
template <class Set>
bool SetGiven(const std::string &text, Set set) {
    if (text.empty())
        return false;
    set(platform::DisplayText(text));
    return true;
}

} // namespace

// Labels bypass SetGiven and hand the raw text to SetPlainText.
bool SetTranslatedText(QLabel *label, const std::string &text) {
    if (text.empty())
        return false;
    platform::SetPlainText(label, text);
    return true;
}

bool SetTranslatedText(QAbstractButton *button, const std::string &text) {
    // Each lambda captures only the widget pointer, which must stay valid for the call; SetGiven
    // calls it at most once.
    return SetGiven(text, [button](const QString &t) { button->setText(t); });
}

bool SetTranslatedText(QAction *action, const std::string &text) {
    return SetGiven(text, [action](const QString &t) { action->setText(t); });
}

bool SetTranslatedText(QMenu *menu, const std::string &text) {
    return SetGiven(text, [menu](const QString &t) { menu->setTitle(t); });
}

bool SetTranslatedText(QGroupBox *box, const std::string &text) {
    return SetGiven(text, [box](const QString &t) { box->setTitle(t); });
}

bool SetTranslatedTitle(QWidget *window, const std::string &text) {
    return SetGiven(text, [window](const QString &t) { window->setWindowTitle(t); });
}
