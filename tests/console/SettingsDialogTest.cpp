// The settings dialog driven through its test seam: the real console and the
// real registry store (SQLite).

#include "console/Cfg.h"
#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NumEdit.h"
#include "console/SpyConnection.h"
#include "tests/console/CfgFormSeam.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Cfg.h"
#include "ui_Main.h"

#include "tests/support/ShownText.h"
#include "tests/support/Sqlite3Tool.h"

#include "platform/net/IdIPWatch.h"
#include "platform/registry/Variant.h"
#include "shared/LanguageDocument.h"
#include "shared/WinRegistry.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace platform;
using testing_support::Sqlite3;
using testing_support::TempDir;

namespace {

// Types text into a widget key by key, as the user would.
void Type(QWidget *widget, const QString &text) {
    // Maps each character to a key code: digits and letters as offsets from Key_0 and Key_A, '-'
    // and '+' to their keys, anything else to Key_unknown. The character is still sent as the
    // event's text, e.g. 'a' gives Key_A with text "a".
    for (const QChar ch : text) {
        int key = Qt::Key_unknown;
        if (ch.isDigit())
            key = Qt::Key_0 + (ch.unicode() - '0');
        else if (ch.isLetter())
            key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
        else if (ch == '-')
            key = Qt::Key_Minus;
        else if (ch == '+')
            key = Qt::Key_Plus;
        // Only presses are sent; the widgets under test react to presses.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Empties an edit with the keyboard.
void Erase(QLineEdit *edit) {
    // Select-all then Backspace goes through the edit's own key handling, unlike clear().
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
}

// Replaces the text of the hours box by typing.
void TypeHours(TCfgForm &f, const QString &text) {
    // TimeLength is an editable combo box, so the typing goes to its line edit.
    Erase(f.ui->TimeLength->lineEdit());
    Type(f.ui->TimeLength->lineEdit(), text);
}

// Writes "name|value|Type" lines under the program's key, where the console's Start reads them.
void SeedRegistry(const std::vector<std::string> &lines) {
    TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\", lines);
    ASSERT_TRUE(other.WriteAll());
}

// A "name||Type" line names a value to read back from the store as stored.
TVariant ReadRegistry(const std::string &line) {
    TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    return other.ReadValue(line);
}

QStringList Items(const QComboBox *box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class SettingsDialog : public ConsoleTestBase {
protected:
    // Clears the proxy variables so the dialog finds no browser proxy unless a test sets one. An
    // empty local-address source makes any connection check find no connection.
    void SetUp() override {
        ConsoleTestBase::SetUp();
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        Connected = false;
        // Offline whatever addresses this machine has: a "high speed" check
        // that runs before a test stops the watcher finds no connection.
        platform::SetLocalAddressSourceForTesting([] { return std::string(); });
    }
    // Removes the modal hook so no script outlives its test; the address source is reset after the
    // base teardown.
    void TearDown() override {
        TCfgForm::SetShowModalForTesting(nullptr);
        unsetenv("http_proxy");
        ConsoleTestBase::TearDown();
        platform::SetLocalAddressSourceForTesting(nullptr);
        Connected = false;
    }
    // The console's stored values as rows of the store.
    std::string StoredRows() {
        // Hex of the data, sorted by name, gives an exact snapshot for before/after comparisons.
        return Sqlite3(m_configHome.RegistryFile(), "SELECT name || '=' || hex(data) FROM reg_value WHERE key = "
                                                    "'HKEY_CURRENT_USER\\Software\\Muralto' ORDER BY name");
    }
    // Runs the settings command with a script for the form.
    void Run(TConsole &c, Script script) {
        // The guard lives only for this call, so the script covers exactly this opening of the
        // dialog.
        SeamGuard seam(std::move(script));
        c.CfgSetUpClick(c.ui->CfgSetUp);
    }
    // No error reached the application-wide handler.
    void ExpectNoErrorBox() {
        // Warnings and confirmations are allowed; any box of error type fails the test.
        for (const auto &box : m_dialogs->boxes)
            EXPECT_NE(box.type, TMsgDlgType::mtError) << box.text;
    }
};

} // namespace

// The tool button and the Configuracoes menu action each open the dialog once, and that action is
// in the main menu.
TEST_F(SettingsDialog, OpensFromTheToolButtonAndTheMenu) {
    TConsole &c = Start();
    int opened = 0;
    SeamGuard seam([](TCfgForm &f) { f.ui->Btn_Cancel->click(); }, &opened);
    c.ui->CfgSetUp->click();
    EXPECT_EQ(opened, 1);
    c.ui->Configuracoes->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(c.ui->MainMenu->actions().contains(c.ui->Configuracoes));
}

// Stored values outside a control's range are shown within it and written back as shown. In the
// first case Action 7 shows as 4, Order 3 as 1, ConType 9 as none (-1) and Priority 70000 as 3.
// Negative values show as -1 or stay, and in-range values are kept.
TEST_F(SettingsDialog, ShowsStoredValuesWithinTheControlsAndWritesBackWhatTheyShow) {
    struct Case {
        std::vector<std::string> seed;
        // shown
        int action, order, conType, priority;
        std::string hours;
        // written back on OK
        int storedAction, storedOrder, storedConType, storedPriority, storedHours;
    } cases[] = {
        {{"cfg_Action|7|Integer", "cfg_Order|3|Integer", "cfg_ConType|9|Integer", "cfg_Priority|70000|Integer",
          "cfg_TimeLenght|30|Integer"},
         4,
         1,
         -1,
         3,
         "30",
         4,
         1,
         -1,
         3,
         30},
        {{"cfg_Action|-1|Integer", "cfg_Order|-2|Integer", "cfg_ConType|-1|Integer", "cfg_Priority|1|Integer",
          "cfg_TimeLenght|0|Integer"},
         -1,
         -1,
         -1,
         1,
         "0",
         -1,
         -1,
         -1,
         1,
         0},
        {{"cfg_Action|2|Integer", "cfg_Order|1|Integer", "cfg_ConType|4|Integer", "cfg_Priority|2|Integer",
          "cfg_TimeLenght|6|Integer"},
         2,
         1,
         4,
         2,
         "6",
         2,
         1,
         4,
         2,
         6},
    };
    for (const Case &k : cases) {
        std::vector<std::string> seed = k.seed;
        seed.push_back("cfg_MailUser|eu@exemplo.com.br|String");
        SeedRegistry(seed);
        TConsole &c = Start();
        // Drops the console's connection watcher for this case.
        c.SpyConnection.reset();
        // For the 70000 seed the config holds 4464 while the slider shows 3; otherwise the config
        // equals the shown priority.
        EXPECT_EQ(c.Cfg.Priority, k.priority == 3 && k.storedPriority == 3 ? 4464 : k.priority) << k.seed[0];
        Run(c, [&](TCfgForm &f) {
            EXPECT_EQ(f.ui->Atualization->ItemIndex(), k.action) << k.seed[0];
            // The hours box is enabled only for schedule item 2.
            EXPECT_EQ(f.ui->TimeLength->isEnabled(), k.action == 2) << k.seed[0];
            EXPECT_EQ(f.ui->TimeLength->currentText().toStdString(), k.hours) << k.seed[0];
            EXPECT_EQ(f.ui->Order->ItemIndex(), k.order) << k.seed[0];
            EXPECT_EQ(f.ui->ConType->currentIndex(), k.conType) << k.seed[0];
            EXPECT_EQ(f.ui->TrackPriority->value(), k.priority) << k.seed[0];
            EXPECT_EQ(f.ui->MailDerss->text(), "eu@exemplo.com.br");
            ClickOk(f);
        });
        EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), k.storedAction) << k.seed[0];
        EXPECT_EQ(ReadRegistry("cfg_Order||Integer").AsInteger(), k.storedOrder) << k.seed[0];
        EXPECT_EQ(ReadRegistry("cfg_ConType||Integer").AsInteger(), k.storedConType) << k.seed[0];
        EXPECT_EQ(ReadRegistry("cfg_Priority||Integer").AsInteger(), k.storedPriority) << k.seed[0];
        EXPECT_EQ(ReadRegistry("cfg_TimeLenght||Integer").AsInteger(), k.storedHours) << k.seed[0];
        EXPECT_EQ(c.Cfg.ConType, k.storedConType);
        EXPECT_TRUE(m_dialogs->boxes.empty()) << "offline: no reload question";
        m_console.reset();
    }
}

// Each control edited in the dialog ends up in the Cfg and in the store after OK.
TEST_F(SettingsDialog, EveryEditReachesCfgAndTheStore) {
    SeedRegistry({"cfg_Priority|70000|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    Run(c, [](TCfgForm &f) {
        f.ui->MailDerss->setText("ana@example.com");
        f.ui->Atualization->SetItemIndex(3);
        f.ui->Order->SetItemIndex(1);
        f.ui->ConType->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // dialog's type handling.
        emit f.ui->ConType->activated(2);
        f.ui->ProXY_IP->setText("10.0.0.8");
        f.ui->ProXY_Port->setText("8081");
        f.ui->Activate->setChecked(true);
        f.ui->UseDefaultImage->setChecked(true);
        f.ui->SilentDownload->setChecked(true);
        f.ui->TrackPriority->setValue(0);
        f.ui->ThemesList->setEditText("Praias");
        ClickOk(f);
    });
    EXPECT_EQ(c.Cfg.MailUser, "ana@example.com");
    EXPECT_EQ(ReadRegistry("cfg_MailUser||String").AsString(), "ana@example.com");
    EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), 3);
    EXPECT_EQ(ReadRegistry("cfg_Order||Integer").AsInteger(), 1);
    EXPECT_EQ(ReadRegistry("cfg_ConType||Integer").AsInteger(), 2);
    EXPECT_EQ(ReadRegistry("cfg_ProxyIP||String").AsString(), "10.0.0.8");
    EXPECT_EQ(ReadRegistry("cfg_ProxyPort||Integer").AsInteger(), 8081);
    EXPECT_TRUE(ReadRegistry("cfg_Activate||Boolean").AsBoolean());
    EXPECT_TRUE(ReadRegistry("cfg_UseDefaultImage||Boolean").AsBoolean());
    EXPECT_TRUE(ReadRegistry("cfg_Silent||Boolean").AsBoolean());
    // AutoProxy was never checked, so the automatic-proxy flag is stored false.
    EXPECT_FALSE(ReadRegistry("cfg_IEProxyAuto||Boolean").AsBoolean());
    EXPECT_EQ(ReadRegistry("cfg_Priority||Integer").AsInteger(), 0);
    EXPECT_EQ(ReadRegistry("cfg_theme||String").AsString(), "Praias");
    // Panel 0 shows the disconnected text after OK, from the offline connection check.
    EXPECT_EQ(c.StatusBar->PanelText(0), c.Msg(msgDisconnected)) << "the status bar shows the checked connection";
}

