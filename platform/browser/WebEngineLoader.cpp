/*
 * Loads the engine's library from the program folder on first call and wraps each browser its
 * exported C entry returns in a unique_ptr.
 */
#include "platform/browser/WebEngineLoader.h"

#include "platform/AppPath.h"

#include <QLibrary>

namespace platform {

std::unique_ptr<IWebBrowser> CreateLoadedWebBrowser(QWidget *parent) {
    // Loaded once and kept for the rest of the run.
    static QLibrary library(QString::fromStdString(ProgramFolder() + "libmuralto_browser.so"));
    using Create = IWebBrowser *(*)(QWidget *);
    const auto create = reinterpret_cast<Create>(library.resolve("MuraltoCreateWebBrowser"));
    // Null when the library failed to load or lacks the entry.
    if (!create)
        throw EWebBrowserUnavailable("The browser engine's library cannot be loaded: " +
                                     library.errorString().toStdString());
    return std::unique_ptr<IWebBrowser>(create(parent));
}

} // namespace platform
