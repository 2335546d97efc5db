#pragma once
// Opens a program's about box and checks that it shows the program's icon,
// as its picture and as its window icon, then closes it.

#include "shared/Unt_About.h"
#include "ui_Unt_About.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace testing_support {

inline void ExpectAboutBoxShowsIcon(const std::function<void()> &open, const QIcon &icon) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        TAboutBox *box = AboutBox;
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_FALSE(box->ui->ProgramIcon->pixmap().isNull());
        EXPECT_EQ(box->windowIcon().cacheKey(), icon.cacheKey());
        box->close();
    });
    open();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown) << "the about box was shown";
}

} // namespace testing_support