// Edits followed by Cancel change neither the stored rows nor the Cfg. The Cfg keeps Action 7 as
// read, and Priority 4464 for the 70000 seed.
TEST_F(SettingsDialog, CancelStoresNothing) {
    SeedRegistry({"cfg_Action|7|Integer", "cfg_Priority|70000|Integer", "cfg_MailUser|eu@exemplo.com.br|String",
                  "cfg_ProxyPort|99999|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    const std::string before = StoredRows();
    const TConfig cfg = c.Cfg;
    Run(c, [](TCfgForm &f) {
        f.ui->MailDerss->setText("outro@example.com");
        f.ui->Atualization->SetItemIndex(1);
        f.ui->Btn_Cancel->click();
    });
    EXPECT_EQ(StoredRows(), before);
    EXPECT_EQ(c.Cfg.MailUser, cfg.MailUser);
    EXPECT_EQ(c.Cfg.Action, 7);
    EXPECT_EQ(c.Cfg.Priority, 4464);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// Hours typed as numbers are clamped to 1..12 while typing: 0 and -3 show 1, 25 and an overlong
// number show 12. Empty text or letters stay as typed, and OK then gives one warning, keeps the
// dialog open and stores nothing.
TEST_F(SettingsDialog, HoursAreClampedAsTypedAndNeverRaise) {
    SeedRegistry({"cfg_Action|2|Integer", "cfg_TimeLenght|6|Integer", "cfg_MailUser|eu@exemplo.com.br|String"});
    TConsole &c = Start();
    ASSERT_TRUE(c.SpyConnection);
    struct Case {
        const char *typed;
        const char *shown;
        bool accepted;
    } cases[] = {
        {"", "", false},   {"abc", "abc", false},       {"0", "1", true}, {"25", "12", true}, {"7", "7", true},
        {"-3", "1", true}, {"99999999999", "12", true},
    };
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        const std::int32_t storedBefore = ReadRegistry("cfg_TimeLenght||Integer").AsInteger();
        // Queues OK for the warning that a rejected entry raises.
        if (!k.accepted)
            m_dialogs->Answer(mrOk);
        Run(c, [&](TCfgForm &f) {
            TypeHours(f, k.typed);
            EXPECT_EQ(f.ui->TimeLength->currentText().toStdString(), k.shown) << k.typed;
            ClickOk(f);
            // A rejected entry leaves the result short of mrOk.
            EXPECT_EQ(f.result() == mrOk, k.accepted) << k.typed;
        });
        ExpectNoErrorBox();
        if (k.accepted) {
            EXPECT_TRUE(m_dialogs->boxes.empty()) << k.typed;
            EXPECT_EQ(c.Cfg.TimeLenght, std::stoi(k.shown)) << k.typed;
            EXPECT_EQ(ReadRegistry("cfg_TimeLenght||Integer").AsInteger(), std::stoi(k.shown)) << k.typed;
        } else {
            ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.typed;
            EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
            EXPECT_EQ(ReadRegistry("cfg_TimeLenght||Integer").AsInteger(), storedBefore) << k.typed;
        }
    }
    // The watcher was never stopped by an error.
    EXPECT_FALSE(c.SpyConnection->Terminated());
}

// The schedule group has five items, and item 2's label starts with 18 spaces. The hours box
// follows each click, enabled only on item 2.
TEST_F(SettingsDialog, HoursBoxOnlyForTheEveryNHoursSchedule) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    Run(c, [](TCfgForm &f) {
        ASSERT_EQ(f.ui->Atualization->Count(), 5);
        EXPECT_EQ(f.ui->Atualization->Button(2)->text(), QString(18, ' ') + "hora(s)");
        EXPECT_FALSE(f.ui->TimeLength->isEnabled());
        for (int item : {2, 3, 2, 0}) {
            f.ui->Atualization->Button(item)->click();
            EXPECT_EQ(f.ui->Atualization->ItemIndex(), item);
            EXPECT_EQ(f.ui->TimeLength->isEnabled(), item == 2) << item;
        }
        f.ui->Btn_Cancel->click();
    });
}

// The proxy fields are enabled for types 2, 3 and 4. The automatic box only becomes enabled when
// the user picks type 3, not for type 3 as stored when the dialog opens.
TEST_F(SettingsDialog, ConnectionTypeDecidesTheProxyFields) {
    SeedRegistry({"cfg_ConType|3|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    Run(c, [](TCfgForm &f) {
        // Stored proxy type: the fields are open, the automatic box not yet.
        EXPECT_TRUE(f.ui->ProXY_IP->isEnabled());
        EXPECT_TRUE(f.ui->ProXY_Port->isEnabled());
        EXPECT_FALSE(f.ui->AutoProxy->isEnabled());
        struct Step {
            int type;
            bool fields, autoEnabled;
        } steps[] = {{4, true, false}, {3, true, true},   {1, false, false},
                     {2, true, false}, {0, false, false}, {3, true, true}};
        for (const Step &s : steps) {
            f.ui->ConType->setCurrentIndex(s.type);
            emit f.ui->ConType->activated(s.type);
            EXPECT_EQ(f.ui->ProXY_IP->isEnabled(), s.fields) << s.type;
            EXPECT_EQ(f.ui->ProXY_Port->isEnabled(), s.fields) << s.type;
            EXPECT_EQ(f.ui->AutoProxy->isEnabled(), s.autoEnabled) << s.type;
        }
        // Type 1 takes the check mark off; type 4 leaves it.
        f.ui->AutoProxy->setChecked(true);
        f.ui->ConType->setCurrentIndex(4);
        emit f.ui->ConType->activated(4);
        EXPECT_TRUE(f.ui->AutoProxy->isChecked());
        f.ui->ConType->setCurrentIndex(1);
        emit f.ui->ConType->activated(1);
        EXPECT_FALSE(f.ui->AutoProxy->isChecked());
        f.ui->Btn_Cancel->click();
    });
}

TEST_F(SettingsDialog, BrowserProxyFillsTheFieldsWithoutRaising) {
    SeedRegistry({"cfg_ConType|3|Integer", "cfg_ProxyIP|stored.lan|String", "cfg_ProxyPort|3128|Integer",
                  "cfg_MailUser|eu@exemplo.com.br|String"});
    TConsole &c = Start();
    ASSERT_TRUE(c.SpyConnection);
    struct Case {
        const char *value;
        const char *host;
        const char *port;
    } cases[] = {
        {"h:8080", "h", "8080"},
        {":8080", "0.0.0.0", "8080"},
        {"h", "h", "3128"},
        {"http://[::1]:3128/", "[::1]", "3128"},
        {"http://proxy.example/", "proxy.example", "3128"},
    };
    for (const Case &k : cases) {
        setenv("http_proxy", k.value, 1);
        // Reset each round so the cases with no port show 3128.
        c.Cfg.ProxyPort = 3128;
        Run(c, [&](TCfgForm &f) {
            f.ui->ConType->setCurrentIndex(3);
            emit f.ui->ConType->activated(3);
            f.ui->AutoProxy->click();
            EXPECT_TRUE(f.ui->AutoProxy->isChecked());
            EXPECT_EQ(f.ui->ProXY_IP->text().toStdString(), k.host) << k.value;
            EXPECT_EQ(f.ui->ProXY_Port->text().toStdString(), k.port) << k.value;
            ClickOk(f);
        });
        EXPECT_EQ(c.Cfg.ProxyIP, k.host) << k.value;
        EXPECT_EQ(std::to_string(c.Cfg.ProxyPort), k.port) << k.value;
        EXPECT_TRUE(c.Cfg.IEProxyAuto);
        ExpectNoErrorBox();
    }
    // Stored with the box checked: the fields show the browser's proxy at once.
    setenv("http_proxy", "browser.lan:8000", 1);
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(f.ui->ProXY_IP->text(), "browser.lan");
        EXPECT_EQ(f.ui->ProXY_Port->text(), "8000");
        EXPECT_FALSE(f.ui->AutoProxy->isEnabled());
        f.ui->Btn_Cancel->click();
    });
    // No case stopped the connection watcher.
    EXPECT_FALSE(c.SpyConnection->Terminated());
}

