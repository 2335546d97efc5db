#pragma once
// The console's main window: start-up, shutdown, the busy refusal, the
// application-wide exception handler and the caption. The handlers of each
// concern live in their own Main*.cpp file.

#include "console/ConsoleMessages.h"
#include "shared/MessageTable.h"
#include "shared/StatusBar.h"

#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "platform/browser/WebBrowser.h"
#include "platform/gui/CloseAction.h"
#include "platform/gui/PendingCall.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/picture/Bitmap.h"
#include "shared/ConnectionSetUp.h"
#include "shared/DialUp.h"
#include "shared/FormState.h"
#include "shared/ShareMisc.h"
#include "shared/WinRegistry.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class Console;
}

class QCloseEvent;
class QMenu;
class IXMLMuraltoType;
class IXMLApplangType;
class TWallPaper;
class TNetConnection;
class TSpyConnection;
class TForm_Maill;

class TConsole : public QMainWindow {
    Q_OBJECT
public:
    explicit TConsole(QWidget *parent = nullptr);
    ~TConsole() override;

    // Handlers.
    void FormCreate(QObject *sender);
    void FormClose(QObject *sender, platform::TCloseAction &action);
    void FormDestroy(QObject *sender);
    void SairClick(QObject *sender);
    void AppEventsException(QObject *sender, const std::exception &e);
    // The system ends the program (a termination signal, the end of the
    // session): the normal close, without its questions, which nobody may be
    // there to answer. Nothing once the window has closed.
    void EndWithTheSystem();
    // The session asks to save: the question about a modified set, when the
    // session lets the user be asked. False when the user cancels.
    bool CommitSession(const std::function<bool()> &mayAsk);

    // Image sets: the set commands (MainImageSet.cpp).
    void SaveFileSet(const std::string &fileName);
    void LoadFileSet(const std::string &fileName);
    void NovoClick(QObject *sender);
    void AbrirClick(QObject *sender);
    void SalvarClick(QObject *sender);
    void SalvarComoClick(QObject *sender);
    void FecharClick(QObject *sender);
    // Adds text as a checked entry (at its sorted place in a sorted list) and
    // marks the set modified; returns its index. Text that the set file
    // cannot hold (empty, "|", a line break) is refused with a message: -1.
    int AddImageSetEntry(const std::string &text);

    // Image sets: editing the list, the pages and the files frame (MainImageList.cpp).
    void CheckListClickCheck(QObject *sender);
    void CheckListKeyUp(QObject *sender, int key);
    void ItemDeleteClick(QObject *sender);
    void MoveDownClick(QObject *sender);
    void ListSortClick(QObject *sender);
    void FileSetFileListKeyUp(QObject *sender, int key);
    void File_FrameClick(QObject *sender);
    void FileSetFileListEnter(QObject *sender);
    void ImagesPanelClick(QObject *sender);
    void Nav_BackEnter(QObject *sender);
    void BrowserPanelClick(QObject *sender);

    // Apply: the wallpaper job (MainWallpaper.cpp, WallPaper.cpp).
    void ApllyClick(QObject *sender);
    // Download progress and HTTP status texts of every transfer (MainProgress.cpp).
    void HTTPcWorkBegin(QObject *sender, platform::TWorkMode mode, std::int64_t countMax);
    void HTTPcWork(QObject *sender, platform::TWorkMode mode, std::int64_t count);
    void HTTPcWorkEnd(QObject *sender, platform::TWorkMode mode);

