#pragma once
// The download-progress window: a borderless strip with a progress bar and a
// cancel button that stops the main form's running HTTP transfer. Created once
// after the main form and hidden at first; closing only hides it. The main
// form docks it into its status bar for the picture downloads.

#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class FormProgress;
}
namespace platform {
class TIdHTTP;
}
class QProgressBar;
class QToolButton;

class TFormProgress : public QWidget {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget *parent = nullptr);
    ~TFormProgress() override;

    // Handlers.
    void Btn_CancelClick(QObject *sender);

    // The bar's maximum and value (a total of 0 means none was announced).
    void SetMax(std::int64_t max);
    std::int64_t Max() const;
    void SetPosition(std::int64_t position);
    std::int64_t Position() const;

    // Makes the window a child of parent at (left, top).
    void Dock(QWidget *parent, int left, int top);
    // Makes the window a free window on the desktop at (left, top), with or
    // without its transparent colour; its visibility stays as it was.
    void Float(int left, int top, bool transparent);

    std::unique_ptr<Ui::FormProgress> ui;
    QProgressBar *ProgBar = nullptr;
    QToolButton *Btn_Cancel = nullptr;

protected:
    // The close action is "hide".
    void closeEvent(QCloseEvent *event) override;
};

// The window, once the program block created it.
extern TFormProgress *FormProgress;
// The HTTP client the cancel button disconnects: the main form's, set by its
// creation handler before any transfer can start.
extern platform::TIdHTTP *HTTPcRef;