// Each bad value gives one warning, keeps the dialog open and leaves the store and the Cfg as they
// were, even after the schedule edit made before it. Ports must be 1..65535 while a proxy type is
// chosen; 0 passes under type 4 but -1 fails under type 0. Addresses with line breaks, a display
// name, two addresses, a bar or no '@' fail, as do bars, tabs or line breaks in the proxy host or
// theme.
TEST_F(SettingsDialog, BadValuesAreNamedAndNothingIsStored) {
    SeedRegistry({"cfg_MailUser|eu@exemplo.com.br|String", "cfg_ProxyPort|3128|Integer", "cfg_ConType|3|Integer",
                  "cfg_ProxyIP|10.0.0.1|String", "cfg_Action|1|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    struct Case {
        const char *what;
        std::function<void(TCfgForm &)> edit;
        bool accepted;
    } cases[] = {
        {"port -5", [](TCfgForm &f) { f.ui->ProXY_Port->setText("-5"); }, false},
        {"port 99999", [](TCfgForm &f) { f.ui->ProXY_Port->setText("99999"); }, false},
        {"port pasted text", [](TCfgForm &f) { f.ui->ProXY_Port->setText("80 80"); }, false},
        {"port 0 with a proxy", [](TCfgForm &f) { f.ui->ProXY_Port->setText("0"); }, false},
        {"port 65535", [](TCfgForm &f) { f.ui->ProXY_Port->setText("65535"); }, true},
        {"port 0 without a proxy",
         [](TCfgForm &f) {
             f.ui->ConType->setCurrentIndex(4);
             f.ui->ProXY_Port->setText("0");
         },
         true},
        {"port -1 without a proxy",
         [](TCfgForm &f) {
             f.ui->ConType->setCurrentIndex(0);
             f.ui->ProXY_Port->setText("-1");
         },
         false},
        {"address with a line break", [](TCfgForm &f) { f.ui->MailDerss->setText("a@b.com\r\nX-Injected: 1"); }, false},
        {"address with a name", [](TCfgForm &f) { f.ui->MailDerss->setText("Ana <ana@example.com>"); }, false},
        {"two addresses", [](TCfgForm &f) { f.ui->MailDerss->setText("a@b.com,c@d.com"); }, false},
        {"address with a bar", [](TCfgForm &f) { f.ui->MailDerss->setText("a|b@c.com"); }, false},
        {"no address", [](TCfgForm &f) { f.ui->MailDerss->setText("ana.example.com"); }, false},
        {"proxy host with a bar", [](TCfgForm &f) { f.ui->ProXY_IP->setText("10.0.0.1|x"); }, false},
        {"proxy host with a tab", [](TCfgForm &f) { f.ui->ProXY_IP->setText("10.0.0.1\t"); }, false},
        {"theme with a bar", [](TCfgForm &f) { f.ui->ThemesList->setEditText("Praias|x"); }, false},
        {"theme with a line break", [](TCfgForm &f) { f.ui->ThemesList->setEditText("Praias\nx"); }, false},
        {"plain values", [](TCfgForm &f) { f.ui->MailDerss->setText("ana@example.com"); }, true},
    };
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        // Queues OK for the warning that rejected cases raise.
        if (!k.accepted)
            m_dialogs->Answer(mrOk);
        const std::string before = StoredRows();
        const TConfig cfg = c.Cfg;
        Run(c, [&](TCfgForm &f) {
            f.ui->Atualization->SetItemIndex(4); // an edit before the bad one
            k.edit(f);
            ClickOk(f);
            EXPECT_EQ(f.result() == mrOk, k.accepted) << k.what;
        });
        ExpectNoErrorBox();
        if (k.accepted) {
            EXPECT_TRUE(m_dialogs->boxes.empty()) << k.what;
            EXPECT_EQ(c.Cfg.Action, 4) << k.what;
            EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), 4) << k.what;
        } else {
            ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.what;
            EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning) << k.what;
            EXPECT_EQ(StoredRows(), before) << k.what;
            EXPECT_EQ(c.Cfg.Action, cfg.Action) << k.what;
            EXPECT_EQ(c.Cfg.MailUser, cfg.MailUser) << k.what;
            EXPECT_EQ(c.Cfg.ProxyPort, cfg.ProxyPort) << k.what;
        }
        // Back to the seeded values for the next case.
        c.Cfg = cfg;
        c.Cfg.Action = 1;
        c.Cfg.ConType = 3;
        c.Cfg.ProxyPort = 3128;
        c.Cfg.ProxyIP = "10.0.0.1";
        c.Cfg.MailUser = "eu@exemplo.com.br";
    }
}

