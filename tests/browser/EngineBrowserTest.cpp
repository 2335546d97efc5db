// The console's browser page on the real engine, against a site on 127.0.0.1:
// the navigation commands, the address history, a refused port, a hovered
// link, and what the engine refuses to load or open.

#include "console/Main.h"
#include "console/SpyConnection.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/NetworkSupport.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScopedQtLanguage.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include "platform/AppPath.h"
#include "platform/browser/WebEngineBrowser.h"
#include "platform/gui/Application.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Builds a whole HTML document with title and body inserted as given. The zero body margin puts
// content at the view's top-left corner, where the fixed points used by the tests fall.
std::string Page(const std::string &title, const std::string &body) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0\">" + body +
           "</body></html>";
}

// A link that fills the page, so any point of the view is over it.
std::string FullLink(const std::string &href, const std::string &target = "") {
    // The target attribute is written only when one is given; "_blank" is what the new-window test
    // uses. A block of 100vw by 100vh makes the anchor cover the viewport.
    return "<a href=\"" + href + "\"" + (target.empty() ? "" : " target=\"" + target + "\"") +
           " style=\"display:block;width:100vw;height:100vh\">link</a>";
}

// Every test gets its own temporary program folder, config home, scripted dialogs and local HTTP
// site. The console is only built when Start is called.
class EngineBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is pointed at the temporary folder before it is prepared, so the
        // configuration written below lands where the console looks.
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        // ClearTerminated is called in both SetUp and TearDown, so each test starts and ends with
        // it cleared.
        platform::Application()->ClearTerminated();
        const std::string base = "http://" + m_site.HostPort();
        // The configuration names the test site as host and its root as the home address, which is
        // the address Nav_Home is expected to open.
        m_folder.Write("muralto.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<muralto><systargets><host>" +
                                          m_site.HostPort() + "</host><homeurl>" + base +
                                          "/</homeurl><extensions>jpg</extensions></systargets>"
                                          "<banner><picture>http://x.example/banner.gif</picture></banner></muralto>");
        m_site.Serve("/", Page("home", "<p>home</p>"), "text/html");
        // a.html's link to b.html covers the page, so any click or hover point lands on it.
        m_site.Serve("/a.html", Page("a", FullLink("/b.html")), "text/html");
        m_site.Serve("/b.html", Page("b", "<p>b</p>"), "text/html");
        // Here the link opens b.html with target _blank.
        m_site.Serve("/blank.html", Page("blank", FullLink("/b.html", "_blank")), "text/html");
        // The 80px text makes the right-click point (30,40) fall on text once it is selected.
        m_site.Serve("/text.html", Page("text", "<p style=\"margin:0;font-size:80px\">some text</p>"), "text/html");
    }
    void TearDown() override {
        // The console is destroyed first, while the test's program folder is still set.
        m_console.reset();
        platform::SetProgramFolderForTesting("");
        platform::Application()->ClearTerminated();
    }

    TConsole &Start() {
        m_console = std::make_unique<TConsole>();
        m_console->SpyConnection.reset();
        m_console->resize(900, 700);
        m_console->show();
        // The engine starts once the switch to the browser page has been handled.
        m_console->ui->Notebook->setCurrentIndex(1);
        // The wait for WebBrowser is at most 5 s; on failure the message shows the text of the
        // BrowserProblem label.
        PumpUntil([&] { return m_console->WebBrowser != nullptr; }, 5000);
        EXPECT_NE(m_console->WebBrowser, nullptr) << m_console->ui->BrowserProblem->text().toStdString();
        return *m_console;
    }
    std::string Url(const std::string &path) const { return m_site.Url(path); }
    std::string Location() const { return m_console->WebBrowser->LocationURL(); }
    // Panel 1 is the activity panel: it reads "Concluído." after a load and shows a hovered link's
    // address.
    std::string Panel(int n) const { return m_console->StatusBar->PanelText(n); }
    std::string UrlBox() const { return m_console->ui->Nav_Url->text().toStdString(); }

    // Opens an address as typed into the address box, and waits until it has loaded.
    void Go(const std::string &url) {
        m_console->ui->Nav_Url->setText(QString::fromStdString(url));
        // Typed addresses go through the same Nav_Go handler as a click on the button.
        Command(m_console->ui->Nav_Go, url);
    }
    // Runs a command and waits until the document url is complete.
    void Command(QObject *button, const std::string &url) {
        // The panel is emptied first, so a "Concluído." left from the previous load cannot end the
        // wait at once.
        m_console->StatusBar->SetPanelText(1, "");
        // Every navigation button is handled by Nav_BackClick, with the button passed as the
        // sender.
        m_console->Nav_BackClick(button);
        // The wait needs both the finished load and the expected address in the box, for up to 15
        // s.
        ASSERT_TRUE(PumpUntil([&] { return Panel(1) == "Concluído." && UrlBox() == url; }, 15000))
            << "at " << Location() << ", box " << UrlBox() << ", panel " << Panel(1);
    }
    // The static cast relies on the engine browser installed by the test main, whose view is a
    // QWebEngineView.
    QWebEngineView *View() const { return static_cast<QWebEngineView *>(m_console->WebBrowser->View()); }
    // The widget the engine draws in, which it replaces while a page loads:
    // taken anew at every try, never kept across events.
    QWidget *Surface() const { return View()->focusProxy() ? View()->focusProxy() : View(); }

    // Right-clicks the page at a point as the user does and waits for the
    // view's context menu; empty when none pops up.
    QMenu *ContextMenu(const QPoint &at) {
        // The outer wait repeats the whole right-click until a menu appears. The inner wait gives
        // each try 500 ms for the active popup to be a QMenu. The press carries RightButton in its
        // buttons and the release none, as a real click does. menu stays null when no try
        // succeeds.
        QMenu *menu = nullptr;
        PumpUntil([&] {
            QWidget *surface = Surface();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, at, surface->mapToGlobal(at), Qt::RightButton,
                                  type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(surface, &click);
            }
            return PumpUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 500);
        });
        return menu;
    }
    // The page actions a menu offers, in order; an entry that is none of them
    // counts as NoWebAction.
    std::vector<QWebEnginePage::WebAction> Offered(const QMenu &menu) const {
        // Entries are matched by comparing QAction pointers against every page action of the view.
        // Separators are skipped, so the list holds only real entries in menu order.
        std::vector<QWebEnginePage::WebAction> offered;
        for (QAction *entry : menu.actions()) {
            if (entry->isSeparator())
                continue;
            QWebEnginePage::WebAction which = QWebEnginePage::NoWebAction;
            for (int a = 0; a < QWebEnginePage::WebActionCount; ++a)
                if (View()->pageAction(QWebEnginePage::WebAction(a)) == entry)
                    which = QWebEnginePage::WebAction(a);
            offered.push_back(which);
        }
        return offered;
    }

    testing_support::TempDir m_folder;
    testing_support::ScopedConfigHome m_configHome;
    testing_support::ScopedDialogs m_dialogs;
    // The local site records the requests it receives; CountOf reads how many a path got.
    testing_support::TestHttpServer m_site;
    std::unique_ptr<TConsole> m_console;
};

} // namespace

