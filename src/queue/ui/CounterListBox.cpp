/*
 * An editable combo box whose list changes only through Add, Delete and Clear. The list is kept
 * sorted with sortedInsertPosition. selected_ tracks the item last picked from the list: picking
 * sets it, typing clears it, and inserts or removals shift or reset it so Delete removes the
 * picked item. makeListButtons connects three buttons to one box.
 */
#include "queue/ui/CounterListBox.h"

#include "queue/GroupsFile.h"
#include "queue/ui/QuoteFreeValidator.h"

#include <QLineEdit>
#include <QPushButton>

namespace queue {

CounterListBox::CounterListBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // only Add puts an item in
    setCompleter(nullptr);                // the text stays as typed
    setMaxVisibleItems(12);
    lineEdit()->setValidator(new QuoteFreeValidator(this));
    // A typed text that equals an item does not pick it, neither when the box
    // loses the focus nor on Enter: only the list or the arrow keys pick.
    disconnect(lineEdit(), SIGNAL(editingFinished()), this, SLOT(_q_editingFinished()));
    disconnect(lineEdit(), SIGNAL(returnPressed()), this, SLOT(_q_returnPressed()));
    // activated fires only for a pick by the user, not for setCurrentIndex, so setSelectedIndex
    // sets selected_ itself.
    connect(this, &QComboBox::activated, this, [this](int index) { selected_ = index; });
    // textEdited fires only for typing, not for setEditText, so the box's own text changes keep
    // the pick.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { selected_ = -1; });
}

QStringList CounterListBox::items() const {
    QStringList list;
    list.reserve(count());
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void CounterListBox::setItems(const QStringList& list) {
    QComboBox::clear();
    QStringList sorted;
    for (const QString& item : list)
        sorted.insert(sortedInsertPosition(sorted, item), item);
    addItems(sorted);
    // Showing the first item does not pick it; selected_ is reset below.
    setEditText(sorted.isEmpty() ? QString() : sorted.first());
    selected_ = -1;
}

void CounterListBox::addEditText() {
    const QString text = currentText();
    const QStringList list = items();
    if (!text.isEmpty() && !list.contains(text, Qt::CaseSensitive)) {
        const int pos = int(sortedInsertPosition(list, text));
        insertItem(pos, text);
        // The new item moves every later index up by one. If selected_ is 2 and pos is 1, the
        // picked item is now at 3, so selected_ follows it.
        if (selected_ >= pos) ++selected_;
        setEditText(text); // inserting must not change what the box shows
    }
    setFocus();
}

void CounterListBox::deleteSelected() {
    // With nothing picked, or an index past the end, nothing is removed and the focus is not
    // moved.
    if (selected_ < 0 || selected_ >= count()) return;
    removeItem(selected_);
    selected_ = -1;
    setFocus();
    setEditText(count() > 0 ? itemText(0) : QString());
}

void CounterListBox::clearItems() {
    QComboBox::clear();
    selected_ = -1;
}

void CounterListBox::setSelectedIndex(int index) {
    if (index < 0 || index >= count()) {
        selected_ = -1;
        return;
    }
    setCurrentIndex(index);
    selected_ = index;
}

ListButtons makeListButtons(CounterListBox* box, QWidget* parent) {
    auto button = [parent](const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        // Without auto-default, Enter pressed while a button has focus does not press that button.
        b->setAutoDefault(false);
        b->setMinimumWidth(46);
        b->setMaximumWidth(56);
        return b;
    };
    ListButtons b{button(QStringLiteral("Add")), button(QStringLiteral("Delete")),
                  button(QStringLiteral("Clear"))};
    QObject::connect(b.add, &QPushButton::clicked, box, &CounterListBox::addEditText);
    QObject::connect(b.del, &QPushButton::clicked, box, &CounterListBox::deleteSelected);
    QObject::connect(b.clear, &QPushButton::clicked, box, &CounterListBox::clearItems);
    return b;
}

} // namespace queue
