/*
 * Tests the console's image set: the check list of image paths or addresses, each with a mark, and
 * its .mrl file of "mark|text" lines ended by CR LF. The fixture builds on ConsoleTestBase, which
 * supplies Start, m_console and m_dialogs. The scripted dialogs answer file dialogs and message
 * boxes in the order the answers were queued, and record each dialog shown. Tests drive the
 * console through its click and key handlers, then check the list entries, the Modified flag,
 * Cfg.FileInUse, the caption and the bytes on disk. Several tests make sure that after a failed or
 * partial load, the set named before is never saved over.
 */
#include "console/Main.h"
#include "tests/console/ConsoleTestBase.h"
#include "tests/console/PreviewWatch.h"
#include "ui_Main.h"

#include "tests/support/NetworkSupport.h"
#include "tests/support/OversizedImageSets.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedKeys.h"

#include "shared/ImageSetFile.h"

#include "platform/AppPath.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "platform/gui/VirtualKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace platform;
using testing_support::Activate;
using testing_support::PressKey;
using testing_support::ReleaseKey;
using testing_support::ScopedDialogs;
using testing_support::TempDir;
using testing_support::TypeKey;

namespace {

// One list row: its text and its check mark; the defaulted == lets whole vectors of rows be
// compared.
struct Entry {
    std::string text;
    bool checked;
    bool operator==(const Entry &) const = default;
};

// GoogleTest calls this hook to print failing values, here in the same "1|text" form the file
// uses.
void PrintTo(const Entry &e, std::ostream *os) { *os << (e.checked ? "1|" : "0|") << e.text; }

class ImageSetFixture : public ConsoleTestBase {
protected:
    TCheckListBox &List() { return *m_console->ui->CheckList; }
    std::vector<Entry> Entries() {
        std::vector<Entry> out;
        for (int i = 0; i < List().Count(); ++i)
            out.push_back({List().Item(i), List().Checked(i)});
        return out;
    }
    // AddImageSetEntry returns the row where the entry went, which in a sorted list need not be
    // the last, so the mark is set on that row; Fill therefore leaves the set marked modified.
    void Fill(const std::vector<Entry> &entries) {
        for (const Entry &e : entries)
            List().SetChecked(m_console->AddImageSetEntry(e.text), e.checked);
    }
    std::string Caption() const { return m_console->windowTitle().toStdString(); }
    // The console shown and active, the list holding the focus.
    void FocusList(TConsole &c) {
        c.show();
        ASSERT_TRUE(Activate(&c));
        List().setFocus();
        // Lets the focus change be delivered before hasFocus is checked.
        QCoreApplication::processEvents();
        ASSERT_TRUE(List().hasFocus());
    }

    TempDir m_sets;
};

// Out of order, with one row unchecked and one address, so sorting, marks and non-file entries all
// show up in the results.
const std::vector<Entry> Three = {
    {"/home/u/b.jpg", true}, {"/home/u/a.jpg", false}, {"http://www.example.com/C.jpg", true}};
// The exact bytes of Three as Save writes them: mark, bar, text, CR LF for each row.
const char *const ThreeBytes = "1|/home/u/b.jpg\r\n0|/home/u/a.jpg\r\n1|http://www.example.com/C.jpg\r\n";

} // namespace

TEST_F(ImageSetFixture, StartsWithAnEmptyUnmodifiedSet) {
    TConsole &c = Start();
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(c.SavedIndex, 0);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(List().Sorted());
    EXPECT_EQ(List().palette().color(QPalette::Base), QColor(255, 255, 210));
    // The file list of the frame starts with the same three-pattern mask the FileSet tests use.
    EXPECT_EQ(c.ui->FileSet->FileList->Mask(), "*.bmp;*.jpg;*.jpeg");
    QStringList menu;
    for (QAction *a : c.PopupMenu->actions())
        menu << (a->isSeparator() ? "-" : a->text());
    // The action texts in menu order, with "-" for the separator.
    EXPECT_EQ(menu.join(","), "Mover para cima,Mover para baixo,Preview,Deletar,Organizar,"
                              "Aplicar imagem como papel de parede,-,Compartilhar imagem");
    QStringList file;
    for (QAction *a : c.ui->Arquivos->actions())
        file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file.join(","), "Novo,Abrir,Salvar,Salvar como...,Fechar,-,Arquivos e pastas,Aplicar imagem,-,&Sair");
}