// Back, Next and Refresh add nothing to the address box's history: it keeps the three addresses in
// the order they were opened. Refresh must fetch b.html from the server once more.
TEST_F(EngineBrowser, HomeBackForwardRefresh) {
    TConsole &c = Start();
    Command(c.ui->Nav_Home, Url("/"));
    Go(Url("/a.html"));
    Go(Url("/b.html"));
    Command(c.ui->Nav_Back, Url("/a.html"));
    Command(c.ui->Nav_Next, Url("/b.html"));
    const int before = m_site.CountOf("/b.html");
    Command(c.ui->Nav_Refresh, Url("/b.html"));
    EXPECT_EQ(m_site.CountOf("/b.html"), before + 1);
    EXPECT_EQ(c.ui->Nav_Url->History(), (std::vector<std::string>{Url("/"), Url("/a.html"), Url("/b.html")}));
}

TEST_F(EngineBrowser, StopEndsALoadThatIsNotRemembered) {
    // A slow page gives the load time to be stopped part way.
    m_site.ServeSlow("/slow.html", 200000, 100, 50, true);
    TConsole &c = Start();
    Go(Url("/a.html"));
    c.ui->Nav_Url->setText(QString::fromStdString(Url("/slow.html")));
    // Go is not used, since it waits for a complete load, which Stop is meant to prevent.
    c.Nav_BackClick(c.ui->Nav_Go);
    // The server having the request and the panel reading "Abrindo documento..." shows the load is
    // under way.
    ASSERT_TRUE(PumpUntil([&] { return m_site.CountOf("/slow.html") == 1 && Panel(1) == "Abrindo documento..."; }));
    c.Nav_BackClick(c.ui->Nav_Stop);
    ASSERT_TRUE(PumpUntil([&] { return Panel(1) == "Concluído."; }));
    // A condition that is never true just pumps events for 300 ms, so late load signals arrive
    // before the history is read; the same pattern is used below.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(c.ui->Nav_Url->History(), (std::vector<std::string>{Url("/a.html")}));
}

