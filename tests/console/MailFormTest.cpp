/*
 * Tests the image-sharing mail form from creation to delivery, each test following one send
 * through its checks. The console makes the form from the entry selected in its image list and
 * takes the sender from its stored mail user. The form sends through TNMSMTP, whose host names
 * SetUp routes to a local SMTP peer that records greetings and mails, and TearDown clears that
 * routing. Message boxes go to a recording dialog stub; each test sets the stub's answer before
 * clicking Send. Expected texts are read back from the console's message table with Line, so the
 * tests follow that table's wording.
 */
#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/SpyConnection.h"
#include "console/Unt_Maill.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Main.h"

#include "tests/support/Pictures.h"
#include "tests/support/TestSmtpServer.h"

#include "platform/Format.h"
#include "platform/gui/BitBtn.h"
#include "platform/net/NMSMTP.h"
#include "shared/LanguageDocument.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace platform;
using testing_support::ReceivedMail;
using testing_support::TestSmtpServer;

namespace {

// The site's address, which receives every published picture.
const char *const SiteMail = "contato@muralto.example";

std::string Status(const TForm_Maill &form) { return form.StatusLabel->text().toStdString(); }

// A console whose user is ana@d.test, with the mail servers "smtp.d.test"
// (the user's) and "smtp.muralto.example" (the site's fallback) pointed at
// the SMTP peer on 127.0.0.1, or at a closed port where a test asks.
class MailForm : public ConsoleTestBase {
protected:
    // Both servers are routed to the peer before Start; the console is started once per test, and
    // Form reuses it through m_console.
    void SetUp() override {
        ConsoleTestBase::SetUp();
        Route(m_peer.Port(), m_peer.Port());
        TConsole &c = Start();
        c.Cfg.MailUser = "ana@d.test";
    }
    void TearDown() override {
        // Cleared so that later tests connect to the real host names again.
        TNMSMTP::SetConnectToForTesting({});
        ConsoleTestBase::TearDown();
    }
    // Each rule maps a host on port 25 to a port on the loopback address; a test that passes a
    // closed port makes connects to that server fail.
    static void Route(int userServerPort, int siteServerPort) {
        TNMSMTP::SetConnectToForTesting({"smtp.d.test:25:127.0.0.1:" + std::to_string(userServerPort),
                                         "smtp.muralto.example:25:127.0.0.1:" + std::to_string(siteServerPort)});
    }
    // The mail form for entry, selected in the image list.
    std::unique_ptr<TForm_Maill> Form(const std::string &entry) {
        TConsole &c = *m_console;
        // Selecting the new entry is what makes CreateMailForm take it.
        c.ui->CheckList->SetItemIndex(c.AddImageSetEntry(entry));
        auto form = c.CreateMailForm();
        // The connect wait and the overall wait are bounded, so a server that does not answer ends
        // the send instead of stalling the test.
        form->SMTP.SetConnectTimeout(5000);
        form->SMTP.SetTimeout(20000);
        return form;
    }
    std::string Picture(const std::string &name) {
        const std::string path = m_folder.File(name);
        // A real JPEG copied under a name the test chooses, quotes and spaces included, inside the
        // program folder.
        testing_support::WriteFileBytes(path,
                                        testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg")));
        return path;
    }
    std::string Line(int n) const { return m_console->Msg(n); }
    // The texts of every box shown so far, in the order they were shown.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto &box : m_dialogs->boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Started with the fixture; SetUp passes its port to Route.
    TestSmtpServer m_peer;
};

} // namespace

// The category list is built from the theme menu: an action's data when it has some, otherwise its
// caption without "&". The list stops at the first separator, so "Depois" is left out.
TEST_F(MailForm, OpensWithTheUsersServerTheSelectedEntryAndTheThemes) {
    TConsole &c = *m_console;
    QMenu &themes = *c.ui->Temas;
    themes.clear();
    themes.addAction("&Paisagens")->setData(QString("Paisagens"));
    themes.addAction(QString::fromUtf8("Água &Viva")); // no name of its own: the caption without "&"
    themes.addAction(QString::fromUtf8("Espa&ço"))->setData(QString::fromUtf8("Espaço & Céu"));
    themes.addSeparator();
    themes.addAction("Depois")->setData(QString("Depois"));

    // The SMTP host is "smtp." followed by the part after "@" and the user ID is the part before
    // it; a value without "@" is used for both, so a bare name N gives host "smtp.N" and user ID
    // N.
    c.Cfg.MailUser = "ana@D";
    const auto form = Form("/home/ana/foto.jpg");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->SMTP.Host(), "smtp.D");
    EXPECT_EQ(form->SMTP.UserID(), "ana");
    EXPECT_EQ(form->SMTP.Port(), 25);
    EXPECT_EQ(form->EditFile->text().toStdString(), "/home/ana/foto.jpg");
    std::vector<std::string> categories;
    for (int i = 0; i < form->Category->count(); ++i)
        categories.push_back(form->Category->itemText(i).toStdString());
    EXPECT_EQ(categories, (std::vector<std::string>{"Paisagens", "Água Viva", "Espaço & Céu"}));
    EXPECT_EQ(form->Category->currentIndex(), -1); // none chosen yet
    EXPECT_EQ(form->windowTitle().toStdString(), "Compartilhar imagem");
    EXPECT_EQ(form->Adress->itemText(0).toStdString(), "Publicar no Muralto");
    EXPECT_EQ(Status(*form), " Enviar imagem por e-mail");

