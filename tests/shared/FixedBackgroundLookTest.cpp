// The shared windows whose backgrounds are fixed by design (the white about
// box, the silver progress bar) under the light default scheme and a dark
// one: their texts are drawn dark on those backgrounds, as the user sees them.

#include "tests/support/SchemeLook.h"

#include "platform/gui/Application.h"
#include "shared/ShareMisc.h"
#include "shared/Unt_About.h"
#include "shared/Unt_Progress.h"
#include "ui_Unt_About.h"

#include <QApplication>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class FixedBackgroundLook : public ::testing::Test {
protected:
    void SetUp() override {
        m_title = platform::Application()->Title();
        platform::Application()->SetTitle("Muralto");
        FileDescriptor.FileVersion = "Versão: 2.0.3.10";
    }
    void TearDown() override {
        platform::Application()->SetTitle(m_title);
        FileDescriptor = {};
    }
    std::string m_title;
};

} // namespace

TEST_F(FixedBackgroundLook, TheAboutBoxShowsItsTextsDarkOnWhite) {
    for (const SchemeCase &scheme : Schemes()) {
        ScopedAppPalette palette(scheme.palette);
        auto box = std::make_unique<TAboutBox>();
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->show();
        QCoreApplication::processEvents();
        const QImage image = box->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(box->width() / 2, box->height() - 4)), QColor(Qt::white)) << scheme.name;
        // Read from the whole box, where the labels stand on its white.
        for (QLabel *label : {box->ui->Version, box->ui->Copyright})
            EXPECT_GT(DarkPixels(*box, QRect(label->mapTo(box.get(), QPoint(0, 0)), label->size())), 40)
                << scheme.name << ": " << label->objectName().toStdString();
        // The OK button keeps following the scheme: its text is light on the
        // dark scheme's button.
        EXPECT_EQ(box->ui->OKButton->palette().color(QPalette::ButtonText), scheme.palette.color(QPalette::ButtonText))
            << scheme.name;
        box->hide();
    }
}

TEST_F(FixedBackgroundLook, TheProgressCaptionIsDarkOnTheSilverBar) {
    for (const SchemeCase &scheme : Schemes()) {
        ScopedAppPalette palette(scheme.palette);
        TFormProgress progress;
        progress.ProgBar->setMaximum(100);
        progress.ProgBar->setValue(0);
        progress.show();
        QCoreApplication::processEvents();
        EXPECT_GT(DarkPixels(*progress.ProgBar), 40) << scheme.name;
        progress.hide();
    }
}
