#include "agent/AgentMessages.h"
#include "agent/MainService.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "shared/LanguageDocument.h"
#include "shared/TranslatedText.h"

#include <QMenu>

// The texts of the window, the tray menu and the message table from the
// language file named by cfg_lang.

using namespace platform;

namespace {

// A language file is a plain file name in the program folder.
bool IsPlainFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

void TMainForm::SetLanguage() {
    if (Cfg.Lang.empty())
        return;
    // What cannot be set keeps its built-in text; one warning says why, and
    // the start-up goes on.
    try {
        if (!IsPlainFileName(Cfg.Lang))
            throw EFOpenError("Cannot open file \"" + Cfg.Lang + "\". Not a file of the program folder");
        LangXML = LoadLanguageDocument(GetAppFilePath() + Cfg.Lang);
        // A text that the file lacks or gives empty keeps the built-in one.
        auto agent = LangXML->Get_Agent();
        SetTranslatedTitle(this, agent->Get_Caption());
        SetTranslatedText(ui->Lbl_Headline, agent->Get_Agent_headline()->Get_Caption());
        SetTranslatedText(ui->Lbl_Conn, agent->Get_Agent_conn()->Get_Caption());
        SetTranslatedText(ui->Lbl_Atual, agent->Get_Agent_schedule()->Get_Caption());
        SetTranslatedText(ui->Lbl_Order, agent->Get_Agent_order()->Get_Caption());
        SetTranslatedText(ui->Lbl_LastUp, agent->Get_Agent_last_time()->Get_Caption());
        SetTranslatedText(ui->Lbl_Image, agent->Get_Agent_imgcurrent()->Get_Caption());
        SetTranslatedText(ui->Lbl_imagesCount, agent->Get_Agent_imgcount()->Get_Caption());
        SetTranslatedText(ui->Lbl_FileUse, agent->Get_Agent_file()->Get_Caption());
        SetTranslatedText(ui->Lbl_Priority, agent->Get_Agent_priority()->Get_Caption());
        SetTranslatedText(ui->BtnMinimize, agent->Get_Agent_minimize()->Get_Caption());
        SetTranslatedText(ui->BtnCancel, agent->Get_Agent_cancel()->Get_Caption());
        SetTranslatedText(ui->BtnClose, agent->Get_Agent_exit()->Get_Caption());

        // The message table first: a short menu list stops what follows it.
        // Items past the table's last line are not read.
        StrCollection.Translate(ItemTexts(*agent->Get_Agent_text(), static_cast<std::size_t>(StrCollection.Count())));

        auto popup = agent->Get_Agent_popup();
        const std::pair<int, QAction *> items[] = {
            {0, ui->Atualizaragora}, {1, ui->Restaurar}, {2, ui->Sobre}, {4, ui->Sair}};
        for (const auto &[index, action] : items)
            SetTranslatedText(action, popup->Item(index)->Text());
        LangXML.reset();
    } catch (const std::exception &e) {
        LangXML.reset();
        MessageDlg(Format(StrCollection.BuiltIn()[msgError], {ErrorCodeOf(e), std::string(e.what()), "\r"}),
                   TMsgDlgType::mtWarning, mbOK);
    }
}
