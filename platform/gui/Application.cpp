#include "platform/gui/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/ThemeIcon.h"

#include <QSessionManager>
#include <QWidget>

#include <QStyleHints>
#include <QThread>
#include <QToolTip>

namespace platform {

namespace {
TApplication *g_application = nullptr;
}

TApplication *Application() { return g_application; }

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
    g_application = this;
    PrepareIconTheme();
    // From the first moment: a signal that comes while the windows are
    // still being made waits in the pipe until the loop runs.
    m_signals = std::make_unique<TTerminationSignals>([this](int) { RequestEnd(); });
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &session) {
        bool asked = false;
        const bool goOn = CommitData([&] { return asked = session.allowsInteraction(); });
        if (asked)
            session.release();
        if (!goOn)
            session.cancel();
        m_sessionEnding = goOn;
    });
    // The session ends the loop after its data were committed: the program's
    // shutdown still runs (it does nothing once the program has closed).
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_sessionEnding && m_onEndRequest)
            Guarded(this, m_onEndRequest);
    });
}

TApplication::~TApplication() {
    m_signals.reset();
    if (g_application == this)
        g_application = nullptr;
}

void TApplication::SetOnEndRequest(std::function<void()> handler) { m_onEndRequest = std::move(handler); }

void TApplication::RequestEnd() {
    // A box waiting for its answer would hold the end up: each is closed as
    // its close box would, and returns unanswered to the code that showed it.
    for (int i = 0; i < 32; ++i) {
        QWidget *modal = activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
    if (m_onEndRequest)
        Guarded(this, m_onEndRequest);
    else
        Terminate();
}

bool TApplication::CommitData(const std::function<bool()> &mayAsk) {
    bool goOn = true;
    if (m_onCommitData)
        Guarded(this, [&] { goOn = m_onCommitData(mayAsk); });
    return goOn;
}

void TApplication::SetTitle(const std::string &title) {
    m_title = title;
    // Only the name: a display name would make Qt append " — <name>" to the
    // title of every window the window system shows.
    setApplicationName(QString::fromStdString(title));
}

void TApplication::SetHintHidePause(int ms) { m_hintHidePause = ms; }

int TApplication::Run() {
    if (m_terminated)
        return 0;
    m_running = true;
    const int result = exec();
    m_running = false;
    return result;
}

void TApplication::Terminate() {
    m_terminated = true;
    // Outside any handler the loop is already in control; otherwise the end
    // waits until the outermost handler has returned (see notify).
    if (m_running && m_handlerDepth == 0)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleException(QObject *sender, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        // the silent exception
    } catch (const std::exception &e) {
        if (m_onException)
            m_onException(sender, e);
        else
            MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    } catch (...) {
        const Exception unknown("Unknown exception");
        if (m_onException)
            m_onException(sender, unknown);
        else
            MessageDlg(unknown.what(), TMsgDlgType::mtError, mbOK);
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    // Only deliveries on the main thread nest handlers of the windows; other
    // threads' events never hold up the end of the loop.
    if (QThread::currentThread() != thread()) {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            HandleException(receiver, std::current_exception());
            return true;
        }
    }
    struct Depth {
        TApplication &app;
        explicit Depth(TApplication &a) : app(a) { ++app.m_handlerDepth; }
        ~Depth() {
            // Back in the loop itself: a deferred end request takes effect now.
            if (--app.m_handlerDepth == 0 && app.m_terminated && app.m_running)
                QCoreApplication::exit(0);
        }
    } depth(*this);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(receiver, std::current_exception());
        return true;
    }
}

} // namespace platform