    c.Cfg.MailUser = "ana";
    themes.clear();
    const auto second = Form("/home/ana/outra.jpg");
    EXPECT_EQ(second->SMTP.Host(), "smtp.ana");
    EXPECT_EQ(second->SMTP.UserID(), "ana");
    EXPECT_EQ(second->Category->count(), 0);

    // With no entry selected, CreateMailForm returns null and the share command neither opens a
    // form nor shows a box.
    c.ui->CheckList->SetItemIndex(-1);
    EXPECT_FALSE(c.CreateMailForm());
    c.ShareImageClick(c.ui->ShareImage); // nothing selected: no form, no box
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(MailForm, PublishingAsksFirstAndNoClosesTheFormWithoutConnecting) {
    const auto form = Form(Picture("foto.jpg"));
    // Choice 0 is publishing; it asks first, in one box that joins three message lines with "\r",
    // and the answer No cancels the form before any connection is made.
    form->Adress->setCurrentIndex(0);
    m_dialogs->Answer(mrNo);
    form->BitBtn_SendClick(form->BitBtn_Send);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Line(msgPublishReview) + "\r" + Line(msgPublishRules) + "\r" +
                                                   Line(msgPublishQuestion)});
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_TRUE(m_peer.Greetings().empty());
}

TEST_F(MailForm, PublishingSendsToTheSiteAlsoWithATranslatedChoice) {
    // A language file translated line 63: the choice carries the translation
    // and still means publishing.
    m_console->Constants.Overwrite(63, "Publish on Muralto");
    const auto form = Form(Picture("foto.jpg"));
    EXPECT_EQ(form->Adress->itemText(0).toStdString(), "Publish on Muralto");
    form->Adress->setCurrentIndex(0);
    m_dialogs->Answer(mrYes);
    form->BitBtn_SendClick(form->BitBtn_Send);
    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, std::vector<std::string>{SiteMail});
    EXPECT_EQ(mails[0].from, "ana@d.test");
    EXPECT_EQ(mails[0].helo, "ana");
    EXPECT_EQ(Status(*form), Line(msgSent));
}

TEST_F(MailForm, TheSiteAddressTypedByHandAsksToo) {
    const auto form = Form(Picture("foto.jpg"));
    // The site address typed in a different letter case still counts as publishing and still asks
    // first.
    form->Adress->setEditText("CONTATO@Muralto.Example");
    m_dialogs->Answer(mrNo);
    form->BitBtn_SendClick(form->BitBtn_Send);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Line(msgPublishReview) + "\r" + Line(msgPublishRules) + "\r" +
                                                   Line(msgPublishQuestion)});
    EXPECT_TRUE(m_peer.Greetings().empty());
}

