#pragma once
// The mail form `TForm_Maill`: sends the selected picture of the image set by
// e-mail to a friend or to the site for publication. The console fills it
// (TConsole::ShareImageClick) and shows it modally; the handler that opens it
// is its one owner. The form owns its SMTP client `SMTP`; while a send runs,
// Send is disabled and Cancel (also Escape and the close box) aborts the send,
// and the form closes once the send has returned.

#include "platform/net/NMSMTP.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class Form_Maill;
}
namespace platform {
class TBitBtn;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class TConsole;

class TForm_Maill : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Maill(TConsole &console, QWidget *parent = nullptr);
    ~TForm_Maill() override;

    // Handlers.
    void FormCreate(QObject *sender);
    void BitBtn_SendClick(QObject *sender);
    void BitBtn_CancelClick(QObject *sender);

    // The SMTP client's events.
    void SMTPConnect(platform::TNMSMTP &sender);
    void SMTPInvalidHost(platform::TNMSMTP &sender);
    void SMTPConnectionFailed(platform::TNMSMTP &sender);
    void SMTPSendStart(platform::TNMSMTP &sender);
    void SMTPStatus(platform::TNMSMTP &sender, const std::string &status);
    void SMTPRecipientNotFound(platform::TNMSMTP &sender, const std::string &recipient);
    void SMTPAttachmentNotFound(platform::TNMSMTP &sender, const std::string &fileName);
    void SMTPFailure(platform::TNMSMTP &sender, const std::string &reason);
    void SMTPSuccess(platform::TNMSMTP &sender);
    void SMTPPacketSent(platform::TNMSMTP &sender, std::int64_t sent, std::int64_t total);

    // Fills Category with the theme names (those of the Themes menu), none
    // of them chosen.
    void SetCategories(const std::vector<std::string> &themes);

    // A send is under way.
    bool Sending() const { return m_sending; }

    // Components.
    std::unique_ptr<Ui::Form_Maill> ui;
    QLabel *Lbl_FileName = nullptr;
    QLineEdit *EditFile = nullptr;
    QLabel *Lbl_Category = nullptr;
    QComboBox *Category = nullptr;
    QLabel *Lbl_To = nullptr;
    QComboBox *Adress = nullptr;
    QLabel *Lbl_Message = nullptr;
    QPlainTextEdit *Messages = nullptr;
    QProgressBar *ProgBar = nullptr;
    platform::TBitBtn *BitBtn_Send = nullptr;
    platform::TBitBtn *BitBtn_Cancel = nullptr;
    QLabel *StatusLabel = nullptr;
    platform::TNMSMTP SMTP;

public slots:
    // Escape and the close box: during a send they cancel it like the Cancel
    // button; otherwise the form closes.
    void reject() override;

private:
    std::string Msg(int n) const;
    void SetStatus(const std::string &text);
    // Builds the mail and sends it; when the form's contents do not allow a
    // send, a box or the status line says why and nothing is sent.
    void Send();
    // After the first server failed, the client goes to the site's server
    // and the status line says so; false when there is no other server.
    bool UseFallbackServer();

    TConsole &m_console;
    bool m_sending = false;
    bool m_closeAfterSend = false;
    // An event of the client already showed why the send failed.
    bool m_failureShown = false;
};