// Bad entries in fields that a later choice disables are neither checked nor stored. The bad port
// and host become moot under type 1, and the bad hours under schedule 3. OK succeeds, the new type
// or schedule is stored, and the port, host and hours keep their stored values.
TEST_F(SettingsDialog, FieldsTheUserCannotEditAreNotCheckedAndKeepTheirStoredValues) {
    SeedRegistry({"cfg_MailUser|eu@exemplo.com.br|String", "cfg_ConType|3|Integer", "cfg_ProxyIP|10.0.0.1|String",
                  "cfg_ProxyPort|3128|Integer", "cfg_Action|2|Integer", "cfg_TimeLenght|6|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    struct Case {
        const char *what;
        std::function<void(TCfgForm &)> edit;
        int conType, action;
    } cases[] = {
        {"bad port, then a type without a proxy",
         [](TCfgForm &f) {
             Erase(f.ui->ProXY_Port);
             Type(f.ui->ProXY_Port, "99999");
             f.ui->ProXY_IP->setText("10.9.9.9|x");
             f.ui->ConType->setCurrentIndex(1);
             emit f.ui->ConType->activated(1);
         },
         1, 2},
        {"bad hours, then another schedule rule",
         [](TCfgForm &f) {
             TypeHours(f, "abc");
             f.ui->Atualization->Button(3)->click();
         },
         3, 3},
    };
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        Run(c, [&](TCfgForm &f) {
            k.edit(f);
            ClickOk(f);
            EXPECT_EQ(f.result(), mrOk) << k.what;
        });
        EXPECT_TRUE(m_dialogs->boxes.empty())
            << k.what << ": " << (m_dialogs->boxes.empty() ? "" : m_dialogs->boxes[0].text);
        EXPECT_EQ(ReadRegistry("cfg_ConType||Integer").AsInteger(), k.conType) << k.what;
        EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), k.action) << k.what;
        EXPECT_EQ(ReadRegistry("cfg_ProxyPort||Integer").AsInteger(), 3128) << k.what;
        EXPECT_EQ(ReadRegistry("cfg_ProxyIP||String").AsString(), "10.0.0.1") << k.what;
        EXPECT_EQ(ReadRegistry("cfg_TimeLenght||Integer").AsInteger(), 6) << k.what;
        EXPECT_EQ(c.Cfg.ProxyPort, 3128) << k.what;
        EXPECT_EQ(c.Cfg.TimeLenght, 6) << k.what;
        // Back to the seeded values for the next case.
        c.Cfg.ConType = 3;
        c.Cfg.Action = 2;
    }
    ExpectNoErrorBox();
}