TEST_F(MailForm, RecipientsThatAreNotOnePlainAddressAreRefusedBeforeConnecting) {
    // Each value carries a line break, a space, angle brackets, a second address or no "@" at all,
    // and each is refused with the no-recipient warning before any connection.
    const char *const recipients[] = {"bia@d.test\r\nRCPT TO:<eva@d.test>",
                                      "bia@d.test\nDATA",
                                      "bia @d.test",
                                      "<bia@d.test>",
                                      "bia@d.test,eva@d.test",
                                      "bia@d.test;eva@d.test",
                                      "bia"};
    const auto form = Form(Picture("foto.jpg"));
    for (const char *recipient : recipients) {
        // Boxes are cleared every round, so each recipient is checked for its own single box.
        m_dialogs->boxes.clear();
        form->Adress->setEditText(QString::fromUtf8(recipient));
        m_dialogs->Answer(mrOk);
        form->BitBtn_SendClick(form->BitBtn_Send);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Line(msgNoRecipient)}) << recipient;
    }
    // A result of 0 means the form was not closed with an answer.
    EXPECT_EQ(form->result(), 0); // the form stays open
    EXPECT_TRUE(m_peer.Greetings().empty());
}

TEST_F(MailForm, NoRecipientAsksForOneAndTheFormStaysOpen) {
    const auto form = Form(Picture("foto.jpg"));
    // A recipient of spaces only counts as none at all.
    form->Adress->setEditText("  ");
    m_dialogs->Answer(mrOk);
    form->BitBtn_SendClick(form->BitBtn_Send);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Line(msgNoRecipient)});
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(m_peer.Greetings().empty());
}

TEST_F(MailForm, NoConfiguredAddressSaysSoAndClosesTheForm) {
    // An address stored before the settings dialog refused non-ASCII ones is
    // named like a missing one: mail servers refuse it.
    for (const char *address : {"", " ", "ana@d.test\r\nRSET", "jo.ão@d.test"}) {
        m_console->Cfg.MailUser = address;
        const auto form = Form(Picture("foto.jpg"));
        form->Adress->setEditText("bia@d.test");
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        form->BitBtn_SendClick(form->BitBtn_Send);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Line(msgNoAddress) + "\r" + Line(msgNoAddressHint)}) << address;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(form->result(), mrCancel);
    }
    EXPECT_TRUE(m_peer.Greetings().empty());
}

TEST_F(MailForm, TheMessageArrivesIntactInUtf8WithAWebPictureInTheBody) {
    // Both web addresses stay out of the attachments and go into the body as a URL line, while the
    // text "olá", a lone ".", and "fim" must arrive unchanged.
    for (const char *url : {"https://www.imagens.example/mar.jpg", "http://imagens.example/mar.jpg"}) {
        const auto form = Form(url);
        form->Adress->setEditText("bia@d.test");
        form->Messages->setPlainText(QString::fromUtf8("olá\n.\nfim"));
        form->BitBtn_SendClick(form->BitBtn_Send);
        EXPECT_EQ(Status(*form), Line(msgSent)) << url;
        // After a send, the Cancel button reads "&Sair", the progress bar is back to 0 and the
        // message body is cleared.
        EXPECT_EQ(form->BitBtn_Cancel->text().toStdString(), "&Sair");
        EXPECT_EQ(form->ProgBar->value(), 0);
        EXPECT_TRUE(form->SMTP.PostMessage().Body.empty());
    }
    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), 2u);
    for (const ReceivedMail &mail : mails) {
        EXPECT_EQ(mail.to, std::vector<std::string>{"bia@d.test"});
        EXPECT_EQ(mail.Header("Subject"), "Imagem compartilhada pelo Muralto");
        EXPECT_EQ(mail.Header("From"), "ana <ana@d.test>");
        EXPECT_TRUE(mail.dateOk) << mail.Header("Date");
        ASSERT_EQ(mail.parts.size(), 1u);                                      // nothing attached
        EXPECT_EQ(mail.parts[0].payload.find("Categoria"), std::string::npos); // no theme chosen
        EXPECT_EQ(mail.parts[0].charset, "utf-8");
    }
    // The first mail is checked whole: a body of the program name and the message with line breaks
    // as CRLF, then the site line and the URL line.
    EXPECT_EQ(mails[0].parts[0].payload, "Muralto olá\r\n.\r\nfim\r\n\r\n [ http://www.muralto.example ]\r\n"
                                         "URL da imagem: https://www.imagens.example/mar.jpg\r\n");
    EXPECT_NE(mails[1].parts[0].payload.find("URL da imagem: http://imagens.example/mar.jpg\r\n"), std::string::npos);
}

