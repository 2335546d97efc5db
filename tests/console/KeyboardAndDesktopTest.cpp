// The console as a keyboard user and a desktop's settings meet it: Enter in
// the settings dialog presses OK, Tab leaves the mail form's message, the
// browser's own menu speaks the console's and the system's language, and the
// program's icon is carried at every size the desktop asks for.

#include "console/Cfg.h"
#include "console/Main.h"
#include "console/SpyConnection.h"
#include "console/Unt_Maill.h"
#include "tests/console/CfgFormSeam.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Cfg.h"
#include "ui_Main.h"

#include "tests/support/ScopedQtLanguage.h"

#include "platform/gui/BitBtn.h"
#include "platform/gui/ProgramIcon.h"
#include "shared/WinRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;
using namespace testing_support;

namespace {

// Types a key into the shown window as the user does: it reaches the
// window's focus widget.
void TypeKey(QWidget &window, int key, const QString &text = {}) {
    // The key goes to the window's QWindow rather than to a widget, so Qt itself routes it to the
    // focus widget as it would real input; the release follows so that anything acting on key
    // release sees a whole key stroke.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    // Lets queued reactions such as a dialog closing or focus moving run before the caller checks
    // their result.
    QCoreApplication::processEvents();
}

// Only the active window gives its focus widget the keys, so each keyboard test shows and
// activates its window first and lets the show and activation events run.
void ShowActive(QWidget &window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

// Reads a fixture file whole and in binary mode, so its bytes, 8-bit encodings included, reach the
// test unchanged.
std::string Fixture(const std::string &name) {
    std::ifstream in(std::filesystem::path(std::getenv("MURALTO_FIXTURES")) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test starts and ends with Connected false; TearDown also clears the settings dialog's modal
// seam, so no lambda that captures a finished test's locals is left installed for a later test.
class ConsoleKeyboard : public ConsoleTestBase {
protected:
    void SetUp() override {
        ConsoleTestBase::SetUp();
        Connected = false;
    }
    void TearDown() override {
        TCfgForm::SetShowModalForTesting(nullptr);
        ConsoleTestBase::TearDown();
        Connected = false;
    }
};

} // namespace

TEST_F(ConsoleKeyboard, EnterInTheSettingsDialogPressesOk) {
    // Wherever the focus stands (a one-line edit, an editable list, a check
    // box), Enter closes the dialog as OK does: the values are stored.
    struct Case {
        const char *control;
    };
    // Each case is a child of the settings dialog named by its object name; the loop gives that
    // child the focus before pressing Enter.
    const Case cases[] = {{"MailDerss"}, {"ThemesList"}, {"CmbBox_Lang"}, {"Activate"}, {"TimeLength"}};
    TConsole &c = Start();
    c.SpyConnection.reset();
    int n = 0;
    for (const Case &k : cases) {
        // A numbered address per round ("eu1", "eu2" and so on) lets the check after the dialog
        // prove that this round's OK stored its value and that no earlier round's value was left
        // in place.
        const std::string address = "eu" + std::to_string(++n) + "@exemplo.com.br";
        bool shown = false;
        {
            // The seam runs in place of the dialog's modal loop, so the lambda sees the shown
            // dialog; the guard's scope ends before the stored setting is checked.
            SeamGuard seam([&](TCfgForm &f) {
                ShowActive(f);
                ASSERT_EQ(QApplication::activeWindow(), &f) << "the platform activates no window";
                shown = true;
                f.ui->MailDerss->setText(QString::fromStdString(address));
                auto *control = f.findChild<QWidget *>(k.control);
                ASSERT_NE(control, nullptr) << k.control;
                // Enabled first so that focus can land on the control whatever state the dialog
                // gave it for the current settings.
                control->setEnabled(true);
                control->setFocus(Qt::TabFocusReason);
                TypeKey(f, Qt::Key_Return, "\r");
                EXPECT_FALSE(f.isVisible()) << k.control << ": Enter left the dialog open";
            });
            // Opens the settings dialog as its toolbar button does; the call returns once the seam
            // lambda has run.
            c.CfgSetUpClick(c.ui->CfgSetUp);
        }
        // Without this, a seam that was never called would let the test pass with none of the
        // lambda's checks run.
        EXPECT_TRUE(shown);
        EXPECT_EQ(c.Cfg.MailUser, address) << k.control << ": Enter did not press OK";
    }
}

TEST_F(ConsoleKeyboard, TabLeavesTheMailMessageAndReachesSendAndCancel) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    c.Cfg.MailUser = "ana@d.test";
    c.ui->CheckList->SetItemIndex(c.AddImageSetEntry("/tmp/praia.jpg"));
    auto form = c.CreateMailForm();
    ShowActive(*form);
    ASSERT_EQ(QApplication::activeWindow(), form.get()) << "the platform activates no window";
    // Typing "O", "i" and then Tab into the message proves two things: focus leaves the message,
    // and the text is only "Oi", with no tab character typed in.
    form->Messages->setFocus(Qt::TabFocusReason);
    TypeKey(*form, Qt::Key_O, "O");
    TypeKey(*form, Qt::Key_I, "i");
    TypeKey(*form, Qt::Key_Tab, "\t");
    EXPECT_FALSE(form->Messages->hasFocus()) << "Tab stayed in the message";
    EXPECT_EQ(form->Messages->toPlainText().toStdString(), "Oi") << "Tab was typed into the message";
    bool send = false, cancel = false;
    // Focus is checked before each Tab, so the widget that has focus at the start also counts;
    // twelve presses bound the walk along the focus chain, and the loop ends early once both
    // buttons have had focus.
    for (int i = 0; i < 12 && !(send && cancel); ++i) {
        send = send || form->BitBtn_Send->hasFocus();
        cancel = cancel || form->BitBtn_Cancel->hasFocus();
        TypeKey(*form, Qt::Key_Tab, "\t");
    }
    EXPECT_TRUE(send) << "Send is not reached by Tab";
    EXPECT_TRUE(cancel) << "Cancel is not reached by Tab";
    form->hide();
}

TEST_F(ConsoleKeyboard, TheBrowserMenuTakesTheToolButtonWordsAndQtsCopy) {
    struct Case {
        const char *language; // the console's language file, or none
        const char *locale;   // the system's
        TBrowserMenuTexts texts;
    };
    // Without a language file, back, forward and reload keep the console's built-in words in
    // either locale, while the two copy entries follow the system locale through Qt's own
    // translation. With the complete file, the first three come from its toolbar hints 0, 1 and 3.
    const Case cases[] = {
        {"", "pt_BR", {"Voltar", "Avançar", "Atualizar", "&Copiar", "Copiar localização do &link"}},
        {"", "en_US", {"Voltar", "Avançar", "Atualizar", "&Copy", "Copy &Link Location"}},
        {"lang_complete.xml", "pt_BR", {"Dica 0", "Dica 1", "Dica 3", "&Copiar", "Copiar localização do &link"}},
    };
    for (const Case &k : cases) {
        ScopedQtLanguage qt(k.locale);
        // An empty name writes neither a file nor the cfg_lang value, so the console starts with
        // no language file.
        if (*k.language) {
            m_folder.Write(k.language, Fixture(k.language));
            TWinRegistry registry(HKEY_CURRENT_USER, "Software\\Muralto\\",
                                  {std::string("cfg_lang|") + k.language + "|String"});
            ASSERT_TRUE(registry.WriteAll());
        }
        TConsole &c = Start();
        c.SpyConnection.reset();
        ASSERT_NE(c.EnsureBrowser(), nullptr);
        ASSERT_TRUE(m_browser.last->OnMenuTexts) << "the browser gets no menu texts";
        const TBrowserMenuTexts texts = m_browser.last->OnMenuTexts();
        EXPECT_EQ(texts.back, k.texts.back) << k.language << " " << k.locale;
        EXPECT_EQ(texts.forward, k.texts.forward) << k.language << " " << k.locale;
        EXPECT_EQ(texts.reload, k.texts.reload) << k.language << " " << k.locale;
        EXPECT_EQ(texts.copy, k.texts.copy) << k.language << " " << k.locale;
        EXPECT_EQ(texts.copyLink, k.texts.copyLink) << k.language << " " << k.locale;
        // Drops the console so that the next case starts a fresh one under its own locale and
        // registry value.
        m_console.reset();
    }
}

TEST_F(ConsoleKeyboard, TheProgramIconIsDrawnAtEverySize) {
    Start();
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // For each size the desktop may ask for, the window icon must list that size as available and
    // draw a non-null pixmap at scale 1.0.
    for (int size : ProgramIconSizes) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        EXPECT_FALSE(icon.pixmap(QSize(size, size), 1.0).isNull()) << size;
    }
}