// Addresses with accented letters, in the local part or the domain, or with a no-break space are
// refused with a warning whose reason mentions "acentuadas". The dialog stays open (result 0) and
// is then left with Cancel.
TEST_F(SettingsDialog, AnAddressMailServersCannotTakeIsRefusedWithItsOwnReason) {
    SeedRegistry({"cfg_MailUser|eu@exemplo.com.br|String"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    const std::string before = StoredRows();
    for (const char *address : {"jo.ão@teste.example", "ana@açaí.example", "ana\u00a0@teste.example"}) {
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        Run(c, [&](TCfgForm &f) {
            f.ui->MailDerss->setText(QString::fromUtf8(address));
            ClickOk(f);
            EXPECT_EQ(f.result(), 0) << address;
            f.ui->Btn_Cancel->click();
        });
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << address;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
        const std::string &reason = m_dialogs->boxes[0].text;
        EXPECT_NE(reason.find("acentuadas"), std::string::npos) << address << ": " << reason;
        EXPECT_EQ(StoredRows(), before) << address;
        EXPECT_EQ(c.Cfg.MailUser, "eu@exemplo.com.br");
    }
}

// Types a key into whatever has the focus in the active window, as the user
// does; what took the focus is returned.
static QWidget *Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends a press and then a release to the focused widget. The release goes to whatever holds
    // the focus after the press, since the press may move it. Returns the widget that has the
    // focus at the end, or null if nothing had it.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
    return QApplication::focusWidget();
}

// Runs with the designed texts and with lang_k.xml, whose lists refill both radio groups with new
// buttons; both must keep the same tab order and arrow behaviour.
TEST_F(SettingsDialog, TabFollowsTheScreenEachRadioGroupIsOneStopAndArrowsMoveItsChoice) {
    SeedRegistry({"cfg_MailUser|eu@exemplo.com.br|String", "cfg_Action|1|Integer", "cfg_Order|1|Integer",
                  "cfg_ConType|4|Integer", "cfg_TimeLenght|6|Integer"});
    TConsole &c = Start();
    c.SpyConnection.reset();
    // The language's texts refill both groups with new buttons.
    m_folder.Write("lang_k.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><applang><main><setup caption=\"Settings\">"
                   "<mail_dress caption=\"Mail server\"/><update caption=\"Update\"><line>Start</line>"
                   "<line>Daily</line><line>Hours</line><line>Week</line><line>Connection</line></update>"
                   "<order caption=\"Order\"><line>Seq</line><line>Rnd</line></order></setup></main></applang>");
    for (const char *lang : {"", "lang_k.xml"}) {
        c.Cfg.Lang = lang;
        c.LangXML = *lang ? LoadLanguageDocument(m_folder.File(lang)) : nullptr;
        Run(c, [&](TCfgForm &f) {
            f.show();
            QApplication::setActiveWindow(&f);
            // Stops here if the platform activates no window, since focus and keys would then go
            // nowhere.
            ASSERT_EQ(QApplication::activeWindow(), &f) << "the platform activates no window";
            ASSERT_EQ(f.ui->Atualization->Count(), 5) << lang;
            f.ui->MailDerss->setFocus(Qt::TabFocusReason);
            // The control that holds the focus (an editable box's own edit counts as the box).
            auto control = [&](QWidget *w) {
                while (w && w->parentWidget() != &f && w->parentWidget() != f.ui->CfgPanel &&
                       w->parentWidget() != f.ui->ProXY && !qobject_cast<QRadioButton *>(w) && w != f.ui->TimeLength)
                    w = w->parentWidget();
                return w;
            };
            // Each radio group is a single stop, at its selected button (item 1 for both as
            // seeded). The hours box is missing because schedule 1 disables it.
            const std::vector<QWidget *> tabOrder = {f.ui->Atualization->Button(1),
                                                     f.ui->Order->Button(1),
                                                     f.ui->ConType,
                                                     f.ui->SilentDownload,
                                                     f.ui->TrackPriority,
                                                     f.ui->UseDefaultImage,
                                                     f.ui->ThemesList,
                                                     f.ui->Activate,
                                                     f.ui->CmbBox_Lang,
                                                     f.ui->Btn_OK,
                                                     f.ui->Btn_Cancel,
                                                     f.ui->MailDerss};
            for (QWidget *expected : tabOrder)
                EXPECT_EQ(control(Press(Qt::Key_Tab)), expected)
                    << lang << ": " << expected->objectName().toStdString();
            // Back with Shift+Tab.
            EXPECT_EQ(control(Press(Qt::Key_Backtab, Qt::ShiftModifier)), f.ui->Btn_Cancel) << lang;

            // Arrows move the choice, round the ends; the hours box follows it.
            f.ui->MailDerss->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Tab);
            struct Step {
                int key, selected;
            } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Right, 4}, {Qt::Key_Down, 0},
                         {Qt::Key_Up, 4},   {Qt::Key_Left, 3}, {Qt::Key_Up, 2}};
            for (const Step &s : steps) {
                EXPECT_EQ(control(Press(s.key)), f.ui->Atualization->Button(s.selected)) << lang << " " << s.key;
                EXPECT_EQ(f.ui->Atualization->ItemIndex(), s.selected) << lang;
                EXPECT_EQ(f.ui->TimeLength->isEnabled(), s.selected == 2) << lang;
            }
            // The hours box is the next stop while it is open, then the order group.
            EXPECT_EQ(control(Press(Qt::Key_Tab)), f.ui->TimeLength) << lang;
            EXPECT_EQ(control(Press(Qt::Key_Tab)), f.ui->Order->Button(1)) << lang;
            // Down from the order group's last item wraps to item 0.
            EXPECT_EQ(control(Press(Qt::Key_Down)), f.ui->Order->Button(0)) << lang;
            EXPECT_EQ(f.ui->Order->ItemIndex(), 0) << lang;
            // Back into the schedule group: its selected item is the stop.
            Press(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(control(Press(Qt::Key_Backtab, Qt::ShiftModifier)), f.ui->Atualization->Button(2)) << lang;
            ClickOk(f);
        });
        // The keyboard choices are saved on OK: schedule 2, order 0.
        EXPECT_EQ(c.Cfg.Action, 2) << lang;
        EXPECT_EQ(c.Cfg.Order, 0) << lang;
        EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), 2) << lang;
        // Back to the seeded choices for the next language.
        c.Cfg.Action = 1;
        c.Cfg.Order = 1;
    }
    ExpectNoErrorBox();
}