TEST_F(MailForm, ALocalPictureArrivesInBase64WithACleanNameAndItsCategory) {
    m_console->ui->Temas->clear();
    m_console->ui->Temas->addAction("&Paisagens")->setData(QString("Paisagens"));
    m_console->ui->Temas->addAction("&Animais")->setData(QString("Animais"));
    const std::string picture = Picture("mi\"nha foto.jpg");
    const auto form = Form(picture);
    form->Adress->setEditText("bia@d.test");
    // Index 1 of the category list, built from the two actions above, is "Animais".
    form->Category->setCurrentIndex(1);
    form->BitBtn_SendClick(form->BitBtn_Send);
    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_EQ(mails[0].parts.size(), 2u);
    EXPECT_NE(mails[0].parts[0].payload.find("Categoria: Animais\r\n"), std::string::npos);
    EXPECT_EQ(mails[0].parts[1].type, "image/jpeg");
    EXPECT_EQ(mails[0].parts[1].encoding, "base64");
    // The quote is dropped from the attachment's name, and the decoded base64 equals the file's
    // bytes.
    EXPECT_EQ(mails[0].parts[1].filename, "minha foto.jpg");
    EXPECT_EQ(mails[0].parts[1].payload, testing_support::ReadFileBytes(picture));
    EXPECT_EQ(Status(*form), Line(msgSent));
}