TEST_F(ImageSetFixture, SaveOfAnUnnamedSetAsksForANameAndWritesExactBytes) {
    TConsole &c = Start();
    Fill(Three);
    EXPECT_TRUE(c.Modified);
    const std::string path = m_sets.File("tres.mrl");
    // Queues the answer for the next file dialog, which Save asks for because the set has no name
    // yet.
    m_dialogs->AnswerFile(path);
    c.SalvarClick(nullptr);
    ASSERT_EQ(m_dialogs->fileDialogs.size(), 1u);
    // The filter holds a description and a pattern separated by "|".
    EXPECT_EQ(m_dialogs->fileDialogs[0].filter, "Muralto (*.mrl)|*.mrl");
    EXPECT_EQ(m_dialogs->fileDialogs[0].defaultExt, "mrl");
    EXPECT_EQ(m_sets.Read("tres.mrl"), ThreeBytes);
    EXPECT_EQ(c.Cfg.FileInUse, path);
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(Caption(), c.FormatCaption(path));

    // Save of a named set writes without a dialog and leaves the caption.
    List().SetChecked(1, true);
    c.Modified = true;
    c.setWindowTitle("other");
    c.SalvarClick(nullptr);
    EXPECT_EQ(m_dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(m_sets.Read("tres.mrl"), "1|/home/u/b.jpg\r\n1|/home/u/a.jpg\r\n1|http://www.example.com/C.jpg\r\n");
    // A save under the existing name leaves the title alone, so the "other" title stays.
    EXPECT_EQ(Caption(), "other");
    EXPECT_FALSE(c.Modified);

    // An empty set is an empty file.
    c.FecharClick(nullptr);
    m_dialogs->AnswerFile(m_sets.File("vazio.mrl"));
    c.SalvarComoClick(nullptr);
    EXPECT_EQ(m_sets.Read("vazio.mrl"), "");
}

TEST_F(ImageSetFixture, SaveAsCancelledChangesNothing) {
    TConsole &c = Start();
    Fill(Three);
    // Both a cancelled dialog (no value) and an empty name count as cancelling.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        m_dialogs->AnswerFile(answer);
        c.SalvarComoClick(nullptr);
        EXPECT_TRUE(c.Modified);
        EXPECT_EQ(c.Cfg.FileInUse, "");
        EXPECT_EQ(Caption(), "Muralto");
    }
}

TEST_F(ImageSetFixture, AFailedSaveKeepsNameModifiedAndCaption) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", "1|/home/u/old.jpg\r\n");
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    Fill({{"/home/u/new.jpg", true}});
    const std::string caption = Caption();
    m_dialogs->AnswerFile(m_sets.File("no/such/folder/b.mrl"));
    // The folder does not exist, so creating the file throws EFCreateError, and the old name, the
    // flag, the caption and a.mrl stay as they were.
    EXPECT_THROW(c.SalvarComoClick(nullptr), EFCreateError);
    EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("a.mrl"));
    EXPECT_TRUE(c.Modified);
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(m_sets.Read("a.mrl"), "1|/home/u/old.jpg\r\n");
}

TEST_F(ImageSetFixture, OpenLoadsEntriesWithTheirMarks) {
    TConsole &c = Start();
    // Lines end in LF, CR or CR LF, and all three split rows; only mark "1" checks a row, so "2"
    // and "x" both load unchecked.
    m_sets.Write("a.mrl", "1|/home/u/b.jpg\n0|/home/u/a.jpg\r2|x.jpg\r\nx|y.jpg");
    // Page 1 is shown first so that the check below proves Open returns to page 0.
    c.ui->Notebook->setCurrentIndex(1);
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    const std::vector<Entry> expected = {
        {"/home/u/b.jpg", true}, {"/home/u/a.jpg", false}, {"x.jpg", false}, {"y.jpg", false}};
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("a.mrl"));
    EXPECT_EQ(Caption(), c.FormatCaption(m_sets.File("a.mrl")));
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    EXPECT_EQ(m_dialogs->fileDialogs[0].filter, "Muralto (*.mrl)|*.mrl");
}

TEST_F(ImageSetFixture, OpeningADamagedSetReportsInvalidData) {
    TConsole &c = Start();
    m_sets.Write("d.mrl", "1|/home/u/b.jpg\r\nsem marca\r\n");
    m_dialogs->AnswerFile(m_sets.File("d.mrl"));
    m_dialogs->Answer(mrOk);
    // A stale system error is left set so that the check proves the message carries the data
    // error, not the leftover code.
    SetLastError(10061); // left over from an earlier failure
    Guarded(nullptr, [&] { c.AbrirClick(nullptr); });
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    // The box text must start with "Erro Nº 13 ", since the line without a bar is invalid data.
    EXPECT_EQ(m_dialogs->boxes[0].text.rfind("Erro Nº 13 ", 0), 0u) << m_dialogs->boxes[0].text;
    SetLastError(0);
}

TEST_F(ImageSetFixture, OpenWhileANamedSetIsModifiedRunsSaveAsFirst) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", "1|/home/u/a.jpg\r\n");
    m_sets.Write("b.mrl", "0|/home/u/b.jpg\r\n");
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    Fill({{"/home/u/added.jpg", true}});

    // Two answers are queued: the first goes to the Save As that Open runs first, the second to
    // Open's own dialog.
    m_dialogs->AnswerFile(m_sets.File("copy.mrl")); // Save As
    m_dialogs->AnswerFile(m_sets.File("b.mrl"));    // Open
    c.AbrirClick(nullptr);
    ASSERT_EQ(m_dialogs->fileDialogs.size(), 3u);
    EXPECT_EQ(m_dialogs->fileDialogs[1].title, "Salvar como");
    EXPECT_EQ(m_dialogs->fileDialogs[2].title, "Abrir");
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "no question is asked";
    EXPECT_EQ(m_sets.Read("copy.mrl"), "1|/home/u/a.jpg\r\n1|/home/u/added.jpg\r\n");
    // The changes went to the copy only; the named set on disk is untouched.
    EXPECT_EQ(m_sets.Read("a.mrl"), "1|/home/u/a.jpg\r\n");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"/home/u/b.jpg", false}}));
    EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("b.mrl"));
}

