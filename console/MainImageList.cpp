/*
 * Edits the image set held in the check list and switches between the list page (index 0) and the
 * browser page (index 1). SetUpImageSet colours the list, limits the files frame to pictures,
 * sizes the splitter, builds the shared context menu and routes each menu item, button and key
 * through Guarded to its handler. Check marks, deletes and sorting set Modified; moves do not.
 * Nav_BackEnter saves the list's selection in SavedIndex and clears it, and FileSetFileListEnter
 * puts it back when the list page returns.
 */
#include "console/Main.h"

#include "ui_Main.h"

#include "platform/gui/Application.h"
#include "platform/gui/VirtualKey.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

// Editing the image set in its check list (check marks, delete, move, sort),
// the switching between the list and browser pages, and the files frame.

using namespace platform;

namespace {

// The check list's light yellow in the 0x00BBGGRR form that
// TCheckListBox::SetColor takes: red 255, green 255, blue 210.
constexpr std::uint32_t CheckListColor = 13828095;
// Least width of the files frame in the splitter.
constexpr int FileSetWidth = 220;
const char *const PictureMask = "*.bmp;*.jpg;*.jpeg";

// The control's tooltip, whether it is a widget or an action; any other object, or null, gives an
// empty text.
std::string HintOf(const QObject *control) {
    if (const auto *widget = qobject_cast<const QWidget *>(control))
        return widget->toolTip().toStdString();
    if (const auto *action = qobject_cast<const QAction *>(control))
        return action->toolTip().toStdString();
    return {};
}

} // namespace

void TConsole::SetUpImageSet() {
    ui->CheckList->SetColor(CheckListColor);
    ui->FileSet->FileList->SetMask(PictureMask);
    // The files frame's designed width, wider where its drive names need it
    // (larger fonts), up to a third of the window.
    const int fileSetWidth = std::max(FileSetWidth, std::min(ui->FileSet->sizeHint().width(), width() / 3));
    // Worked case: a window 900 wide whose frame wants 260 gives max(220, min(260, 300)) = 260, so
    // the splitter splits 260 and 640.
    ui->Splitter->setSizes({fileSetWidth, width() - fileSetWidth});

    // One menu, owned by the window, serves both the check list and the notebook.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    PopupMenu->addActions({ui->MoveUp, ui->MoveDown, ui->ItemPreview, ui->ItemDelete, ui->ListSort, ui->ImageApplly});
    PopupMenu->addSeparator();
    PopupMenu->addAction(ui->ShareImage);
    for (QWidget *owner : {static_cast<QWidget *>(ui->CheckList), static_cast<QWidget *>(ui->Notebook)}) {
        // With this policy the widget emits customContextMenuRequested with a point in its own
        // coordinates, which must be mapped to the screen before popup.
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint &at) { PopupMenu->popup(owner->mapToGlobal(at)); });
    }

    // Each handler runs guarded, so what it raises reaches the exception handler.
    const auto bind = [this](auto *source, auto signal, void (TConsole::*handler)(QObject *)) {
        connect(source, signal, this, [this, source, handler] { Guarded(source, [&] { (this->*handler)(source); }); });
    };
    bind(ui->Novo, &QAction::triggered, &TConsole::NovoClick);
    bind(ui->File_New, &QToolButton::clicked, &TConsole::NovoClick);
    bind(ui->Abrir, &QAction::triggered, &TConsole::AbrirClick);
    bind(ui->File_Open, &QToolButton::clicked, &TConsole::AbrirClick);
    bind(ui->Salvar, &QAction::triggered, &TConsole::SalvarClick);
    bind(ui->File_Save, &QToolButton::clicked, &TConsole::SalvarClick);
    bind(ui->SalvarComo, &QAction::triggered, &TConsole::SalvarComoClick);
    bind(ui->Fechar, &QAction::triggered, &TConsole::FecharClick);
    bind(ui->File_Close, &QToolButton::clicked, &TConsole::FecharClick);
    bind(ui->ArquivoPasta, &QAction::triggered, &TConsole::File_FrameClick);
    bind(ui->File_Frame, &QToolButton::clicked, &TConsole::File_FrameClick);
    // Both move items share one handler, which picks the direction from the sender's Tag property.
    bind(ui->MoveUp, &QAction::triggered, &TConsole::MoveDownClick);
    bind(ui->MoveDown, &QAction::triggered, &TConsole::MoveDownClick);
    bind(ui->ItemDelete, &QAction::triggered, &TConsole::ItemDeleteClick);
    bind(ui->ListSort, &QAction::triggered, &TConsole::ListSortClick);
    bind(ui->ItemPreview, &QAction::triggered, &TConsole::ItemPreviewClick);
    bind(ui->ShareImage, &QAction::triggered, &TConsole::ShareImageClick);
    bind(ui->ImagesPanel, &QAction::triggered, &TConsole::ImagesPanelClick);
    bind(ui->BrowserPanel, &QAction::triggered, &TConsole::BrowserPanelClick);
    bind(ui->CheckList, &TCheckListBox::ClickCheck, &TConsole::CheckListClickCheck);
    // Double-click in either list reaches one handler; the sender tells it which list.
    bind(ui->CheckList, &QListWidget::itemDoubleClicked, &TConsole::Frame_FileSet1FileListDblClick);
    bind(ui->FileSet->FileList, &QListWidget::itemDoubleClicked, &TConsole::Frame_FileSet1FileListDblClick);

    connect(ui->CheckList, &TCheckListBox::KeyUp, this,
            [this](int key) { Guarded(ui->CheckList, [&] { CheckListKeyUp(ui->CheckList, key); }); });
    connect(ui->FileSet->FileList, &TFileListBox::KeyUp, this, [this](int key) {
        Guarded(ui->FileSet->FileList, [&] { FileSetFileListKeyUp(ui->FileSet->FileList, key); });
    });
    connect(ui->FileSet, &TFrame_FileSet::ListEnter, this,
            [this](QObject *list) { Guarded(list, [&] { FileSetFileListEnter(list); }); });
}

