/*
 * Tests TFrame_FileSet, a frame whose drive combo sits on Panel1 and whose folder list and file
 * list share a splitter. Before each test the fixture builds a temporary tree with mixed-case
 * image names, hidden entries and files the mask rejects, then sets the file list's mask. Tests
 * open folders through OpenFolder or by emitting the lists' activation signals, then compare the
 * lists' trimmed item texts. The focus tests count ListEnter emissions, each of which carries the
 * list that took the focus.
 */
#include "console/FileSet.h"

#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempDir;

namespace {

// Trims each item text so the comparisons do not depend on any padding the lists put around names.
QStringList Texts(const QListWidget &list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text().trimmed();
    return out;
}

class FileSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // "Fotos" gets a subfolder so that opening it later shows "Praia"; ".oculta" is a hidden
        // folder the folder list is expected to leave out.
        std::filesystem::create_directories(m_dir.Path() / "Fotos" / "Praia");
        std::filesystem::create_directories(m_dir.Path() / "animais");
        std::filesystem::create_directories(m_dir.Path() / ".oculta");
        // Besides the matches, this set holds upper-case extensions, a hidden ".escondida.jpg",
        // and "nota.txt" and "foto.png", which the mask below does not cover.
        for (const char *name :
             {"lago.jpg", "PHOTO.JPG", "ceu.bmp", "Noite.jpeg", "nota.txt", "foto.png", ".escondida.jpg"})
            m_dir.Write(name, "x");
        m_dir.Write("Fotos/mar.jpg", "x");
        // Three patterns joined by semicolons; the expectations below show that matching ignores
        // letter case.
        m_frame.FileList->SetMask("*.bmp;*.jpg;*.jpeg");
    }
    TempDir m_dir;
    TFrame_FileSet m_frame;
};

} // namespace

TEST_F(FileSetFixture, ComponentsAsDesigned) {
    EXPECT_EQ(m_frame.DriveList->parent(), m_frame.Panel1);
    EXPECT_EQ(m_frame.Splitter1->widget(0), m_frame.DirList);
    EXPECT_EQ(m_frame.Splitter1->widget(1), m_frame.FileList);
    EXPECT_GE(m_frame.DriveList->count(), 1);
    EXPECT_EQ(m_frame.DriveList->itemText(0), "/");
}

TEST_F(FileSetFixture, FileListShowsMatchingFilesWhateverTheirCase) {
    m_frame.OpenFolder(m_dir.Path().string());
    // The order is alphabetical without regard to case, and hidden ".escondida.jpg" is left out
    // even though it fits the mask.
    EXPECT_EQ(Texts(*m_frame.FileList).join(","), "ceu.bmp,lago.jpg,Noite.jpeg,PHOTO.JPG");
    // Opening a folder selects no file, so FileName is empty.
    EXPECT_EQ(m_frame.FileList->FileName(), "");
    m_frame.FileList->SetItemIndex(3);
    // Index 3 in the order above is PHOTO.JPG, and FileName returns its full path, not just the
    // name.
    EXPECT_EQ(m_frame.FileList->FileName(), m_dir.File("PHOTO.JPG"));
}

TEST_F(FileSetFixture, FolderListShowsThePathThenTheSubfolders) {
    m_frame.OpenFolder(m_dir.Path().string());
    const QStringList items = Texts(*m_frame.DirList);
    const QStringList parts = QString::fromStdString(m_dir.Path().string()).split('/', Qt::SkipEmptyParts);
    // For a folder such as /tmp/x the parts are "tmp" and "x", so the items are "/", "tmp", "x",
    // "animais", "Fotos": 1 + 2 + 2 = 5.
    ASSERT_EQ(items.size(), 1 + parts.size() + 2);
    EXPECT_EQ(items.first(), "/");
    EXPECT_EQ(items[parts.size()], parts.last());
    // Subfolders are sorted without regard to case ("animais" before "Fotos"), and hidden
    // ".oculta" does not appear.
    EXPECT_EQ(items.mid(1 + parts.size()).join(","), "animais,Fotos");
    EXPECT_EQ(m_frame.DirList->currentRow(), parts.size()) << "the open folder is the current item";
}

TEST_F(FileSetFixture, OpeningAFolderRefillsTheFileListAndDropsItsSelection) {
    m_frame.OpenFolder(m_dir.Path().string());
    m_frame.FileList->SetItemIndex(0);
    // "Fotos" sorts after "animais", so it is the last item.
    const int fotos = m_frame.DirList->count() - 1;
    ASSERT_EQ(m_frame.DirList->ItemPath(fotos), m_dir.File("Fotos"));
    // Emits the signal that a double click or Enter would send.
    emit m_frame.DirList->itemActivated(m_frame.DirList->item(fotos));
    EXPECT_EQ(m_frame.DirList->Directory(), m_dir.File("Fotos"));
    EXPECT_EQ(Texts(*m_frame.FileList).join(","), "mar.jpg");
    EXPECT_EQ(m_frame.FileList->FileName(), "");
    // The folder list now ends with the subfolder of the opened folder.
    EXPECT_EQ(Texts(*m_frame.DirList).last(), "Praia");

    // Choosing a drive opens its root.
    emit m_frame.DriveList->activated(0);
    // Index 0 of the drive combo is "/", as ComponentsAsDesigned checks.
    EXPECT_EQ(m_frame.DirList->Directory(), "/");
    EXPECT_EQ(m_frame.FileList->Directory(), "/");
}

TEST_F(FileSetFixture, ReportsFocusEnteringItsLists) {
    std::vector<QObject *> entered;
    QObject::connect(&m_frame, &TFrame_FileSet::ListEnter, [&](QObject *list) { entered.push_back(list); });
    for (QWidget *w : {static_cast<QWidget *>(m_frame.DriveList), static_cast<QWidget *>(m_frame.DirList),
                       static_cast<QWidget *>(m_frame.FileList)}) {
        // The event's reason defaults to OtherFocusReason here, which still counts as focus
        // entering the frame.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(w, &focus);
    }
    EXPECT_EQ(entered, (std::vector<QObject *>{m_frame.DriveList, m_frame.DirList, m_frame.FileList}));
}

TEST(FileSetFocus, EntersOnlyWhenFocusComesFromAnotherControlOfTheWindow) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *frame = new TFrame_FileSet(&window);
    layout->addWidget(other);
    layout->addWidget(frame);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window, real focus changes would not reach the widgets and the checks
    // below would mean nothing.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform activates no window";
    std::vector<QObject *> entered;
    QObject::connect(frame, &TFrame_FileSet::ListEnter, [&](QObject *list) { entered.push_back(list); });

    other->setFocus(Qt::TabFocusReason);
    // Focus moves from a control outside the frame into the file list, so one entry is reported.
    frame->FileList->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(entered, (std::vector<QObject *>{frame->FileList}));

    // From one list of the frame to another: still inside.
    frame->DirList->setFocus(Qt::MouseFocusReason);
    frame->DriveList->setFocus(Qt::TabFocusReason);
    // Moves between the frame's own lists report nothing more.
    EXPECT_EQ(entered.size(), 1u);

    // The window deactivated and activated again (a dialog closed, another
    // program used): the focus comes back, nothing entered.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&window);
    QFocusEvent popupClosed(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(frame->DriveList, &popupClosed);
    EXPECT_EQ(entered.size(), 1u);

    other->setFocus(Qt::MouseFocusReason);
    frame->DirList->setFocus(Qt::MouseFocusReason);
    // After focus leaves for the line edit, coming back into the frame counts again.
    EXPECT_EQ(entered, (std::vector<QObject *>{frame->FileList, frame->DirList}));
}
