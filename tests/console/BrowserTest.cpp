// The console's browser page against the fake browser: navigation commands,
// the address box and its history, status texts, adding a browsed picture,
// the Themes menu, the banner, help, the about box and the status bar.

#include "console/BrowsedPicture.h"
#include "console/NetConnection.h"
#include "console/SpyConnection.h"
#include "console/ThemePages.h"
#include "tests/console/ConsoleTestBase.h"
#include "tests/console/PreviewWatch.h"
#include "tests/support/FakeToolRunner.h"
#include "tests/support/TypedKeys.h"
#include "ui_Main.h"

#include "shared/LanguageDocument.h"
#include "shared/Unt_About.h"
#include "shared/xml_def.h"
#include "ui_Unt_About.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform;
using testing_support::Activate;
using testing_support::FakeWebBrowser;
using testing_support::KeyboardWindow;
using testing_support::PressKey;
using testing_support::ReleaseKey;
using testing_support::TypeKey;

namespace {

// A settings file with the given `lines` content of `themes`.
std::string SettingsWithThemes(const std::string &lines, const std::string &location = "http://Site.example/Temas/",
                               const std::string &bannerUrl = "http://www.muralto.example/") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<muralto>\n"
           "  <systargets><host>www.muralto.example</host><homeurl>http://www.muralto.example/inicio.php</homeurl>"
           "<mailto>contato@muralto.example</mailto><extensions>jpg;bmp</extensions></systargets>\n"
           "  <themes><location>" +
           location + "</location><document>index.php</document>" + lines +
           "</themes>\n"
           "  <banner><url>" +
           bannerUrl +
           "</url><picture>http://www.muralto.example/imagens/banner.gif</picture><hint>Site</hint></banner>\n</muralto>\n";
}

class BrowserFixture : public ConsoleTestBase {
protected:
    TConsole &StartWith(const std::string &settings) {
        m_folder.Write("muralto.xml", settings);
        return Start();
    }
    // The fake behind the browser page, made on first use.
    FakeWebBrowser &Browser(TConsole &c) {
        c.EnsureBrowser();
        EXPECT_NE(m_browser.last, nullptr);
        return *m_browser.last;
    }
    std::string Panel(int n) { return m_console->StatusBar->PanelText(n); }

    // A key released, as the window system hands it to the window: the
    // window gives it to its focused control.
    void KeyUp(TConsole &c, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(c.windowHandle(), nullptr);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(c.windowHandle(), &release);
    }
    // A key typed: pressed and released.
    void Type(TConsole &c, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(c.windowHandle(), nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(c.windowHandle(), &press);
        KeyUp(c, key, text, modifiers);
    }
    void FocusUrlBox(TConsole &c) {
        c.show();
        QApplication::setActiveWindow(&c);
        c.ui->Nav_Url->lineEdit()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.ui->Nav_Url->lineEdit()->hasFocus());
    }
};

} // namespace

TEST_F(BrowserFixture, EngineStartsOnlyWhenTheBrowserPageIsFirstNeeded) {
    TConsole &c = Start();
    c.show();
    EXPECT_EQ(m_browser.made, 0);
    EXPECT_EQ(c.WebBrowser, nullptr);
    // Not inside the handler that switched: the page may be switched back there.
    c.ui->Notebook->setCurrentIndex(1);
    EXPECT_EQ(m_browser.made, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.made, 1);
    ASSERT_NE(c.WebBrowser, nullptr);
    EXPECT_EQ(c.WebBrowser->View()->parentWidget(), c.ui->Browser);
    c.ui->Notebook->setCurrentIndex(0);
    c.ui->Notebook->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.made, 1);
}

