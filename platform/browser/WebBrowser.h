#pragma once
// The embedded web browser as the console sees it: a view to place in a
// window, navigation commands, the current address, and three events. The
// engine behind it lives in a library of its own (WebEngineBrowser); the
// program installs its factory at start, tests install a fake.
//
// Every navigation the browser accepts, also a link, a redirect or a script's,
// is to an http or https address; pages that would open a new window open in
// the same view; downloads and permission requests are refused.

#include "platform/Exceptions.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform {

// The browser engine cannot run here; the message says why.
MURALTO_EXCEPTION(EWebBrowserUnavailable, Exception, ERROR_INTERNAL_ERROR_CODE)

// The texts of the view's own context menu (UTF-8; "&" marks a shortcut
// letter). An empty text leaves the engine's own.
struct TBrowserMenuTexts {
    std::string back, forward, reload, copy, copyLink;
};

class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;

    // The view, a child of the parent given to the factory.
    virtual QWidget *View() = 0;

    // Loads an address that platform::WebAddress accepted.
    virtual void Navigate(const std::string &url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    // The address of the page shown (or being loaded), empty before the first.
    virtual std::string LocationURL() const = 0;

    // The main frame began loading a document.
    std::function<void()> OnDownloadBegin;
    // The main frame finished loading; ok is false for a page that failed.
    std::function<void(bool ok)> OnDocumentComplete;
    // The text the browser would show in a status bar (the hovered link).
    std::function<void(const std::string &text)> OnStatusTextChange;
    // Asked each time the view's context menu opens, for the texts of its items.
    std::function<TBrowserMenuTexts()> OnMenuTexts;
};

// Makes a browser whose view is a child of parent; raises EWebBrowserUnavailable.
using TWebBrowserFactory = std::function<std::unique_ptr<IWebBrowser>(QWidget *parent)>;

// Installs the factory; returns the one it replaces.
TWebBrowserFactory SetWebBrowserFactory(TWebBrowserFactory factory);
// A new browser from the installed factory; EWebBrowserUnavailable when none is installed.
std::unique_ptr<IWebBrowser> CreateWebBrowser(QWidget *parent);

} // namespace platform