// Letters are dropped with one beep each, so "8a0-x+8" keeps "80-+8" with two beeps. Value() gives
// 0 for text that is not a number or is past the 32-bit range, and parses "-5". SetValue writes
// the text.
TEST_F(SettingsDialog, PortFieldDropsTypedLettersWithABeep) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    Run(c, [&](TCfgForm &f) {
        TIntEdit *port = f.ui->ProXY_Port;
        port->setEnabled(true);
        Erase(port);
        Type(port, "8a0-x+8");
        EXPECT_EQ(port->text(), "80-+8");
        EXPECT_EQ(m_dialogs->beeps, 2);
        EXPECT_EQ(port->Value(), 0) << "not a number";
        Erase(port);
        Type(port, "-5");
        EXPECT_EQ(port->Value(), -5);
        port->setText("2147483648");
        EXPECT_EQ(port->Value(), 0);
        port->SetValue(3128);
        EXPECT_EQ(port->text(), "3128");
        f.ui->Btn_Cancel->click();
    });
}

// An empty address asks for confirmation on each OK. The queued answers are No, then Yes: No keeps
// the dialog open with its edits, Yes lets OK through.
TEST_F(SettingsDialog, NoAddressAsksEachTimeAndNoKeepsTheDialogOpen) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    // A translated line with a percent sign: formatted afresh each time.
    ASSERT_TRUE(c.Constants.Overwrite(87, "Sem e-mail (100%%).%sContinuar?"));
    m_dialogs->Answer(mrNo);
    m_dialogs->Answer(mrYes);
    Run(c, [](TCfgForm &f) {
        f.ui->MailDerss->clear();
        f.ui->Order->SetItemIndex(1);
        ClickOk(f);
        EXPECT_EQ(f.result(), 0) << "No keeps the dialog open";
        EXPECT_EQ(f.ui->Order->ItemIndex(), 1) << "edits intact";
        ClickOk(f);
        EXPECT_EQ(f.result(), mrOk);
    });
    ASSERT_EQ(m_dialogs->boxes.size(), 2u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Sem e-mail (100%).\rContinuar?");
    EXPECT_EQ(m_dialogs->boxes[1].text, "Sem e-mail (100%).\rContinuar?");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(c.Cfg.Order, 1);
}

