// The embedded browser and its commands: the tool buttons and the Navegador
// menu, the address box and its history, the status texts, the Themes menu,
// the banner link, the help item, the about box and the status-bar click.

#include "console/BrowsedPicture.h"
#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "console/ThemePages.h"

#include "ui_Main.h"

#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/gui/Application.h"
#include "platform/gui/EventTap.h"
#include "platform/net/WebAddress.h"
#include "shared/LanguageDocument.h"
#include "shared/Unt_About.h"
#include "shared/xml_def.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform;

namespace {

// The tool controls whose hint shows in the status bar while the mouse is over them.
const char *const HintedControls[] = {"Nav_Back",   "Nav_Next",   "Nav_Stop",  "Nav_Refresh", "Nav_Home",
                                      "File_Open",  "File_Close", "File_Save", "File_New",    "Preview",
                                      "File_Frame", "CfgSetUp",   "AppExit",   "Nav_Go",      "Nav_AddToList"};

// The browser page's controls whose focus shows that page.
const char *const BrowserPageControls[] = {"Nav_Back", "Nav_Next", "Nav_Stop", "Nav_Refresh", "Nav_Home"};

// Focus that enters from another control of the window. Focus given back when
// the window is activated again, or when a dialog or popup closes, is no enter.
bool EntersFromAnotherControl(QEvent *event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Focus moved by Tab or Shift+Tab: the user passes over the control.
bool TabbedInto(QEvent *event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

bool SameText(const std::string &a, const std::string &b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Tag 16: the address box's text into the image set when its path ends in an
// allowed extension.
void AddBrowsedPicture(TConsole &c) {
    const std::string url = c.ui->Nav_Url->text().toStdString();
    for (int i = 0; i < c.ui->CheckList->Count(); ++i) {
        if (SameText(c.ui->CheckList->Item(i), url))
            return;
    }
    const std::vector<std::string> none;
    const std::vector<std::string> &extensions = c.NetConnection ? c.NetConnection->Extensions : none;
    if (HasAllowedExtension(url, extensions)) {
        if (c.AddImageSetEntry(url) >= 0)
            c.ui->Notebook->setCurrentIndex(0);
        return;
    }
    MessageDlg(c.Msg(msgBadPictureType) + "\r" + Format(c.Msg(msgAllowedExtensions), {ExtensionList(extensions)}),
               TMsgDlgType::mtInformation, mbOK);
}

} // namespace

void TConsole::SetUpBrowser() {
    const auto bind = [this](auto *source, auto signal, void (TConsole::*handler)(QObject *)) {
        connect(source, signal, this, [this, source, handler] { Guarded(source, [&] { (this->*handler)(source); }); });
    };
    for (QToolButton *button :
         {ui->Nav_Back, ui->Nav_Next, ui->Nav_Stop, ui->Nav_Refresh, ui->Nav_Home, ui->Nav_Go, ui->Nav_AddToList})
        bind(button, &QToolButton::clicked, &TConsole::Nav_BackClick);
    for (QAction *item : {ui->Anterior, ui->Proximo, ui->Parar, ui->Atualizar, ui->Home})
        bind(item, &QAction::triggered, &TConsole::AnteriorClick);
    bind(ui->Ajuda_Item, &QAction::triggered, &TConsole::Ajuda_ItemClick);
    bind(ui->Ajuda_Sobre, &QAction::triggered, &TConsole::Ajuda_SobreClick);

    for (const char *name : HintedControls) {
        if (auto *control = findChild<QWidget *>(name)) {
            control->setMouseTracking(true);
            TapEvents(control, {QEvent::Enter, QEvent::MouseMove}, [this](QObject *watched, QEvent *) {
                Guarded(watched, [&] { Nav_BackMouseMove(watched); });
                return false;
            });
        }
    }
    for (const char *name : BrowserPageControls) {
        auto *control = findChild<QWidget *>(name);
        control->setFocusPolicy(Qt::StrongFocus);
        TapEvents(control, {QEvent::FocusIn}, [this](QObject *watched, QEvent *event) {
            if (EntersFromAnotherControl(event))
                BrowserControlEntered(watched, TabbedInto(event));
            return false;
        });
    }
    // The address box: focus shows the browser page; Enter opens the address.
    for (QObject *part : {static_cast<QObject *>(ui->Nav_Url), static_cast<QObject *>(ui->Nav_Url->lineEdit())}) {
        TapEvents(part, {QEvent::FocusIn}, [this](QObject *, QEvent *event) {
            if (EntersFromAnotherControl(event))
                BrowserControlEntered(ui->Nav_Url, TabbedInto(event));
            return false;
        });
    }
    // Only a key whose press went to the box too: the release of an Enter
    // that closed a box or a menu is not the box's.
    connect(ui->Nav_Url, &TUrlBox::KeyUp, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key;
        Guarded(this, [&] { FormKeyUp(this, code, modifiers); });
    });

    TapEvents(ui->Banner, {QEvent::MouseButtonRelease}, [this](QObject *watched, QEvent *event) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Guarded(watched, [&] { BannerClick(watched); });
        return false;
    });
    TapEvents(StatusBar, {QEvent::MouseButtonRelease}, [this](QObject *watched, QEvent *) {
        Guarded(watched, [&] { StatusBarClick(watched); });
        return false;
    });

    connect(ui->Notebook, &QStackedWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            Guarded(ui->Notebook, [&] { BrowserPageChosen(); });
    });
}

