#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"

#include "ScriptedDialogs.h"

#include <QTimer>

#include <gtest/gtest.h>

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
