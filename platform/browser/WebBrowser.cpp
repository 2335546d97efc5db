/*
 * Holds one process-wide browser factory, empty until SetWebBrowserFactory swaps one in;
 * CreateWebBrowser calls it.
 */
#include "platform/browser/WebBrowser.h"

namespace platform {

namespace {

TWebBrowserFactory &Factory() {
    static TWebBrowserFactory factory;
    return factory;
}

} // namespace

TWebBrowserFactory SetWebBrowserFactory(TWebBrowserFactory factory) {
    // Swapping leaves the replaced factory in the argument to return.
    std::swap(Factory(), factory);
    return factory;
}

std::unique_ptr<IWebBrowser> CreateWebBrowser(QWidget *parent) {
    if (!Factory())
        throw EWebBrowserUnavailable("This program was built without a web browser.");
    return Factory()(parent);
}

} // namespace platform
