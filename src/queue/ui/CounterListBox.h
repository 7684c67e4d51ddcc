#pragma once

#include <QComboBox>
#include <QStringList>

class QPushButton;

namespace queue {

// A counter list of the group windows: an editable box over a list of items
// kept in ascending order of their texts. The operator types an item and adds
// it, picks an item and deletes it, or clears the list.
class CounterListBox : public QComboBox {
    Q_OBJECT
public:
    explicit CounterListBox(QWidget* parent = nullptr);

    QStringList items() const;
    // Fills the list (sorted) and shows its first item, none selected.
    void setItems(const QStringList& items);

    // Add: the edit text exactly as typed, when not empty and not already an
    // item (exact comparison), goes into its place in the order. The focus
    // comes back to the box in every case.
    void addEditText();
    // Delete: removes the picked item, if any; the box then shows the new first item.
    void deleteSelected();
    // Clear: removes every item.
    void clearItems();

    // The item picked from the list, -1 when none is (typing drops the pick).
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);

private:
    int selected_ = -1;
};

// The Add, Delete and Clear buttons of a list's row, working on that list only.
struct ListButtons {
    QPushButton* add;
    QPushButton* del;
    QPushButton* clear;
};
ListButtons makeListButtons(CounterListBox* box, QWidget* parent);

} // namespace queue
