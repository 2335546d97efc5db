/*
 * Runs the picture-sharing mail dialog. It checks the configured sender, the recipient, the
 * settings document and the picture, composes the message and sends it over SMTP. The SMTP events
 * only update the status line and progress bar. The failure events also set m_failureShown, so the
 * send's catch does not overwrite their message. m_sending, m_closeAfterSend and the Cancel
 * button's modal result keep a cancel during a send from closing the dialog before the send
 * returns. When the first server cannot be reached, one retry goes to a fallback host taken from
 * the settings.
 */
#include "console/Unt_Maill.h"

#include "console/ConsoleMessages.h"
#include "console/MailShare.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "platform/gui/WindowPlacement.h"
#include "platform/net/WebAddress.h"

#include "ui_Unt_Maill.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/gui/Application.h"
#include "platform/gui/BitBtn.h"
#include "platform/gui/PlainText.h"
#include "shared/LanguageDocument.h"
#include "shared/MailAddress.h"
#include "shared/TranslatedText.h"
#include "shared/xml_def.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <ctime>

using namespace platform;

namespace {

const char *const MailSubject = "Imagem compartilhada pelo Muralto";
const char *const MailProgram = "Muralto";

// Bytes are compared through std::tolower; strings of different length are unequal at once.
bool EqualNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A reason on the one status line.
std::string OneLine(std::string text) {
    // CR and LF become blanks, so a multi-line server reply stays on the status label's one line.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

TForm_Maill::TForm_Maill(TConsole &console, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Form_Maill>()), m_console(console) {
    ui->setupUi(this);
    // Fixed size, centred on the screen.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    KeepFixedSize(*this, QSize(400, 330), TCentre::Desktop);

    Lbl_FileName = ui->Lbl_FileName;
    EditFile = ui->EditFile;
    Lbl_Category = ui->Lbl_Category;
    Category = ui->Category;
    Lbl_To = ui->Lbl_To;
    Adress = ui->Adress;
    Lbl_Message = ui->Lbl_Message;
    Messages = ui->Messages;
    ProgBar = ui->ProgBar;
    BitBtn_Send = ui->BitBtn_Send;
    BitBtn_Cancel = ui->BitBtn_Cancel;
    StatusLabel = ui->StatusLabel;
    // Tab leaves the message for the next control, so the buttons can be
    // reached from the keyboard; a message needs no tab characters.
    Messages->setTabChangesFocus(true);

    BitBtn_Send->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn_Send->setDefault(true);
    BitBtn_Cancel->SetKind(TBitBtnKind::bkCancel);
    // The publish choice carries the table's text, so that it is the same
    // text in every language.
    Adress->setItemText(0, QString::fromStdString(Msg(msgPublish)));
    Adress->setCurrentIndex(0);

    // Subject and program are set here for the first send; Send sets them again after clearing the
    // message.
    SMTP.SetPort(25);
    SMTP.SetClearParams(true);
    SMTP.PostMessage().Subject = MailSubject;
    SMTP.PostMessage().LocalProgram = MailProgram;
    // Each SMTP event goes to a member handler that writes the status line or progress bar.
    SMTP.SetOnConnect([this](TNMSMTP &s) { SMTPConnect(s); });
    SMTP.SetOnInvalidHost([this](TNMSMTP &s) { SMTPInvalidHost(s); });
    SMTP.SetOnConnectionFailed([this](TNMSMTP &s) { SMTPConnectionFailed(s); });
    SMTP.SetOnSendStart([this](TNMSMTP &s) { SMTPSendStart(s); });
    SMTP.SetOnStatus([this](TNMSMTP &s, const std::string &text) { SMTPStatus(s, text); });
    SMTP.SetOnRecipientNotFound([this](TNMSMTP &s, const std::string &to) { SMTPRecipientNotFound(s, to); });
    SMTP.SetOnAttachmentNotFound([this](TNMSMTP &s, const std::string &file) { SMTPAttachmentNotFound(s, file); });
    SMTP.SetOnFailure([this](TNMSMTP &s, const std::string &reason) { SMTPFailure(s, reason); });
    SMTP.SetOnSuccess([this](TNMSMTP &s) { SMTPSuccess(s); });
    SMTP.SetOnPacketSent([this](TNMSMTP &s, std::int64_t sent, std::int64_t total) { SMTPPacketSent(s, sent, total); });

    connect(BitBtn_Send, &QPushButton::clicked, this,
            [this] { Guarded(BitBtn_Send, [&] { BitBtn_SendClick(BitBtn_Send); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this,
            [this] { Guarded(BitBtn_Cancel, [&] { BitBtn_CancelClick(BitBtn_Cancel); }); });

    FormCreate(this);
}

TForm_Maill::~TForm_Maill() = default;

std::string TForm_Maill::Msg(int n) const { return m_console.Msg(n); }

void TForm_Maill::SetStatus(const std::string &text) { SetPlainText(StatusLabel, text); }

void TForm_Maill::FormCreate(QObject *) {
    // Without a chosen language or a loaded language document, the built-in texts stay.
    if (m_console.Cfg.Lang.empty() || !m_console.LangXML)
        return;
    try {
        const auto share = m_console.LangXML->Get_Main()->Get_Imgshare();
        SetTranslatedText(Lbl_FileName, share->Get_Filename()->Get_Caption());
        SetTranslatedText(Lbl_Category, share->Get_Category()->Get_Caption());
        SetTranslatedText(Lbl_To, share->Get_Mail_dress()->Get_Caption());
        SetTranslatedText(Lbl_Message, share->Get_Message()->Get_Caption());
        SetTranslatedText(BitBtn_Send, share->Get_Btn_send()->Get_Caption());
        SetTranslatedText(BitBtn_Cancel, share->Get_Btn_Cancel()->Get_Caption());
        // An empty translated status leaves the built-in one.
        if (const std::string status = share->Get_Status()->Get_Text(); !status.empty())
            SetStatus(status);
    } catch (const std::exception &) {
        // The texts not yet set keep their built-in values.
    }
}

void TForm_Maill::SetCategories(const std::vector<std::string> &themes) {
    Category->clear();
    for (const std::string &name : themes)
        Category->addItem(QString::fromStdString(name));
    // No theme is chosen until the user chooses one.
    Category->setCurrentIndex(-1);
}

void TForm_Maill::BitBtn_SendClick(QObject *) {
    // A second click while a send runs is ignored, so only one send runs at a time.
    if (m_sending)
        return;
    Send();
}

void TForm_Maill::Send() {
    // Built up front but shown only when the recipient is the site's mail address.
    const std::string question = Msg(msgPublishReview) + "\r" + Msg(msgPublishRules) + "\r" + Msg(msgPublishQuestion);

    const std::string mailUser = TrimMailText(m_console.Cfg.MailUser);
    // A bad sender closes the dialog, while a bad recipient below leaves it open for correction.
    if (mailUser.empty() || !IsPlainMailAddress(mailUser) || !IsAsciiMailAddress(mailUser)) {
        MessageDlg(Msg(msgNoAddress) + "\r" + Msg(msgNoAddressHint), TMsgDlgType::mtError, mbOK);
        done(mrCancel);
        return;
    }

    const std::string recipientText = TrimMailText(Adress->currentText().toStdString());
    if (recipientText.empty()) {
        MessageDlg(Msg(msgNoRecipient), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // The body, the site's address and the fallback server come from the
    // settings document: without it the user is told as at start-up.
    if (!m_console.ConfigXML) {
        MessageDlg(Format(Msg(msgLocalSettingsFailed), {"\r"}), TMsgDlgType::mtError, mbOK);
        return;
    }
    const auto systargets = m_console.Settings()->Get_Systargets();
    const std::string siteMail = TrimMailText(systargets->Get_Mailto());
    // The publish choice is the list's own item, whatever its text.
    const bool publish = Adress->currentText() == Adress->itemText(0);
    // Publishing sends to the settings' mailto address; any other text must itself be a plain
    // address.
    const std::string recipient = publish ? siteMail : recipientText;
    if (!IsPlainMailAddress(recipient)) {
        MessageDlg(Msg(msgNoRecipient), TMsgDlgType::mtWarning, mbOK);
        return;
    }

    TPostMessage &post = SMTP.PostMessage();
    post.Clear();
    post.FromAddress = mailUser;
    post.FromName = SMTP.UserID();
    post.Subject = MailSubject;
    post.LocalProgram = MailProgram;
    const std::string message = Messages->toPlainText().toStdString();
    // The message table's caption gets two arguments: the user's message followed by two CRs, and
    // the site's address. SplitMailLines turns the result into body lines.
    post.Body = SplitMailLines(Format(Msg(msgProductCaption), {message + "\r\r", "http://" + systargets->Get_Host()}));

    const std::string picture = TrimMailText(EditFile->text().toStdString());
    // A web address is not attached; it goes into the body as a line.
    if (platform::IsHttpAddress(picture)) {
        post.Body.push_back(Msg(msgPictureUrl) + " " + picture);
    } else {
        const std::vector<std::string> none;
        // Without a NetConnection, an empty extension list is passed.
        const auto &extensions = m_console.NetConnection ? m_console.NetConnection->Extensions : none;
        // Each failed check stops with a status message and leaves the dialog open.
        switch (CheckPictureFile(picture, extensions)) {
        case TPictureFileCheck::pfOk: post.Attachments.push_back(picture); break;
        case TPictureFileCheck::pfMissing: SetStatus(Format(Msg(msgAttachmentNotFound), {picture})); return;
        case TPictureFileCheck::pfNotPicture: SetStatus(Msg(msgBadPictureType)); return;
        case TPictureFileCheck::pfTooLarge: SetStatus(Msg(msgCannotSend)); return;
        }
    }
    const std::string category = Category->currentText().toStdString();
    // A category line is added only when a theme was chosen, named by the label's current text.
    if (!category.empty())
        post.Body.push_back(Lbl_Category->text().toStdString() + ": " + category);
    post.Date = MailDate(std::time(nullptr));
    post.ToAddress = {recipient};

    // Any send to the site's address, chosen or typed, asks for confirmation; declining closes the
    // dialog.
    if (EqualNoCase(recipient, siteMail) && MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) {
        done(mrCancel);
        return;
    }

    // From here to the end of the send: one send at a time, and a cancel
    // waits for the send to return before the form closes.
    m_sending = true;
    m_closeAfterSend = false;
    m_failureShown = false;
    BitBtn_Send->setEnabled(false);
    // mrNone keeps the Cancel button from closing the dialog by itself during the send;
    // BitBtn_CancelClick then only disconnects.
    BitBtn_Cancel->SetModalResult(mrNone);
    SetStatus(Msg(msgWait));
    try {
        try {
            SMTP.Connect();
        } catch (const EIdClosedSocket &) {
            throw;
        } catch (const std::exception &) {
            // Any other connect failure tries the fallback host once. The second Connect is
            // outside these handlers, so its failure goes to the outer catch.
            if (!UseFallbackServer())
                throw;
            // Reset so that only the fallback attempt's own events decide whether the catch writes
            // the status.
            m_failureShown = false;
            SMTP.Connect();
        }
        if (SMTP.Connected()) {
            SMTP.SendMail();
            SMTP.Disconnect();
            post.Body.clear();
        }
    } catch (const std::exception &e) {
        SMTP.Disconnect();
        // No status is written after a cancel, or when an SMTP event already reported the failure.
        if (!m_closeAfterSend && !m_failureShown)
            SetStatus(Msg(msgConnectionFailed) + " " + OneLine(e.what()));
    }
    // Flags and buttons are restored on every path; a cancel made during the send closes the
    // dialog only here.
    SMTP.Disconnect();
    m_sending = false;
    BitBtn_Send->setEnabled(true);
    BitBtn_Cancel->SetModalResult(mrCancel);
    if (m_closeAfterSend)
        done(mrCancel);
}

bool TForm_Maill::UseFallbackServer() {
    // After a cancel no fallback is tried.
    if (m_closeAfterSend)
        return false;
    const auto systargets = m_console.Settings()->Get_Systargets();
    const std::string host = FallbackMailHost(systargets->Get_Host(), systargets->Get_Mailprot()->Text());
    // No retry when the settings give no fallback host or it is the server just tried, so there is
    // at most one retry.
    if (host.empty() || EqualNoCase(host, SMTP.Host()))
        return false;
    // No question: the status line says which server is used now.
    SetStatus(Msg(msgSmtpFallback));
    // The first server's user ID is not sent to the fallback host.
    SMTP.SetUserID({});
    SMTP.SetHost(host);
    return true;
}

void TForm_Maill::BitBtn_CancelClick(QObject *) {
    if (m_sending) {
        // The send returns with an error; the form closes after it.
        m_closeAfterSend = true;
        SMTP.Disconnect();
        return;
    }
    if (SMTP.Connected())
        SMTP.Disconnect();
}

void TForm_Maill::reject() {
    // Escape or the title bar's close during a send becomes a cancel, so the dialog stays open
    // until Send returns.
    if (m_sending) {
        BitBtn_CancelClick(this);
        return;
    }
    QDialog::reject();
}

void TForm_Maill::SMTPConnect(TNMSMTP &) { SetStatus(Msg(msgConnected)); }

void TForm_Maill::SMTPInvalidHost(TNMSMTP &) {
    m_failureShown = true;
    SetStatus(Msg(msgServerUnreachable));
}

void TForm_Maill::SMTPConnectionFailed(TNMSMTP &) {
    m_failureShown = true;
    SetStatus(Msg(msgConnectionFailed));
}

void TForm_Maill::SMTPSendStart(TNMSMTP &) { SetStatus(Msg(msgSendStart)); }

void TForm_Maill::SMTPStatus(TNMSMTP &, const std::string &) { SetStatus(Msg(msgSending)); }

void TForm_Maill::SMTPRecipientNotFound(TNMSMTP &, const std::string &recipient) {
    m_failureShown = true;
    SetStatus(Msg(msgRecipientNotFound) + "[" + recipient + "]");
}

void TForm_Maill::SMTPAttachmentNotFound(TNMSMTP &, const std::string &fileName) {
    m_failureShown = true;
    SetStatus(Format(Msg(msgAttachmentNotFound), {fileName}));
}

void TForm_Maill::SMTPFailure(TNMSMTP &, const std::string &reason) {
    m_failureShown = true;
    SetStatus(Msg(msgConnectionFailed) + " " + OneLine(reason));
}

void TForm_Maill::SMTPSuccess(TNMSMTP &) {
    SetStatus(Msg(msgSent));
    // After success the Cancel button becomes a Close button with the exit text.
    BitBtn_Cancel->SetKind(TBitBtnKind::bkClose);
    BitBtn_Cancel->setText(DisplayText(Msg(msgExit)));
    ProgBar->setValue(0);
}

void TForm_Maill::SMTPPacketSent(TNMSMTP &, std::int64_t sent, std::int64_t total) {
    // Clamped so that a zero or huge total gives a maximum of 1 to INT_MAX, and the value never
    // passes the maximum.
    ProgBar->setMaximum(static_cast<int>(std::clamp<std::int64_t>(total, 1, INT_MAX)));
    ProgBar->setValue(static_cast<int>(std::clamp<std::int64_t>(sent, 0, ProgBar->maximum())));
}
