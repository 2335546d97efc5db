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

class TTerminationSignals;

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
    // Lets the loop run again after a Terminate or an end by the system, and
    // shows boxes again (tests run many windows in one process).
    void ClearTerminated();
    void ProcessMessages();

    // The system asks the program to end: SIGTERM, SIGHUP or SIGINT, caught
    // from the application's creation to its end, or the end of the desktop
    // session (the session manager's request to quit, or the end of the loop
    // after committing the data; the handler does nothing once the program
    // has closed). The handler runs on the main thread, from the loop, after
    // the modal boxes open at that moment were closed unanswered; it ends the
    // program through its normal shutdown. Without a handler the loop ends.
    // From then on no message box is shown (see WithholdBoxes), and a loop
    // that has not ended a few seconds after the handler returned (a handler
    // further up still waiting for something) is ended with the process.
    void SetOnEndRequest(std::function<void()> handler);
    // The desktop session is about to end and asks the program to save its
    // data. mayAsk asks the session whether the user may be asked now (call
    // it only when there is a question). False from the handler asks the
    // session not to end.
    using CommitDataHandler = std::function<bool(const std::function<bool()> &mayAsk)>;
    void SetOnCommitData(CommitDataHandler handler) { m_onCommitData = std::move(handler); }
    // What the signal hand-over and the end of the session call.
    void RequestEnd();
    // The system asked the program to end (RequestEnd ran).
    bool EndingBySystem() const { return m_endingBySystem; }
    // Closes the modal boxes and dialogs open now, innermost first, as their
    // close boxes would: each returns unanswered to the code that showed it.
    void CloseModalBoxes();
    // How long the loop may go on after the end handler returned.
    static constexpr int kEndBackstopMs = 5000;
    bool CommitData(const std::function<bool()> &mayAsk);

    // Hands an exception to the exception event (EAbort is silent).
    void HandleException(QObject *sender, std::exception_ptr error);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    // The session manager's request to quit is an end request.
    bool event(QEvent *event) override;

private:
    // Ends the process once the loop has gone on for kEndBackstopMs after an
    // end by the system; stopped when the loop ends.
    void ArmEndBackstop();
    void DisarmEndBackstop();

    std::string m_title;
    std::string m_helpFile;
    int m_hintHidePause = 2500;
    bool m_terminated = false;
    bool m_running = false; // inside the loop of Run
    int m_handlerDepth = 0; // events of the main thread being delivered, nested
    ExceptionHandler m_onException;
    std::function<void()> m_onEndRequest;
    CommitDataHandler m_onCommitData;
    std::unique_ptr<TTerminationSignals> m_signals;
    bool m_sessionEnding = false; // the session's end was let go on
    bool m_endingBySystem = false;
    class TEndBackstop;
    std::unique_ptr<TEndBackstop> m_backstop;
};

// The application object of the running program, or null.
TApplication *Application();

// Runs a handler body and routes anything it raises to the application's
// exception event, so that no event handler's error escapes into the event
// loop.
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