TEST_F(BrowserFixture, ABrowserPageShownForAMomentStartsNoEngine) {
    m_folder.Write("a.mrl", "1|/home/u/a.jpg\r\n");
    m_folder.Write("bad.mrl", "1|/home/u/b.jpg\r\nno bar here\r\n");
    {
        TConsole &first = Start();
        first.Cfg.FileInUse = m_folder.File("a.mrl");
        first.UpdateWinRegistry();
        m_console.reset();
    }
    // Started with the set in use: loading it shows the browser page while
    // the window is not yet shown.
    TConsole &c = Start();
    c.SpyConnection.reset();
    ASSERT_EQ(c.ui->CheckList->Count(), 1);
    c.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.made, 0) << "the start";

    // Opening a set shows the browser page and then the list, in one handler.
    m_dialogs->AnswerFile(m_folder.File("a.mrl"));
    c.ui->Abrir->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    EXPECT_EQ(m_browser.made, 0) << "an open";

    // An open that fails goes back to the page it found.
    m_dialogs->AnswerFile(m_folder.File("bad.mrl"));
    m_dialogs->Answer(mrOk);
    c.ui->Abrir->trigger();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    EXPECT_EQ(m_browser.made, 0) << "an open that failed";

    // The user chooses the browser page.
    c.ui->BrowserPanel->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(m_browser.made, 1);
}

TEST_F(BrowserFixture, TabOverTheBrowserButtonsStartsNoEngine) {
    TConsole &c = Start();
    c.SpyConnection.reset();
    c.show();
    ASSERT_TRUE(Activate(&c));
    // The window's first Tab moves the focus onto a browser button, which
    // shows the browser page.
    ASSERT_TRUE(TypeKey(Qt::Key_Tab));
    QCoreApplication::processEvents();
    const QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == c.ui->Nav_Back || focus == c.ui->Nav_Next) << (focus ? focus->objectName().toStdString() : "");
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(m_browser.made, 0);
    // Choosing the page from the menu starts it.
    c.ui->BrowserPanel->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.made, 1);
}

TEST_F(BrowserFixture, WithoutAnEngineThePageSaysWhyAndTheConsoleGoesOn) {
    m_browser.failure = "The engine cannot run here.";
    TConsole &c = Start();
    c.show();
    c.ui->Notebook->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_browser.made, 1);
    EXPECT_EQ(c.WebBrowser, nullptr);
    EXPECT_FALSE(c.ui->BrowserProblem->isHidden());
    EXPECT_NE(c.ui->BrowserProblem->text().toStdString().find("The engine cannot run here."), std::string::npos);
    // Commands do nothing, and the engine is not asked again.
    c.ui->Nav_Url->setText("www.x.example");
    c.Nav_BackClick(c.ui->Nav_Go);
    c.Nav_BackClick(c.ui->Nav_Back);
    EXPECT_EQ(m_browser.made, 1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    // The rest of the console works.
    c.ui->Nav_Url->setText("http://x.example/a.jpg");
    c.Nav_BackClick(c.ui->Nav_AddToList);
    EXPECT_EQ(c.ui->CheckList->Count(), 1);
}

TEST_F(BrowserFixture, EnterInTheAddressBox) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    FocusUrlBox(c);

    // Empty: nothing.
    Type(c, Qt::Key_Return, "\r");
    EXPECT_TRUE(browser.navigations.empty());
    EXPECT_EQ(m_dialogs->beeps, 0);

    // A bare host gets "http://".
    c.ui->Nav_Url->setText("www.x.example");
    Type(c, Qt::Key_Return, "\r");
    EXPECT_EQ(browser.navigations, (std::vector<std::string>{"http://www.x.example"}));
    Type(c, Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_EQ(browser.navigations.size(), 2u);
    // Another key does nothing.
    Type(c, Qt::Key_A, "a");
    EXPECT_EQ(browser.navigations.size(), 2u);

    // Enter while another control has the focus does nothing here.
    c.ui->CheckList->setFocus();
    QCoreApplication::processEvents();
    c.FormKeyUp(&c, 13, Qt::NoModifier);
    EXPECT_EQ(browser.navigations.size(), 2u);
}

