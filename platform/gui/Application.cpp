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

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
TApplication *g_application = nullptr;
}

TApplication *Application() { return g_application; }

// A thread that ends the process when it is not stopped in time: the last
// resort of an end by the system, once the program's own shutdown has run.
class TApplication::TEndBackstop {
public:
    explicit TEndBackstop(int ms) : m_thread([this, ms] { Wait(ms); }) {}
    ~TEndBackstop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    TEndBackstop(const TEndBackstop &) = delete;
    TEndBackstop &operator=(const TEndBackstop &) = delete;

private:
    void Wait(int ms) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; }))
            return;
        static const char text[] = "the program did not end in time after its shutdown; it ends now\n";
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
        _exit(1);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::thread m_thread; // last: it starts once the rest is made
};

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
    DisarmEndBackstop();
    m_signals.reset();
    if (g_application == this)
        g_application = nullptr;
}

void TApplication::SetOnEndRequest(std::function<void()> handler) { m_onEndRequest = std::move(handler); }

void TApplication::RequestEnd() {
    // Nobody may be there to answer a box now: none is shown from here on,
    // and a box waiting for its answer would hold the end up.
    m_endingBySystem = true;
    WithholdBoxes(true);
    CloseModalBoxes();
    if (m_onEndRequest)
        Guarded(this, m_onEndRequest);
    else
        Terminate();
    // The shutdown has run; whatever a handler further up still waits for
    // (a peer that never answers, a nested loop) cannot keep the process.
    if (m_running)
        ArmEndBackstop();
}

void TApplication::CloseModalBoxes() {
    for (int i = 0; i < 32; ++i) {
        QWidget *modal = activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
}

void TApplication::ArmEndBackstop() {
    if (!m_backstop)
        m_backstop = std::make_unique<TEndBackstop>(kEndBackstopMs);
}

void TApplication::DisarmEndBackstop() { m_backstop.reset(); }

void TApplication::ClearTerminated() {
    m_terminated = false;
    m_endingBySystem = false;
    m_sessionEnding = false;
    WithholdBoxes(false);
    DisarmEndBackstop();
}

bool TApplication::event(QEvent *event) {
    // At the end of the session the session manager has the program quit.
    // Qt would first close every window, which the windows may refuse (the
    // agent's close box only hides it): the program ends as the system
    // asks instead, whatever windows are shown.
    if (event->type() == QEvent::Quit && m_running) {
        RequestEnd();
        return true;
    }
    return QApplication::event(event);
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
    DisarmEndBackstop();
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
