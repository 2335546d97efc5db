#include "console/Main.h"
#include "console/ConsoleMessages.h"
#include "console/NetConnection.h"
#include "console/SpyConnection.h"

#include "ui_Main.h"

#include "platform/AppPath.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "platform/gui/PlainText.h"
#include "platform/gui/ProgramIcon.h"
#include "platform/gui/ThemeIcon.h"
#include "shared/LeftoverFiles.h"
#include "shared/Unt_Progress.h"
#include "shared/VersionStrings.h"

#include <QApplication>
#include <QCloseEvent>

using namespace platform;

TConsole *Console = nullptr;
std::shared_ptr<TMemoryStream> MemStream;

const char *const SettingsFileName = "muralto.xml";
const char *const ConsoleUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0 ;Muralto 2.0)";
const char *const SupportAddress = MURALTO_SUPPORT_ADDRESS;

namespace {

// The picture of each tool button: freedesktop icon names, the first that
// the theme holds, else the style's own picture.
struct ToolPicture {
    const char *button;
    std::vector<const char *> names;
    QStyle::StandardPixmap builtIn;
};

const ToolPicture ToolPictures[] = {
    {"Nav_Back", {"go-previous"}, QStyle::SP_ArrowBack},
    {"Nav_Next", {"go-next"}, QStyle::SP_ArrowForward},
    {"Nav_Stop", {"process-stop"}, QStyle::SP_BrowserStop},
    {"Nav_Refresh", {"view-refresh"}, QStyle::SP_BrowserReload},
    {"Nav_Home", {"go-home"}, QStyle::SP_DirHomeIcon},
    {"File_Open", {"document-open"}, QStyle::SP_DialogOpenButton},
    {"File_Close", {"document-close", "window-close"}, QStyle::SP_DialogCloseButton},
    {"File_Save", {"document-save"}, QStyle::SP_DialogSaveButton},
    {"File_New", {"document-new"}, QStyle::SP_FileIcon},
    {"File_Frame", {"folder"}, QStyle::SP_DirIcon},
    {"Preview", {"preferences-desktop-wallpaper", "image-x-generic"}, QStyle::SP_DesktopIcon},
    {"CfgSetUp", {"preferences-system"}, QStyle::SP_FileDialogDetailedView},
    {"AppExit", {"application-exit"}, QStyle::SP_TitleBarCloseButton},
    {"Nav_Go", {"go-jump"}, QStyle::SP_ArrowRight},
    {"Nav_AddToList", {"list-add"}, QStyle::SP_DialogApplyButton},
};

// The size of the tool buttons' pictures: the icon themes' tool bar size.
constexpr int ToolIconSize = 22;

} // namespace

// The program's icon and the resource that holds it; the resource lives in
// the console library and is registered by hand (outside any namespace).
static QIcon ProgramIcon() {
    Q_INIT_RESOURCE(Muralto);
    return ProgramIconFromSizes(":/console/icons/muralto");
}

TConsole::TConsole(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::Console>()) {
    Console = this;
    ui->setupUi(this);
    // Every window and box of the console, its about box included, shows it.
    QApplication::setWindowIcon(ProgramIcon());
    SetUpToolPictures();

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->AddPanel(222, "Procurando conexão...");
    StatusBar->AddPanel(350, "Status");
    setStatusBar(StatusBar);

    connect(ui->AppExit, &QToolButton::clicked, this,
            [this] { Guarded(ui->AppExit, [&] { SairClick(ui->AppExit); }); });
    connect(ui->Sair, &QAction::triggered, this, [this] { Guarded(ui->Sair, [&] { SairClick(ui->Sair); }); });
    SetUpImageSet();
    SetUpBrowser();

    if (auto *app = Application()) {
        app->SetOnException([this](QObject *sender, const std::exception &e) { AppEventsException(sender, e); });
        app->SetOnEndRequest([this] { EndWithTheSystem(); });
        app->SetOnCommitData([this](const std::function<bool()> &mayAsk) { return CommitSession(mayAsk); });
    }

    SetUpConnectionComponents();
    SetUpSettingsDialog();
    SetUpWallpaper();

    // The creation handler runs as part of the window's construction; what it
    // raises goes to the application-wide handler like any handler's error.
    Guarded(this, [this] { FormCreate(this); });
}

TConsole::~TConsole() {
    // No waiting reload and no watcher reaches a window being destroyed.
    PendingReload.Cancel();
    SpyConnection.reset();
    WebBrowser.reset();
    UndockProgress();
    FormDestroy(this);
    if (auto *app = Application()) {
        app->SetOnException(nullptr);
        app->SetOnEndRequest(nullptr);
        app->SetOnCommitData(nullptr);
    }
    if (Console == this)
        Console = nullptr;
}