void TConsole::CheckListClickCheck(QObject *) { Modified = true; }

void TConsole::CheckListKeyUp(QObject *, int key) {
    switch (key) {
    // Enter does what a double-click does.
    case VK_RETURN: Frame_FileSet1FileListDblClick(ui->CheckList); break;
    case VK_DELETE:
        // ItemIndex is -1 with no selection; then nothing is deleted and Modified stays as it was.
        if (ui->CheckList->ItemIndex() >= 0) {
            ui->CheckList->Delete(ui->CheckList->ItemIndex());
            Modified = true;
        }
        break;
    default: break;
    }
}

// The Delete key's path, so the menu item and the key keep one rule.
void TConsole::ItemDeleteClick(QObject *sender) { CheckListKeyUp(sender, VK_DELETE); }

void TConsole::MoveDownClick(QObject *sender) {
    // Moving changes the order that Save writes but does not mark the set modified.
    TCheckListBox *list = ui->CheckList;
    const int index = list->ItemIndex();
    // Tag 1 moves down; any other tag moves up. With 5 entries, index 4 cannot go down (4 < 4
    // fails) and index 0 cannot go up. The selection follows the moved entry.
    if (sender && sender->property("Tag").toInt() == 1) {
        if (index >= 0 && index < list->Count() - 1) {
            list->Exchange(index, index + 1);
            list->SetItemIndex(index + 1);
        }
    } else if (index > 0) {
        list->Exchange(index, index - 1);
        list->SetItemIndex(index - 1);
    }
}

void TConsole::ListSortClick(QObject *) {
    // Modified is set even when the list was already in order.
    ui->CheckList->SetSorted(true);
    Modified = true;
}

void TConsole::FileSetFileListKeyUp(QObject *, int key) {
    if (key == VK_RETURN)
        Frame_FileSet1FileListDblClick(ui->FileSet->FileList);
}

// Shows the frame when hidden and hides it when shown.
void TConsole::File_FrameClick(QObject *) { ui->FileSet->setVisible(ui->FileSet->isHidden()); }

void TConsole::FileSetFileListEnter(QObject *) {
    ui->Notebook->setCurrentIndex(0);
    // Restores the selection that Nav_BackEnter saved on leaving the list.
    ui->CheckList->SetItemIndex(SavedIndex);
}

void TConsole::ImagesPanelClick(QObject *sender) { FileSetFileListEnter(sender); }

void TConsole::Nav_BackEnter(QObject *sender) {
    ui->Notebook->setCurrentIndex(1);
    // Read before the selection is cleared below; the other way round, SavedIndex would always be
    // -1.
    SavedIndex = ui->CheckList->ItemIndex();
    StatusBar->SetPanelText(1, HintOf(sender));
    // With no entry selected, Apply takes the browser's address box.
    ui->CheckList->SetItemIndex(-1);
}

void TConsole::BrowserPanelClick(QObject *) {
    // The address box as sender puts its tooltip into the status bar.
    Nav_BackEnter(findChild<QObject *>("Nav_Url"));
    // Chosen by the user: the engine starts also when the page was already
    // showing without it.
    BrowserPageChosen();
}
