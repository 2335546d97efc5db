#include "platform/gui/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/gui/QtDialogs.h"

#include "tests/support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace platform;

TEST(Application, TerminateBeforeTheLoopEndsItAtOnce) {
    TApplication *app = Application();
    ASSERT_NE(app, nullptr);
    bool ranLoop = false;
    QTimer::singleShot(0, [&] { ranLoop = true; });
    QTimer::singleShot(3000, [app] { app->Terminate(); }); // a safety net only
    app->Terminate();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ranLoop);
    app->ClearTerminated();

    QTimer::singleShot(0, [app] { app->Terminate(); });
    app->Run();
    EXPECT_TRUE(app->Terminated());
    app->ClearTerminated();
    app->ProcessMessages(); // drops the safety net's pending timer harmlessly
}

TEST(Application, HandlerExceptionsReachTheExceptionEvent) {
    TApplication *app = Application();
    std::string seen;
    app->SetOnException([&](QObject *, const std::exception &e) { seen = e.what(); });
    Guarded(nullptr, [] { throw EConvertError("bad value"); });
    EXPECT_EQ(seen, "bad value");

    seen.clear();
    Guarded(nullptr, [] { throw EAbort("silent"); });
    EXPECT_EQ(seen, "");
    app->SetOnException(nullptr);
}

TEST(Application, WithoutAHandlerTheMessageIsShown) {
    testing_support::ScopedDialogs dialogs;
    dialogs->Answer(mrOk);
    Guarded(nullptr, [] { throw EFOpenError("Cannot open file"); });
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].text, "Cannot open file");
    EXPECT_EQ(dialogs->boxes[0].type, TMsgDlgType::mtError);
}

namespace {

// Answers the next real message box with the given button once it is shown
// modally; records the text it showed.
void ClickWhenShown(QMessageBox::StandardButton button, QString *text = nullptr, int triesLeft = 200) {
    QTimer::singleShot(10, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                ClickWhenShown(button, text, triesLeft - 1);
            return;
        }
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

// Runs the loop with a guard that ends it by force after a few seconds, and
// reports whether the loop ended by its own end request.
bool RunEndsByItself(TApplication *app) {
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        forced = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    app->Run();
    return !forced;
}

} // namespace

TEST(Application, BoxesAfterTheEndRequestAreRealBoxes) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    int firstAnswer = -1, nestedAnswer = -1;
    bool after = false;
    QTimer::singleShot(0, [&] {
        app->Terminate();
        ClickWhenShown(QMessageBox::No);
        firstAnswer = MessageDlg("first", TMsgDlgType::mtConfirmation, mbYes | mbNo);
        // An end request made from a handler inside the box's own loop waits too.
        QTimer::singleShot(0, [app] { app->Terminate(); });
        ClickWhenShown(QMessageBox::Retry);
        nestedAnswer = MessageDlg("second", TMsgDlgType::mtError, mbAbort | mbRetry | mbIgnore);
        after = true;
    });
    EXPECT_TRUE(RunEndsByItself(app));
    SetDialogs(previous);
    app->ClearTerminated();
    EXPECT_EQ(firstAnswer, mrNo);
    EXPECT_EQ(nestedAnswer, mrRetry);
    EXPECT_TRUE(after) << "the handler ran to its end before the loop ended";
}

TEST(Application, EndRequestFromASynchronisedCallWaitsForTheHandler) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    int answer = -1;
    bool workerReturned = false;
    class Worker : public TThread {
    public:
        std::function<void()> call;
        bool *returned = nullptr;
        void Execute() override {
            Synchronize(call);
            *returned = true;
        }
    } worker;
    worker.returned = &workerReturned;
    worker.call = [&] {
        app->Terminate();
        ClickWhenShown(QMessageBox::Ok);
        answer = MessageDlg("from the worker", TMsgDlgType::mtInformation, mbOK);
    };
    worker.Start();
    EXPECT_TRUE(RunEndsByItself(app));
    worker.WaitFor();
    SetDialogs(previous);
    app->ClearTerminated();
    EXPECT_EQ(answer, mrOk);
    EXPECT_TRUE(workerReturned);
}

TEST(Application, ErrorBoxOfTheExceptionEventAfterTheEndRequestIsShown) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    QString shown;
    QTimer::singleShot(0, [&] {
        Guarded(nullptr, [&] {
            app->Terminate();
            ClickWhenShown(QMessageBox::Ok, &shown);
            throw EFCreateError("the store refused the save");
        });
    });
    EXPECT_TRUE(RunEndsByItself(app));
    SetDialogs(previous);
    app->ClearTerminated();
    EXPECT_EQ(shown, "the store refused the save");
}

TEST(Application, TerminationSignalsEndTheProgramFromItsLoop) {
    TApplication *app = Application();
    // A real signal to this process: without the hand-over it would end the
    // test program at once.
    // True when the loop ended without the safety net.
    const auto signalAndRun = [app](int signal) {
        EXPECT_EQ(kill(getpid(), signal), 0);
        bool safetyNet = false;
        QTimer net;
        net.setSingleShot(true);
        QObject::connect(&net, &QTimer::timeout, [&] {
            safetyNet = true;
            app->Terminate();
        });
        net.start(30000);
        app->Run();
        app->ClearTerminated();
        return !safetyNet;
    };
    for (const int signal : {SIGTERM, SIGHUP}) {
        int ended = 0;
        app->SetOnEndRequest([&] {
            ++ended;
            app->Terminate();
        });
        EXPECT_TRUE(signalAndRun(signal)) << signal;
        EXPECT_EQ(ended, 1) << signal;
        // The signal stays caught; without a handler the loop ends.
        app->SetOnEndRequest(nullptr);
        EXPECT_TRUE(signalAndRun(signal)) << signal;
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL) << signal;
    }
}

