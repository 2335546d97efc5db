#pragma once
// The program's way to the browser engine: the engine's library
// ("libmuralto_browser.so" in the program folder) is loaded when the first
// browser is made, so a start that never shows the browser page neither loads
// the engine nor starts its processes. The engine needs nothing before the
// application object exists: it draws without OpenGL (WebEngineBrowser). As
// its library loads, the engine warns that it is "initialized from a plugin"
// and asks for Qt::AA_ShareOpenGLContexts before the application object: that
// attribute serves drawing with OpenGL only, and would load the OpenGL driver
// at every start.

#include "platform/browser/WebBrowser.h"

namespace platform {

// A browser from the engine's library; EWebBrowserUnavailable when the
// library cannot be loaded or the engine cannot run here.
std::unique_ptr<IWebBrowser> CreateLoadedWebBrowser(QWidget *parent);

} // namespace platform
