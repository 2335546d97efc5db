#include "shared/Unt_Progress.h"

#include "ui_Unt_Progress.h"

#include "platform/gui/Application.h"
#include "platform/gui/FixedColours.h"
#include "platform/net/IdHTTP.h"
#include "platform/picture/JPEGImage.h"

#include <QCloseEvent>

#include <algorithm>
#include <climits>

TFormProgress *FormProgress = nullptr;
platform::TIdHTTP *HTTPcRef = nullptr;

namespace {

int Clamp(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX)); }

} // namespace

TFormProgress::TFormProgress(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::FormProgress>()) {
    ui->setupUi(this);
    ProgBar = ui->ProgBar;
    Btn_Cancel = ui->Btn_Cancel;
    if (!parent) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // Only the two controls are seen.
        setAttribute(Qt::WA_TranslucentBackground);
        move(5, 5);
    }
    // The caption drawn on the bar's fixed silver reads dark on it. The bar's
    // colours belong to its style sheet, which a palette does not reach.
    ProgBar->setStyleSheet(
        ProgBar->styleSheet() +
        QString(" QProgressBar { color: %1; }").arg(platform::TextColourOn(QColor(192, 192, 192)).name()));
    // The bar's caption takes a line of the desktop's font: where a larger
    // font needs more than the designed height, the bar and the strip grow by
    // what it lacks (never below their designed sizes).
    const int lacking = ProgBar->fontMetrics().height() + 2 - ProgBar->height();
    if (lacking > 0) {
        ProgBar->resize(ProgBar->width(), ProgBar->height() + lacking);
        setFixedSize(width(), height() + lacking);
    }
    ProgBar->setMinimum(0);
    ProgBar->setMaximum(0);
    connect(Btn_Cancel, &QToolButton::clicked, this,
            [this] { platform::Guarded(Btn_Cancel, [&] { Btn_CancelClick(Btn_Cancel); }); });
    if (!FormProgress)
        FormProgress = this;
}

TFormProgress::~TFormProgress() {
    if (FormProgress == this)
        FormProgress = nullptr;
}

void TFormProgress::Btn_CancelClick(QObject *) {
    if (HTTPcRef)
        HTTPcRef->Disconnect();
    // A picture being decoded after its download is given up too.
    platform::CancelPictureDecoding();
    close();
}

void TFormProgress::SetMax(std::int64_t max) { ProgBar->setMaximum(Clamp(max)); }
std::int64_t TFormProgress::Max() const { return ProgBar->maximum(); }
void TFormProgress::SetPosition(std::int64_t position) {
    ProgBar->setValue(std::min(Clamp(position), ProgBar->maximum()));
}
std::int64_t TFormProgress::Position() const { return ProgBar->value(); }

void TFormProgress::Dock(QWidget *parent, int left, int top) {
    if (parentWidget() != parent) {
        // A child shows with its parent unless it was hidden: a hidden window
        // stays hidden where it is docked.
        const bool hidden = isHidden();
        setParent(parent);
        setVisible(!hidden);
    }
    move(left, top);
    raise();
}

void TFormProgress::Float(int left, int top, bool transparent) {
    const bool hidden = isHidden();
    if (parentWidget())
        setParent(nullptr);
    // A window freed from its parent loses its tool flag: it is set again, so
    // the window stays out of the taskbar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, transparent);
    move(left, top);
    setVisible(!hidden);
}

void TFormProgress::closeEvent(QCloseEvent *event) {
    event->accept();
    hide();
}
