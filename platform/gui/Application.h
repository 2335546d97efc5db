#pragma once
// The application object: title, help file, hint pause, the message loop,
// Terminate (also before the loop runs), ProcessMessages, and the
// application-wide exception event that receives every exception escaping an
// event handler, including one from the main form's creation.

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class TApplication : public QApplication {
public:
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;

    TApplication(int &argc, char **argv);
    ~TApplication() override;

    void SetTitle(const std::string &title);
    std::string Title() const { return m_title; }
    void SetHelpFile(const std::string &file) { m_helpFile = file; }
    std::string HelpFile() const { return m_helpFile; }
    void SetHintHidePause(int ms);
    int HintHidePause() const { return m_hintHidePause; }

    // The application-wide exception event. Without a handler, the message of
    // the exception is shown in an error box.
    void SetOnException(ExceptionHandler handler) { m_onException = std::move(handler); }

    // Runs the message loop until Terminate; returns at once when Terminate
    // came first.
    int Run();
    // Requests the end of the message loop. The request is deferred: it takes
    // effect when control is back in the loop of Run with no event handler
    // (so no modal box, nested loop or synchronised call) on the stack. Boxes
    // shown before that are real boxes that wait for their answer.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Lets the loop run again after a Terminate (tests run many windows in one process).
    void ClearTerminated() { m_terminated = false; }
    void ProcessMessages();

    // Hands an exception to the exception event (EAbort is silent).
    void HandleException(QObject *sender, std::exception_ptr error);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::string m_title;
    std::string m_helpFile;
    int m_hintHidePause = 2500;
    bool m_terminated = false;
    bool m_running = false;  // inside the loop of Run
    int m_handlerDepth = 0;  // events of the main thread being delivered, nested
    ExceptionHandler m_onException;
};

// The application object of the running program, or null.
TApplication *Application();

// Runs a handler body and routes anything it raises to the application's
// exception event, as the original did for every event handler.
template <class Fn>
void Guarded(QObject *sender, Fn &&fn) {
    try {
        fn();
    } catch (...) {
        if (auto *app = Application())
            app->HandleException(sender, std::current_exception());
        else
            throw;
    }
}

} // namespace platform
