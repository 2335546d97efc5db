#include "Application.h"

#include "../Dialogs.h"
#include "../Exceptions.h"

#include <QStyleHints>
#include <QToolTip>

namespace platform {

namespace {
TApplication *g_application = nullptr;
}

TApplication *Application() { return g_application; }

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) { g_application = this; }

TApplication::~TApplication() {
    if (g_application == this)
        g_application = nullptr;
}

void TApplication::SetTitle(const std::string &title) {
    m_title = title;
    setApplicationName(QString::fromStdString(title));
    setApplicationDisplayName(QString::fromStdString(title));
}

void TApplication::SetHintHidePause(int ms) { m_hintHidePause = ms; }

int TApplication::Run() {
    if (m_terminated)
        return 0;
    return exec();
}

void TApplication::Terminate() {
    m_terminated = true;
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
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(receiver, std::current_exception());
        return true;
    }
}

} // namespace platform
