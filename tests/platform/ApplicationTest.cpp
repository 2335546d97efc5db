#include "platform/gui/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/gui/QtDialogs.h"

#include "tests/support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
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
}
