#include "shared/Unt_About.h"

#include "ui_Unt_About.h"

#include "shared/ShareMisc.h"

#include "platform/desktop/ShellOpen.h"
#include "platform/gui/Application.h"
#include "platform/gui/FixedColours.h"
#include "platform/gui/PlainText.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AboutBox>()) {
    ui->setupUi(this);
    // The box is white by design: its texts are dark on it under any colour
    // scheme (the links and the product name keep their own colours). The
    // box's colours belong to its style sheet, which a palette does not reach.
    setStyleSheet(styleSheet() +
                  QString(" QDialog#AboutBox QLabel { color: %1; }").arg(platform::TextColourOn(Qt::white).name()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The close action is "free": the box goes when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->MailDress->installEventFilter(this);
    ui->SiteDress->installEventFilter(this);
    connect(ui->OKButton, &QPushButton::clicked, this,
            [this] { platform::Guarded(ui->OKButton, [&] { OKButtonClick(ui->OKButton); }); });
    FormCreate(this);
    // The product name's two copies are as tall as their font draws it.
    for (QLabel *name : {ui->ProductNameBack, ui->ProductNameCover})
        name->resize(name->size().expandedTo(name->sizeHint()));
    // Its designed size, larger where the texts need it, centred on the screen.
    platform::KeepFixedSize(*this, QSize(420, 246), platform::TCentre::Screen);
}

TAboutBox::~TAboutBox() {
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::FormCreate(QObject *) {
    const QIcon icon = QApplication::windowIcon();
    // Taken from the icon's size nearest to the picture's 41 pixels at the
    // screen's pixel ratio, so it stays sharp on a scaled screen.
    if (!icon.isNull())
        ui->ProgramIcon->setPixmap(icon.pixmap(QSize(41, 41), devicePixelRatioF()));
    const platform::TApplication *app = platform::Application();
    const QString title = QString::fromStdString(app ? app->Title() : std::string());
    ui->ProductNameBack->setText(title);
    ui->ProductNameCover->setText(title);
    platform::SetPlainText(ui->Version, FileDescriptor.FileVersion);
}

void TAboutBox::OKButtonClick(QObject *) { accept(); }

void TAboutBox::MailDressClick(QObject *) { platform::ShellOpen("mailto:" + ui->MailDress->text().toStdString()); }

void TAboutBox::SiteDressClick(QObject *) { platform::ShellOpen(ui->SiteDress->text().toStdString()); }

void TAboutBox::SetCaption(const std::string &text) { setWindowTitle(QString::fromStdString(text)); }
void TAboutBox::SetMailDress(const std::string &address) { platform::SetPlainText(ui->MailDress, address); }
void TAboutBox::SetSiteDress(const std::string &address) { platform::SetPlainText(ui->SiteDress, address); }
void TAboutBox::SetCopyright(const std::string &text) { platform::SetPlainText(ui->Copyright, text); }

bool TAboutBox::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->MailDress)
            platform::Guarded(watched, [&] { MailDressClick(watched); });
        else if (watched == ui->SiteDress)
            platform::Guarded(watched, [&] { SiteDressClick(watched); });
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