// The language list comes from the program folder, not the current folder. Items are the empty
// entry plus the lang*.xml files found there. A stored name that is not found is still listed and
// selected, and the box is not editable.
TEST_F(SettingsDialog, LanguageListComesFromTheProgramFolder) {
    TempDir elsewhere;
    elsewhere.Write("lang_elsewhere.xml", "<applang/>");
    const auto previous = std::filesystem::current_path();
    // The current folder is moved to a folder holding a language file, so that file must not show
    // up in the dialog.
    std::filesystem::current_path(elsewhere.Folder());
    TConsole &c = Start();
    c.SpyConnection.reset();
    c.Cfg.Lang = "lang_gone.xml";
    Run(c, [](TCfgForm &f) {
        // No language file beside the program: the empty item and the stored name.
        EXPECT_EQ(Items(f.ui->CmbBox_Lang), (QStringList{"", "lang_gone.xml"}));
        EXPECT_EQ(f.ui->CmbBox_Lang->currentText(), "lang_gone.xml");
        EXPECT_FALSE(f.ui->CmbBox_Lang->isEditable());
        f.ui->Btn_Cancel->click();
    });
    EXPECT_EQ(TConsole::ListFiles(m_folder.Folder() + "lang*.xml"), "");
    // ListFiles joins names with "\r\n" after each one; a mask without a folder reads the current
    // folder.
    EXPECT_EQ(TConsole::ListFiles("lang*.xml"), "lang_elsewhere.xml\r\n") << "a bare mask reads the current folder";
    m_folder.Write("lang_en.xml", "<applang/>");
    m_folder.Write("lang_es.xml", "<applang/>");
    EXPECT_EQ(TConsole::ListFiles(m_folder.Folder() + "lang*.xml"), "lang_en.xml\r\nlang_es.xml\r\n");
    c.Cfg.Lang = "";
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(Items(f.ui->CmbBox_Lang), (QStringList{"", "lang_en.xml", "lang_es.xml"}));
        EXPECT_EQ(f.ui->CmbBox_Lang->currentText(), "");
        f.ui->MailDerss->setText("ana@example.com");
        f.ui->CmbBox_Lang->setCurrentIndex(2);
        ClickOk(f);
    });
    // Put back before the checks so a failure cannot leave the process in the other folder.
    std::filesystem::current_path(previous);
    EXPECT_EQ(c.Cfg.Lang, "lang_es.xml");
    EXPECT_EQ(ReadRegistry("cfg_lang||String").AsString(), "lang_es.xml");
}

// Themes come from the Temas menu. Each action's data gives the real name, e.g. "Rock & Roll" for
// the caption "Rock && Roll". The list begins with the empty item and ends at the first separator.
TEST_F(SettingsDialog, ThemeListComesFromTheThemesMenuWithRealNames) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    // The menu as the settings file built it at start-up, then emptied.
    ASSERT_FALSE(c.ui->Temas->actions().isEmpty());
    c.ui->Temas->clear();
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(Items(f.ui->ThemesList), QStringList{""}) << "an empty menu gives the empty item";
        f.ui->Btn_Cancel->click();
    });
    auto addTheme = [&](const QString &caption, const QString &name) {
        QAction *action = c.ui->Temas->addAction(caption);
        action->setData(name);
    };
    c.ui->Temas->clear();
    addTheme("Rock && Roll", "Rock & Roll");
    addTheme("Praias", "Praias");
    c.ui->Temas->addSeparator();
    addTheme("Depois", "Depois");
    c.Cfg.Theme = "Praias";
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(Items(f.ui->ThemesList), (QStringList{"", "Rock & Roll", "Praias"}));
        EXPECT_EQ(f.ui->ThemesList->currentText(), "Praias");
        EXPECT_EQ(testing_support::ShownToolTip(f.ui->ThemesList->toolTip()),
                  "Fazer o download de papeis de parede desse tema \n sempre que estiver on-line");
        f.ui->MailDerss->setText("ana@example.com");
        f.ui->ThemesList->setCurrentIndex(1);
        ClickOk(f);
    });
    EXPECT_EQ(c.Cfg.Theme, "Rock & Roll");
    EXPECT_EQ(ReadRegistry("cfg_theme||String").AsString(), "Rock & Roll");
    // A separator written as a "-" caption ends the list too.
    c.ui->Temas->clear();
    addTheme("A&bc", "");
    addTheme("-", "");
    addTheme("Depois", "Depois");
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(Items(f.ui->ThemesList), (QStringList{"", "Abc"}));
        f.ui->Btn_Cancel->click();
    });
}

