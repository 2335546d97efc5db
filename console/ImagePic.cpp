#include "console/ImagePic.h"

#include "ui_ImagePic.h"

#include "platform/gui/BitBtn.h"
#include "platform/gui/WindowPlacement.h"
#include "platform/picture/Bitmap.h"

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace {

// The toolbar's buttons stay whole however narrow the picture is.
int MinimumClientWidth(const Ui::FormPicture &ui) { return ui.ToolBar->sizeHint().width(); }

} // namespace

TFormPicture::TFormPicture(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::FormPicture>()) {
    ui->setupUi(this);
    // A single border that cannot be resized; system menu and minimize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Btn_1 = ui->Btn_1;
    Btn_2 = ui->Btn_2;
    Btn_3 = ui->Btn_3;
    Image = ui->Image;
    MsgLabel = ui->MsgLabel;
    // As designed: Btn_1 the default button with result OK, Btn_2 Cancel, Btn_3 All.
    Btn_1->setDefault(true);
    Btn_1->SetModalResult(1);
    Btn_2->SetModalResult(2);
    Btn_3->SetKind(platform::TBitBtnKind::bkAll);
    Btn_3->setText(QString::fromUtf8("&Aplicar imagem"));
    SetClientSize(width(), height());
}

TFormPicture::~TFormPicture() = default;

// The designed 30 pixels, taller where the font needs more.
int TFormPicture::ToolBarHeight() const { return std::max(30, ui->ToolBar->sizeHint().height()); }

void TFormPicture::SetClientSize(int width, int height) {
    // The picture's area keeps its proportions and shrinks until the window
    // fits the screen's free area; the toolbar stays whole above it.
    const int toolbar = ToolBarHeight();
    const QSize room = platform::AvailableClientSize(*this) - QSize(0, toolbar);
    const QSize picture = platform::ScaledToFit(QSize(width, std::max(height - toolbar, 0)), room);
    setFixedSize(std::max(picture.width(), MinimumClientWidth(*ui)), picture.height() + toolbar);
    Arrange();
    platform::CentreOnScreen(*this);
}

void TFormPicture::SetOuterHeight(int height) {
    // Frame and title as the window system draws them; the style's idea of
    // them before the window was ever shown.
    int extra = frameGeometry().height() - geometry().height();
    if (extra <= 0 && !testAttribute(Qt::WA_WState_Created))
        extra =
            style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    SetClientSize(width(), height - std::max(extra, 0));
}

void TFormPicture::Arrange() {
    ui->ToolBar->setGeometry(0, 0, width(), ToolBarHeight());
    const QRect below(0, ToolBarHeight(), width(), height() - ToolBarHeight());
    Image->setGeometry(below);
    MsgLabel->setGeometry(below);
}

void TFormPicture::SetPicture(const platform::TBitmap &picture) {
    if (picture.Empty()) {
        Image->clear();
        return;
    }
    const QImage view(picture.ScanLine(0), picture.Width(), picture.Height(),
                      static_cast<qsizetype>(picture.RowBytes()), QImage::Format_BGR888);
    Image->setPixmap(QPixmap::fromImage(view));
}

void TFormPicture::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        for (platform::TBitBtn *button : {Btn_1, Btn_2, Btn_3}) {
            if (button->Cancel() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