TEST_F(EngineBrowser, ARefusedPortDoesNotEnterTheHistory) {
    TConsole &c = Start();
    Go(Url("/a.html"));
    c.ui->Nav_Url->setText("http://127.0.0.1:1/");
    c.StatusBar->SetPanelText(1, "");
    c.Nav_BackClick(c.ui->Nav_Go);
    ASSERT_TRUE(PumpUntil([&] { return Panel(1) == "Concluído."; }));
    EXPECT_EQ(c.ui->Nav_Url->History(), (std::vector<std::string>{Url("/a.html")}));
}

TEST_F(EngineBrowser, AHoveredLinkReachesTheActivityPanel) {
    TConsole &c = Start();
    Go(Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] {
        QWidget *surface = Surface();
        // x varies from 40 to 59 between tries, so repeated tries are not all the same move.
        const QPoint at(40 + std::rand() % 20, 40);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        return Panel(1) == Url("/b.html");
    }));
    (void)c;
}

// For each target, a page script sets location.href, and after 400 ms the view must still be on
// a.html.
TEST_F(EngineBrowser, PagesCannotLeaveTheWeb) {
    TConsole &c = Start();
    Go(Url("/a.html"));
    for (const char *target : {"file:///etc/passwd", "data:text/html,<p>x</p>", "javascript:void(0)//"}) {
        View()->page()->runJavaScript(QString("location.href = '%1';").arg(target));
        PumpUntil([] { return false; }, 400);
        EXPECT_EQ(Location(), Url("/a.html")) << target;
    }
    // The browser refuses a typed address of another kind, too.
    c.ui->Nav_Url->setText("file:///etc/passwd");
    c.Nav_BackClick(c.ui->Nav_Go);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Location(), Url("/a.html"));
    // The typed file address is refused with no navigation, and the scripted dialogs count exactly
    // one beep.
    EXPECT_EQ(m_dialogs->beeps, 1);
}

TEST_F(EngineBrowser, ANewWindowOpensInTheSameView) {
    TConsole &c = Start();
    Go(Url("/blank.html"));
    const QPoint at(50, 50);
    ASSERT_TRUE(PumpUntil([&] {
        QWidget *surface = Surface();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &click);
        }
        // The left click on the _blank link is repeated until b.html is loaded in this same view.
        return PumpUntil([&] { return Location() == Url("/b.html"); }, 500);
    }));
    // No top-level QWebEngineView may exist, so the link made no separate window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget *w) { return qobject_cast<QWebEngineView *>(w) != nullptr; }),
              0);
    (void)c;
}

// The view's own menu offers moving through the history, reloading and
// copying, and nothing that shows a page's source, saves it or opens a link.
TEST_F(EngineBrowser, TheContextMenuOffersOnlyNavigationAndCopying) {
    using A = QWebEnginePage::WebAction;
    // page is the path loaded, script runs before the right-click, and offered lists the expected
    // actions in menu order.
    struct Case {
        const char *page;
        const char *script;
        std::vector<A> offered;
    };
    // An empty script is still run, so every case waits the same way. A selection adds Copy, and a
    // point over a link adds CopyLinkToClipboard.
    const Case cases[] = {
        {"/text.html", "", {A::Back, A::Forward, A::Reload}},
        {"/text.html", "getSelection().selectAllChildren(document.body);", {A::Back, A::Forward, A::Reload, A::Copy}},
        {"/a.html", "", {A::Back, A::Forward, A::Reload, A::CopyLinkToClipboard}},
    };
    Start();
    for (const Case &c : cases) {
        Go(Url(c.page));
        bool ran = false;
        // The callback marks the script as done, so the selection exists before the menu is asked
        // for.
        View()->page()->runJavaScript(c.script, [&](const QVariant &) { ran = true; });
        ASSERT_TRUE(PumpUntil([&] { return ran; }));
        QMenu *menu = ContextMenu(QPoint(30, 40));
        ASSERT_NE(menu, nullptr) << c.page << " " << c.script;
        EXPECT_EQ(Offered(*menu), c.offered) << c.page << " " << c.script;
        // The menu is closed so the next case cannot find this one as the active popup.
        menu->close();
        PumpUntil([] { return false; }, 100);
    }
}

