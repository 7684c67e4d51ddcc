#pragma once

#include "queue/GroupsFile.h"
#include "queue/ui/CounterListBox.h"

#include <QString>

#include <array>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace queue {

// The bold title across the top of a settings window.
QLabel* makeWindowTitle(const QString& text, QWidget* parent);

// A column header standing on the row below it.
QLabel* makeColumnHeader(const QString& text, QWidget* parent);

// A counter list with its Add, Delete and Clear buttons, placed in `row` of
// `grid` from column `col` on.
struct ListRow {
    CounterListBox* list = nullptr;
    ListButtons buttons{};
};
ListRow addListRow(QGridLayout* grid, int row, int col, QWidget* parent);

// The rows of the 20 ticket keys, five to a column: "Phim k" with the key's
// list row, under `header`.
using KeyRows = std::array<ListRow, GroupKeyCount>;
QGridLayout* makeKeyRows(const QString& header, QWidget* parent, KeyRows& rows);

// OK and Exit, added to `row`; both only close the window (closing writes its file).
struct CloseButtons {
    QPushButton* ok = nullptr;
    QPushButton* exit = nullptr;
};
CloseButtons addCloseButtons(QBoxLayout* row, QDialog* window, const QString& okCaption,
                             const QString& exitCaption, int minWidth);

} // namespace queue
