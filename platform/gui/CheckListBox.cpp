#include "platform/gui/CheckListBox.h"

#include "platform/gui/VirtualKey.h"

#include <QCollator>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Alphabetical order of the user's language, letter case ignored, as the
// platform's sorted list boxes compare.
const QCollator &Collator() {
    static const QCollator collator = [] {
        // The C locale compares code points, which puts "á" after "z".
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int CompareText(const QString &a, const QString &b) { return Collator().compare(a, b); }

bool SameText(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

} // namespace

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    ++m_quiet;
    insertItem(at, NewItem(q, false));
    --m_quiet;
    return at;
}

void TCheckListBox::AddAll(const std::vector<std::pair<std::string, bool>> &items) {
    ++m_quiet;
    for (const auto &[text, checked] : items)
        addItem(NewItem(QString::fromStdString(text), checked));
    --m_quiet;
    // The items already in are in order and sort before the new ones equal to
    // them, as each Add would have placed it.
    if (m_sorted)
        SortItems();
}

void TCheckListBox::Delete(int index) {
    if (index < 0 || index >= count())
        return;
    ++m_quiet;
    delete takeItem(index);
    --m_quiet;
    // As the platform's list box: no item is selected after a delete.
    SetItemIndex(-1);
}

void TCheckListBox::Clear() {
    ++m_quiet;
    clear();
    --m_quiet;
}

void TCheckListBox::Exchange(int a, int b) {
    QListWidgetItem *x = item(a);
    QListWidgetItem *y = item(b);
    if (!x || !y || a == b)
        return;
    const QString text = x->text();
    const Qt::CheckState state = x->checkState();
    ++m_quiet;
    x->setText(y->text());
    x->setCheckState(y->checkState());
    y->setText(text);
    y->setCheckState(state);
    --m_quiet;
}

int TCheckListBox::IndexOf(const std::string &text) const {
    const QString q = QString::fromStdString(text);
    for (int i = 0; i < count(); ++i)
        if (SameText(item(i)->text(), q))
            return i;
    return -1;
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
        int from;
    };
    const int selected = ItemIndex();
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        entries.push_back({Collator().sortKey(item(i)->text()), item(i)->text(), item(i)->checkState(), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key.compare(b.key) < 0; });
    int newSelected = -1;
    ++m_quiet;
    for (int i = 0; i < count(); ++i) {
        const Entry &e = entries[static_cast<std::size_t>(i)];
        if (e.from != i) {
            item(i)->setText(e.text);
            item(i)->setCheckState(e.state);
        }
        if (e.from == selected)
            newSelected = i;
    }
    --m_quiet;
    SetItemIndex(newSelected);
}

void TCheckListBox::SetColor(std::uint32_t color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    setPalette(p);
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