    // The preview of a file of the files frame or of the selected entry
    // (MainPreview.cpp).
    void Frame_FileSet1FileListDblClick(QObject *sender);
    // Decodes the picture the work bitmap owes (DeferredWallPicture) into it,
    // at full size; nothing when it owes none.
    void DecodeDeferredWallPicture();
    void ItemPreviewClick(QObject *sender);
    // Connection check, HTTP client set-up, status text and offline reset
    // (MainConnection.cpp); the watcher and the refresh are TSpyConnection
    // and TNetConnection.
    void CheckConnection();
    // False while a job, refresh or preview runs or the HTTP client is in a
    // transfer: then no check or set-up is made.
    bool ConnectionCheckAllowed() const;
    void SetConnection();
    void ProxyIEKey();
    void DialUpActiveConnection(TDialUp *Sender, std::int32_t Handle, platform::TRasConnStatusA Status,
                                const std::string &StatusString, const std::string &EntryName,
                                const std::string &DeviceType, const std::string &DeviceName);
    void UpDateStatusBar();
    void SetOffLine();
    // Browser, navigation, themes, banner, help and about box (MainBrowser.cpp).
    void Nav_BackClick(QObject *sender);
    void AnteriorClick(QObject *sender);
    void FormKeyUp(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void Nav_BackMouseMove(QObject *sender);
    void BrowserDownloadBegin(QObject *sender);
    void BrowserDownloadComplete(QObject *sender);
    // ok: the page loaded; only a loaded page enters the address history.
    void BrowserDocumentComplete(QObject *sender, bool ok);
    void BrowserStatusTextChange(QObject *sender, const std::string &text);
    void SetMenuThemes();
    void ThemesClick(QObject *item);
    void BannerClick(QObject *sender);
    void Ajuda_ItemClick(QObject *sender);
    void Ajuda_SobreClick(QObject *sender);
    void StatusBarClick(QObject *sender);
    // Opens a web address in the browser (a bare host gets "http://"); any
    // other address is refused with a beep.
    void BrowserNavigate(const std::string &url);
    // The embedded browser, made when the browser page is first needed; null
    // when the engine cannot run here (the page then says why).
    platform::IWebBrowser *EnsureBrowser();
    // The texts of the browser view's context menu, in the console's language.
    platform::TBrowserMenuTexts BrowserMenuTexts() const;
    // The loaded settings document; raises when none is loaded.
    std::shared_ptr<IXMLMuraltoType> Settings() const;
    std::string SiteHost() const;

    // The settings dialog (MainCfgSetUp.cpp, Cfg.cpp).
    void CfgSetUpClick(QObject *sender);
    // The plain files that match mask (a folder and a pattern, or a pattern
    // for the current folder), each name followed by CR LF.
    static std::string ListFiles(const std::string &mask);
    // The names of the Themes menu up to its first separator.
    std::vector<std::string> ThemeNames() const;
    // The reload after the settings dialog: at once when idle, else once the
    // work under way has returned (also when the watcher has stopped).
    void ReloadSettings();

    // Picture sharing by e-mail (MainShare.cpp): the mail form for the
    // selected entry of the image list, filled and ready to show; none when
    // no entry is selected. The caller owns it.
    void ShareImageClick(QObject *sender);
    std::unique_ptr<TForm_Maill> CreateMailForm();

    // Registry settings (MainRegistry.cpp).
    void UpdateSetings();
    void UpdateWinRegistry();
    // The registry component's lines as designed.
    static std::vector<std::string> DesignedRegistryLines();

    // The language file named by Cfg.Lang (MainLanguage.cpp).
    void SetLanguage();

    static std::string GetAppFilePath();
    std::string FormatCaption(const std::string &name) const;
    void GetVersionInfo();

    // The busy refusal: true (after showing "Ocupado!") when a job, refresh or
    // preview is under way.
    bool RefuseWhenBusy();
    // The console is ending (its window closed for good, or the system asked
    // it to end): a transfer cut short now is no failure to tell the user.
    bool Ending() const;

    // Message line n of the table.
    std::string Msg(int n) const { return Constants.Line(n); }

    // Components.
    std::unique_ptr<Ui::Console> ui;
    TStatusBar *StatusBar = nullptr;
    TMessageTable Constants{ConsoleMessageLines()};
    QMenu *PopupMenu = nullptr;
    TWinRegistry WinRegistry{HKEY_CURRENT_USER, "Software\\Muralto\\", DesignedRegistryLines()};
    platform::TIdHTTP HTTPc;
    platform::TIdIcmpClient ICMP;
    platform::TIdIPWatch IdIPWatch;
    TDialUp DialUp;
    // The connection pieces shared with the agent, over the components above.
    TConnectionSetUp ConnectionSetUp{HTTPc, ICMP, IdIPWatch, DialUp, Cfg, [this] { return SiteHost(); }};

    // Fields.
    std::shared_ptr<platform::TBitmap> WallBitmap;
    // A JPEG picture that the preview decoded only at the size it showed it:
    // the work bitmap owes its full-size decode, made when the bitmap is next
    // needed (DecodeDeferredWallPicture). Empty when the work bitmap holds the
    // picture last decoded.
    std::vector<std::uint8_t> DeferredWallPicture;
    std::atomic<bool> Busy{false};
    TConfig Cfg;
    bool Modified = false;
    std::int32_t SavedIndex = 0;
    std::atomic<std::uint8_t> State{stIdle};
    std::shared_ptr<IXMLMuraltoType> ConfigXML;
    std::shared_ptr<IXMLApplangType> LangXML;
    // The wallpaper job while it runs; it empties this and destroys itself at its end.
    TWallPaper *WallPaperJob = nullptr;
    std::unique_ptr<TNetConnection> NetConnection;
    platform::TThreadPtr<TSpyConnection> SpyConnection;
    // The engine behind the `Browser` control; empty until first needed.
    std::unique_ptr<platform::IWebBrowser> WebBrowser;
    // A settings reload asked for while a job, a preview, a refresh or a
    // transfer held the console: it runs once that work has returned.
    platform::TPendingCall PendingReload{this, [this] { return ConnectionCheckAllowed(); }, [this] { RefreshNow(); }};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetUpToolPictures();
    void SetUpImageSet();
    // The question about a modified set (Yes saves it); false on Cancel.
    bool AskToSaveChanges();
    // Closes the window after the exit command has asked that question.
    void CloseAnswered();
    bool m_EndingWithTheSystem = false;
    bool m_SaveAnswered = false; // the close comes after the save question was answered
    bool m_Closed = false;       // the close went through
    // Start-up: loads the set named by Cfg.FileInUse, if any; beeps when it
    // cannot. True when the set was loaded.
    bool ReopenFileSet();
    // Replaces the list by the set file's entries (the work of LoadFileSet).
    void FillFromFileSet(const std::string &fileName);

    // The list does not hold the set named by Cfg.FileInUse: its load failed
    // (at start-up, or an Open that stopped at a bad line after the list was
    // cleared). Save then asks for a name instead of writing over that file.
    bool m_IncompleteLoad = false;
    // The text of each registry line's value as the store held it when it
    // was last read or written; empty for a value the store did not hold.
    std::vector<std::optional<std::string>> m_StoredTexts;
    // For each value that could not be read (another program held the
    // store's lock, or the store could not be read), the text it had after
    // the read: it is written only once it differs, that is once the user has
    // changed it.
    std::vector<std::optional<std::string>> m_UnreadTexts;
    // The text of each registry line's value as a save writes it now.
    std::vector<std::string> RegistryTexts() const;
    // How often the store had been opened again (removed, replaced or
    // mended) when the console last read or wrote it: once it has been
    // again, a save writes every value the console holds.
    int m_StoreRenewals = 0;
    // Tells the user, once, what keeps the registry store from being used.
    void ReportStoreProblem();

    void SetUpConnectionComponents();
    void SetUpSettingsDialog();
    // The guarded settings refresh, started by a reload.
    void RefreshNow();
    void SetUpWallpaper();
    // The progress window leaves the status bar before the window goes.
    void UndockProgress();
    void StartSpyConnection();
    void SetUpBrowser();
    // Focus entered a control of the browser page (by Tab or Shift+Tab when tabbed).
    void BrowserControlEntered(QObject *control, bool tabbed);
    // The browser page was switched to: the engine starts once the event that
    // switched has been handled, when the page is still shown then.
    void BrowserPageChosen();
    bool m_tabbingThrough = false; // Tab moves the focus onto the browser page's controls
    bool m_loadingSet = false;     // an image set is being read into the list (the browser page shows meanwhile)
    // Set once making the browser failed: it is not tried again in this run.
    bool m_browserFailed = false;
};

// The main window.
extern TConsole *Console;
// The download buffer of the preview and the wallpaper job. Users keep their
// own reference while they work, so freeing it at exit never pulls it from
// under a transfer that is still running further up the stack.
extern std::shared_ptr<platform::TMemoryStream> MemStream;

extern const char *const SettingsFileName;
extern const char *const ConsoleUserAgent;
extern const char *const SupportAddress;
