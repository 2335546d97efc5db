// The language file: loaded once at start-up and kept for the dialogs; its
// texts go to the menus, the pop-up menu, the tool hints and the message table.

#include "console/ConsoleMessages.h"
#include "console/LanguageTargets.h"
#include "console/Main.h"

#include "ui_Main.h"

#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/gui/PlainText.h"
#include "shared/LanguageDocument.h"
#include "shared/TranslatedText.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cctype>

using namespace platform;

namespace {

// A text of blanks only shows as nothing.
bool IsBlank(const std::string &text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

void TConsole::SetLanguage() {
    // A file that cannot be loaded leaves the built-in texts, with one warning;
    // start-up goes on.
    try {
        LangXML = LoadLanguageDocument(GetAppFilePath() + Cfg.Lang);
    } catch (const std::exception &) {
        LangXML.reset();
        MessageDlg(Format(Msg(msgLanguageNotLoaded), {Cfg.Lang}), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Each target on its own: a text the file does not hold, or holds empty
    // or blank, keeps the built-in one (an empty title would drop a menu from
    // the bar, a blank one leave it without a title).
    for (const TLangTarget &row : ConsoleLanguageTargets()) {
        try {
            const std::string text = LanguageText(*LangXML, row);
            QObject *target = findChild<QObject *>(row.target);
            if (!target || IsBlank(text))
                continue;
            if (row.source == TLangSource::ToolbarHint) {
                if (auto *widget = qobject_cast<QWidget *>(target)) {
                    // The hint as it is, for the status bar; the tool tip shows it as plain text.
                    widget->setProperty("Hint", QString::fromStdString(text));
                    SetPlainToolTip(widget, text);
                }
            } else if (auto *menu = qobject_cast<QMenu *>(target)) {
                SetTranslatedText(menu, text);
            } else if (auto *action = qobject_cast<QAction *>(target)) {
                SetTranslatedText(action, text);
            }
        } catch (const std::exception &) {
        }
    }
    // Line by line, under the placeholder rule; lines the list lacks stay built-in.
    try {
        Constants.Translate(LanguageMessageLines(*LangXML, static_cast<std::size_t>(Constants.Count())));
    } catch (const std::exception &) {
    }
}
