// How Qt's widgets of the platform layer meet the user's desktop: a fixed
// light background keeps dark text under a dark colour scheme, a flat button
// shows the keyboard focus, and Qt's own texts (message-box buttons, file
// dialogs) come in the system's language with the file list's columns whole.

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
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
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
        EXPECT_NE(focused, unfocused) << scheme.name << ": the focused button looks as before";
        EXPECT_TRUE(button->isFlat());
        TypeKey(window, Qt::Key_Tab);
        EXPECT_FALSE(button->hasFocus());
        EXPECT_EQ(button->grab().toImage(), unfocused) << scheme.name << ": the focus sign stayed after the focus left";
    }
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

// What a view's item needs to show its text whole, as the view draws it.
int ItemNeed(QAbstractItemView &view, const QModelIndex &index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
    option.features |= QStyleOptionViewItem::HasDisplay;
    return view.itemDelegateForIndex(index)->sizeHint(option, index).width();
}

// The texts a file dialog cuts: its list's headings and rows, its places.
std::vector<std::string> CutTexts(QFileDialog &dialog) {
    std::vector<std::string> cut;
    auto *view = dialog.findChild<QTreeView *>("treeView");
    auto *places = dialog.findChild<QListView *>("sidebar");
    if (!view || !places)
        return {"no list or no places"};
    const QHeaderView *header = view->header();
    const QAbstractItemModel *model = view->model();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int width = header->sectionSize(column);
        total += width;
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        if (column > 0 && header->sectionSizeHint(column) > width)
            cut.push_back("heading " + Plain(heading));
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            if (ItemNeed(*view, index) > width)
                cut.push_back(Plain(heading) + " \"" + Plain(index.data().toString()) + "\"");
        }
    }
    if (total > view->viewport()->width())
        cut.push_back("the columns run past the list");
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex index = places->model()->index(row, 0);
        if (ItemNeed(*places, index) > places->viewport()->width())
            cut.push_back("place \"" + Plain(index.data().toString()) + "\"");
    }
    return cut;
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
            const auto loaded = [&] {
                const QModelIndex root = view->rootIndex();
                if (view->model()->rowCount(root) != 3)
                    return false;
                for (int row = 0; row < 3; ++row)
                    if (view->model()->index(row, 2, root).data().toString().isEmpty())
                        return false;
                return true;
            };
            EXPECT_TRUE(HandleEventsUntil([&] { return loaded() && CutTexts(*dialog).empty(); }))
                << what << (loaded() ? "" : ": the folder never came in");
            for (const std::string &text : CutTexts(*dialog))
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
