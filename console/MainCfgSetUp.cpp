// The settings command: opens the settings dialog filled from Cfg, and on OK
// stores it, writes the registry, checks the connection again and, online,
// offers to reload the settings from the site.

#include "console/Cfg.h"
#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "ui_Cfg.h"
#include "ui_Main.h"

#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/PlainFiles.h"
#include "platform/gui/Application.h"
#include "shared/LanguageDocument.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace platform;

namespace {

// The language files lie beside the program.
const char *const kLanguageMask = "lang*.xml";

} // namespace

void TConsole::SetUpSettingsDialog() {
    connect(ui->CfgSetUp, &QToolButton::clicked, this,
            [this] { Guarded(ui->CfgSetUp, [&] { CfgSetUpClick(ui->CfgSetUp); }); });
    connect(ui->Configuracoes, &QAction::triggered, this,
            [this] { Guarded(ui->Configuracoes, [&] { CfgSetUpClick(ui->Configuracoes); }); });
}

std::string TConsole::ListFiles(const std::string &mask) {
    std::string list;
    for (const auto &name : ListPlainFiles(mask))
        list += name + "\r\n";
    return list;
}

std::vector<std::string> TConsole::ThemeNames() const {
    std::vector<std::string> names;
    for (const QAction *action : ui->Temas->actions()) {
        if (action->isSeparator() || action->text() == "-")
            break;
        // The action carries the real name; its caption may have "&" doubled.
        const QString name = action->data().toString();
        names.push_back((name.isEmpty() ? QString(action->text()).remove('&') : name).toStdString());
    }
    return names;
}

void TConsole::CfgSetUpClick(QObject *) {
    TCfgForm form(this);
    form.NoMailWarning = Msg(msgNoMail);
    if (!Cfg.Lang.empty() && LangXML) {
        try {
            form.LoadTexts(*LangXML->Get_Main()->Get_Setup());
        } catch (const std::exception &) {
            // The texts set so far stay; the rest keep their designed texts.
        }
    }
    form.ShowEntry(EntryOf(Cfg));
    std::vector<std::string> files;
    const std::string list = ListFiles(GetAppFilePath() + kLanguageMask);
    for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2)
        files.push_back(list.substr(start, end - start));
    form.SetLanguageFiles(files, Cfg.Lang);
    form.SetThemes(ThemeNames(), Cfg.Theme, Format(Msg(msgThemeHint), {"\r\n"}));
    if (form.ShowModal() != mrOk)
        return;

    StoreCfgEntry(form.Entry(), Cfg);
    UpdateWinRegistry();
    CheckConnection();
    UpDateStatusBar();
    if (!Connected)
        return;
    if (MessageDlg(Format(Msg(msgReloadNow), {"\r\r"}), TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    ReloadSettings();
}

void TConsole::ReloadSettings() {
    // A job, a preview or a refresh may wait in a transfer below the dialog
    // and still use the one HTTP client: then the reload waits for it.
    PendingReload.Request();
}

void TConsole::RefreshNow() {
    if (NetConnection)
        NetConnection->Execute();
}