// The menu's items speak the console's language: the words of its tool
// buttons, and Qt's own for copying in the system's language.
TEST_F(EngineBrowser, TheContextMenuSpeaksTheConsolesWords) {
    // The locale, and Qt's expected texts for Copy and for copying a link, in that language.
    struct Case {
        const char *locale;
        const char *copy, *copyLink;
    };
    const Case cases[] = {{"pt_BR", "&Copiar", "Copiar localização do &link"},
                          {"en_US", "&Copy", "Copy &Link Location"}};
    for (const Case &c : cases) {
        // The language is scoped to one loop pass; the console built under it is destroyed at the
        // end of the pass, before the language is restored.
        testing_support::ScopedQtLanguage qt(c.locale);
        Start();
        Go(Url("/a.html"));
        QMenu *menu = ContextMenu(QPoint(30, 40));
        ASSERT_NE(menu, nullptr) << c.locale;
        std::vector<std::string> texts;
        for (QAction *entry : menu->actions())
            if (!entry->isSeparator())
                texts.push_back(entry->text().toStdString());
        // The first three entries use the console's own words, the same in both locales; only the
        // link entry follows the locale.
        EXPECT_EQ(texts, (std::vector<std::string>{"Voltar", "Avançar", "Atualizar", c.copyLink})) << c.locale;
        menu->close();
        // Copy is read from the page action itself, because without a selection the menu does not
        // offer it.
        EXPECT_EQ(View()->pageAction(QWebEnginePage::Copy)->text().toStdString(), c.copy) << c.locale;
        PumpUntil([] { return false; }, 100);
        m_console.reset();
    }
}

TEST_F(EngineBrowser, TheContextMenuCopiesALinkAddress) {
    Start();
    Go(Url("/a.html"));
    // The clipboard is emptied so an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    QMenu *menu = ContextMenu(QPoint(30, 40));
    ASSERT_NE(menu, nullptr);
    QAction *copyLink = View()->pageAction(QWebEnginePage::CopyLinkToClipboard);
    ASSERT_TRUE(menu->actions().contains(copyLink));
    // The action is triggered directly rather than by clicking its menu entry.
    copyLink->trigger();
    menu->close();
    EXPECT_TRUE(PumpUntil([&] { return QApplication::clipboard()->text() == QString::fromStdString(Url("/b.html")); }))
        << QApplication::clipboard()->text().toStdString();
    // Copying the link address must not follow the link.
    EXPECT_EQ(Location(), Url("/a.html"));
}

// The test runs only as root. It saves the sandbox variable, which the test main sets when root.
// Without the variable, a start problem is reported and creating the browser throws; with it set
// to 1, no problem is reported. The saved value is restored afterwards, and an empty one is
// treated as unset.
TEST(WebEngineStart, AsRootOnlyWithTheSandboxSwitchedOff) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root";
    const std::string saved =
        std::getenv("QTWEBENGINE_DISABLE_SANDBOX") ? std::getenv("QTWEBENGINE_DISABLE_SANDBOX") : "";
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_NE(platform::WebEngineStartProblem(), "");
    QWidget parent;
    EXPECT_THROW(platform::CreateWebEngineBrowser(&parent, true), platform::EWebBrowserUnavailable);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    EXPECT_EQ(platform::WebEngineStartProblem(), "");
    if (saved.empty())
        unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        setenv("QTWEBENGINE_DISABLE_SANDBOX", saved.c_str(), 1);
}

// The program folder is an empty temporary folder, so there is no browser library to load.
TEST(WebEngineLoader, MissingLibraryMakesNoBrowserAndSaysWhy) {
    testing_support::TempDir folder;
    platform::SetProgramFolderForTesting(folder.Folder());
    QWidget parent;
    try {
        platform::CreateLoadedWebBrowser(&parent);
        ADD_FAILURE() << "a browser without its library";
    } catch (const platform::EWebBrowserUnavailable &e) {
        // The error message must name the library file that was looked for.
        EXPECT_NE(std::string(e.what()).find("libmuralto_browser.so"), std::string::npos) << e.what();
    }
    platform::SetProgramFolderForTesting("");
}

TEST(WebEngineLoader, LibraryInTheProgramFolderMakesTheBrowser) {
    testing_support::TempDir folder;
    // The built browser module, whose path comes from a compile-time macro, is copied into the
    // program folder under the expected name.
    std::filesystem::copy_file(MURALTO_BROWSER_MODULE, folder.File("libmuralto_browser.so"));
    platform::SetProgramFolderForTesting(folder.Folder());
    QWidget parent;
    std::unique_ptr<platform::IWebBrowser> browser = platform::CreateLoadedWebBrowser(&parent);
    ASSERT_NE(browser, nullptr);
    // The view is parented to the given widget, and a fresh browser has an empty location.
    EXPECT_EQ(browser->View()->parentWidget(), &parent);
    EXPECT_EQ(browser->LocationURL(), "");
    // The browser is destroyed before the program folder is reset.
    browser.reset();
    platform::SetProgramFolderForTesting("");
}
