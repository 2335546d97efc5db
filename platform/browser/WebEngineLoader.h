#pragma once
// The program's way to the browser engine: the engine's library
// ("libmuralto_browser.so" in the program folder) is loaded when the first
// browser is made, so a start that never shows the browser page neither loads
// the engine nor starts its processes.

#include "platform/browser/WebBrowser.h"

namespace platform {

// What the engine needs before the application object exists.
void PrepareWebEngine();

// A browser from the engine's library; EWebBrowserUnavailable when the
// library cannot be loaded or the engine cannot run here.
std::unique_ptr<IWebBrowser> CreateLoadedWebBrowser(QWidget *parent);

} // namespace platform
