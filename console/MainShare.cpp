/*
 * Shares the image list's selected picture by mail. The click handler builds the mail form and
 * shows it modally. The form gets a server derived from the configured mail user, the selected
 * file name and the theme names.
 */
#include "console/MailShare.h"
#include "console/Main.h"
#include "console/Unt_Maill.h"

#include "ui_Main.h"

#include <QComboBox>
#include <QLineEdit>

// Picture sharing by e-mail: the image list's pop-up item opens the mail form.

void TConsole::ShareImageClick(QObject *) {
    const std::unique_ptr<TForm_Maill> form = CreateMailForm();
    if (form)
        form->exec();
}

std::unique_ptr<TForm_Maill> TConsole::CreateMailForm() {
    // With no list item selected, no form is made and the click does nothing.
    const int index = ui->CheckList->ItemIndex();
    if (index < 0)
        return nullptr;
    auto form = std::make_unique<TForm_Maill>(*this);
    const TMailServer server = MailServerOf(TrimMailText(Cfg.MailUser));
    form->SMTP.SetHost(server.Host);
    form->SMTP.SetUserID(server.UserID);
    form->EditFile->setText(QString::fromStdString(ui->CheckList->Item(index)));
    form->SetCategories(ThemeNames());
    return form;
}