TEST_F(MailForm, FilesThatMayNotBeAttachedSendNothing) {
    m_folder.Write("notas.txt", "texto");
    m_folder.Write("grande.jpg", "");
    // One byte over ten MiB: 10 * 1024 * 1024 + 1 = 10,485,761 bytes.
    std::filesystem::resize_file(m_folder.File("grande.jpg"), 10 * 1024 * 1024 + 1);
    // A missing file, a web address without a scheme (which is looked up as a file path), a file
    // that is not a picture, and a file that is too large; each one only sets the status line.
    const std::pair<std::string, std::string> cases[] = {
        {m_folder.File("nada.jpg"), "Não foi possível localizar o arquivo " + m_folder.File("nada.jpg")},
        {"www.imagens.example/mar.jpg", "Não foi possível localizar o arquivo www.imagens.example/mar.jpg"},
        {m_folder.File("notas.txt"), Line(msgBadPictureType)},
        {m_folder.File("grande.jpg"), Line(msgCannotSend)},
    };
    for (const auto &[entry, status] : cases) {
        const auto form = Form(entry);
        form->Adress->setEditText("bia@d.test");
        form->BitBtn_SendClick(form->BitBtn_Send);
        EXPECT_EQ(Status(*form), status) << entry;
        EXPECT_EQ(form->result(), 0);
    }
    EXPECT_TRUE(m_peer.Greetings().empty());
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(MailForm, ARefusedRecipientShowsLine49WithTheRecipient) {
    const auto form = Form(Picture("foto.jpg"));
    form->Adress->setEditText("unknown@d.test");
    form->BitBtn_SendClick(form->BitBtn_Send);
    // The peer refuses this recipient; the status line shows the message with the recipient in
    // brackets, Send is enabled again and Cancel keeps its first text.
    EXPECT_EQ(Status(*form), Line(msgRecipientNotFound) + "[unknown@d.test]");
    EXPECT_TRUE(m_peer.Mails().empty());
    EXPECT_TRUE(form->BitBtn_Send->isEnabled());
    EXPECT_EQ(form->BitBtn_Cancel->text().toStdString(), "Cancelar");
}

TEST_F(MailForm, AnUnreachableServerFallsBackSilentlyAndSaysSoInTheStatusLine) {
    struct Case {
        bool siteServerUp;
        std::size_t mailsSoFar;
        std::string finalStatus;
    } cases[] = {{true, 1, Line(msgSent)}, {false, 1, Line(msgConnectionFailed)}};
    for (const Case &k : cases) {
        Route(testing_support::ClosedPort(), k.siteServerUp ? m_peer.Port() : testing_support::ClosedPort());
        const auto form = Form(Picture("foto.jpg"));
        form->Adress->setEditText("bia@d.test");
        // What the status line shows when the site's server answers.
        std::vector<std::string> atConnect;
        // The wrapper records the status line and then calls the form's own handler, so the send
        // goes on as it would without it.
        form->SMTP.SetOnConnect([&](TNMSMTP &s) {
            atConnect.push_back(Status(*form));
            form->SMTPConnect(s);
        });
        form->BitBtn_Send->click();
        EXPECT_TRUE(m_dialogs->boxes.empty()) << BoxTexts()[0];
        // The fallback happens without a box, switches to the site's server and sends with an
        // empty user ID.
        EXPECT_EQ(form->SMTP.Host(), "smtp.muralto.example");
        EXPECT_EQ(form->SMTP.UserID(), "");
        EXPECT_EQ(m_peer.Mails().size(), k.mailsSoFar);
        EXPECT_EQ(Status(*form), k.finalStatus);
        if (k.siteServerUp) {
            EXPECT_EQ(atConnect, std::vector<std::string>{Line(msgSmtpFallback)});
        }
    }
    ASSERT_EQ(m_peer.Mails().size(), 1u);
    EXPECT_EQ(m_peer.Mails()[0].from, "ana@d.test");
    // A failed send leaves the console's connection running.
    EXPECT_FALSE(m_console->SpyConnection->Terminated());
}

TEST_F(MailForm, WithoutASettingsDocumentTheFormSaysSoAndNothingStops) {
    TConsole &c = *m_console;
    ASSERT_TRUE(c.SpyConnection);
    const auto form = Form(Picture("foto.jpg"));
    form->Adress->setEditText("bia@d.test");
    // The settings document is dropped after the form exists, so the send finds it missing: it
    // shows a single box and the form stays open.
    c.ConfigXML.reset();
    m_dialogs->Answer(mrOk);
    form->BitBtn_Send->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Format(Line(msgLocalSettingsFailed), {"\r"})});
    EXPECT_EQ(form->result(), 0); // the form stays open
    EXPECT_TRUE(m_peer.Greetings().empty());
    EXPECT_FALSE(c.SpyConnection->Terminated());
}

