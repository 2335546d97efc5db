#include "TranslatedText.h"

#include "platform/gui/PlainText.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

using platform::DisplayText;

bool SetTranslatedText(QLabel *label, const std::string &text) {
    if (text.empty())
        return false;
    platform::SetPlainText(label, text);
    return true;
}

bool SetTranslatedText(QAbstractButton *button, const std::string &text) {
    if (text.empty())
        return false;
    button->setText(DisplayText(text));
    return true;
}

bool SetTranslatedText(QAction *action, const std::string &text) {
    if (text.empty())
        return false;
    action->setText(DisplayText(text));
    return true;
}

bool SetTranslatedText(QMenu *menu, const std::string &text) {
    if (text.empty())
        return false;
    menu->setTitle(DisplayText(text));
    return true;
}

bool SetTranslatedText(QGroupBox *box, const std::string &text) {
    if (text.empty())
        return false;
    box->setTitle(DisplayText(text));
    return true;
}

bool SetTranslatedTitle(QWidget *window, const std::string &text) {
    if (text.empty())
        return false;
    window->setWindowTitle(DisplayText(text));
    return true;
}
