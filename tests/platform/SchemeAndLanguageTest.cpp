// How Qt's widgets of the platform layer meet the user's desktop: a fixed
// light background keeps dark text under a dark colour scheme, a flat button
// shows the keyboard focus, and Qt's own texts (message-box buttons, file
// dialogs) come in the system's language with the file list's columns whole.

#include "tests/support/FileDialogCuts.h"
#include "tests/support/SchemeLook.h"
#include "tests/support/ScopedQtLanguage.h"
#include "tests/support/TempDir.h"

#include "platform/Dialogs.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/FlatButtonFocus.h"
#include "platform/gui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace platform;
using namespace testing_support;

namespace {

// The image list's light yellow, as 0x00BBGGRR.
constexpr std::uint32_t LightYellow = 13828095;

// The area of item row's check mark, and of its text, in the list's viewport.
QRect CheckArea(TCheckListBox &list, int row) {
    const QRect item = list.visualItemRect(list.item(row));
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = item;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

QRect TextArea(TCheckListBox &list, int row) {
    QRect item = list.visualItemRect(list.item(row));
    item.setLeft(CheckArea(list, row).right() + 1);
    return item;
}

// Types a key into the window as the user does: it reaches the focus widget.
void TypeKey(QWidget &window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    QCoreApplication::processEvents();
}

std::string Plain(QString text) { return text.remove('&').toStdString(); }

} // namespace

TEST(FixedBackground, TheLightYellowListKeepsDarkTextAndMarksUnderEveryScheme) {
    for (const SchemeCase &scheme : Schemes()) {
        ScopedAppPalette palette(scheme.palette);
        TCheckListBox list;
        list.resize(320, 120);
        list.SetColor(LightYellow);
        list.Add("Primeira imagem da lista");
        list.Add("Segunda imagem da lista");
        list.SetChecked(0, true);
        list.SetItemIndex(-1);
        list.show();
        QCoreApplication::processEvents();
        QWidget &view = *list.viewport();
        // The background stays the designed light yellow.
        const QImage image = view.grab().toImage();
        EXPECT_EQ(QColor(image.pixel(view.width() - 3, view.height() - 3)), QColor(255, 255, 210)) << scheme.name;
        // Both entries' texts are drawn dark on it.
        for (int row : {0, 1})
            EXPECT_GT(DarkPixels(view, TextArea(list, row)), 40) << scheme.name << " row " << row;
        // The check mark itself is dark: the checked box holds clearly more
        // dark pixels than the empty one.
        EXPECT_GT(DarkPixels(view, CheckArea(list, 0)), DarkPixels(view, CheckArea(list, 1)) + 4) << scheme.name;
    }
}

TEST(FlatButton, ShowsTheFocusTheKeyboardGivesItAndStaysFlat) {
    for (const SchemeCase &scheme : Schemes()) {
        ScopedAppPalette palette(scheme.palette);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *button = new QPushButton("&Minimizar", &window);
        button->setFlat(true);
        layout->addWidget(edit);
        layout->addWidget(button);
        ShowFocusWhenFlat(*button);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window) << "the platform activates no window";
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = button->grab().toImage();
        TypeKey(window, Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus()) << scheme.name;
        const QImage focused = button->grab().toImage();
        EXPECT_TRUE(button->isFlat());
        // Along each of the button's edges, where the unfocused button shows
        // the window behind it, the focused one draws a line that stands out
        // from that window at 3:1 or more.
        const QColor behind = scheme.palette.color(QPalette::Window);
        const int w = focused.width(), h = focused.height();
        const QPoint edges[] = {{1, h / 2}, {w - 2, h / 2}, {w / 4, 1}, {w / 4, h - 2}};
        for (const QPoint &at : edges) {
            EXPECT_LT(ContrastRatio(unfocused.pixelColor(at), behind), 1.2)
                << scheme.name << ": the unfocused button is not flat at " << at.x() << "," << at.y();
            EXPECT_GE(ContrastRatio(focused.pixelColor(at), behind), 3.0)
                << scheme.name << ": no visible focus at " << at.x() << "," << at.y() << " ("
                << focused.pixelColor(at).name().toStdString() << " on " << behind.name().toStdString() << ")";
        }
        TypeKey(window, Qt::Key_Tab);
        EXPECT_FALSE(button->hasFocus());
        EXPECT_EQ(button->grab().toImage(), unfocused) << scheme.name << ": the focus sign stayed after the focus left";
    }
}

