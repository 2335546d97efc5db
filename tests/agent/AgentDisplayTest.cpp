/*
 * Tests the texts the agent's main window shows. ShortenPathForDisplay is tested on its own.
 * Through AgentTestBase, the tests cover the labels UpdateDisplay fills from Cfg, the picture
 * field's text and scroll position, the tray icon's hint and tool tip, and the priority label read
 * at start-up. Most tests store an image set and settings, start the form, change Cfg fields and
 * call UpdateDisplay before reading the widgets. Values outside a label's known cases leave its
 * previous text. Keys and wheel turns over the picture field change nothing, while a choice from
 * the opened list still does.
 */
#include "tests/agent/AgentTestBase.h"

#include "agent/DisplayText.h"

#include "ui_MainService.h"

#include "platform/DateTime.h"

#include <QLineEdit>
#include <QTextDocument>
#include <QWheelEvent>

using namespace platform;

TEST(ShortenPathForDisplay, Cases) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A 36-character path keeps its whole tail and only loses the leading drive letter:
    // C:\Fotos\praia.jpg becomes ...:\Fotos\praia.jpg. From 37 characters on, only the part after
    // the last backslash or slash is kept, so a trailing separator leaves just the dots. A
    // 40-character string with no separator is kept whole. Paths that start with / or : keep their
    // first character.
    const Case cases[] = {
        {"C:\\Fotos\\praia.jpg", "...:\\Fotos\\praia.jpg"},
        {"C:\\Meus documentos\\Imagens\\praia.jpg", "...:\\Meus documentos\\Imagens\\praia.jpg"}, // 36: not cut
        {"C:\\Meus documentos\\Imagens\\praias.jpg", "...praias.jpg"},                            // 37
        {"http://www.muralto.example/fotos/2024/praia.jpg", "...praia.jpg"},
        {"C:\\Meus documentos\\Imagens\\pasta\\fim\\", "..."},
        {"/home/usuario/Imagens/ferias/2024/praia.jpg", "...praia.jpg"},
        {"/home/u/praia.jpg", ".../home/u/praia.jpg"},
        {std::string(40, 'a'), "..." + std::string(40, 'a')},
        {"", "..."},
        {":\\x.jpg", "...:\\x.jpg"},
        // Characters, not bytes: 36 accented letters are not cut.
        {"/" +
             [] {
                 // 35 two-byte letters after the slash give 36 characters but 71 bytes. The
                 // expected result is uncut, so the length limit counts characters.
                 std::string s;
                 for (int i = 0; i < 35; ++i)
                     s += "é";
                 return s;
             }(),
         ".../" +
             [] {
                 std::string s;
                 for (int i = 0; i < 35; ++i)
                     s += "é";
                 return s;
             }()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortenPathForDisplay(c.in), c.out) << c.in;
}

namespace {

class AgentDisplayTest : public AgentTestBase {
protected:
    // A two-entry set whose first path has 37 characters, so the display cuts it to its file name.
    // ImagesAvailable therefore shows 2.
    TMainForm &StartWithSet() {
        StoreImageSet("1|C:\\Meus documentos\\Imagens\\praias.jpg\r\n1|/a.jpg\r\n");
        return Start();
    }
    std::string Text(QLabel *label) { return label->text().toStdString(); }
};

} // namespace

