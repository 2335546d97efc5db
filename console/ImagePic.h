#pragma once
// The preview window `FormPicture`: a toolbar with three bitmap buttons over
// the picture, which is stretched to the whole area below it. The preview
// (MainPreview.cpp) sets the buttons, the size and the caption for each use.

#include <QDialog>

#include <memory>

namespace Ui {
class FormPicture;
}
namespace platform {
class TBitBtn;
class TBitmap;
} // namespace platform
class QLabel;

class TFormPicture : public QDialog {
    Q_OBJECT
public:
    explicit TFormPicture(QWidget *parent = nullptr);
    ~TFormPicture() override;

    // The height of the toolbar.
    int ToolBarHeight() const;
    // The client area (the window without frame and title).
    void SetClientSize(int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    // The window's outer height, frame and title included.
    void SetOuterHeight(int height);

    // The picture that `Image` shows.
    void SetPicture(const platform::TBitmap &picture);

    std::unique_ptr<Ui::FormPicture> ui;
    platform::TBitBtn *Btn_1 = nullptr;
    platform::TBitBtn *Btn_2 = nullptr;
    platform::TBitBtn *Btn_3 = nullptr;
    QLabel *Image = nullptr;
    QLabel *MsgLabel = nullptr;

protected:
    // Escape presses the window's cancel button when it has one; else nothing.
    // The close box ends the window without a result.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Arrange();
};