TEST_F(ImageSetFixture, OpenWhileAnUnnamedSetIsModifiedLosesTheChanges) {
    TConsole &c = Start();
    m_sets.Write("b.mrl", "0|/home/u/b.jpg\r\n");
    Fill({{"/home/u/added.jpg", true}});
    m_dialogs->AnswerFile(m_sets.File("b.mrl"));
    // Only one dialog: with no name the changes are dropped without Save As.
    c.AbrirClick(nullptr);
    ASSERT_EQ(m_dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(m_dialogs->fileDialogs[0].title, "Abrir");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"/home/u/b.jpg", false}}));
    EXPECT_FALSE(c.Modified);
}

TEST_F(ImageSetFixture, OpenCancelledOrUnreadableLeavesEverything) {
    TConsole &c = Start();
    Fill(Three);
    m_dialogs->AnswerFile(std::nullopt);
    c.AbrirClick(nullptr);
    EXPECT_EQ(Entries(), Three);

    m_dialogs->AnswerFile(m_sets.File("missing.mrl"));
    // A missing file throws EFOpenError before the list is touched, so the rows, flag, name and
    // caption all stay.
    EXPECT_THROW(c.AbrirClick(nullptr), EFOpenError);
    EXPECT_EQ(Entries(), Three);
    EXPECT_TRUE(c.Modified);
    EXPECT_EQ(c.Cfg.FileInUse, "");
    EXPECT_EQ(Caption(), "Muralto");
}

TEST_F(ImageSetFixture, CloseAsksOnlyWhenModified) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", ThreeBytes);
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);

    // Unmodified: no question.
    c.FecharClick(nullptr);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(c.Cfg.FileInUse, "");
    // After Close the caption differs from the plain "Muralto" at start.
    EXPECT_EQ(Caption(), "Muralto 2.0");

    // Modified, Cancel: nothing saved, the set is closed all the same.
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    Fill({{"/home/u/z.jpg", true}});
    // With Cancel nothing is saved, yet the list is emptied and the flag cleared all the same.
    m_dialogs->Answer(mrCancel);
    c.FecharClick(nullptr);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "O arquivo atual foi alterado, deseja salvar as alterações?");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(m_dialogs->boxes[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(c.Modified);

    // Modified, OK: saved under its name.
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    Fill({{"/home/u/z.jpg", false}});
    m_dialogs->Answer(mrOk);
    c.FecharClick(nullptr);
    // With OK the added row is appended to the bytes already in the file under its name.
    EXPECT_EQ(m_sets.Read("a.mrl"), std::string(ThreeBytes) + "0|/home/u/z.jpg\r\n");
    EXPECT_EQ(List().Count(), 0);

    // Unnamed and modified, OK: Save As.
    Fill({{"/home/u/z.jpg", true}});
    m_dialogs->Answer(mrOk);
    m_dialogs->AnswerFile(m_sets.File("novo.mrl"));
    c.FecharClick(nullptr);
    EXPECT_EQ(m_sets.Read("novo.mrl"), "1|/home/u/z.jpg\r\n");
    // Even after a Save As, Close leaves the set with no name.
    EXPECT_EQ(c.Cfg.FileInUse, "");
    EXPECT_EQ(Caption(), "Muralto 2.0");
}

TEST_F(ImageSetFixture, NewClosesAndNamesTheSetUnnamed) {
    TConsole &c = Start();
    Fill(Three);
    m_dialogs->Answer(mrCancel);
    c.NovoClick(nullptr);
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(c.Modified);
    // New runs the close question first, then names the set "[ Sem nome ]" in the caption.
    EXPECT_EQ(Caption(), "Muralto [ Sem nome ]");
}

TEST_F(ImageSetFixture, MovesExchangeNeighboursAndStopAtTheEnds) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", ThreeBytes);
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    QAction *up = c.ui->MoveUp;
    QAction *down = c.ui->MoveDown;

    List().SetItemIndex(2);
    // One handler serves both menu actions and takes the direction from the action it is given as
    // sender.
    c.MoveDownClick(down);
    EXPECT_EQ(Entries(), Three) << "the last entry does not move down";
    EXPECT_EQ(List().ItemIndex(), 2);
    List().SetItemIndex(0);
    c.MoveDownClick(up);
    EXPECT_EQ(Entries(), Three) << "the first entry does not move up";
    // With no row selected, neither direction moves anything.
    List().SetItemIndex(-1);
    c.MoveDownClick(down);
    c.MoveDownClick(up);
    EXPECT_EQ(Entries(), Three) << "nothing moves without a selection";

    List().SetItemIndex(0);
    c.MoveDownClick(down);
    // Moving down swaps the row with the next one, and the selection follows it to index 1.
    EXPECT_EQ(Entries(), (std::vector<Entry>{Three[1], Three[0], Three[2]}));
    EXPECT_EQ(List().ItemIndex(), 1);
    c.MoveDownClick(down);
    EXPECT_EQ(Entries(), (std::vector<Entry>{Three[1], Three[2], Three[0]}));
    EXPECT_EQ(List().ItemIndex(), 2);
    c.MoveDownClick(up);
    EXPECT_EQ(Entries(), (std::vector<Entry>{Three[1], Three[0], Three[2]}));
    EXPECT_EQ(List().ItemIndex(), 1);

    // Moves do not mark the set modified: Close asks nothing and saves nothing.
    EXPECT_FALSE(c.Modified);
    c.FecharClick(nullptr);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);
}

