#include "platform/gui/CheckListBox.h"

#include "platform/gui/FixedColours.h"
#include "platform/gui/VirtualKey.h"
#include "platform/gui/WidestRowDelegate.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Alphabetical order of the user's language, letter case ignored, as the
// platform's sorted list boxes compare.
QCollator MakeCollator() {
    // The C locale compares code points, which puts "á" after "z".
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator c(locale);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// The window thread's collator.
const QCollator &Collator() {
    static const QCollator collator = MakeCollator();
    return collator;
}

// The item data that holds a followed item's mark (see Follow).
constexpr int kMarkRole = Qt::UserRole + 1;

int CompareText(const QString &a, const QString &b) { return Collator().compare(a, b); }

bool SameText(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

} // namespace

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows of one size: the view asks one row's size and places the others
    // by arithmetic. The size is the widest text's, so the horizontal scroll
    // extent reaches the end of the longest entry.
    setItemDelegate(new TWidestRowDelegate([this] { return m_widths.Widest(); }, this));
    setUniformItemSizes(true);
    // Laid out in one pass, which rows of one size make quick: a list laid
    // out in batches moves the cursor only over the rows laid out so far
    // (End stops at the last batch's end) and, after a change, searches row
    // by row for the page below.
    setLayoutMode(QListView::SinglePass);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        if (m_quiet == 0)
            emit ClickCheck();
    });
}

QListWidgetItem *TCheckListBox::NewItem(const QString &text, bool checked) const {
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

std::string TCheckListBox::Item(int index) const {
    const QListWidgetItem *it = item(index);
    return it ? it->text().toStdString() : std::string();
}

bool TCheckListBox::Checked(int index) const {
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    if (QListWidgetItem *it = item(index)) {
        ++m_quiet;
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        --m_quiet;
    }
}

int TCheckListBox::Add(const std::string &text) {
    const QString q = QString::fromStdString(text);
    int at = count();
    if (m_sorted) {
        // After the items that sort before or equal to it, found by halving.
        int low = 0;
        while (low < at) {
            const int middle = low + (at - low) / 2;
            if (CompareText(item(middle)->text(), q) <= 0)
                low = middle + 1;
            else
                at = middle;
        }
    }
    const int widest = m_widths.Widest();
    m_widths.Add(TextWidth(q));
    ++m_quiet;
    insertItem(at, NewItem(q, false));
    --m_quiet;
    WidestChangedFrom(widest);
    return at;
}

void TCheckListBox::AddAll(const std::vector<std::pair<std::string, bool>> &items) {
    AddPrepared(PrepareItems(items, false));
}

TCheckListBox::TPreparedItems TCheckListBox::PrepareItems(const std::vector<std::pair<std::string, bool>> &items,
                                                          bool sorted) {
    TPreparedItems prepared;
    prepared.items.reserve(items.size());
    for (const auto &[text, checked] : items)
        prepared.items.emplace_back(QString::fromStdString(text), checked);
    if (sorted) {
        // A collator of this thread's own; each text's sort key is made once.
        const QCollator collator = MakeCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(prepared.items.size());
        for (const auto &item : prepared.items)
            keys.push_back(collator.sortKey(item.first));
        prepared.sortedOrder.resize(prepared.items.size());
        for (std::size_t i = 0; i < prepared.sortedOrder.size(); ++i)
            prepared.sortedOrder[i] = i;
        std::stable_sort(prepared.sortedOrder.begin(), prepared.sortedOrder.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    }
    return prepared;
}

bool TCheckListBox::AddPrepared(const TPreparedItems &prepared, const std::function<void()> &between,
                                std::chrono::milliseconds slice) {
    // Into an empty sorted list the items go in their sorted order at once.
    const bool inSortedOrder = m_sorted && count() == 0 && !prepared.sortedOrder.empty();
    const std::size_t n = prepared.items.size();
    int expected = count();
    const QFontMetricsF metrics(font());
    int widest = m_widths.Widest();
    QElapsedTimer clock;
    clock.start();
    ++m_quiet;
    for (std::size_t k = 0; k < n; ++k) {
        const auto &[text, checked] = prepared.items[inSortedOrder ? prepared.sortedOrder[k] : k];
        m_widths.Add(TextWidthIn(metrics, text));
        addItem(NewItem(text, checked));
        ++expected;
        if (between && k + 1 < n && clock.elapsed() >= slice.count()) {
            --m_quiet;
            WidestChangedFrom(widest);
            widest = m_widths.Widest();
            between();
            if (count() != expected)
                return false;
            ++m_quiet;
            clock.restart();
        }
    }
    --m_quiet;
    WidestChangedFrom(widest);
    // The items already in are in order and sort before the new ones equal to
    // them, as each Add would have placed it.
    if (m_sorted && !inSortedOrder)
        SortItems();
    return true;
}

void TCheckListBox::Delete(int index) {
    if (index < 0 || index >= count())
        return;
    const int widest = m_widths.Widest();
    m_widths.Remove(TextWidth(item(index)->text()));
    ++m_quiet;
    delete takeItem(index);
    --m_quiet;
    WidestChangedFrom(widest);
    // As the platform's list box: no item is selected after a delete.
    SetItemIndex(-1);
}

void TCheckListBox::Clear() {
    m_widths.Clear();
    ++m_quiet;
    clear();
    --m_quiet;
}

int TCheckListBox::TextWidth(const QString &text) const { return TextWidthIn(QFontMetricsF(font()), text); }

void TCheckListBox::WidestChangedFrom(int widest) {
    if (m_widths.Widest() != widest)
        scheduleDelayedItemsLayout();
}

void TCheckListBox::Exchange(int a, int b) {
    QListWidgetItem *x = item(a);
    QListWidgetItem *y = item(b);
    if (!x || !y || a == b)
        return;
    const QString text = x->text();
    const Qt::CheckState state = x->checkState();
    const QVariant mark = x->data(kMarkRole);
    ++m_quiet;
    x->setText(y->text());
    x->setCheckState(y->checkState());
    x->setData(kMarkRole, y->data(kMarkRole));
    y->setText(text);
    y->setCheckState(state);
    y->setData(kMarkRole, mark);
    --m_quiet;
}

int TCheckListBox::IndexOf(const std::string &text) const {
    const QString q = QString::fromStdString(text);
    for (int i = 0; i < count(); ++i)
        if (SameText(item(i)->text(), q))
            return i;
    return -1;
}

std::uint64_t TCheckListBox::Follow(int index) {
    QListWidgetItem *it = item(index);
    if (!it)
        return 0;
    const QVariant existing = it->data(kMarkRole);
    if (existing.isValid())
        return existing.toULongLong();
    ++m_quiet;
    it->setData(kMarkRole, QVariant::fromValue<qulonglong>(++m_lastMark));
    --m_quiet;
    return m_lastMark;
}

int TCheckListBox::FollowedIndex(std::uint64_t mark) const {
    if (mark == 0)
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant held = item(i)->data(kMarkRole);
        if (held.isValid() && held.toULongLong() == mark)
            return i;
    }
    return -1;
}

void TCheckListBox::Unfollow(std::uint64_t mark) {
    if (QListWidgetItem *it = item(FollowedIndex(mark))) {
        ++m_quiet;
        it->setData(kMarkRole, QVariant());
        --m_quiet;
    }
}

int TCheckListBox::ItemIndex() const {
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TCheckListBox::SetItemIndex(int index) {
    if (index >= 0 && index < count()) {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clear();
    }
}

void TCheckListBox::SetSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted)
        SortItems();
}

