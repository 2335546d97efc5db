#include "agent/MainService.h"

#include "agent/ActionManager.h"
#include "agent/AgentMessages.h"
#include "agent/AppRecovery.h"
#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include "platform/AppPath.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/LastError.h"
#include "platform/desktop/ShellOpen.h"
#include "platform/gui/Application.h"
#include "platform/gui/FlatButtonFocus.h"
#include "platform/gui/ProgramIcon.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/WindowPlacement.h"
#include "shared/LeftoverFiles.h"
#include "shared/Unt_About.h"
#include "shared/Unt_Progress.h"
#include "shared/VersionStrings.h"
#include "shared/xml_def.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

using namespace platform;

TMainForm *MainForm = nullptr;
std::string RequestedImage;
std::atomic<bool> OnConnectPending{true};
std::atomic<bool> Refreshed{false};
bool ThemeUrlTried = false;
std::shared_ptr<TJPEGImage> JpegImage = std::make_shared<TJPEGImage>();

const char *const SettingsFileName = "muralto.xml";

// The icon and the built-in banner live in the agent library: their resource
// is registered by hand (it must be called outside any namespace).
static void InitResources() { Q_INIT_RESOURCE(Trayvo); }

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()) {
    InitResources();
    MainForm = this;
    ui->setupUi(this);
    // A fixed window with close and minimise boxes.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Hidden in the tray, answering a box must not end the program: it ends
    // only through Sair or its end request.
    QApplication::setQuitOnLastWindowClosed(false);

    ConStatus = new TStatusBar(this);
    ConStatus->setObjectName("ConStatus");
    ConStatus->AddPanel(150, "Procurando conexão...");
    ConStatus->AddPanel(250, "");
    ConStatus->setSizeGripEnabled(false);
    setStatusBar(ConStatus);
    // Its designed size, larger where the texts need it; it opens centred on the desktop.
    KeepFixedSize(*this, QSize(404, 300), TCentre::Desktop);
    SetUpConnectionComponents();

    SetUpTray();
    SetUpProgress();
    connect(ui->BtnMinimize, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { RestaurarClick(ui->BtnMinimize); }); });
    connect(ui->BtnCancel, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BtnCancelClick(ui->BtnCancel); }); });
    connect(ui->BtnClose, &QPushButton::clicked, this, [this] { Guarded(this, [this] { SairClick(ui->BtnClose); }); });
    // The flat buttons show which of them has the keyboard focus.
    for (QPushButton *button : {ui->BtnMinimize, ui->BtnCancel, ui->BtnClose})
        ShowFocusWhenFlat(*button);
    ui->Image->SetOnClick([this] { Guarded(this, [this] { ImageClick(ui->Image); }); });
    ui->WallpaperList->SetOnCloseUp([this] { Guarded(this, [this] { WallpaperListCloseUp(ui->WallpaperList); }); });

    if (auto *app = Application()) {
        app->SetOnException([this](QObject *sender, const std::exception &e) { AppEventsException(sender, e); });
        app->SetOnEndRequest([this] { EndWithTheSystem(); });
    }

    m_starting = true;
    try {
        FormCreate(this);
        m_starting = false;
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        StartUpFailed(e);
    } catch (...) {
        StartUpFailed(Exception("Unknown error"));
    }
    AttachTrayMenu();
}

void TMainForm::AttachTrayMenu() {
    // The icon gets its menu once the picture entries are in: a desktop that
    // shows the menu itself is then handed it once, not entry by entry.
    if (TrayIcon->PopupMenu() != Popup)
        TrayIcon->SetPopupMenu(Popup);
}