TEST(Application, AnEndRequestClosesTheBoxesOpenAtThatMoment) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    int answer = -1;
    bool ended = false;
    app->SetOnEndRequest([&] { ended = true; });
    // A real box waits for its answer when the request comes.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        kill(getpid(), SIGTERM);
    });
    answer = MessageDlg("Salvar alterações?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
    EXPECT_TRUE(ended);
    EXPECT_NE(answer, mrYes) << "the box returns unanswered";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app->SetOnEndRequest(nullptr);
    SetDialogs(previous);
    app->ClearTerminated();
}

namespace {

// Closes, and counts, every modal box that comes up while it lives.
class BoxWatch {
public:
    BoxWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                ++shown;
                box->close();
            }
        });
        m_timer.start(10);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

} // namespace

TEST(Application, BoxesOfAnEndBySignalAreNotShownTheirTextGoesToTheErrorStream) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    BoxWatch watch;
    int inShutdown = -1, afterWait = -1;
    app->SetOnEndRequest([&] {
        // The shutdown's save fails.
        inShutdown = MessageDlg("Failed to set data for 'Wallpaper'", TMsgDlgType::mtError, mbOK);
        app->Terminate();
    });
    QTimer::singleShot(0, [&] {
        // A handler waits for a peer when the signal comes; the wait then
        // ends in failure, which its handler reports.
        EXPECT_EQ(kill(getpid(), SIGTERM), 0);
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec();
        afterWait = MessageDlg("Download da imagem\r\ncancelado.", TMsgDlgType::mtError, mbOK);
    });
    testing::internal::CaptureStderr();
    const bool endedByItself = RunEndsByItself(app);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(BoxesWithheld());
    app->SetOnEndRequest(nullptr);
    app->ClearTerminated();
    EXPECT_FALSE(BoxesWithheld()) << "boxes are shown again once the loop may run again";
    SetDialogs(previous);

    EXPECT_TRUE(endedByItself);
    EXPECT_EQ(watch.shown, 0) << "no box came up";
    EXPECT_EQ(inShutdown, mrOk);
    EXPECT_EQ(afterWait, mrOk);
    EXPECT_NE(errors.find("Failed to set data for 'Wallpaper'\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Download da imagem\ncancelado.\n"), std::string::npos) << errors;
}

TEST(Application, AWithheldBoxAnswersAsItsCloseBox) {
    // The answer of the real box closed by its close box, for each set of
    // buttons the programs show.
    auto previous = SetDialogs(CreateQtDialogs());
    const unsigned sets[] = {
        mbOK, mbYes | mbNo, mbYes | mbNo | mbCancel, mbOK | mbCancel, mbAbort | mbRetry | mbIgnore, mbRetry | mbCancel};
    for (const unsigned buttons : sets) {
        QTimer::singleShot(20, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        const int closed = MessageDlg("?", TMsgDlgType::mtConfirmation, buttons);
        EXPECT_EQ(ClosedBoxAnswer(buttons), closed) << buttons;
        WithholdBoxes(true);
        BoxWatch watch;
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageDlg("?", TMsgDlgType::mtConfirmation, buttons), closed) << buttons;
        testing::internal::GetCapturedStderr();
        WithholdBoxes(false);
        EXPECT_EQ(watch.shown, 0) << buttons;
    }
    SetDialogs(previous);
}

TEST(Application, TheSessionManagersQuitEndsTheProgramWhateverItsWindowsDo) {
    TApplication *app = Application();
    auto previous = SetDialogs(CreateQtDialogs());
    // A window whose close box only hides it, as the agent's.
    class Staying : public QWidget {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    Staying window;
    int ended = 0;
    app->SetOnEndRequest([&] {
        ++ended;
        window.hide();
        app->Terminate();
    });
    // As the session manager's end reaches the program: a quit event sent to
    // the application from the loop.
    const auto quit = [app] {
        QEvent event(QEvent::Quit);
        QCoreApplication::sendEvent(app, &event);
    };
    window.show();
    QTimer::singleShot(0, quit);
    EXPECT_TRUE(RunEndsByItself(app)) << "with the window shown";
    EXPECT_EQ(ended, 1);
    app->ClearTerminated();

    // With a dialog open over the window.
    window.show();
    bool dialogReturned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, quit);
        QDialog dialog(&window);
        dialog.exec();
        dialogReturned = true;
    });
    EXPECT_TRUE(RunEndsByItself(app)) << "with a dialog open";
    EXPECT_TRUE(dialogReturned);
    EXPECT_EQ(ended, 2);
    app->SetOnEndRequest(nullptr);
    app->ClearTerminated();
    SetDialogs(previous);
}

TEST(ApplicationDeathTest, ALoopThatGoesOnAfterTheShutdownEndsWithTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TApplication *app = Application();
            app->SetOnEndRequest([app] { app->Terminate(); });
            QTimer::singleShot(0, [] {
                kill(getpid(), SIGTERM);
                // A handler that waits for a peer that does not answer for
                // far longer than the end may take.
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            });
            app->Run();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "did not end in time");
}