void TCheckListBox::SortItems() {
    if (count() < 2)
        return;
    // Each text's sort key is made once; the sort then compares keys.
    struct Entry {
        QCollatorSortKey key;
        QString text;
        Qt::CheckState state;
        QVariant mark;
        int from;
    };
    const int selected = ItemIndex();
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        entries.push_back(
            {Collator().sortKey(item(i)->text()), item(i)->text(), item(i)->checkState(), item(i)->data(kMarkRole), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key.compare(b.key) < 0; });
    int newSelected = -1;
    ++m_quiet;
    for (int i = 0; i < count(); ++i) {
        const Entry &e = entries[static_cast<std::size_t>(i)];
        if (e.from != i) {
            item(i)->setText(e.text);
            item(i)->setCheckState(e.state);
            item(i)->setData(kMarkRole, e.mark);
        }
        if (e.from == selected)
            newSelected = i;
    }
    --m_quiet;
    SetItemIndex(newSelected);
}

void TCheckListBox::SetColor(std::uint32_t color) {
    // The text and the check marks are drawn in the text colour, which goes
    // with the fixed background rather than with the desktop's scheme.
    FixBaseColours(*this, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
}

void TCheckListBox::changeEvent(QEvent *event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Every text is measured again in the new font.
        m_widths.Clear();
        for (int i = 0; i < count(); ++i)
            m_widths.Add(TextWidth(item(i)->text()));
        scheduleDelayedItemsLayout();
    }
}

void TCheckListBox::keyPressEvent(QKeyEvent *event) {
    m_ownKeys.Pressed(*event);
    QListWidget::keyPressEvent(event);
}

void TCheckListBox::keyReleaseEvent(QKeyEvent *event) {
    QListWidget::keyReleaseEvent(event);
    if (m_ownKeys.Released(*event))
        emit KeyUp(VirtualKeyFromQt(event->key()));
}

void TCheckListBox::focusOutEvent(QFocusEvent *event) {
    m_ownKeys.Clear();
    QListWidget::focusOutEvent(event);
}

} // namespace platform