TEST_F(ImageSetFixture, MovedOrderIsWhatSaveWrites) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", ThreeBytes);
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    List().SetItemIndex(2);
    c.MoveDownClick(c.ui->MoveUp);
    // The set is unmodified, yet Save still writes, and it writes the moved order.
    c.SalvarClick(nullptr);
    EXPECT_EQ(m_sets.Read("a.mrl"), "1|/home/u/b.jpg\r\n1|http://www.example.com/C.jpg\r\n0|/home/u/a.jpg\r\n");
}

TEST_F(ImageSetFixture, SortedListOpensALargeSetInOrder) {
    // Tens of thousands of entries in a shuffled order; each name comes twice,
    // in two letter cases, which sort as equals and keep the file's order.
    constexpr int kNames = 30000;
    std::string bytes;
    std::vector<std::vector<Entry>> byName(kNames);
    for (int k = 0; k < 2 * kNames; ++k) {
        // 7919 shares no factor with 60000, so k*7919 mod 60000 visits every number from 0 to
        // 59999 once. For example, k = 1 gives 7919: name index 3959, odd, so "IMG03959.JPG".
        const int shuffled = static_cast<int>((static_cast<long long>(k) * 7919) % (2 * kNames));
        const int n = shuffled / 2;
        char name[32];
        std::snprintf(name, sizeof name, shuffled % 2 ? "IMG%05d.JPG" : "img%05d.jpg", n);
        // Every third line is checked, so the marks do not follow the names.
        const Entry entry{name, k % 3 == 0};
        bytes += (entry.checked ? "1|" : "0|") + entry.text + "\r\n";
        byName[static_cast<std::size_t>(n)].push_back(entry);
    }
    std::vector<Entry> expected;
    // The expected order is by name index; the two spellings of a name keep the order they had in
    // the file.
    for (const auto &entries : byName)
        expected.insert(expected.end(), entries.begin(), entries.end());
    m_sets.Write("large.mrl", bytes);

    // Hidden, the set is sorted on the window's thread; shown, on a worker.
    for (const bool shown : {false, true}) {
        TConsole &c = Start();
        if (shown)
            c.show();
        // Sorting is turned on before the set is opened, so every loaded row takes its sorted
        // place.
        c.ListSortClick(c.ui->ListSort);
        ASSERT_TRUE(List().Sorted());
        m_dialogs->AnswerFile(m_sets.File("large.mrl"));
        c.AbrirClick(nullptr);
        ASSERT_EQ(List().Count(), 2 * kNames);
        EXPECT_EQ(Entries(), expected) << (shown ? "shown" : "hidden");
    }
}

TEST_F(ImageSetFixture, OpenOfALargeSetGoesOnHandlingTheWindowsEvents) {
    // Reading sixty thousand entries and filling the list with them takes a
    // while; the window shown meanwhile goes on handling its events.
    constexpr int kEntries = 60000;
    std::string bytes;
    for (int k = 0; k < kEntries; ++k)
        bytes += (k % 2 ? "0|" : "1|") + std::string("/home/u/Imagens/foto ") + std::to_string(k) + ".jpg\r\n";
    m_sets.Write("large.mrl", bytes);
    TConsole &c = Start();
    c.show();
    QCoreApplication::processEvents();
    // A timer of the window's thread, counted only while the Open runs.
    bool opening = false;
    // A zero-interval timer runs each time the window's thread handles events; only the ticks that
    // fall while Open runs are counted.
    int handled = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { handled += opening ? 1 : 0; });
    tick.start(0);
    m_dialogs->AnswerFile(m_sets.File("large.mrl"));
    opening = true;
    c.AbrirClick(nullptr);
    opening = false;
    // A positive count shows the window's events were handled during the load, not after it.
    EXPECT_GT(handled, 0) << "the window's events waited until the whole set was in";
    ASSERT_EQ(List().Count(), kEntries);
    EXPECT_EQ(List().Item(kEntries - 1), "/home/u/Imagens/foto 59999.jpg");
    EXPECT_TRUE(List().Checked(0));
    // Marks alternate starting with "1", so row 0 is checked and row 59999, odd, is not.
    EXPECT_FALSE(List().Checked(kEntries - 1));
    EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("large.mrl"));
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
}

