#pragma once
// The tray agent's main window: its start-up, the tray icon and menu, showing
// and hiding the window, the about box, the banner link, cancelling a transfer
// and the end of the program. The handlers of each concern live in their own
// MainService*.cpp file.

#include "agent/AgentMessages.h"
#include "agent/MainServiceHost.h"
#include "agent/WallPaper.h"

#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "platform/gui/CloseAction.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/picture/Bitmap.h"
#include "platform/picture/JPEGImage.h"
#include "shared/ConnectionSetUp.h"
#include "shared/DialUp.h"
#include "shared/MessageTable.h"
#include "shared/ShareMisc.h"
#include "shared/StatusBar.h"
#include "shared/WinRegistry.h"

#include <QMainWindow>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class MainForm;
}
namespace platform {
class TTrayIcon;
}

class QAction;
class QCloseEvent;
class QMenu;
class IXMLMuraltoType;
class IXMLApplangType;
class TActionManager;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up (FormCreate).
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Handlers.
    void FormCreate(QObject *sender);
    void FormClose(QObject *sender, platform::TCloseAction &action);
    void SairClick(QObject *sender);
    // The system ends the program (a termination signal, the end of the
    // session): as Sair does. Nothing once the window has closed.
    void EndWithTheSystem();
    void RestaurarClick(QObject *sender);
    void SobreClick(QObject *sender);
    void ImageClick(QObject *sender);
    void BtnCancelClick(QObject *sender);
    void AppEventsException(QObject *sender, const std::exception &e);

    // Changes at once: "Atualizar", a picture entry of the tray menu, a
    // picture chosen from the combo (MainServiceSchedule.cpp).
    void AtualizaragoraClick(QObject *sender);
    void MenuItemAction(QAction *sender);
    void WallpaperListCloseUp(QObject *sender);

    // The scheduler's steps (MainServiceSchedule.cpp): the schedule step with
    // its five rules, and the activity text cleared at the end of each pass.
    void RunSchedule();
    void UpdateOnStart();
    void UpdateToday();
    void UpdateOnTime();
    void UpdateThisWeck();
    void UpdateOnConect();
    void UpDateConStatus();
    // The next-picture choice into Cfg; false when there is nothing to choose
    // (an empty list and no theme service to ask).
    bool SetImageAndPos();
    // One run of the wallpaper job with the recovery of its failure.
    void RunJob();

    // Connection check and HTTP client set-up (MainServiceConnection.cpp).
    void CheckConnection();
    void SetConnection();
    void ProxyIEKey();
    void DialUpActiveConnection(TDialUp *Sender, std::int32_t Handle, platform::TRasConnStatusA Status,
                                const std::string &StatusString, const std::string &EntryName,
                                const std::string &DeviceType, const std::string &DeviceName);
    void DialUpNotConnected(TDialUp *Sender, std::int32_t ErrorCode, const std::string &ErrorMessage);
    // False while a job or refresh runs or the HTTP client is in a transfer:
    // then no check or set-up is made.
    bool ConnectionCheckAllowed() const;

    // Registry values (MainServiceRegistry.cpp).
    void LoadRegistry();
    void UpdateWinRegistry();
    void SetDataTimeOnConfig();
    // The registry component's lines as designed.
    static std::vector<std::string> DesignedRegistryLines();

    // Status display (MainServiceDisplay.cpp).
    void UpdateDisplay();

    // Settings refresh and the new-version offer (MainServiceRefresh.cpp).
    void RefreshSettings();
    // Download progress and HTTP status texts of every transfer (MainServiceProgress.cpp).
    void HTTPcWorkBegin(QObject *sender, platform::TWorkMode mode, std::int64_t countMax);
    void HTTPcWork(QObject *sender, platform::TWorkMode mode, std::int64_t count);
    void HTTPcWorkEnd(QObject *sender, platform::TWorkMode mode);
    // Texts from the language file (MainServiceLanguage.cpp).
    void SetLanguage();

    static std::string GetAppFilePath();
    void GetVersionInfo();

    // Message line n of the table.
    std::string Msg(int n) const { return StrCollection.Line(n); }
    // The text shown when there is neither an image set nor a theme.
    const std::string &NoPicturesText() const { return m_noPicturesText; }
    // Sair was chosen: the program is ending.
    bool Closing() const { return m_closing; }
    // The agent is ending: Sair was chosen, its end was requested, or the
    // system asked it to end.
    bool Ending() const;
    // The start-up is running.
    bool Starting() const { return m_starting; }
    // The main window as the wallpaper job and its recovery see it.
    TWallPaperHost &Host() { return m_host; }

    // Components.
    std::unique_ptr<Ui::MainForm> ui;
    platform::TTrayIcon *TrayIcon = nullptr;
    QMenu *Popup = nullptr;
    QAction *BrackLine = nullptr;
    QAction *N1 = nullptr;
    TStatusBar *ConStatus = nullptr;
    TMessageTable StrCollection{AgentMessageLines()};
    TWinRegistry WinRegistry{HKEY_CURRENT_USER, "Software\\Muralto\\", DesignedRegistryLines()};
    TDialUp DialUp;
    platform::TIdHTTP HTTPc;
    platform::TIdIcmpClient ICMP;
    platform::TIdIPWatch IPWatch;
    // The connection pieces shared with the console, over the components above.
    TConnectionSetUp ConnectionSetUp{HTTPc, ICMP, IPWatch, DialUp, Cfg, [this] { return m_host.SiteHost(); }};

    // Fields.
    TConfig Cfg;
    // Created at start-up; null when the start-up stopped before it.
    std::unique_ptr<TWallPaper> WallPaperJob;
    platform::TThreadPtr<TActionManager> ActionManager;
    std::shared_ptr<platform::TMemoryStream> MemStream;
    // The checked entries of the image set, in file order, as the file holds them.
    std::vector<std::string> Images;
    std::shared_ptr<IXMLMuraltoType> ConfigXML;
    std::shared_ptr<IXMLApplangType> LangXML;
    std::atomic<std::uint8_t> State{stIdle};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetUpTray();
    void SetUpProgress();
    // MiniBannerFile, DownloadPicFile and DefaultImage from the settings document.
    void SetPictureNames();
    void OfferNewVersion(bool afterSuccess);
    // Puts the window away: hidden while its icon is in a notification area,
    // otherwise minimised, so that it stays reachable.
    void PutAway();
    // Start-up steps.
    void ShowPriority();
    void LoadImageSet();
    void BuildPictureList(std::vector<std::string> lines);
    // Appends the menu entries of Images[first, end) to menu.
    void AddPictureEntries(QMenu *menu, std::size_t first, std::size_t end);
    // An error that stopped the start-up: shown, then the end is requested.
    void StartUpFailed(const std::exception &e);
    // Hands the pop-up menu to the tray icon, once the start-up has built it.
    void AttachTrayMenu();
    void SetUpConnectionComponents();
    // The set-up of the start-up: a failure leaves the agent offline and the
    // start-up goes on.
    void SetConnectionAtStartUp();
    void ApplyRule(std::int32_t rule);

    // A job, or the recovery of a failed one, is on the stack: counted, so a
    // scheduler pass run from their message loops starts no job.
    class TJobNesting {
    public:
        explicit TJobNesting(TMainForm &form);
        ~TJobNesting();
        TJobNesting(const TJobNesting &) = delete;
        TJobNesting &operator=(const TJobNesting &) = delete;

    private:
        TMainForm &m_form;
    };
    int m_jobNesting = 0;

    TMainServiceHost m_host{*this};
    std::string m_noPicturesText;
    // The line of the image set that each entry of Images came from, which
    // names its menu entry.
    std::vector<int> m_menuLines;
    bool m_closing = false;
    bool m_closed = false; // the close went through
    bool m_starting = false;
    // How often the registry store had been opened again (removed, replaced
    // or mended) when the agent last read or wrote it.
    int m_storeRenewals = 0;
    // Tells the user, once, what keeps the registry store from being used.
    void ReportStoreProblem();
    // An offer was made after a failed refresh; none again until one succeeds.
    bool m_offeredWhileFailing = false;
};

// The main window.
extern TMainForm *MainForm;
// A picture that the next job must apply instead of choosing one.
extern std::string RequestedImage;
// A change is due for the on-connect rule.
extern std::atomic<bool> OnConnectPending;
// The settings were refreshed from the site since the last offline period.
extern std::atomic<bool> Refreshed;
// The theme service was already chosen in the current job.
extern bool ThemeUrlTried;
// The JPEG decoder of the job, kept between jobs. The job holds its decoded
// picture only until the change is recorded.
extern std::shared_ptr<platform::TJPEGImage> JpegImage;

extern const char *const SettingsFileName;
