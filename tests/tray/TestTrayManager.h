#pragma once
// A notification area of the test's own on the X server of DISPLAY, as far as
// programs can tell one from the X server: a window of its own connection
// that owns the selection _NET_SYSTEM_TRAY_S<screen>, announced to every
// client by the MANAGER message on the root window. It embeds no icon. It
// ends in one of the ways a real one ends.

struct _XDisplay;

namespace testing_support {

class TestTrayManager {
public:
    enum class TEnd {
        WindowDestroyed, // its window destroyed, the program still running
        ProgramGone,     // its connection closed without a word
        SelectionGivenUp // the selection handed back, the window kept
    };

    TestTrayManager();
    ~TestTrayManager();
    TestTrayManager(const TestTrayManager &) = delete;
    TestTrayManager &operator=(const TestTrayManager &) = delete;

    bool Running() const { return m_window != 0; }
    // Takes the selection and announces it.
    void Start();
    void End(TEnd how);

private:
    _XDisplay *m_display = nullptr;
    unsigned long m_selection = 0; // an Atom
    unsigned long m_window = 0;    // a Window
};

} // namespace testing_support