// Texts the file gives replace the designed ones. An empty or missing line, an empty caption or a
// missing element keeps the designed text, e.g. "1 vez por dia" for the empty second schedule line
// and "Ordem" for the empty order caption. The setup caption does not change the window title.
TEST_F(SettingsDialog, LanguageTextsWhereTheFileGivesThemAndDesignedOnesElsewhere) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    m_folder.Write("lang_x.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><applang><main><setup caption=\"Settings\">"
                   "<mail_dress caption=\"Mail server\"/>"
                   "<update caption=\"Update every...\"><line>Start</line><line></line><line>Hours</line></update>"
                   "<order caption=\"\"><line>Seq</line><line>Rnd</line></order>"
                   "<conn><line/><line>Modem</line></conn>"
                   "<dldpriority><line>Low</line></dldpriority>"
                   "<btnok caption=\"Fine\"/></setup></main></applang>");
    c.LangXML = LoadLanguageDocument(m_folder.File("lang_x.xml"));
    c.Cfg.Lang = "lang_x.xml";
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(f.windowTitle(), "Configurações");
        EXPECT_EQ(f.ui->Lbl_MailServer->text(), "Mail server");
        EXPECT_EQ(f.ui->Atualization->title(), "Update every...");
        EXPECT_EQ(f.ui->Atualization->Items(), (QStringList{"Start", "1 vez por dia", "Hours", "Semana", "Conexão"}));
        EXPECT_EQ(f.ui->Order->title(), "Ordem");
        EXPECT_EQ(f.ui->Order->Items(), (QStringList{"Seq", "Rnd"}));
        EXPECT_EQ(f.ui->ProXY->title(), "Conexão");
        EXPECT_EQ(Items(f.ui->ConType), (QStringList{"-----------", "Modem", "Rede ( 10 Mb )", "Proxy ( 56.6 Kbps  )",
                                                     "Hight Speed ( 256Kbps + )"}));
        EXPECT_EQ(f.ui->Lbl_Low->text(), "Low");
        EXPECT_EQ(f.ui->Lbl_Med->text(), "Média");
        EXPECT_EQ(f.ui->AutoProxy->text(), "Configuração automática");
        EXPECT_EQ(f.ui->Btn_OK->text(), "Fine");
        EXPECT_EQ(f.ui->Btn_Cancel->text(), "&Cancelar");
        f.ui->Btn_Cancel->click();
    });
    // With no language chosen the designed texts stay.
    c.Cfg.Lang.clear();
    Run(c, [](TCfgForm &f) {
        EXPECT_EQ(f.ui->Lbl_MailServer->text(), "Servidor ( SMTP )");
        EXPECT_EQ(f.ui->Atualization->Count(), 5);
        f.ui->Btn_Cancel->click();
    });
    ExpectNoErrorBox();
}

// A language file whose lists are short, empty or absent leaves the groups at 5, 2 and 5 items.
// The stored choices are then shown and written back unchanged on OK.
TEST_F(SettingsDialog, OkWithAShortOrMissingLanguageListKeepsEveryStoredChoice) {
    const std::string complete = [] {
        // MURALTO_FIXTURES must point at the fixture folder, or getenv's null would end the test
        // here.
        std::ifstream in(std::string(std::getenv("MURALTO_FIXTURES")) + "/lang_complete.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(complete.empty());
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"the complete test file, which has no settings group", complete},
        {"short lists",
         "<applang><main><setup><update><line>Start</line><line>Daily</line></update>"
         "<order/><conn><line>None</line><line>Modem</line><line>LAN</line></conn></setup></main></applang>"},
        {"empty items", "<applang><main><setup><update><line/><line/><line/><line/><line/></update>"
                        "<order><line/><line/></order><conn><line/><line/><line/><line/><line/></conn></setup></main>"
                        "</applang>"},
    };
    for (const Case &k : cases) {
        // A separate config home per case, so each case's seed and OK start from a fresh store.
        testing_support::ScopedConfigHome home;
        m_folder.Write("lang_s.xml", k.bytes);
        SeedRegistry({"cfg_lang|lang_s.xml|String", "cfg_Action|3|Integer", "cfg_Order|1|Integer",
                      "cfg_ConType|4|Integer", "cfg_MailUser|eu@exemplo.com.br|String"});
        TConsole &c = Start();
        c.SpyConnection.reset();
        ASSERT_TRUE(c.LangXML) << k.name;
        Run(c, [&](TCfgForm &f) {
            EXPECT_EQ(f.ui->Atualization->Count(), 5) << k.name;
            EXPECT_EQ(f.ui->Order->Count(), 2) << k.name;
            EXPECT_EQ(f.ui->ConType->count(), 5) << k.name;
            EXPECT_EQ(f.ui->Atualization->ItemIndex(), 3) << k.name;
            EXPECT_EQ(f.ui->ConType->currentIndex(), 4) << k.name;
            ClickOk(f);
        });
        EXPECT_EQ(ReadRegistry("cfg_Action||Integer").AsInteger(), 3) << k.name;
        EXPECT_EQ(ReadRegistry("cfg_Order||Integer").AsInteger(), 1) << k.name;
        EXPECT_EQ(ReadRegistry("cfg_ConType||Integer").AsInteger(), 4) << k.name;
        EXPECT_EQ(c.Cfg.ConType, 4) << k.name;
        ExpectNoErrorBox();
        m_console.reset();
    }
}