TEST_F(BrowserFixture, EnterTypedIntoTheFocusedWindowOpensTheAddress) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    c.ui->Notebook->setCurrentIndex(1);
    FocusUrlBox(c);
    ASSERT_TRUE(c.isActiveWindow());
    for (const QChar ch : QString("www.x.example"))
        Type(c, ch.toUpper().unicode(), QString(ch));
    EXPECT_EQ(c.ui->Nav_Url->text(), "www.x.example");
    EXPECT_TRUE(browser.navigations.empty());

    Type(c, Qt::Key_Return, "\r");
    EXPECT_EQ(browser.navigations, (std::vector<std::string>{"http://www.x.example"}));
    // The keypad's Enter.
    Type(c, Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_EQ(browser.navigations.size(), 2u);
}

struct NavigateCase {
    const char *typed;
    const char *opened; // null: refused with a beep
};

class BrowserNavigation : public BrowserFixture, public ::testing::WithParamInterface<NavigateCase> {};

TEST_P(BrowserNavigation, OnlyWebAddressesLoad) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    c.ui->Nav_Url->setText(QString::fromStdString(GetParam().typed));
    c.Nav_BackClick(c.ui->Nav_Go);
    if (GetParam().opened) {
        EXPECT_EQ(browser.navigations, (std::vector<std::string>{GetParam().opened}));
        EXPECT_EQ(m_dialogs->beeps, 0);
    } else {
        EXPECT_TRUE(browser.navigations.empty());
        EXPECT_EQ(m_dialogs->beeps, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, BrowserNavigation,
                         ::testing::Values(NavigateCase{"www.x.example", "http://www.x.example"},
                                           NavigateCase{"127.0.0.1:8080/a?b=c", "http://127.0.0.1:8080/a?b=c"},
                                           NavigateCase{"HTTPS://x.example/", "HTTPS://x.example/"},
                                           NavigateCase{"http://x.example/a b", "http://x.example/a b"},
                                           NavigateCase{"file:///etc/passwd", nullptr},
                                           NavigateCase{"javascript:alert(1)", nullptr},
                                           NavigateCase{"data:text/html,<b>x</b>", nullptr},
                                           NavigateCase{"about:blank", nullptr}, NavigateCase{"/etc/passwd", nullptr},
                                           NavigateCase{"http://", nullptr},
                                           NavigateCase{"http://x.example/\r\nHost: y", nullptr}));

TEST_F(BrowserFixture, ButtonsAndNavegadorItemsRunTheBrowserCommands) {
    TConsole &c = StartWith(SettingsWithThemes("<lines/>"));
    FakeWebBrowser &browser = Browser(c);
    c.ui->Nav_Back->click();
    c.ui->Nav_Next->click();
    c.ui->Nav_Stop->click();
    c.ui->Nav_Refresh->click();
    c.ui->Nav_Home->click();
    EXPECT_EQ(browser.commands, (std::vector<std::string>{"back", "forward", "stop", "refresh"}));
    EXPECT_EQ(browser.navigations, (std::vector<std::string>{"http://www.muralto.example/inicio.php"}));

    browser.commands.clear();
    browser.navigations.clear();
    for (QAction *item : {c.ui->Anterior, c.ui->Proximo, c.ui->Parar, c.ui->Atualizar, c.ui->Home})
        item->trigger();
    EXPECT_EQ(browser.commands, (std::vector<std::string>{"back", "forward", "stop", "refresh"}));
    EXPECT_EQ(browser.navigations, (std::vector<std::string>{"http://www.muralto.example/inicio.php"}));

    // A menu item of another tag does nothing.
    QAction other;
    other.setProperty("Tag", 7);
    c.AnteriorClick(&other);
    EXPECT_EQ(browser.commands.size(), 4u);

    // The Navegador menu carries the two pages, so the image list is reachable.
    const QList<QAction *> items = c.ui->Navegador->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_TRUE(items[5]->isSeparator());
    EXPECT_EQ(items[6], c.ui->BrowserPanel);
    EXPECT_EQ(items[7], c.ui->ImagesPanel);
    c.ui->ImagesPanel->trigger();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    c.ui->BrowserPanel->trigger();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
}

TEST_F(BrowserFixture, AnErrorOfABrowserCommandReachesTheErrorHandler) {
    TConsole &c = StartWith(SettingsWithThemes("<lines/>"));
    FakeWebBrowser &browser = Browser(c);
    struct Way {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Way> ways = {
        {"Nav_Back", [&] { c.ui->Nav_Back->click(); }},
        {"Nav_Next", [&] { c.ui->Nav_Next->click(); }},
        {"Nav_Stop", [&] { c.ui->Nav_Stop->click(); }},
        {"Nav_Refresh", [&] { c.ui->Nav_Refresh->click(); }},
        {"Nav_Home", [&] { c.ui->Nav_Home->click(); }},
        {"Nav_Go", [&] { c.ui->Nav_Go->click(); }},
        {"Anterior", [&] { c.ui->Anterior->trigger(); }},
        {"Home", [&] { c.ui->Home->trigger(); }},
        {"Enter in the address box",
         [&] {
             FocusUrlBox(c);
             Type(c, Qt::Key_Return, "\r");
         }},
    };
    c.ui->Nav_Url->setText("www.x.example");
    browser.failure = "o navegador falhou";
    browser.failureNumber = 1234;
    for (const Way &way : ways) {
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        c.State = stJobRunning;
        way.run();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << way.name;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError) << way.name;
        EXPECT_EQ(m_dialogs->boxes[0].text.rfind("Erro Nº 1234 \r o navegador falhou |", 0), 0u)
            << way.name << ": " << m_dialogs->boxes[0].text;
        // The handler's own clean-up ran.
        EXPECT_EQ(c.State, stIdle) << way.name;
    }
    EXPECT_TRUE(browser.commands.empty());
    EXPECT_TRUE(browser.navigations.empty());
    EXPECT_EQ(m_dialogs->PendingAnswers(), 0u);
}

TEST_F(BrowserFixture, HomeWithoutSettingsDocumentIsIgnored) {
    m_folder.Write("muralto.xml", "not xml");
    m_dialogs->Answer(mrOk); // the local settings file cannot be loaded
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    c.Nav_BackClick(c.ui->Nav_Home);
    EXPECT_TRUE(browser.navigations.empty());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
}

TEST_F(BrowserFixture, BrowserEventsReachTheStatusBarAndTheAddressBox) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    browser.Begin();
    EXPECT_EQ(Panel(1), "Abrindo documento...");
    browser.location = "http://www.x.example/a.html";
    browser.Complete(true);
    EXPECT_EQ(Panel(1), "Concluído.");
    EXPECT_EQ(c.ui->Nav_Url->text().toStdString(), "http://www.x.example/a.html");
    browser.location = "HTTP://WWW.X.EXAMPLE/A.HTML";
    browser.Complete(true);
    browser.location = "http://www.x.example/b.html";
    browser.Complete(true);
    EXPECT_EQ(c.ui->Nav_Url->History(),
              (std::vector<std::string>{"http://www.x.example/a.html", "http://www.x.example/b.html"}));
    // A page that failed shows its address but is not remembered.
    browser.location = "http://127.0.0.1:1/";
    browser.Complete(false);
    EXPECT_EQ(c.ui->Nav_Url->text().toStdString(), "http://127.0.0.1:1/");
    EXPECT_EQ(c.ui->Nav_Url->History().size(), 2u);
    EXPECT_EQ(Panel(1), "Concluído.");

    browser.Hover("http://www.x.example/c.html");
    EXPECT_EQ(Panel(1), "http://www.x.example/c.html");
    browser.Hover("");
    EXPECT_EQ(Panel(1), "");
}