TEST(FlatButton, FrameColourStandsOutFromTheWindowInEveryScheme) {
    struct Case {
        const char *name;
        QRgb window, highlight, buttonText, frame;
    };
    const Case cases[] = {
        // A highlight that stands out is the frame's colour.
        {"light", 0xefefef, 0x308cc6, 0x000000, 0x308cc6},
        {"dark, bright highlight", 0x222020, 0x3daee9, 0xffffff, 0x3daee9},
        // qt6ct's darker: its highlight stands 2.4:1 on the window; the
        // button's text colour is taken.
        {"darker", 0x222020, 0x12608a, 0xffffff, 0xffffff},
        {"light, pale highlight", 0xffffff, 0xcde8ff, 0x202020, 0x202020},
    };
    for (const Case &c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(c.window));
        palette.setColor(QPalette::Highlight, QColor(c.highlight));
        palette.setColor(QPalette::ButtonText, QColor(c.buttonText));
        EXPECT_EQ(FocusFrameColour(palette), QColor(c.frame)) << c.name;
    }
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x777777), QColor(0x777777)), 1.0, 0.001);
    // The faint fill the style drew in the darker scheme.
    EXPECT_LT(ContrastRatio(QColor(0x20282d), QColor(0x222020)), 1.2);
}

TEST(QtTexts, MessageBoxButtonsComeInTheSystemsLanguage) {
    struct Case {
        const char *locale;
        std::set<std::string> buttons;
    };
    const Case cases[] = {
        {"pt_BR", {"Sim", "Não", "Cancelar"}},
        {"en_US", {"Yes", "No", "Cancel"}},
    };
    const auto dialogs = CreateQtDialogs();
    for (const Case &c : cases) {
        ScopedQtLanguage language(c.locale);
        EXPECT_TRUE(language.Installed()) << c.locale;
        std::set<std::string> shown;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no message box shown";
            for (QAbstractButton *button : box->buttons())
                shown.insert(Plain(button->text()));
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(dialogs->MessageDlg("Deseja continuar?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
        EXPECT_EQ(shown, c.buttons) << c.locale;
    }
}

// Handles events until done() holds, or 15 s have gone; whether it held.
bool HandleEventsUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 15000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

TEST(QtTexts, FileDialogsSpeakTheSystemsLanguageWithTheirColumnsWhole) {
    // Opened on a folder of image sets, whose type the system names with a
    // phrase in the language ("Lista de reprodução ..."), at the desktop's
    // usual fonts: every heading, every text of every column and the
    // places' names ("Computador") whole, within the screen.
    struct Case {
        const char *locale;
        bool save;
        int points;
        const char *lookIn;
    };
    const Case cases[] = {
        {"pt_BR", false, 9, "Procurar em:"}, {"pt_BR", true, 11, "Procurar em:"}, {"pt_BR", false, 11, "Procurar em:"},
        {"en_US", false, 9, "Look in:"},     {"en_US", true, 14, "Look in:"},
    };
    TempDir folder;
    folder.Write("fotos.mrl", "1|/fotos/praia.jpg\r\n");
    folder.Write("um conjunto de fundos de tela para o escritório.mrl", "");
    std::filesystem::create_directory(folder.Path() / "mais conjuntos");
    const QFont font = QApplication::font();
    const auto dialogs = CreateQtDialogs();
    for (const Case &c : cases) {
        ScopedQtLanguage language(c.locale);
        QApplication::setFont(QFont("DejaVu Sans", c.points));
        // Opened for the first time: Qt keeps no sizes from an earlier one.
        QSettings(QSettings::UserScope, "QtProject").remove("FileDialog");
        const std::string what =
            std::string(c.locale) + (c.save ? " save, " : " open, ") + std::to_string(c.points) + " pt";
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no file dialog shown";
            seen = true;
            // Qt's own dialog: the desktop gives none here.
            auto *view = dialog->findChild<QTreeView *>("treeView");
            ASSERT_NE(view, nullptr);
            auto *lookIn = dialog->findChild<QWidget *>("lookInLabel");
            ASSERT_NE(lookIn, nullptr);
            EXPECT_EQ(Plain(lookIn->property("text").toString()), c.lookIn) << what;
            // The folder's contents come in from a thread of Qt's: once all
            // three entries have their type, the columns are whole.
            const auto loaded = [&] { return FileDialogLoaded(*dialog, 3); };
            EXPECT_TRUE(HandleEventsUntil([&] { return loaded() && FileDialogCuts(*dialog).empty(); }))
                << what << (loaded() ? "" : ": the folder never came in");
            for (const std::string &text : FileDialogCuts(*dialog))
                ADD_FAILURE() << what << ": cut: " << text;
            const QRect area = dialog->screen()->availableGeometry();
            EXPECT_TRUE(area.contains(dialog->frameGeometry()))
                << what << ": the dialog runs past the screen, " << dialog->frameGeometry().width() << " wide";
            dialog->reject();
        });
        FileDialogOptions options;
        options.title = "Arquivo";
        options.filter = "Muralto (*.mrl)|*.mrl";
        options.defaultExt = "mrl";
        options.initialDir = folder.Path().string();
        const auto chosen = c.save ? dialogs->SaveFileName(options) : dialogs->OpenFileName(options);
        EXPECT_FALSE(chosen.has_value());
        EXPECT_TRUE(seen) << what;
    }
    QApplication::setFont(font);
}