TEST_F(AgentDisplayTest, ScheduleOrderAndConnectionTexts) {
    TMainForm &f = StartWithSet();
    struct Case {
        int value;
        std::string text; // empty: the label keeps what it showed
    };
    // The values 5 and -1 fall outside the known types. Each label is set to "before" first, so a
    // kept text can be told apart from a cleared one.
    const Case connections[] = {{0, "Sem conexão."},
                                {1, "DialUp (56.6Kbps)."},
                                {2, "Rede  (10 Mb)."},
                                {3, "Proxy  (56.6Kbps)."},
                                {4, "Hight Speed (256Kbps +)"},
                                {5, ""},
                                {-1, ""}};
    for (const Case &c : connections) {
        f.ui->ConType->setText("before");
        f.Cfg.ConType = c.value;
        f.UpdateDisplay();
        EXPECT_EQ(Text(f.ui->ConType), c.text.empty() ? "before" : c.text) << c.value;
    }
    // TimeLenght fills the every-N-hours text, so Action 2 with 3 shows "A cada 3 hora(s).".
    f.Cfg.TimeLenght = 3;
    const Case schedules[] = {{0, "Ao inciar."},
                              {1, "Diariamente."},
                              {2, "A cada 3 hora(s)."},
                              {3, "A cada semana."},
                              {4, "A cada conexão."},
                              {5, ""},
                              {-2, ""}};
    for (const Case &c : schedules) {
        f.ui->Atualization->setText("before");
        f.Cfg.Action = c.value;
        f.UpdateDisplay();
        EXPECT_EQ(Text(f.ui->Atualization), c.text.empty() ? "before" : c.text) << c.value;
    }
    const Case orders[] = {{0, "Sequencial."}, {1, "Aleatória."}, {2, ""}};
    for (const Case &c : orders) {
        f.ui->Order->setText("before");
        f.Cfg.Order = c.value;
        f.UpdateDisplay();
        EXPECT_EQ(Text(f.ui->Order), c.text.empty() ? "before" : c.text) << c.value;
    }
    // The last-apply time is shown as day/month/year, then "às", then the time.
    f.Cfg.LastAplly = EncodeDateTime({2024, 3, 5, 13, 45, 10, 0});
    f.UpdateDisplay();
    EXPECT_EQ(Text(f.ui->LastUpdate), "05/03/2024 às 13:45:10");
    EXPECT_EQ(Text(f.ui->ImagesAvailable), "2");
}

TEST_F(AgentDisplayTest, CurrentPictureOfTheSet) {
    TMainForm &f = StartWithSet();
    // CurrentIMG matches the set's first entry despite letter case. The field shows the position
    // plus one, [3] for 2, and then the cut path spelled as in CurrentIMG, while the tray hint
    // carries the full path.
    f.Cfg.CurrentIMG = "c:\\meus documentos\\imagens\\PRAIAS.jpg"; // letter case ignored
    f.Cfg.CurrentImgPos = 2;
    f.Cfg.FileInUse = "/home/usuario/colecoes/minha colecao de fotos.mrl";
    f.UpdateDisplay();
    EXPECT_EQ(f.ui->WallpaperList->Text(), "[3]...PRAIAS.jpg");
    EXPECT_EQ(f.TrayIcon->Hint(), "Arquivo em uso c:\\meus documentos\\imagens\\PRAIAS.jpg.");
    EXPECT_EQ(Text(f.ui->FileInUse), "...minha colecao de fotos.mrl");
    EXPECT_EQ(f.ui->WallpaperList->Count(), 2) << "only the edit text changes";
}

