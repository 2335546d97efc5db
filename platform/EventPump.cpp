#include "EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace platform {

void ProcessPendingEvents() {
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform
