#include "platform/gui/FileDialogColumns.h"

#include "platform/gui/WindowPlacement.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace platform {

TColumnPlan PlanColumns(const TColumnRoom &room) {
    TColumnPlan plan;
    plan.places = std::max(room.places, room.placesNeed);
    const int columns = static_cast<int>(room.columns.size());
    plan.widths.resize(room.columns.size());
    int others = 0;
    for (int i = 1; i < columns; ++i) {
        const TColumnWidth &column = room.columns[static_cast<std::size_t>(i)];
        // The stretching column has all that is left: it asks for its need.
        const int width = i == room.stretching ? column.need : std::max(column.width, column.need);
        plan.widths[static_cast<std::size_t>(i)] = width;
        others += width;
    }
    if (columns == 0) {
        plan.grow = std::clamp(plan.places - room.places, 0, std::max(room.room, 0));
        return plan;
    }
    const TColumnWidth &names = room.columns.front();
    const int namesWanted = std::max(names.width, names.need);
    const int placesGrow = plan.places - room.places;
    plan.grow = std::clamp(namesWanted + others + placesGrow - room.list, 0, std::max(room.room, 0));
    // Where the room runs short the names take the cut (they are shortened
    // in their middle), down to a third of the list.
    const int list = room.list + plan.grow - placesGrow;
    const int namesLeast = std::min(names.width, std::max(list / 3, 0));
    plan.widths.front() = std::clamp(list - others, std::min(namesLeast, namesWanted), namesWanted);
    if (room.stretching == 0)
        plan.widths.front() = namesWanted;
    return plan;
}

namespace {

// The logical index of the last column shown, from left to right; -1 for none.
int LastShown(const QHeaderView &header) {
    for (int visual = header.count() - 1; visual >= 0; --visual)
        if (!header.isSectionHidden(header.logicalIndex(visual)))
            return header.logicalIndex(visual);
    return -1;
}

class TFileDialogColumns : public QObject {
public:
    explicit TFileDialogColumns(QFileDialog &dialog) : QObject(&dialog), m_dialog(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            // Found when the dialog shows: before, a desktop's own dialog may
            // stand in for Qt's (then there is no list).
            if (Attach())
                Fit(true);
        } else if (m_growing && (event->type() == QEvent::Expose || event->type() == QEvent::Move)) {
            // A growth that came while the window manager framed the dialog.
            Schedule();
        }
        return false;
    }

private:
    bool Attach() {
        if (m_view)
            return true;
        m_view = m_dialog.findChild<QTreeView *>("treeView");
        if (!m_view || !m_view->model())
            return false;
        m_places = m_dialog.findChild<QListView *>("sidebar");
        m_splitter = m_dialog.findChild<QSplitter *>("splitter");
        if (QWindow *window = m_dialog.windowHandle())
            window->installEventFilter(this);
        // The contents come in from a thread of Qt's, bit by bit: the columns
        // follow, once per turn of the event loop.
        const QAbstractItemModel *model = m_view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &TFileDialogColumns::Schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &TFileDialogColumns::Schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TFileDialogColumns::Schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &TFileDialogColumns::Schedule);
        // A column or the places sized by hand stay as the user left them
        // (the last column follows the dialog's size, by hand or not).
        connect(m_view->header(), &QHeaderView::sectionResized, this, [this](int column) {
            const bool last = m_view->header()->stretchLastSection() && column == LastShown(*m_view->header());
            if (!m_applying && !last && QGuiApplication::mouseButtons() != Qt::NoButton)
                m_byHand = true;
        });
        if (m_splitter)
            connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_byHand = true; });
        return true;
    }

    void Schedule() {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            Fit(false);
        });
    }

    // showing: called as the dialog shows, before the window system has it.
    void Fit(bool showing) {
        if (m_byHand || !m_view || !m_dialog.isVisible() || !m_view->isVisibleTo(&m_dialog))
            return;
        m_applying = true;
        if (QLayout *layout = m_dialog.layout())
            layout->activate();
        TColumnRoom room = Measure();
        const QMargins frame = FrameMargins(m_dialog);
        room.room = AvailableArea(m_dialog).width() - (m_dialog.width() + frame.left() + frame.right());
        const TColumnPlan plan = PlanColumns(room);
        // A dialog that changes size while the window manager frames it can
        // land where its not yet framed place says: it grows as it shows or
        // once it stands framed.
        m_growing = plan.grow > 0 && !showing && !StandsFramed(m_dialog);
        if (m_growing && m_waits < MaxWaits) {
            // The window system tells of the frame by no event of the dialog's
            // own every time: asked again shortly, for a few seconds at most.
            ++m_waits;
            QTimer::singleShot(WaitStep, this, [this] { Schedule(); });
        }
        if (plan.grow > 0 && !m_growing) {
            const QPoint place = m_dialog.pos() - QPoint(plan.grow / 2, 0);
            m_dialog.resize(m_dialog.width() + plan.grow, m_dialog.height());
            // As it shows, the dialog is then placed over its parent at its
            // new size; later it grows about its middle.
            if (!showing) {
                m_dialog.move(place);
                KeepOnScreen(m_dialog);
            }
            if (QLayout *layout = m_dialog.layout())
                layout->activate();
        }
        if (m_places && m_splitter && m_splitter->count() == 2) {
            QList<int> sizes = m_splitter->sizes();
            const int more = room.placesNeed - sizes[0];
            if (more > 0 && sizes[1] > more) {
                sizes[0] += more;
                sizes[1] -= more;
                m_splitter->setSizes(sizes);
            }
        }
        // The columns in the list's width as it now is.
        room = Measure();
        room.room = 0;
        const TColumnPlan columns = PlanColumns(room);
        for (std::size_t i = 0; i < m_shown.size(); ++i)
            if (static_cast<int>(i) != room.stretching &&
                m_view->header()->sectionSize(m_shown[i]) != columns.widths[i])
                m_view->header()->resizeSection(m_shown[i], columns.widths[i]);
        m_applying = false;
    }

    // The shown columns (the names' first) and the places, as they are and
    // as their texts need them.
    TColumnRoom Measure() {
        TColumnRoom room;
        const QHeaderView *header = m_view->header();
        // What the view's rows (up to the header's precision, from those in
        // sight) need: asked of the view as an item view, where it is public.
        const QAbstractItemView &rows = *m_view;
        m_shown.clear();
        const int last = header->stretchLastSection() ? LastShown(*header) : -1;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int need = std::max(header->sectionSizeHint(i), rows.sizeHintForColumn(i));
            if (i == last)
                room.stretching = static_cast<int>(m_shown.size());
            m_shown.push_back(i);
            room.columns.push_back({header->sectionSize(i), need});
        }
        room.list = m_view->viewport()->width();
        if (m_places) {
            room.places = m_places->width();
            const int frame = 2 * m_places->frameWidth();
            const int bar = m_places->verticalScrollBar()->isVisible() ? m_places->verticalScrollBar()->width() : 0;
            room.placesNeed =
                std::max(static_cast<const QAbstractItemView &>(*m_places).sizeHintForColumn(0), 0) + frame + bar;
        }
        return room;
    }

    QFileDialog &m_dialog;
    QPointer<QTreeView> m_view;
    QPointer<QListView> m_places;
    QPointer<QSplitter> m_splitter;
    std::vector<int> m_shown; // logical indexes of the shown columns
    bool m_scheduled = false;
    bool m_applying = false;
    bool m_growing = false;
    bool m_byHand = false;
    int m_waits = 0;
    static constexpr int WaitStep = 50; // milliseconds
    static constexpr int MaxWaits = 100;
};

} // namespace

void KeepFileDialogColumnsWhole(QFileDialog &dialog) { new TFileDialogColumns(dialog); }

} // namespace platform