TEST_F(AgentDisplayTest, ThePictureFieldShowsItsPositionAtEveryFontSize) {
    // Twelve entries; the current one, the last, has a long name.
    std::string set;
    // Eleven short entries and a long one at position 11, which shows as [12]. Action 5 keeps any
    // schedule from changing the picture while the test runs.
    for (int i = 1; i < 12; ++i)
        set += "1|/p/" + std::to_string(i) + ".jpg\r\n";
    const std::string last = "/home/usuario/Imagens/ferias/um nome de arquivo muito comprido para o campo.jpg";
    set += "1|" + last + "\r\n";
    StoreImageSet(set);
    Store([&](TRegistry &r) {
        r.WriteString("cfg_CurrentIMG", last);
        r.WriteInteger("cfg_CurrentImgPos", 11);
        r.WriteInteger("cfg_Action", 5);
    });
    const QFont before = QApplication::font();
    for (const int points : {9, 10, 11}) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        TMainForm &f = Start();
        f.show();
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        QLineEdit &edit = *f.ui->WallpaperList->lineEdit();
        ASSERT_EQ(f.ui->WallpaperList->Text(), "[12]...um nome de arquivo muito comprido para o campo.jpg");
        // The text must be wider than the field, or the scroll checks below would prove nothing.
        ASSERT_GT(edit.fontMetrics().horizontalAdvance(edit.text()), edit.width())
            << points << " pt: the text fits, nothing to see";
        // The first character the field shows (as it paints itself, which
        // is when it places its text) is the text's first.
        const auto firstShown = [&edit] {
            // grab() makes the field paint, which places its text, before the character under a
            // point just inside the left edge is read.
            edit.grab();
            return edit.cursorPositionAt(QPoint(2, edit.height() / 2));
        };
        EXPECT_EQ(firstShown(), 0) << points << " pt";
        // Tab into the field, End (which shows the text's end) and Tab out
        // of it again: the beginning shows again.
        for (int i = 0; i < 10 && !f.ui->WallpaperList->hasFocus(); ++i)
            TypeKey(f, Qt::Key_Tab);
        ASSERT_TRUE(f.ui->WallpaperList->hasFocus());
        TypeKey(f, Qt::Key_End);
        ASSERT_GT(firstShown(), 0) << points << " pt: End shows the beginning";
        TypeKey(f, Qt::Key_Tab);
        ASSERT_FALSE(f.ui->WallpaperList->hasFocus());
        EXPECT_EQ(firstShown(), 0) << points << " pt, after the focus left";
        f.hide();
        // The form is rebuilt for each font size, so each pass starts from a fresh layout.
        m_form.reset();
    }
    // Restores the application font so later tests see the original size.
    QApplication::setFont(before);
}

TEST_F(AgentDisplayTest, ArrowKeysAndTheWheelOverThePictureFieldChangeNothing) {
    StoreImageSet("1|/p/a.jpg\r\n1|/p/b.jpg\r\n1|/p/c.jpg\r\n");
    Store([](TRegistry &r) {
        r.WriteString("cfg_CurrentIMG", "/p/b.jpg");
        r.WriteInteger("cfg_CurrentImgPos", 1);
        // No schedule rule: nothing changes the picture meanwhile.
        r.WriteInteger("cfg_Action", 5);
    });
    TMainForm &f = Start();
    TComboBox &field = *f.ui->WallpaperList;
    f.show();
    f.activateWindow();
    field.setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(field.Text(), "[2].../p/b.jpg");
    ASSERT_EQ(field.ItemIndex(), 1);
    int closeUps = 0;
    field.SetOnCloseUp([&] { ++closeUps; });
    // Keys typed into the window, its picture field focused.
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        TypeKey(f, key);
        EXPECT_EQ(field.Text(), "[2].../p/b.jpg") << "key " << key;
        EXPECT_EQ(field.ItemIndex(), 1) << "key " << key;
    }
    // The wheel turned over the field, both ways.
    const QPoint over = field.mapTo(&f, field.rect().center());
    for (const int delta : {-120, 120, 120}) {
        // Sent to the window at the field's centre, once down and twice up. None of the turns may
        // move the selection.
        QWheelEvent wheel(over, f.mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.windowHandle(), &wheel);
        QCoreApplication::processEvents();
        EXPECT_EQ(field.Text(), "[2].../p/b.jpg") << "wheel " << delta;
        EXPECT_EQ(field.ItemIndex(), 1) << "wheel " << delta;
    }
    // No close-up fired and no image was requested. UseTheList, a choice made in the opened list,
    // is what fires one close-up and sets ChosenIndex.
    EXPECT_EQ(closeUps, 0);
    EXPECT_TRUE(RequestedImage.empty());
    EXPECT_EQ(f.Cfg.CurrentIMG, "/p/b.jpg");
    // A choice in the opened list still changes the picture.
    UseTheList(f, 2);
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(field.ChosenIndex(), 2);
}

