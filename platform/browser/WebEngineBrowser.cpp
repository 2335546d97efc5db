#include "platform/browser/WebEngineBrowser.h"

#include "platform/net/WebAddress.h"

#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A page that loads web addresses only and hands no local file to a site.
class TGuardedPage : public QWebEnginePage {
public:
    TGuardedPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        return IsWebScheme(url.scheme().toStdString());
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }
};

// A view whose pages' new windows open in itself, and whose context menu
// offers only moving through the history, reloading and copying: the engine's
// own menu would also show a page's source, save it or open a link elsewhere.
class TSingleView : public QWebEngineView {
public:
    TSingleView(QWidget *parent, const IWebBrowser &owner) : QWebEngineView(parent), m_owner(owner) {}

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }

    void contextMenuEvent(QContextMenuEvent *event) override {
        const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
        NameItems();
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
            menu->addAction(pageAction(action));
        const bool selection = request && !request->selectedText().isEmpty();
        const bool link = request && request->linkUrl().isValid();
        if (selection || link)
            menu->addSeparator();
        if (selection)
            menu->addAction(pageAction(QWebEnginePage::Copy));
        if (link)
            menu->addAction(pageAction(QWebEnginePage::CopyLinkToClipboard));
        menu->popup(event->globalPos());
    }

private:
    // The items in the program's words, where it gives them.
    void NameItems() {
        if (!m_owner.OnMenuTexts)
            return;
        const TBrowserMenuTexts texts = m_owner.OnMenuTexts();
        const std::pair<QWebEnginePage::WebAction, const std::string *> items[] = {
            {QWebEnginePage::Back, &texts.back},
            {QWebEnginePage::Forward, &texts.forward},
            {QWebEnginePage::Reload, &texts.reload},
            {QWebEnginePage::Copy, &texts.copy},
            {QWebEnginePage::CopyLinkToClipboard, &texts.copyLink}};
        for (const auto &[action, text] : items)
            if (!text->empty())
                pageAction(action)->setText(QString::fromStdString(*text));
    }

    const IWebBrowser &m_owner;
};

// The engine (Qt WebEngine 6.4) writes a report when it starts, in the
// category "qt.webenginecontext" at the info level, and reads the format of
// the shared OpenGL context for it without checking that there is one: drawing
// in software there is none, so that report is kept off (whatever other rules
// say); every other category is left to the filter installed before.
QLoggingCategory::CategoryFilter g_earlierLogFilter = nullptr;

void EngineLogFilter(QLoggingCategory *category) {
    if (g_earlierLogFilter)
        g_earlierLogFilter(category);
    if (std::strcmp(category->categoryName(), "qt.webenginecontext") == 0)
        category->setEnabled(QtInfoMsg, false);
}

// Once, before the first view: the view draws with the scene graph's software
// renderer and the engine composites its pages without a GPU, so no OpenGL
// driver is ever loaded, and the window that holds the view keeps its plain
// surface: adding the view does not make that window again.
void DrawInSoftware() {
    static const bool done = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        g_earlierLogFilter = QLoggingCategory::installFilter(EngineLogFilter);
        return true;
    }();
    (void)done;
}

class TWebEngineBrowser : public IWebBrowser {
public:
    TWebEngineBrowser(QWidget *parent, bool offTheRecord) {
        // An off-the-record profile of our own, or the engine's default one.
        if (offTheRecord)
            m_ownProfile = new QWebEngineProfile();
        QWebEngineProfile *profile = m_ownProfile ? m_ownProfile.data() : QWebEngineProfile::defaultProfile();
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                         [](QWebEngineDownloadRequest *download) { download->cancel(); });
        m_view = new TSingleView(parent, *this);
        m_view->setObjectName("BrowserView");
        m_view->setPage(new TGuardedPage(profile, m_view));
        QObject::connect(m_view, &QWebEngineView::loadStarted, m_view, [this] {
            if (OnDownloadBegin)
                OnDownloadBegin();
        });
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (OnDocumentComplete)
                OnDocumentComplete(ok);
        });
        QObject::connect(m_view->page(), &QWebEnginePage::linkHovered, m_view, [this](const QString &url) {
            if (OnStatusTextChange)
                OnStatusTextChange(url.toStdString());
        });
    }
    ~TWebEngineBrowser() override {
        // The page goes before its profile.
        delete m_view.data();
        delete m_ownProfile.data();
    }

    QWidget *View() override { return m_view; }
    void Navigate(const std::string &url) override {
        if (const std::optional<std::string> address = WebAddress(url))
            m_view->load(QUrl(QString::fromStdString(*address)));
    }
    void GoBack() override { m_view->back(); }
    void GoForward() override { m_view->forward(); }
    void Stop() override { m_view->stop(); }
    void Refresh() override { m_view->reload(); }
    std::string LocationURL() const override { return m_view->url().toString().toStdString(); }

private:
    QPointer<QWebEngineProfile> m_ownProfile;
    QPointer<QWebEngineView> m_view;
};

} // namespace

std::string WebEngineStartProblem() {
    if (::geteuid() != 0)
        return {};
    const char *disable = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const char *flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((disable && *disable && std::strcmp(disable, "0") != 0) || (flags && std::strstr(flags, "--no-sandbox")))
        return {};
    return "The browser engine does not run as root with its sandbox on; "
           "QTWEBENGINE_DISABLE_SANDBOX=1 switches the sandbox off.";
}

std::unique_ptr<IWebBrowser> CreateWebEngineBrowser(QWidget *parent, bool offTheRecord) {
    const std::string problem = WebEngineStartProblem();
    if (!problem.empty())
        throw EWebBrowserUnavailable(problem);
    DrawInSoftware();
    return std::make_unique<TWebEngineBrowser>(parent, offTheRecord);
}

} // namespace platform

// The entry the program looks up when it loads this library at run time.
extern "C" __attribute__((visibility("default"))) platform::IWebBrowser *MuraltoCreateWebBrowser(QWidget *parent) {
    return platform::CreateWebEngineBrowser(parent, false).release();
}
