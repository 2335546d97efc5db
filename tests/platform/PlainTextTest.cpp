/*
 * Checks that text put in labels, tool tips and the real Qt message box is shown as plain text.
 * Markup and links appear literally, external link opening is switched off, and each CR or CRLF
 * becomes one LF. WithLineBreaks does the line conversion on its own, and the widget helpers are
 * judged by what the widgets finally show through the Shown and ShownToolTip helpers.
 */
#include "platform/gui/PlainText.h"
#include "platform/Dialogs.h"
#include "platform/gui/QtDialogs.h"

#include "tests/support/ShownText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::Shown;
using testing_support::ShownToolTip;

TEST(PlainText, LineBreaksOfEveryKindBecomeLF) {
    struct Case {
        std::string in, out;
    };
    // Each CR or CRLF turns into one LF, so a doubled CR gives two breaks, and so does an LF
    // followed by a CR, since that CR has no LF after it.
    const Case cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\rb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\nb", "a\nb"},
        {"a\r\rb", "a\n\nb"},
        {"a\n\rb", "a\n\nb"},
        {"\r", "\n"},
        {"end\r", "end\n"},
        {"Erro Nº 13 \rfalhou \r\n| suporte", "Erro Nº 13 \nfalhou \n| suporte"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithLineBreaks(c.in), c.out) << c.in;
}

TEST(PlainText, MarkupAndLinksAreShownAsTheyAre) {
    const std::string texts[] = {
        "<b>x</b>.mrl", "<a href=\"file:///etc/passwd\">clique</a>", "<qt>texto</qt>", "a < b & c > d", "plain text",
    };
    for (const std::string &text : texts) {
        QLabel label;
        label.setOpenExternalLinks(true);
        SetPlainText(&label, text);
        EXPECT_EQ(Shown(&label), text);
        // SetPlainText also switches off the link opening that was turned on before it, so a file
        // link in the text cannot be opened by a click.
        EXPECT_FALSE(label.openExternalLinks());
        EXPECT_EQ(ShownToolTip(PlainToolTip(text)), text);
    }
}

TEST(PlainText, LabelsAndToolTipsBreakLinesAtCR) {
    QLabel label;
    SetPlainText(&label, "<i>um</i>\rdois\r\ntrês");
    EXPECT_EQ(Shown(&label), "<i>um</i>\ndois\ntrês");
    EXPECT_EQ(ShownToolTip(PlainToolTip("<i>um</i>\rdois")), "<i>um</i>\ndois");
    EXPECT_EQ(ShownToolTip(PlainToolTip("um\rdois")), "um\ndois");
}

TEST(PlainText, RealMessageBoxShowsPlainTextWithLineBreaks) {
    auto previous = SetDialogs(CreateQtDialogs());
    std::string shown;
    bool found = false;
    // MessageDlg blocks in its own event loop, so the check runs from timers fired inside that
    // loop, every 10 ms for up to 201 tries, and presses Ok so the call can return.
    std::function<void(int)> poll = [&](int triesLeft) {
        QTimer::singleShot(10, [&, triesLeft] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (triesLeft > 0)
                    poll(triesLeft - 1);
                return;
            }
            found = true;
            // The message text is found by the label's object name; if no such label exists, shown
            // stays empty and the final comparison fails.
            if (auto *label = box->findChild<QLabel *>("qt_msgbox_label"))
                shown = Shown(label);
            box->button(QMessageBox::Ok)->click();
        });
    };
    poll(200);
    MessageDlg("Erro <b>x</b>.mrl\r<a href=\"file:///bin/sh\">aqui</a>\r\nfim", TMsgDlgType::mtError, mbOK);
    // The previous dialogs are restored before the assertions, so a failing ASSERT cannot leave
    // the Qt dialogs installed for later tests.
    SetDialogs(previous);
    ASSERT_TRUE(found);
    EXPECT_EQ(shown, "Erro <b>x</b>.mrl\n<a href=\"file:///bin/sh\">aqui</a>\nfim");
}