TEST_F(BrowserFixture, HistoryKeepsTheNewestFiftyAddresses) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    for (int i = 0; i < 60; ++i) {
        browser.location = "http://x.example/" + std::to_string(i);
        browser.Complete(true);
    }
    const std::vector<std::string> history = c.ui->Nav_Url->History();
    ASSERT_EQ(history.size(), 50u);
    EXPECT_EQ(history.front(), "http://x.example/10");
    EXPECT_EQ(history.back(), "http://x.example/59");
    EXPECT_EQ(c.ui->Nav_Url->text().toStdString(), "http://x.example/59");
}

struct AddCase {
    const char *url;
    std::vector<std::string> extensions;
    bool added;
    const char *listed; // the extension list of message line 15
};

class AddToList : public BrowserFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddToList, PathMustEndInAnAllowedExtension) {
    TConsole &c = Start();
    c.NetConnection->Extensions = GetParam().extensions;
    c.ui->Notebook->setCurrentIndex(1);
    c.ui->Nav_Url->setText(QString::fromStdString(GetParam().url));
    if (!GetParam().added)
        m_dialogs->Answer(mrOk);
    c.Nav_BackClick(c.ui->Nav_AddToList);
    if (GetParam().added) {
        ASSERT_EQ(c.ui->CheckList->Count(), 1);
        EXPECT_EQ(c.ui->CheckList->Item(0), GetParam().url);
        EXPECT_TRUE(c.ui->CheckList->Checked(0));
        EXPECT_TRUE(c.Modified);
        EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
        EXPECT_TRUE(m_dialogs->boxes.empty());
    } else {
        EXPECT_EQ(c.ui->CheckList->Count(), 0);
        EXPECT_FALSE(c.Modified);
        ASSERT_EQ(m_dialogs->boxes.size(), 1u);
        EXPECT_EQ(m_dialogs->boxes[0].text, std::string("Tipo de imagem inválida para download.\r"
                                                        "Apenas arquivos com as extensões \" ") +
                                                GetParam().listed + " \" são válidas para download.");
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtInformation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, AddToList,
    ::testing::Values(AddCase{"http://x.example/fotos/a.jpg", {"jpg", "bmp"}, true, ""},
                      AddCase{"http://x.example/fotos/A.JPG", {"jpg", "bmp"}, true, ""},
                      AddCase{"http://x.example/a.bmp?w=1#top", {"jpg", "bmp"}, true, ""},
                      AddCase{"www.x.example/a.jpg", {"jpg", "bmp"}, true, ""},
                      AddCase{"http://pics.jpg.example/", {"jpg", "bmp"}, false, "jpg, bmp, "},
                      AddCase{"http://pics.jpg.example", {"jpg", "bmp"}, false, "jpg, bmp, "},
                      AddCase{"http://x.example/a.jpg.html", {"jpg", "bmp"}, false, "jpg, bmp, "},
                      AddCase{"http://x.example/show.php?img=a.jpg", {"jpg", "bmp"}, false, "jpg, bmp, "},
                      AddCase{"http://x.example/page", {"jpg", ""}, false, "jpg, "},
                      AddCase{"http://x.example/a.jpg", {}, false, ""}, AddCase{"", {"jpg"}, false, "jpg, "}));

TEST_F(BrowserFixture, AddingTheSameAddressTwiceAddsItOnce) {
    TConsole &c = Start();
    c.NetConnection->Extensions = {"jpg"};
    c.ui->Nav_Url->setText("http://x.example/a.jpg");
    c.Nav_BackClick(c.ui->Nav_AddToList);
    c.ui->Nav_Url->setText("HTTP://X.EXAMPLE/A.JPG");
    c.Nav_BackClick(c.ui->Nav_AddToList);
    EXPECT_EQ(c.ui->CheckList->Count(), 1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST(BrowsedPicture, UrlPath) {
    EXPECT_EQ(UrlPath("http://h.example/a/b.jpg?x=1#y"), "/a/b.jpg");
    EXPECT_EQ(UrlPath("http://h.jpg"), "");
    EXPECT_EQ(UrlPath("h.example/a.jpg"), "/a.jpg");
    EXPECT_EQ(UrlPath("/home/u/a.jpg"), "/home/u/a.jpg");
    EXPECT_EQ(UrlPath("file:///home/u/a.jpg"), "/home/u/a.jpg");
}

struct ThemeCase {
    const char *lines;
    std::vector<std::string> names;
};

class ThemesMenu : public BrowserFixture, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemesMenu, OneItemPerNamedLine) {
    TConsole &c = StartWith(SettingsWithThemes(GetParam().lines));
    const QList<QAction *> items = c.ui->Temas->actions();
    ASSERT_EQ(static_cast<std::size_t>(items.size()), GetParam().names.size());
    for (int i = 0; i < items.size(); ++i) {
        const std::string name = GetParam().names[static_cast<std::size_t>(i)];
        EXPECT_EQ(items[i]->objectName().toStdString(), "Theme" + std::to_string(i + 1));
        EXPECT_EQ(items[i]->data().toString().toStdString(), name);
        EXPECT_EQ(items[i]->text().toStdString(), ThemeCaption(name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ThemesMenu,
    ::testing::Values(ThemeCase{"<lines><line>Água Viva</line><line>A &amp; B</line><line>Niño</line></lines>",
                                {"Água Viva", "A & B", "Niño"}},
                      ThemeCase{"<lines><line>Paisagens</line><line/><line>Animais</line></lines>",
                                {"Paisagens", "Animais"}},
                      ThemeCase{"<lines></lines>", {}}, ThemeCase{"", {}}));

TEST_F(BrowserFixture, TenThousandThemesMakeFiveHundredItems) {
    std::string lines = "<lines>";
    for (int i = 1; i <= 10000; ++i)
        lines += "<line>Tema " + std::to_string(i) + "</line>";
    TConsole &c = StartWith(SettingsWithThemes(lines + "</lines>"));
    const QList<QAction *> items = c.ui->Temas->actions();
    ASSERT_EQ(items.size(), 500);
    EXPECT_EQ(items.back()->data().toString().toStdString(), "Tema 500");
    EXPECT_EQ(items.back()->objectName().toStdString(), "Theme500");
}

TEST_F(BrowserFixture, AmpersandShowsAsItselfInTheMenu) {
    TConsole &c = StartWith(SettingsWithThemes("<lines><line>A &amp; B</line></lines>"));
    QAction *item = c.ui->Temas->actions().value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "A && B");
    EXPECT_EQ(item->iconText().toStdString(), "A & B");
}

struct ThemeAddressCase {
    const char *name;
    const char *address;
};

class ThemeAddress : public BrowserFixture, public ::testing::WithParamInterface<ThemeAddressCase> {};

TEST_P(ThemeAddress, ClickOpensTheThemePage) {
    TConsole &c = StartWith(SettingsWithThemes(std::string("<lines><line>") + GetParam().name + "</line></lines>"));
    FakeWebBrowser &browser = Browser(c);
    c.ui->Notebook->setCurrentIndex(0);
    ASSERT_EQ(c.ui->Temas->actions().size(), 1);
    c.ui->Temas->actions()[0]->trigger();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(browser.navigations, (std::vector<std::string>{GetParam().address}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ThemeAddress,
    ::testing::Values(ThemeAddressCase{"Água Viva", "http://site.example/temas/agua_viva/index.php"},
                      ThemeAddressCase{"A &amp; B", "http://site.example/temas/a_amp;_b/index.php"},
                      ThemeAddressCase{"Cidades &amp; Ruas", "http://site.example/temas/cidades_amp;_ruas/index.php"},
                      ThemeAddressCase{"&lt;Mar&gt;", "http://site.example/temas/lt;margt;/index.php"},
                      ThemeAddressCase{"Niño", "http://site.example/temas/ni%C3%B1o/index.php"},
                      ThemeAddressCase{"Über Ação", "http://site.example/temas/%C3%9Cber_acao/index.php"},
                      ThemeAddressCase{"../../x?y#z", "http://site.example/temas/..%2F..%2Fx%3Fy%23z/index.php"}));

TEST(ThemePages, FoldingFollowsTheSiteRule) {
    EXPECT_EQ(FoldThemeText("T") + FoldThemeText("Água Viva") + "/" + FoldThemeText("d.php"), "tagua_viva/d.php");
    EXPECT_EQ(FoldThemeText("ÃÂÁÀãâáà ÉÈÊéèê ÍÌÎíìî ÕÔÓÒõôóò ÛÚÙûúù Çç"), "aaaaaaaa_eeeeee_iiiiii_oooooooo_uuuuuu_cc");
    EXPECT_EQ(FoldThemeText("äëïöüñ ÄÑ"), "äëïöüñ_ÄÑ");
    EXPECT_EQ(FoldThemeText("&Paisagens & Mar"), "paisagens__mar");
}

TEST_F(BrowserFixture, OfflineEmptiesTheThemesMenuAndOnlineBuildsItAgain) {
    TConsole &c = StartWith(SettingsWithThemes("<lines><line>Paisagens</line></lines>"));
    ASSERT_EQ(c.ui->Temas->actions().size(), 1);
    c.SetOffLine();
    EXPECT_TRUE(c.ui->Temas->actions().isEmpty());
    c.SetMenuThemes();
    c.SetMenuThemes();
    EXPECT_EQ(c.ui->Temas->actions().size(), 1);
}

TEST_F(BrowserFixture, BannerClickOpensItsLink) {
    {
        testing_support::ScopedToolRunner runner;
        TConsole &c = StartWith(SettingsWithThemes("", "", "http://www.muralto.example/promo"));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(c.ui->Banner, &release);
        EXPECT_EQ(runner->spawns,
                  (std::vector<std::vector<std::string>>{{"xdg-open", "http://www.muralto.example/promo"}}));
        m_console.reset();
    }
    {
        testing_support::ScopedToolRunner runner;
        TConsole &c = StartWith(SettingsWithThemes("", "", ""));
        c.BannerClick(c.ui->Banner);
        EXPECT_TRUE(runner->spawns.empty());
    }
}

TEST_F(BrowserFixture, HelpItemBeeps) {
    TConsole &c = Start();
    c.ui->Ajuda_Item->trigger();
    EXPECT_EQ(m_dialogs->beeps, 1);
    EXPECT_EQ(c.ui->Ajuda->actions().size(), 2);
}

TEST_F(BrowserFixture, StatusBarClickClearsTheActivityPanel) {
    TConsole &c = Start();
    c.StatusBar->SetPanelText(1, "Concluído.");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(c.StatusBar, &release);
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Panel(0), "Procurando conexão...");
}

TEST_F(BrowserFixture, HoveredToolButtonShowsItsHint) {
    TConsole &c = Start();
    for (QWidget *button : std::initializer_list<QWidget *>{c.ui->Nav_Back, c.ui->File_Open, c.ui->Nav_AddToList}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        EXPECT_EQ(Panel(1), button->toolTip().toStdString());
        EXPECT_FALSE(Panel(1).empty());
    }
}

namespace {

struct AboutSeen {
    std::string caption, mail, site, copyright;
};

AboutSeen ShowAbout(TConsole &c) {
    AboutSeen seen;
    QTimer::singleShot(0, [&] {
        TAboutBox *box = AboutBox;
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle().toStdString(), box->ui->MailDress->text().toStdString(),
                box->ui->SiteDress->text().toStdString(), box->ui->Copyright->text().toStdString()};
        box->close();
    });
    c.Ajuda_SobreClick(c.ui->Ajuda_Sobre);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

} // namespace

TEST_F(BrowserFixture, EnterThatClosesTheAboutBoxActsOnNothingBelowIt) {
    TConsole &c = Start();
    FakeWebBrowser &browser = Browser(c);
    c.ui->Nav_Url->setText("www.x.example");
    for (QWidget *focus : {static_cast<QWidget *>(c.ui->CheckList), static_cast<QWidget *>(c.ui->Nav_Url)}) {
        c.ui->CheckList->SetItemIndex(c.ui->CheckList->Add("/home/u/a.jpg"));
        c.show();
        ASSERT_TRUE(Activate(&c));
        focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(focus->hasFocus());
        PreviewWatch previews;
        // Enter's press closes the box; its release comes once the box is gone.
        bool pressed = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!pressed && AboutBox && AboutBox->isVisible() && KeyboardWindow() == AboutBox->windowHandle())
                pressed = PressKey(Qt::Key_Return, "\r");
        });
        poll.start();
        c.ui->Ajuda_Sobre->trigger();
        poll.stop();
        ASSERT_TRUE(pressed);
        if (!c.isActiveWindow()) {
            ASSERT_TRUE(Activate(&c)); // the window system gives the keyboard back
        }
        ASSERT_TRUE(ReleaseKey(Qt::Key_Return, "\r"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(previews.captions.empty()) << focus->objectName().toStdString();
        EXPECT_TRUE(browser.navigations.empty()) << focus->objectName().toStdString();
    }
}

TEST_F(BrowserFixture, AboutBoxShowsSiteAddressesAndTheLanguageCopyright) {
    FileDescriptor.FileDescription = "Muralto";
    m_folder.Write("lang_pt.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applang><main><about>"
                   "<copyright text=\"© Quendrix®|Todos os direitos | reservados\"/></about></main></applang>");
    TConsole &c = Start();

    AboutSeen builtIn = ShowAbout(c);
    EXPECT_EQ(builtIn.caption, "Muralto");
    EXPECT_EQ(builtIn.mail, "contato@muralto.example");
    EXPECT_EQ(builtIn.site, "www.muralto.example");
    EXPECT_EQ(builtIn.copyright, "Copyright © Quendrix®. Todos os direitos reservados.");
    EXPECT_EQ(AboutBox, nullptr);

    // A language set but not loaded: the built-in text stays.
    c.Cfg.Lang = "lang_pt.xml";
    EXPECT_EQ(ShowAbout(c).copyright, builtIn.copyright);

    c.LangXML = LoadLanguageDocument(m_folder.File("lang_pt.xml"));
    EXPECT_EQ(ShowAbout(c).copyright, "© Quendrix®\nTodos os direitos \n reservados");

    // Without a language file the document is not read.
    c.Cfg.Lang.clear();
    EXPECT_EQ(ShowAbout(c).copyright, builtIn.copyright);
}

TEST_F(BrowserFixture, FocusGivenBackToABrowserControlKeepsThePageAndTheListSelection) {
    TConsole &c = Start();
    c.ui->CheckList->Add("/pictures/a.jpg");
    c.ui->CheckList->Add("/pictures/b.jpg");
    c.ui->Notebook->setCurrentIndex(0);
    c.ui->CheckList->SetItemIndex(1);
    // The window activated again, or a dialog or popup closed over the
    // address box or a navigation button: focus returns, nothing is entered.
    for (QWidget *target : std::initializer_list<QWidget *>{c.ui->Nav_Url->lineEdit(), c.ui->Nav_Back}) {
        for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
            QFocusEvent back(QEvent::FocusIn, reason);
            QCoreApplication::sendEvent(target, &back);
            EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
            EXPECT_EQ(c.ui->CheckList->ItemIndex(), 1);
        }
    }
    // Tabbing into a navigation button is an enter: the browser page shows and
    // the list selection is set aside.
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(c.ui->Nav_Back, &tab);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(c.ui->CheckList->ItemIndex(), -1);
}