TEST_F(MailForm, AnUnresolvableServerShowsLine48BeforeTheFallback) {
    // A host under the reserved ".invalid" domain never resolves, which triggers the invalid-host
    // path.
    m_console->Cfg.MailUser = "ana@nowhere.invalid";
    const auto form = Form(Picture("foto.jpg"));
    form->Adress->setEditText("bia@d.test");
    std::vector<std::string> shown;
    // The form's handler runs first, so the status it sets is the one recorded, before the
    // fallback replaces it.
    form->SMTP.SetOnInvalidHost([&](TNMSMTP &s) {
        form->SMTPInvalidHost(s);
        shown.push_back(Status(*form));
    });
    form->BitBtn_Send->click();
    EXPECT_EQ(shown, std::vector<std::string>{Line(msgServerUnreachable)});
    EXPECT_EQ(form->SMTP.Host(), "smtp.muralto.example");
    EXPECT_EQ(m_peer.Mails().size(), 1u);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(MailForm, CancelDuringASlowSendAbortsItAndClosesTheFormAfterwards) {
    TConsole &c = *m_console;
    c.ui->CheckList->SetItemIndex(c.AddImageSetEntry(Picture("foto.jpg")));
    bool sendDisabled = false;
    bool cancelled = false;
    bool visibleAfterCancel = false;
    // The share command runs the form modally, so this timer is how the test acts while the form
    // is open: it finds the visible form, starts a send, and cancels it once the status line shows
    // the sending message.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TForm_Maill *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TForm_Maill *>(w); f && f->isVisible())
                form = f;
        if (!form)
            return;
        if (!form->Sending()) {
            if (cancelled)
                return;
            form->Adress->setEditText("slow@d.test");
            // Clicked from a timer of its own: this one must fire during the send.
            QTimer::singleShot(0, form->BitBtn_Send, &QPushButton::click);
            return;
        }
        if (cancelled || Status(*form) != Line(msgSending))
            return;
        // Recorded just before Cancel is clicked: Send must be disabled while a send is under way.
        sendDisabled = !form->BitBtn_Send->isEnabled();
        cancelled = true;
        form->BitBtn_Cancel->click();
        visibleAfterCancel = form->isVisible();
    });
    poll.start();
    c.ShareImageClick(c.ui->ShareImage);
    poll.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(sendDisabled);
    // The form waits for its send to return before it closes.
    EXPECT_TRUE(visibleAfterCancel);
    EXPECT_TRUE(m_peer.Mails().empty());
    // After the share command returns, no mail form is left among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TForm_Maill *>(w), nullptr); // its one owner freed it
}

TEST_F(MailForm, TextsComeFromTheLanguageFile) {
    m_folder.Write("lang_en.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applang><main><imgshare caption=\"Share\">"
                   "<filename caption=\"Picture file or address\"/><category caption=\"Category\"/>"
                   "<mail_dress caption=\"To\"/><message caption=\"&lt;b&gt;Message&lt;/b&gt;\"/>"
                   "<btn_send caption=\"&amp;Send\"/><btn_Cancel caption=\"Cancel\"/>"
                   "<status text=\" Send a picture by e-mail\"/></imgshare></main></applang>\n");
    // The language is set directly on the running console, without a restart.
    m_console->Cfg.Lang = "lang_en.xml";
    m_console->LangXML = LoadLanguageDocument(m_folder.File("lang_en.xml"));
    const auto form = Form("/home/ana/foto.jpg");
    EXPECT_EQ(form->Lbl_FileName->text().toStdString(), "Picture file or address");
    EXPECT_EQ(form->Lbl_Category->text().toStdString(), "Category");
    EXPECT_EQ(form->Lbl_To->text().toStdString(), "To");
    EXPECT_EQ(form->Lbl_Message->text().toStdString(), "<b>Message</b>");
    EXPECT_EQ(form->Lbl_Message->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->BitBtn_Send->text().toStdString(), "&Send");
    EXPECT_EQ(form->BitBtn_Cancel->text().toStdString(), "Cancel");
    EXPECT_EQ(Status(*form), " Send a picture by e-mail");
    // Neither the caption nor the publish choice come from there.
    EXPECT_EQ(form->windowTitle().toStdString(), "Compartilhar imagem");
    EXPECT_EQ(form->Adress->itemText(0).toStdString(), "Publicar no Muralto");

    // Only the name is cleared and LangXML stays loaded, yet the next form takes the built-in
    // texts, so the form follows Cfg.Lang.
    m_console->Cfg.Lang.clear();
    const auto builtIn = Form("/home/ana/foto.jpg");
    EXPECT_EQ(builtIn->Lbl_To->text().toStdString(), "destinatário");
}