TMainForm::~TMainForm() {
    // The worker goes first: it never reaches a window being destroyed.
    ActionManager.reset();
    // The progress window belongs to the program: it leaves the status bar
    // before the window goes.
    if (FormProgress && FormProgress->parentWidget() && isAncestorOf(FormProgress)) {
        FormProgress->hide();
        FormProgress->setParent(nullptr);
    }
    if (HTTPcRef == &HTTPc)
        HTTPcRef = nullptr;
    if (auto *app = Application()) {
        app->SetOnException(nullptr);
        app->SetOnEndRequest(nullptr);
    }
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetUpTray() {
    Popup = new QMenu(this);
    Popup->setObjectName("Popup");
    Popup->addAction(ui->Atualizaragora);
    Popup->addAction(ui->Restaurar);
    Popup->addAction(ui->Sobre);
    BrackLine = Popup->addSeparator();
    BrackLine->setObjectName("BrackLine");
    Popup->addAction(ui->Sair);
    N1 = Popup->addSeparator();
    N1->setObjectName("N1");
    connect(ui->Atualizaragora, &QAction::triggered, this,
            [this] { Guarded(this, [this] { AtualizaragoraClick(ui->Atualizaragora); }); });
    connect(ui->Restaurar, &QAction::triggered, this,
            [this] { Guarded(this, [this] { RestaurarClick(ui->Restaurar); }); });
    connect(ui->Sobre, &QAction::triggered, this, [this] { Guarded(this, [this] { SobreClick(ui->Sobre); }); });
    connect(ui->Sair, &QAction::triggered, this, [this] { Guarded(this, [this] { SairClick(ui->Sair); }); });
    // The menu is also the window's own pop-up menu.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Popup->popup(mapToGlobal(pos)); });

    TrayIcon = new TTrayIcon(this);
    TrayIcon->setObjectName("TrayIcon");
    const QIcon icon = ProgramIconFromSizes(":/agent/icons/Trayvo");
    TrayIcon->SetIcon(icon);
    // The program's icon: every window and box of the agent, its about box
    // included, shows it.
    QApplication::setWindowIcon(icon);
    TrayIcon->SetOnDblClick([this] { Guarded(this, [this] { RestaurarClick(TrayIcon); }); });
    // The icon went away (the notification area ended) while the window was
    // put away in it: the window comes back, minimised, so it stays reachable.
    TrayIcon->SetOnShownChanged([this](bool shown) {
        if (!shown && isHidden() && !m_closing)
            showMinimized();
    });
    TrayIcon->Show();
}

void TMainForm::FormCreate(QObject *) {
    MemStream = std::make_shared<TMemoryStream>();
    Images.clear();
    HTTPcRef = &HTTPc;
    ActionManager.reset(new TActionManager(*this));
    ActionManager->SetPriority(TThreadPriority::tpLowest);
    LoadRegistry();
    GetVersionInfo();
    ConfigXML = LoadSettingsDocument(GetAppFilePath() + SettingsFileName);
    SetLanguage();
    // The end of a switched-off agent takes effect once the loop runs; the
    // start-up completes first.
    if (!Cfg.Activate)
        if (auto *app = Application())
            app->Terminate();
    const std::string folder = GetAppFilePath();
    SetPictureNames();
    // Temporary files of saves that a killed program left behind.
    RemoveProgramLeftovers({});
    setWindowTitle(QString::fromStdString(FileDescriptor.FileDescription + " " + FileDescriptor.FileVersion));
    // No resume position from an earlier run.
    Cfg.LastImageError = -1;
    m_noPicturesText = Format(Msg(msgNoPictures), {"\r", "\r", "\r"});
    WallpaperFile = folder + "wallpaper.bmp";
    State = stIdle;
    OnConnectPending = true;
    WallPaperJob = std::make_unique<TWallPaper>(m_host);
    SetConnectionAtStartUp();
    ShowPriority();
    LoadImageSet();
    ActionManager->Start();
    UpdateDisplay();
}

void TMainForm::ShowPriority() {
    if (Cfg.Priority <= 3)
        ui->DownPriority->setText(QString::fromStdString(Msg(msgPriorityLow + Cfg.Priority)));
}

void TMainForm::StartUpFailed(const std::exception &e) {
    m_starting = false;
    AttachTrayMenu();
    // A start-up that stopped half-way leaves an agent that can change
    // nothing: the user is told why, and the agent ends.
    const std::string text = Format(Msg(msgError), {ErrorCodeOf(e), std::string(e.what()), "\r"});
    MessageDlg(text, TMsgDlgType::mtError, mbOK);
    if (auto *app = Application())
        app->Terminate();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    if (!m_closing) {
        // The close box only puts the window away.
        event->ignore();
        PutAway();
        return;
    }
    TCloseAction action = caFree;
    Guarded(this, [&] { FormClose(this, action); });
    event->setAccepted(action != caNone);
    m_closed = action != caNone;
}

void TMainForm::FormClose(QObject *, TCloseAction &action) {
    // The worker is asked to stop and not waited for; a transfer or an echo
    // wait under way ends now. The window and the thread go after the loop
    // has returned.
    if (ActionManager)
        ActionManager->Terminate();
    HTTPc.Disconnect();
    ICMP.Cancel();
    action = caFree;
    // Values kept for another program's lock are written now if the lock is
    // gone; what it still keeps is written when the registry component goes,
    // after the window. The agent ends whether or not they could be.
    TRegistryAction registryAction;
    try {
        WinRegistry.WritePendingAtExit();
    } catch (const ERegistryException &) {
    }
    if (auto *app = Application()) {
        app->Terminate();
        // A box open now (the about box, a question) closes with the agent
        // instead of holding its end up until it is answered.
        app->CloseModalBoxes();
    }
}

bool TMainForm::Ending() const {
    const auto *app = Application();
    return m_closing || (app && (app->Terminated() || app->EndingBySystem()));
}

void TMainForm::EndWithTheSystem() {
    if (!m_closed)
        SairClick(this);
}

void TMainForm::SairClick(QObject *) {
    m_closing = true;
    if (!close())
        m_closing = false;
}

void TMainForm::PutAway() {
    if (TrayIcon->Shown())
        hide();
    else
        showMinimized();
}

void TMainForm::RestaurarClick(QObject *) {
    if (isVisible() && !isMinimized()) {
        PutAway();
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainForm::SobreClick(QObject *) {
    if (!ConfigXML)
        return;
    // Modal to the main window only, which therefore is its parent: the icon in
    // the notification area and its menu stay usable while the box is open.
    auto *box = new TAboutBox(this);
    AboutBox = box;
    box->SetCaption(FileDescriptor.ProductName);
    box->SetSiteDress(ConfigXML->Get_Systargets()->Get_Host());
    box->SetMailDress(ConfigXML->Get_Systargets()->Get_Mailto());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->exec();
}

void TMainForm::ImageClick(QObject *) {
    if (!ConfigXML)
        return;
    const std::string url = ConfigXML->Get_Minibanner()->Get_Url();
    if (!url.empty())
        ShellOpen(url);
}

void TMainForm::BtnCancelClick(QObject *) {
    if (HTTPc.Connected())
        HTTPc.Disconnect();
}

void TMainForm::AppEventsException(QObject *, const std::exception &e) {
    if (WallPaperJob) {
        // The recovery runs jobs and shows boxes: no scheduled job meanwhile.
        TJobNesting nesting(*this);
        TAppRecovery(m_host, *WallPaperJob).Handle(e);
        return;
    }
    // The number raised with this error, never one left over from an earlier failure.
    const int error = ErrorCodeOf(e);
    const std::string text = Format(Msg(msgError), {error, std::string(e.what()), "\r"});
    if (error != ERROR_SUCCESS_CODE && error != WSAEADDRNOTAVAIL_CODE)
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

std::string TMainForm::GetAppFilePath() { return ProgramFolder(); }

void TMainForm::GetVersionInfo() {
    // Read before the language file is applied: the word is always the built-in one.
    ReadVersionStrings(StrCollection.BuiltIn()[msgVersion]);
}