void TConsole::BrowserControlEntered(QObject *control, bool tabbed) {
    m_tabbingThrough = tabbed;
    Guarded(control, [&] { Nav_BackEnter(control); });
    m_tabbingThrough = false;
}

void TConsole::BrowserPageChosen() {
    // The engine (two processes and much memory) starts when the user is shown
    // the browser page: not for a switch while the window is hidden (start-up
    // reopening the image set), nor for one that the same handler undoes
    // (opening an image set shows the page for a moment), nor when Tab passes
    // over the browser's controls. A page shown without it is empty until an
    // address is opened, which starts it.
    if (WebBrowser || m_browserFailed || m_tabbingThrough || !isVisible())
        return;
    QTimer::singleShot(0, this, [this] {
        if (ui->Notebook->currentIndex() == 1 && ui->Browser->isVisible() && !m_loadingSet)
            EnsureBrowser();
    });
}

IWebBrowser *TConsole::EnsureBrowser() {
    if (WebBrowser || m_browserFailed)
        return WebBrowser.get();
    try {
        std::unique_ptr<IWebBrowser> browser = CreateWebBrowser(ui->Browser);
        ui->Browser->layout()->addWidget(browser->View());
        browser->OnDownloadBegin = [this] { Guarded(ui->Browser, [&] { BrowserDownloadBegin(ui->Browser); }); };
        browser->OnDocumentComplete = [this](bool ok) {
            Guarded(ui->Browser, [&] { BrowserDocumentComplete(ui->Browser, ok); });
        };
        browser->OnStatusTextChange = [this](const std::string &text) {
            Guarded(ui->Browser, [&] { BrowserStatusTextChange(ui->Browser, text); });
        };
        browser->OnMenuTexts = [this] { return BrowserMenuTexts(); };
        WebBrowser = std::move(browser);
    } catch (const std::exception &e) {
        // The console goes on without a browser; the page says why.
        m_browserFailed = true;
        ui->BrowserProblem->setText(ui->BrowserProblem->text() + "\n" + QString::fromStdString(e.what()));
        ui->BrowserProblem->show();
    }
    return WebBrowser.get();
}

TBrowserMenuTexts TConsole::BrowserMenuTexts() const {
    // The words of the tool buttons that do the same (their hints, which the
    // language file gives), and Qt's own for copying, in the system's language.
    const auto hint = [](const QWidget *button) { return button->toolTip().replace('&', "&&").toStdString(); };
    return {hint(ui->Nav_Back), hint(ui->Nav_Next), hint(ui->Nav_Refresh),
            QCoreApplication::translate("QWidgetTextControl", "&Copy").toStdString(),
            QCoreApplication::translate("QWidgetTextControl", "Copy &Link Location").toStdString()};
}

void TConsole::Nav_BackClick(QObject *sender) {
    // What a command raises goes on to the application's error handler, as
    // every handler's error does.
    switch (sender ? sender->property("Tag").toInt() : -1) {
    case 10:
        if (IWebBrowser *browser = EnsureBrowser())
            browser->GoBack();
        break;
    case 11:
        if (IWebBrowser *browser = EnsureBrowser())
            browser->GoForward();
        break;
    case 12:
        if (IWebBrowser *browser = EnsureBrowser())
            browser->Stop();
        break;
    case 13:
        if (IWebBrowser *browser = EnsureBrowser())
            browser->Refresh();
        break;
    case 14:
        // Without a settings document there is no home page to open; its
        // failed load was told when it happened.
        if (ConfigXML)
            BrowserNavigate(ConfigXML->Get_Systargets()->Get_Homeurl());
        break;
    case 15: BrowserNavigate(ui->Nav_Url->text().toStdString()); break;
    case 16: AddBrowsedPicture(*this); break;
    default: break;
    }
}

void TConsole::AnteriorClick(QObject *sender) {
    QToolButton *const buttons[] = {ui->Nav_Back, ui->Nav_Next, ui->Nav_Stop, ui->Nav_Refresh, ui->Nav_Home};
    const int tag = sender ? sender->property("Tag").toInt() : -1;
    if (tag >= 0 && tag < 5)
        Nav_BackClick(buttons[tag]);
}

void TConsole::FormKeyUp(QObject *, int key, Qt::KeyboardModifiers) {
    const bool urlFocused = ui->Nav_Url->hasFocus() || ui->Nav_Url->lineEdit()->hasFocus();
    if (key == 13 && urlFocused && !ui->Nav_Url->text().isEmpty())
        Nav_BackClick(ui->Nav_Go);
}

void TConsole::Nav_BackMouseMove(QObject *sender) {
    // The language file's hint as it is, else the designed one.
    const QVariant hint = sender->property("Hint");
    StatusBar->SetPanelText(1, (hint.isValid() ? hint : sender->property("toolTip")).toString().toStdString());
}

void TConsole::BrowserDownloadBegin(QObject *) { StatusBar->SetPanelText(1, Msg(msgOpening)); }

void TConsole::BrowserDownloadComplete(QObject *) {
    const std::string location = WebBrowser ? WebBrowser->LocationURL() : std::string();
    ui->Nav_Url->setText(QString::fromStdString(location));
    if (!location.empty())
        ui->Nav_Url->AddToHistory(location);
    StatusBar->SetPanelText(1, Msg(msgDone));
}

void TConsole::BrowserDocumentComplete(QObject *sender, bool ok) {
    if (ok) {
        BrowserDownloadComplete(sender);
        return;
    }
    // A page that failed shows its address but does not enter the history.
    ui->Nav_Url->setText(QString::fromStdString(WebBrowser ? WebBrowser->LocationURL() : std::string()));
    StatusBar->SetPanelText(1, Msg(msgDone));
}

void TConsole::BrowserStatusTextChange(QObject *, const std::string &text) { StatusBar->SetPanelText(1, text); }

void TConsole::BrowserNavigate(const std::string &url) {
    const std::optional<std::string> address = WebAddress(url);
    if (!address) {
        Beep();
        return;
    }
    if (IWebBrowser *browser = EnsureBrowser())
        browser->Navigate(*address);
}

void TConsole::SetMenuThemes() {
    ui->Temas->clear();
    const std::vector<std::string> names = ThemeNamesOf(*Settings()->Get_Themes()->Get_Lines());
    int number = 0;
    for (const std::string &name : names) {
        QAction *item = ui->Temas->addAction(QString::fromStdString(ThemeCaption(name)));
        item->setObjectName(QString("Theme%1").arg(++number));
        // The real name, for the page address and for the settings dialog's theme list.
        item->setData(QString::fromStdString(name));
        connect(item, &QAction::triggered, this, [this, item] { Guarded(item, [&] { ThemesClick(item); }); });
    }
}

void TConsole::ThemesClick(QObject *item) {
    const auto *action = qobject_cast<QAction *>(item);
    if (!action)
        return;
    auto themes = Settings()->Get_Themes();
    const std::string address =
        ThemePageAddress(themes->Get_Location(), action->data().toString().toStdString(), themes->Get_Document());
    ui->Notebook->setCurrentIndex(1);
    BrowserNavigate(address);
}

void TConsole::BannerClick(QObject *) {
    const std::string url = Settings()->Get_Banner()->Get_Url();
    if (!url.empty())
        ShellOpen(url);
}

void TConsole::Ajuda_ItemClick(QObject *) {
    // No help viewer exists here.
    Beep();
}

void TConsole::Ajuda_SobreClick(QObject *) {
    std::string mail, site;
    if (ConfigXML) {
        mail = ConfigXML->Get_Systargets()->Get_Mailto();
        site = ConfigXML->Get_Systargets()->Get_Host();
    }
    QPointer<TAboutBox> box = new TAboutBox();
    AboutBox = box;
    box->SetCaption(FileDescriptor.FileDescription);
    box->SetMailDress(mail);
    box->SetSiteDress(site);
    if (!Cfg.Lang.empty()) {
        try {
            if (!LangXML)
                throw EXMLDocError("No language document is loaded");
            std::string text = LangXML->Get_Main()->Get_About()->Get_Copyright()->Get_Text();
            std::replace(text.begin(), text.end(), '|', '\n');
            if (!text.empty())
                box->SetCopyright(text);
        } catch (...) {
            // The built-in copyright stays.
        }
    }
    box->exec();
    // Closing frees the box; a box the loop did not close goes here.
    if (box)
        box->deleteLater();
}

void TConsole::StatusBarClick(QObject *) { StatusBar->SetPanelText(1, ""); }