TEST_F(ImageSetFixture, SetsBeyondTheLimitsAreRefusedWithTheirReason) {
    m_sets.Write("a.mrl", ThreeBytes);
    for (const testing_support::TOversizedImageSet &k : testing_support::OversizedImageSets("/home/u/a.jpg")) {
        // Each oversized case runs under its own ScopedConfigHome, so one case's saved name does
        // not carry into the next.
        testing_support::ScopedConfigHome home;
        const std::string big = m_sets.File(std::string(k.name) + ".mrl");
        m_sets.Write(std::string(k.name) + ".mrl", k.bytes);
        // At Open: the set in use stays, with its name, caption and state.
        TConsole &c = Start();
        c.show();
        m_dialogs->AnswerFile(m_sets.File("a.mrl"));
        c.AbrirClick(nullptr);
        m_dialogs->AnswerFile(big);
        // The OK answer is queued for the error box that refuses the set.
        m_dialogs->Answer(mrOk);
        c.AbrirClick(nullptr);
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.name;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(m_dialogs->boxes[0].text, "O arquivo de imagens \"" + big + "\" não pode ser carregado: " + k.reason);
        EXPECT_EQ(Entries(), Three) << k.name;
        EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("a.mrl"));
        EXPECT_EQ(Caption(), c.FormatCaption(m_sets.File("a.mrl")));
        EXPECT_FALSE(c.Modified);

        // At start-up: the same box, and the console goes on without the set.
        c.Cfg.FileInUse = big;
        EXPECT_TRUE(c.close());
        // Lets a new console start after this one has closed.
        Application()->ClearTerminated();
        m_console.reset();
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        TConsole &next = Start();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.name;
        EXPECT_EQ(m_dialogs->boxes[0].text, "O arquivo de imagens \"" + big + "\" não pode ser carregado: " + k.reason);
        // At start-up a refused set shows the box instead of beeping.
        EXPECT_EQ(m_dialogs->beeps, 0);
        EXPECT_EQ(List().Count(), 0);
        EXPECT_EQ(next.Cfg.FileInUse, big) << "the name stays for the next start";
        m_console.reset();
        m_dialogs->boxes.clear();
    }
}

TEST_F(ImageSetFixture, SortedListKeepsTheEntriesBeforeABadLine) {
    m_sets.Write("bad.mrl", "0|zeta.jpg\r\n1|Alfa.jpg\r\nno bar here\r\n0|beta.jpg\r\n");
    TConsole &c = Start();
    c.ListSortClick(c.ui->ListSort);
    m_dialogs->AnswerFile(m_sets.File("bad.mrl"));
    // The third line has no bar, so Open throws after loading the two rows before it, sorted;
    // "beta.jpg", after the bad line, is never read.
    EXPECT_THROW(c.AbrirClick(nullptr), EListError);
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"Alfa.jpg", true}, {"zeta.jpg", false}}));
}

TEST_F(ImageSetFixture, SortedModeIgnoresCaseAndLastsUntilTheEnd) {
    TConsole &c = Start();
    Fill({{"b.jpg", true}, {"C.jpg", false}, {"a.jpg", false}, {"B.bmp", true}});
    c.Modified = false;
    List().SetItemIndex(1); // C.jpg
    c.ListSortClick(c.ui->ListSort);
    // Turning sorting on counts as a change.
    EXPECT_TRUE(c.Modified);
    EXPECT_TRUE(List().Sorted());
    // Letter case is ignored: "B.bmp" sorts before "b.jpg" because "bmp" comes before "jpg".
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"a.jpg", false}, {"B.bmp", true}, {"b.jpg", true}, {"C.jpg", false}}));
    // C.jpg was at index 1 and sorts last, so the selection moves to index 3 with it.
    EXPECT_EQ(List().ItemIndex(), 3) << "the selection follows its entry";

    // An added entry takes its sorted place and is the one checked.
    EXPECT_EQ(c.AddImageSetEntry("Ab.jpg"), 1);
    EXPECT_EQ(List().Item(1), "Ab.jpg");
    EXPECT_TRUE(List().Checked(1));
    EXPECT_FALSE(List().Checked(0));

    // Across Close and Open: loaded entries take their sorted places, each
    // with the mark of its own line, and Save writes that order.
    m_dialogs->Answer(mrCancel);
    c.FecharClick(nullptr);
    // Close empties the list but leaves sorting on.
    EXPECT_TRUE(List().Sorted());
    m_sets.Write("s.mrl", "0|zeta.jpg\r\n1|Alfa.jpg\r\n0|beta.jpg\r\n1|alfa.bmp\r\n");
    m_dialogs->AnswerFile(m_sets.File("s.mrl"));
    c.AbrirClick(nullptr);
    EXPECT_EQ(Entries(),
              (std::vector<Entry>{{"alfa.bmp", true}, {"Alfa.jpg", true}, {"beta.jpg", false}, {"zeta.jpg", false}}));
    c.SalvarClick(nullptr);
    EXPECT_EQ(m_sets.Read("s.mrl"), "1|alfa.bmp\r\n1|Alfa.jpg\r\n0|beta.jpg\r\n0|zeta.jpg\r\n");

    // Moving still works in a sorted list.
    List().SetItemIndex(3);
    c.MoveDownClick(c.ui->MoveUp);
    // Moving up from index 3 swaps zeta.jpg with beta.jpg, even in a sorted list.
    EXPECT_EQ(List().Item(2), "zeta.jpg");
}

