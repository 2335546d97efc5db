#include "console/SpyConnection.h"

#include "console/Main.h"
#include "console/NetConnection.h"
#include "ui_Main.h"

TSpyConnection::TSpyConnection(TConsole &console) : m_console(console) {}

bool TSpyConnection::Pass() {
    TConsole &c = m_console;
    if (c.State < stIdle || c.Busy)
        return true;
    // State was read on this thread; the main thread may have begun a job or
    // refresh since, whose transfer now runs this call: then the pass does
    // nothing more.
    bool checked = false;
    if (!Synchronize([&c, &checked] {
            checked = c.ConnectionCheckAllowed();
            if (checked)
                c.CheckConnection();
        }))
        return false;
    if (!checked)
        return true;
    if (Connected) {
        if (!Synchronize([&c] { c.UpDateStatusBar(); }))
            return false;
        if (!c.NetConnection->Refreshed && !Synchronize([&c] { c.NetConnection->Execute(); }))
            return false;
    }
    if (!Connected) {
        if (c.NetConnection->Refreshed && !Synchronize([&c] { c.SetOffLine(); }))
            return false;
        if (!Synchronize([&c] {
                if (c.ui->Notebook->currentIndex() != 0)
                    c.ui->Notebook->setCurrentIndex(0);
            }))
            return false;
    }
    return Synchronize([&c] { c.UpDateStatusBar(); });
}

TPacedWorker::TAfterFailure TSpyConnection::PassFailed() {
    // A failed step counts as offline; the next pass follows at once.
    Connected = false;
    return TAfterFailure::NextPassAtOnce;
}