void TConsole::SetUpToolPictures() {
    // Pictures only: the hint, as tool tip and in the status bar, says what
    // each button does.
    for (const ToolPicture &row : ToolPictures) {
        auto *button = findChild<QToolButton *>(row.button);
        button->setIcon(ThemeIcon(row.names, row.builtIn));
        button->setIconSize(QSize(ToolIconSize, ToolIconSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void TConsole::FormCreate(QObject *) {
    MemStream = std::make_shared<TMemoryStream>();
    WallBitmap = std::make_shared<TBitmap>();
    HTTPcRef = &HTTPc;
    WallpaperFile = GetAppFilePath() + "wallpaper.bmp";
    State = stIdle;
    Busy = false;
    UpdateSetings();
    const bool setReopened = ReopenFileSet();
    NetConnection = std::make_unique<TNetConnection>(*this, true);
    NetConnection->RefreshSettings(this);
    // Temporary files of saves that a killed program left behind.
    RemoveProgramLeftovers({Cfg.FileInUse});
    StartSpyConnection();
    if (auto *app = Application())
        app->SetHintHidePause(4500);
    if (!Cfg.Lang.empty())
        SetLanguage();
    GetVersionInfo();
    if (setReopened)
        setWindowTitle(QString::fromStdString(FormatCaption(Cfg.FileInUse)));
    else if (Cfg.FileInUse.empty() && !Cfg.Theme.empty())
        setWindowTitle(QString::fromStdString(FormatCaption(Cfg.Theme)));
}

void TConsole::FormDestroy(QObject *) {
    // The banner goes before the window's other components.
    delete ui->Banner;
    ui->Banner = nullptr;
}

void TConsole::closeEvent(QCloseEvent *event) {
    TCloseAction action = caFree;
    Guarded(this, [&] { FormClose(this, action); });
    if (action == caNone) {
        event->ignore();
    } else {
        event->accept();
        m_Closed = true;
    }
}

bool TConsole::AskToSaveChanges() {
    switch (MessageDlg(Msg(msgSaveChangesOnExit), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes: SalvarClick(this); return true;
    case mrNo: return true;
    default: return false;
    }
}

void TConsole::SairClick(QObject *) {
    if (Modified) {
        if (AskToSaveChanges())
            CloseAnswered();
        return;
    }
    HTTPc.Disconnect();
    close();
}

void TConsole::CloseAnswered() {
    m_SaveAnswered = true;
    close();
    m_SaveAnswered = false;
}

void TConsole::EndWithTheSystem() {
    if (m_Closed)
        return;
    m_EndingWithTheSystem = true;
    close();
}

bool TConsole::CommitSession(const std::function<bool()> &mayAsk) {
    if (m_Closed || !Modified || !mayAsk())
        return true;
    return AskToSaveChanges();
}

void TConsole::FormClose(QObject *, TCloseAction &action) {
    // Closed by the close box with unsaved changes: the save question of the
    // exit command. Cancel, or a save that fails, keeps the console open.
    if (!m_EndingWithTheSystem && !m_SaveAnswered && Modified) {
        action = caNone;
        if (!AskToSaveChanges())
            return;
        action = caFree;
    }
    // Ended by the system, the console asks nothing: nobody may be there to answer.
    if (!m_EndingWithTheSystem && Cfg.FileInUse.empty()) {
        const bool close =
            Cfg.Theme.empty()
                ? MessageDlg(Msg(msgNoSetNoTheme), TMsgDlgType::mtWarning, mbYes | mbNo) != mrNo
                : MessageDlg(Format(Msg(msgThemeOnly), {"\r", "\r"}), TMsgDlgType::mtWarning, mbYes | mbNo) != mrNo;
        if (!close) {
            action = caNone;
            return;
        }
    }
    SetPlainToolTip(ui->AppExit, Msg(msgClosing));
    StatusBar->SetPanelText(1, Msg(msgClosing));
    setCursor(Qt::WaitCursor);
    // Jobs and the preview hold their own reference to the buffer.
    MemStream.reset();
    // A store that refuses a value must not keep the console from ending:
    // the error still goes to the exception handler. The save waits once at
    // most for another program's lock; what the lock keeps from being written
    // is written when the registry component goes, after the window.
    TRegistryAction registryAction;
    std::exception_ptr failure;
    try {
        UpdateWinRegistry();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        WinRegistry.WritePendingAtExit();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (auto *app = Application())
        app->Terminate();
    // The console ends promptly: no further watcher pass, and a transfer or an
    // echo wait under way ends now instead of holding the exit up, also when
    // the save failed.
    if (SpyConnection)
        SpyConnection->Terminate();
    PendingReload.Cancel();
    HTTPc.Disconnect();
    ICMP.Cancel();
    if (failure)
        std::rethrow_exception(failure);
}

void TConsole::AppEventsException(QObject *, const std::exception &e) {
    // The number raised with this error, never one left over from an earlier failure.
    const int error = ErrorCodeOf(e);
    if (SpyConnection)
        SpyConnection->Terminate();
    State = stIdle;
    Busy = false;
    ui->CheckList->unsetCursor();
    ui->Browser->unsetCursor();
    const std::string text =
        Format(Msg(msgError), {Msg(msgNumber), error, "\r", std::string(e.what()), "\r", SupportAddress});
    if (error != ERROR_SUCCESS_CODE && error != WSAEADDRNOTAVAIL_CODE && error != WSAEHOSTUNREACH_CODE)
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

std::string TConsole::GetAppFilePath() { return ProgramFolder(); }

std::string TConsole::FormatCaption(const std::string &name) const {
    return Format(Msg(msgProductCaption), {FileDescriptor.FileVersion, name});
}

void TConsole::GetVersionInfo() { ReadVersionStrings(Msg(msgVersion)); }

void TConsole::StartSpyConnection() {
    SpyConnection.reset(new TSpyConnection(*this));
    switch (Cfg.Priority) {
    case 0: SpyConnection->SetPriority(TThreadPriority::tpLowest); break;
    case 1: SpyConnection->SetPriority(TThreadPriority::tpLower); break;
    case 2: SpyConnection->SetPriority(TThreadPriority::tpNormal); break;
    case 3: SpyConnection->SetPriority(TThreadPriority::tpHigher); break;
    default: break;
    }
    SpyConnection->Start();
}

bool TConsole::RefuseWhenBusy() {
    if (State < stIdle || Busy) {
        StatusBar->SetPanelText(1, Msg(msgBusy));
        return true;
    }
    return false;
}

bool TConsole::Ending() const {
    const auto *app = Application();
    return m_Closed || (app && (app->Terminated() || app->EndingBySystem()));
}
