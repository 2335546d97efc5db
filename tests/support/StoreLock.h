#pragma once
// Another program holding the registry store's lock: the registry writer
// helper in its lock mode, started as a real second process.

#include <QProcess>

#include <string>

namespace testing_support {

class StoreLock {
public:
    // AllAccess keeps out reads too, WritesOnly other writers; ReadTransaction
    // holds a read transaction (writers to a store with a rollback journal
    // wait); OpenOnly keeps the store open as a running program does.
    enum Kind { AllAccess, WritesOnly, ReadTransaction, OpenOnly };

    // Starts the helper and returns once it holds the lock; with holdMs > 0
    // it lets go by itself after that long, otherwise at Release.
    StoreLock(const std::string &helper, Kind kind, int holdMs = 0);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    bool Held() const { return m_held; }
    // Lets go of the lock and waits for the helper to end.
    void Release();

private:
    QProcess m_process;
    bool m_held = false;
};

} // namespace testing_support
