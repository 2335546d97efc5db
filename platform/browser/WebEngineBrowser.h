#pragma once
// The embedded browser on Qt WebEngine. Its engine processes start with the
// first browser made, not before. Only http and https navigations are
// accepted (links, redirects and scripts included); a page's request for a
// new window opens in the same view; downloads, file choosers and permission
// requests are refused.
//
// The engine does not run as root with its sandbox on; this program never
// switches the sandbox off itself (QTWEBENGINE_DISABLE_SANDBOX=1 does, for
// those who choose it). Where the engine cannot run, making a browser raises
// EWebBrowserUnavailable with the reason.

#include "platform/browser/WebBrowser.h"
#include "platform/browser/WebEngineLoader.h"

namespace platform {

// A browser whose view is a child of parent. An off-the-record browser keeps
// nothing on disk (tests); otherwise the engine's default profile is used.
std::unique_ptr<IWebBrowser> CreateWebEngineBrowser(QWidget *parent, bool offTheRecord);

// Why the engine cannot start in this process, or empty when it can.
std::string WebEngineStartProblem();

} // namespace platform