TEST_F(ImageSetFixture, DeleteRemovesTheSelectedEntry) {
    TConsole &c = Start();
    Fill(Three);
    c.Modified = false;
    // The key handler checks the selection, so with none the Delete key changes nothing.
    c.CheckListKeyUp(nullptr, VK_DELETE);
    EXPECT_EQ(List().Count(), 3) << "no selection, nothing deleted";
    EXPECT_FALSE(c.Modified);

    List().SetItemIndex(1);
    c.ItemDeleteClick(c.ui->ItemDelete);
    EXPECT_EQ(Entries(), (std::vector<Entry>{Three[0], Three[2]}));
    EXPECT_TRUE(c.Modified);

    // The real key, typed into the window while the list has the focus.
    FocusList(c);
    List().SetItemIndex(0);
    ASSERT_TRUE(TypeKey(Qt::Key_Delete));
    EXPECT_EQ(Entries(), (std::vector<Entry>{Three[2]}));
    List().SetItemIndex(0);
    // Other keys, such as A, leave the list alone.
    ASSERT_TRUE(TypeKey(Qt::Key_A, "a"));
    EXPECT_EQ(List().Count(), 1);
}

struct PopupCase {
    const char *item;
    // Rows of the menu passed with Down to reach the item; "Deletar" is four down and "Mover para
    // baixo" two, counting from the top.
    int downs; // Down keys from the top of the pop-up menu to the item
    std::vector<Entry> entries;
};