TEST_F(AgentDisplayTest, TrayHintIsAPlainToolTipThatBreaksNowhere) {
    TMainForm &f = StartWithSet();
    f.Cfg.CurrentIMG = "C:\\Meus documentos\\Imagens\\praias.jpg";
    f.UpdateDisplay();
    // Shown as plain text, which a tool tip breaks only at the text's own
    // line breaks: never inside the path.
    EXPECT_EQ(f.TrayIcon->ToolTip(),
              QString::fromStdString("Arquivo em uso C:\\Meus documentos\\Imagens\\praias.jpg."));
    // The tool tip is plain text, so it breaks only at its own line breaks and never inside the
    // path.
    EXPECT_FALSE(Qt::mightBeRichText(f.TrayIcon->ToolTip()));

    // A theme name that looks like markup is still shown as it is.
    f.Cfg.CurrentIMG = "x";
    f.Cfg.Theme = "<b>Natureza</b>";
    f.UpdateDisplay();
    QTextDocument shown;
    // Parsing the tool tip as HTML gives back the tags as text, so the theme name's markup is
    // escaped and not rendered.
    shown.setHtml(f.TrayIcon->ToolTip());
    EXPECT_EQ(shown.toPlainText(), "Tema em uso :  <b>Natureza</b>.");
}

TEST_F(AgentDisplayTest, ThemePictureOrUnknownPicture) {
    TMainForm &f = StartWithSet();
    // A picture not in the set switches to the theme. The caption changes, and the theme name
    // fills both the file label and the picture field.
    f.Cfg.CurrentIMG = "http://www.muralto.example/tema/x.jpg";
    f.Cfg.Theme = "Natureza";
    f.UpdateDisplay();
    EXPECT_EQ(Text(f.ui->Lbl_FileUse), "Tema em uso : ");
    EXPECT_EQ(f.TrayIcon->Hint(), "Tema em uso :  Natureza.");
    EXPECT_EQ(Text(f.ui->FileInUse), "Natureza");
    EXPECT_EQ(f.ui->WallpaperList->Text(), "Natureza");

    f.Cfg.Theme.clear();
    f.UpdateDisplay();
    EXPECT_EQ(Text(f.ui->FileInUse), "");
    EXPECT_EQ(f.ui->WallpaperList->Text(), "");
    // With an empty theme the fields go empty, and the hint keeps both spaces before the period.
    EXPECT_EQ(f.TrayIcon->Hint(), "Tema em uso :  .");
}

TEST_F(AgentDisplayTest, PositionAtTheLimitShowsWithoutOverflow) {
    TMainForm &f = StartWithSet();
    f.Cfg.CurrentIMG = "/a.jpg";
    // The int maximum shows as [2147483648], so the position plus one is formed without int
    // overflow.
    f.Cfg.CurrentImgPos = 2147483647;
    f.UpdateDisplay();
    EXPECT_EQ(f.ui->WallpaperList->Text(), "[2147483648].../a.jpg");
}

TEST_F(AgentDisplayTest, PriorityLabel) {
    struct Case {
        int stored;
        std::string text;
    };
    // Stored values 0 to 3 map to the four names, and 4 falls outside and shows N/D.
    const Case cases[] = {{0, "Baixa"}, {1, "Média"}, {2, "Normal"}, {3, "Alta"}, {4, "N/D"}};
    for (const Case &c : cases) {
        // A separate config home for each case, so one case's stored priority does not carry into
        // the next start.
        testing_support::ScopedConfigHome home;
        Store([&](TRegistry &r) { r.WriteInteger("cfg_Priority", c.stored); });
        TMainForm &f = StartWithSet();
        EXPECT_EQ(Text(f.ui->DownPriority), c.text) << c.stored;
        m_form.reset();
    }
}
