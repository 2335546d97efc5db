#pragma once
// The console's main window: start-up, shutdown, the busy refusal, the
// application-wide exception handler and the caption. The handlers of each
// concern live in their own Main*.cpp file.

#include "MessageTable.h"
#include "StatusBar.h"

#include "platform/Bitmap.h"
#include "platform/MemoryStream.h"
#include "shared/ShareMisc.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace Ui {
class Console;
}

class QCloseEvent;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The states of `State`.
enum : std::uint8_t { stRefreshing = 0, stJobRunning = 1, stIdle = 2 };

class TConsole : public QMainWindow {
    Q_OBJECT
public:
    explicit TConsole(QWidget *parent = nullptr);
    ~TConsole() override;

    // Handlers.
    void FormCreate(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void SairClick(QObject *sender);
    void SalvarClick(QObject *sender);
    void AppEventsException(QObject *sender, const std::exception &e);

    static std::string GetAppFilePath();
    std::string FormatCaption(const std::string &name) const;
    void GetVersionInfo();

    // The busy refusal: true (after showing "Ocupado!") when a job, refresh or
    // preview is under way.
    bool RefuseWhenBusy();

    // Message line n of the table.
    std::string Msg(int n) const { return Constants.Line(n); }

    // Components.
    std::unique_ptr<Ui::Console> ui;
    TStatusBar *StatusBar = nullptr;
    TMessageTable Constants;

    // Fields.
    std::shared_ptr<platform::TBitmap> WallBitmap;
    std::atomic<bool> Busy{false};
    TConfig Cfg;
    bool Modified = false;
    std::int32_t SavedIndex = -1;
    std::atomic<std::uint8_t> State{stIdle};

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The main window.
extern TConsole *Console;
// The download buffer of the preview and the wallpaper job. Users keep their
// own reference while they work, so freeing it at exit never pulls it from
// under a transfer that is still running further up the stack.
extern std::shared_ptr<platform::TMemoryStream> MemStream;

extern const char *const SettingsFileName;
extern const char *const ConsoleUserAgent;
extern const std::array<const char *, 10> VersionKeys;
extern const char *const SupportAddress;