class PopupItemByEnter : public ImageSetFixture, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupItemByEnter, TheItemRunsAndTheReleaseOpensNoPreview) {
    TConsole &c = Start();
    Fill(Three);
    FocusList(c);
    // Row 1 is selected, so Delete drops Three[1] and Move down sends it to the end.
    List().SetItemIndex(1);
    // Records the caption of each preview opened while it exists.
    PreviewWatch previews;
    // The pop-up menu of the list, as a right click opens it, chosen with the keys.
    c.PopupMenu->popup(List().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activePopupWidget() == c.PopupMenu; }));
    for (int i = 0; i < GetParam().downs; ++i)
        ASSERT_TRUE(TypeKey(Qt::Key_Down));
    ASSERT_EQ(c.PopupMenu->activeAction() ? c.PopupMenu->activeAction()->text().toStdString() : "", GetParam().item);
    // Enter's press chooses the item and closes the menu; its release goes to the list.
    ASSERT_TRUE(PressKey(Qt::Key_Return, "\r"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(c.PopupMenu->isVisible());
    // The release of Enter reaches the list after the menu has closed; it must not be taken as
    // Enter pressed in the list.
    ASSERT_TRUE(ReleaseKey(Qt::Key_Return, "\r"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Entries(), GetParam().entries);
    EXPECT_TRUE(previews.captions.empty()) << previews.captions.front();

    // Enter typed into the list itself still opens the preview.
    List().SetItemIndex(0);
    ASSERT_TRUE(TypeKey(Qt::Key_Return, "\r"));
    ASSERT_TRUE(PumpUntil([&] { return !previews.captions.empty(); }));
    EXPECT_EQ(previews.captions.size(), 1u);
    // The preview's caption starts with the text of the selected row.
    EXPECT_EQ(previews.captions[0].rfind(Entries()[0].text, 0), 0u) << previews.captions[0];
}

INSTANTIATE_TEST_SUITE_P(Console, PopupItemByEnter,
                         ::testing::Values(PopupCase{"Deletar", 4, {Three[0], Three[2]}},
                                           PopupCase{"Mover para baixo", 2, {Three[0], Three[2], Three[1]}}),
                         [](const auto &info) { return info.param.downs == 4 ? "Delete" : "MoveDown"; });

TEST_F(ImageSetFixture, ACheckMarkClickedByTheUserMarksTheSetModified) {
    TConsole &c = Start();
    Fill(Three);
    c.Modified = false;
    List().SetChecked(0, false); // the program's own change
    EXPECT_FALSE(c.Modified);
    // Setting the check state directly, as a click on the box does, is the path that counts as the
    // user's change.
    List().item(1)->setCheckState(Qt::Checked); // as a click on the box does
    EXPECT_TRUE(c.Modified);
}

TEST_F(ImageSetFixture, EntriesTheFileCannotHoldAreRefusedWithAMessage) {
    TConsole &c = Start();
    // A bar, a line break or an empty text could not be written as a single "mark|text" line, so
    // each is refused with -1.
    for (const char *bad : {"/home/u/a|b.jpg", "/home/u/a\nb.jpg", "/home/u/a\rb.jpg", ""}) {
        // Each refusal shows an information box, so an OK is queued for every one.
        m_dialogs->Answer(mrOk);
        EXPECT_EQ(c.AddImageSetEntry(bad), -1) << bad;
    }
    ASSERT_EQ(m_dialogs->boxes.size(), 4u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtInformation);
    EXPECT_NE(m_dialogs->boxes[0].text.find("/home/u/a|b.jpg"), std::string::npos);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(c.Modified);
}

TEST_F(ImageSetFixture, PagesKeepTheSelectionWhileTheBrowserIsShown) {
    TConsole &c = Start();
    Fill(Three);
    c.ui->File_Frame->setToolTip("Arquivos e pastas");
    List().SetItemIndex(2);
    // Going to the browser page keeps the selected row in SavedIndex, clears the selection, and
    // puts the sender's tooltip in status panel 1.
    c.Nav_BackEnter(c.ui->File_Frame);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(c.SavedIndex, 2);
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(c.StatusBar->PanelText(1), "Arquivos e pastas");

    // Entering the file list of the frame brings back page 0 and the row saved before.
    c.FileSetFileListEnter(c.ui->FileSet->FileList);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    EXPECT_EQ(List().ItemIndex(), 2);

    // Focus entering a list of the files frame does the same.
    c.BrowserPanelClick(c.ui->BrowserPanel);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(c.ui->FileSet->DirList, &focus);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    EXPECT_EQ(List().ItemIndex(), 2);

    // No selection is kept as -1; an index outside the list selects nothing.
    List().SetItemIndex(-1);
    // With no sender, panel 1 is emptied, and the missing selection is saved as -1.
    c.Nav_BackEnter(nullptr);
    EXPECT_EQ(c.SavedIndex, -1);
    EXPECT_EQ(c.StatusBar->PanelText(1), "");
    c.ImagesPanelClick(c.ui->ImagesPanel);
    EXPECT_EQ(List().ItemIndex(), -1);
    // Index 3 is one past the last row, so restoring it selects nothing.
    c.SavedIndex = 3;
    c.FileSetFileListEnter(nullptr);
    EXPECT_EQ(List().ItemIndex(), -1);
}

TEST_F(ImageSetFixture, FirstEntryIsSelectedWhenTheFilesFrameIsEnteredAfterStart) {
    TConsole &c = Start();
    Fill(Three);
    // SavedIndex starts at 0, so the first row is selected on the first entry to the frame.
    c.FileSetFileListEnter(nullptr);
    EXPECT_EQ(List().ItemIndex(), 0);
}

TEST_F(ImageSetFixture, FilesFrameToggles) {
    TConsole &c = Start();
    const bool before = c.ui->FileSet->isHidden();
    c.File_FrameClick(c.ui->File_Frame);
    EXPECT_EQ(c.ui->FileSet->isHidden(), !before);
    // The menu action toggles the same frame as the toolbar button.
    c.ui->ArquivoPasta->trigger();
    EXPECT_EQ(c.ui->FileSet->isHidden(), before);
}

TEST_F(ImageSetFixture, APartialOpenIsNeverSavedOverTheSetOpenBefore) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", ThreeBytes);
    m_sets.Write("bad.mrl", "1|/home/u/x.jpg\r\n0|/home/u/y.jpg\r\nno bar here\r\n1|/home/u/z.jpg\r\n");
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    const std::string caption = Caption();

    m_dialogs->AnswerFile(m_sets.File("bad.mrl"));
    // The bad line stops the load with two rows in the list, while the name, caption and flag
    // still belong to a.mrl.
    EXPECT_THROW(c.AbrirClick(nullptr), EListError);
    // The list keeps what was read before the bad line; name, caption and
    // flag stay those of the set open before.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"/home/u/x.jpg", true}, {"/home/u/y.jpg", false}}));
    EXPECT_EQ(c.Cfg.FileInUse, m_sets.File("a.mrl"));
    EXPECT_EQ(Caption(), caption);
    EXPECT_FALSE(c.Modified);

    // Save asks for a name instead of writing over the set open before.
    m_dialogs->AnswerFile(std::nullopt);
    // The list no longer matches a.mrl, so Save asks for a name; cancelling it writes nothing.
    c.SalvarClick(nullptr);
    EXPECT_EQ(m_dialogs->fileDialogs.back().title, "Salvar como");
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);
    EXPECT_EQ(m_sets.Read("bad.mrl"), "1|/home/u/x.jpg\r\n0|/home/u/y.jpg\r\nno bar here\r\n1|/home/u/z.jpg\r\n");

    // So does the save of the exit question.
    c.Modified = true;
    m_dialogs->Answer(mrYes);
    m_dialogs->AnswerFile(std::nullopt);
    // Answering yes to the exit question runs the same Save As, cancelled here.
    c.SairClick(nullptr);
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);

    // Once saved under a name of its own, Save writes there again.
    m_dialogs->AnswerFile(m_sets.File("parcial.mrl"));
    c.SalvarClick(nullptr);
    EXPECT_EQ(m_sets.Read("parcial.mrl"), "1|/home/u/x.jpg\r\n0|/home/u/y.jpg\r\n");
    const std::size_t dialogs = m_dialogs->fileDialogs.size();
    c.SalvarClick(nullptr);
    // The set now has a name of its own, so the second Save shows no dialog.
    EXPECT_EQ(m_dialogs->fileDialogs.size(), dialogs);
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);
}

