#pragma once
// A browser for the console's tests in the sanitizer build, where the real
// engine cannot run: it records the commands it receives, reports a location,
// raises the browser's events when the test says so, and fails its commands
// when told to.

#include "platform/Exceptions.h"
#include "platform/browser/WebBrowser.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace testing_support {

class FakeWebBrowser : public platform::IWebBrowser {
public:
    explicit FakeWebBrowser(QWidget *parent) : m_view(new QWidget(parent)) { m_view->setObjectName("FakeBrowserView"); }
    ~FakeWebBrowser() override { delete m_view.data(); }

    QWidget *View() override { return m_view; }
    void Navigate(const std::string &url) override {
        FailWhenTold();
        navigations.push_back(url);
        location = url;
    }
    void GoBack() override { Command("back"); }
    void GoForward() override { Command("forward"); }
    void Stop() override { Command("stop"); }
    void Refresh() override { Command("refresh"); }
    std::string LocationURL() const override { return location; }

    // The engine's side.
    void Begin() { OnDownloadBegin(); }
    void Complete(bool ok) { OnDocumentComplete(ok); }
    void Hover(const std::string &text) { OnStatusTextChange(text); }

    std::vector<std::string> navigations;
    std::vector<std::string> commands;
    std::string location;
    // With a text set, every command and navigation raises an error of that
    // text and number instead of running.
    std::string failure;
    int failureNumber = 0;

private:
    void FailWhenTold() const {
        if (!failure.empty())
            throw platform::Exception(failure, failureNumber);
    }
    void Command(const char *name) {
        FailWhenTold();
        commands.push_back(name);
    }

    QPointer<QWidget> m_view;
};

// Installs a factory of fakes for the lifetime of the object. With a failure
// text set, the factory raises EWebBrowserUnavailable with it instead.
class ScopedFakeWebBrowser {
public:
    ScopedFakeWebBrowser() {
        m_previous = platform::SetWebBrowserFactory([this](QWidget *parent) -> std::unique_ptr<platform::IWebBrowser> {
            ++made;
            if (!failure.empty())
                throw platform::EWebBrowserUnavailable(failure);
            auto browser = std::make_unique<FakeWebBrowser>(parent);
            last = browser.get();
            return browser;
        });
    }
    ~ScopedFakeWebBrowser() { platform::SetWebBrowserFactory(std::move(m_previous)); }
    ScopedFakeWebBrowser(const ScopedFakeWebBrowser &) = delete;
    ScopedFakeWebBrowser &operator=(const ScopedFakeWebBrowser &) = delete;

    // The browser made last (owned by the console that asked for it).
    FakeWebBrowser *last = nullptr;
    int made = 0;
    std::string failure;

private:
    platform::TWebBrowserFactory m_previous;
};

} // namespace testing_support
