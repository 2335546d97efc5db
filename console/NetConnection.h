#pragma once
// TNetConnection: the console's settings refresh. Derived from the platform
// thread class but never started as a thread: its work routine runs on the
// main thread, called by the connection watcher, by the settings dialog and,
// in the local mode, once at start-up.
//
// The local mode loads "muralto.xml" of the program folder and the banner; the
// download mode fetches the settings file named by `systargets/netfile`,
// sends the download counter request, replaces "muralto.xml" only with a reply
// that loads as a settings document (root `muralto`), and then downloads the
// banner, mini-banner and download pictures into the program folder under
// names that LocalPictureFile accepts.

#include "platform/Thread.h"

#include <atomic>
#include <string>
#include <vector>

class TConsole;

namespace platform {
class TMemoryStream;
}

class TNetConnection : public platform::TThread {
public:
    explicit TNetConnection(TConsole &console, bool createSuspended = true);

    // The guarded refresh in the download mode, on the main thread.
    void Execute() override;
    // The local mode when Caller is the main window, else the download mode.
    void RefreshSettings(const void *Caller);

    // Set once the settings file was downloaded and loaded in this online
    // period; read by the watcher thread.
    std::atomic<bool> Refreshed{false};
    // The allowed picture extensions, without dots, in the settings file's order.
    std::vector<std::string> Extensions;

private:
    void LocalMode();
    bool DownloadMode(platform::TMemoryStream &stream);
    void OnlineSteps(platform::TMemoryStream &stream, const std::string &oldBanner, const std::string &oldMiniBanner,
                     const std::string &oldDownloadPic);
    void DownloadPicture(platform::TMemoryStream &stream, const std::string &url, const std::string &file,
                         const std::string &oldFile, bool isBanner);
    void ReplaceSettingsFile(const platform::TMemoryStream &stream, const std::string &file);
    void ComputePictureNames();

    TConsole &m_console;
};