TEST_F(ImageSetFixture, ASuccessfulOpenEndsTheGuard) {
    TConsole &c = Start();
    m_sets.Write("a.mrl", ThreeBytes);
    // The empty second line has no bar, so this Open fails part way.
    m_sets.Write("bad.mrl", "1|/home/u/x.jpg\r\n\r\n");
    m_dialogs->AnswerFile(m_sets.File("bad.mrl"));
    EXPECT_THROW(c.AbrirClick(nullptr), EListError);
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.AbrirClick(nullptr);
    c.SalvarClick(nullptr);
    // The two dialogs are the two Opens; the Save after the good Open needed none.
    EXPECT_EQ(m_dialogs->fileDialogs.size(), 2u) << "Save wrote without a dialog";
    EXPECT_EQ(m_sets.Read("a.mrl"), ThreeBytes);
}

TEST_F(ImageSetFixture, TheSetInUseIsReopenedAtTheNextStart) {
    const std::string path = m_sets.File("colecao.mrl");
    {
        TConsole &c = Start();
        Fill({{"/home/u/Pôr do sol.jpg", true}, {"http://www.example.com/b.jpg", false}, {"/home/u/a.jpg", true}});
        List().SetItemIndex(2);
        // a.jpg moves above the address, so the saved order differs from the order of the rows as
        // added.
        c.MoveDownClick(c.ui->MoveUp);
        m_dialogs->AnswerFile(path);
        c.SalvarClick(nullptr);
        // Closing stores the set in use for the next start.
        EXPECT_TRUE(c.close());
        Application()->ClearTerminated();
    }
    const std::vector<Entry> expected = {
        {"/home/u/Pôr do sol.jpg", true}, {"/home/u/a.jpg", true}, {"http://www.example.com/b.jpg", false}};

    TConsole &c = Start();
    EXPECT_EQ(c.Cfg.FileInUse, path);
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(Caption(), c.FormatCaption(path));
    EXPECT_EQ(m_dialogs->beeps, 0);
    // A load at start leaves the browser page showing, unlike Open, which returns to page 0.
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1) << "loading shows the browser page";

    // The shared reader, as the agent uses it, sees the same set.
    std::vector<Entry> read;
    for (const TImageSetEntry &e : LoadImageSet(path))
        read.push_back({e.Text, e.Checked});
    EXPECT_EQ(read, expected);
    const std::vector<TCheckedImageLine> checked = {{0, "/home/u/Pôr do sol.jpg"}, {1, "/home/u/a.jpg"}};
    // Only the two checked rows are listed, each with its line index and text.
    EXPECT_EQ(CheckedImageLines(ReadImageSetLines(path)), checked);
}

TEST_F(ImageSetFixture, ASetThatCannotBeReadAtStartBeepsAndIsNotOverwritten) {
    const std::string path = m_sets.File("colecao.mrl");
    {
        TConsole &c = Start();
        Fill(Three);
        m_dialogs->AnswerFile(path);
        c.SalvarComoClick(nullptr);
        EXPECT_TRUE(c.close());
        Application()->ClearTerminated();
    }
    // The second line is "0|" with an empty text, so the load keeps only the row before it.
    const std::string damaged = "1|/home/u/b.jpg\r\n0|\r\n1|http://www.example.com/C.jpg\r\n";
    for (const bool missing : {false, true}) {
        if (missing)
            std::filesystem::remove(path);
        else
            m_sets.Write("colecao.mrl", damaged);
        m_console.reset();
        m_dialogs->beeps = 0;
        TConsole &c = Start();
        // At start an unreadable set only beeps; it shows no box.
        EXPECT_EQ(m_dialogs->beeps, 1);
        EXPECT_EQ(c.Cfg.FileInUse, path) << "the name stays for the next start";
        EXPECT_EQ(Caption(), "Muralto");
        EXPECT_EQ(Entries(), missing ? std::vector<Entry>{} : std::vector<Entry>{Three[0]});

        // Neither Save nor the save of Close writes the list over the set.
        c.AddImageSetEntry("/home/u/novo.jpg");
        m_dialogs->AnswerFile(std::nullopt);
        c.SalvarClick(nullptr);
        m_dialogs->Answer(mrOk);
        m_dialogs->AnswerFile(std::nullopt);
        c.FecharClick(nullptr);
        // The dialog log is never cleared, so the counts add up: one Save As before the loop, then
        // two cancelled name dialogs (Save, and the save of Close) in each pass, giving 3 after
        // the damaged pass and 5 after the missing one.
        EXPECT_EQ(m_dialogs->fileDialogs.size(), missing ? 5u : 3u);
        if (missing)
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(m_sets.Read("colecao.mrl"), damaged);
    }
}
