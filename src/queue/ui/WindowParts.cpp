/*
 * Builds the widget pieces that the groups, second-groups and floors windows share: a bold title,
 * column headers, a counter list with its Add, Delete and Clear buttons, the grid of key rows, and
 * the OK and Exit pair. Each maker creates its widgets under the given parent and places them, so
 * callers keep only the returned pointers. makeKeyRows also fills the caller's KeyRows array as it
 * lays out the grid.
 */
#include "queue/ui/WindowParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace queue {

QLabel* makeWindowTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is four points larger than the parent's font, whatever that size is.
    titleFont.setPointSize(titleFont.pointSize() + 4);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 6, 0, 6);
    return title;
}

QLabel* makeColumnHeader(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return l;
}

ListRow addListRow(QGridLayout* grid, int row, int col, QWidget* parent) {
    auto* list = new CounterListBox(parent);
    list->setFixedWidth(72);
    // The list sits in column `col`, and its three buttons take the next three columns, so each
    // row spans four grid columns.
    const ListButtons b = makeListButtons(list, parent);
    grid->addWidget(list, row, col);
    grid->addWidget(b.add, row, col + 1);
    grid->addWidget(b.del, row, col + 2);
    grid->addWidget(b.clear, row, col + 3);
    return {list, b};
}

QGridLayout* makeKeyRows(const QString& header, QWidget* parent, KeyRows& rows) {
    constexpr int rowsPerColumn = 5;
    // For example, 20 keys in rows of five give four column blocks.
    constexpr int columns = GroupKeyCount / rowsPerColumn;
    constexpr int colsPerBlock = 6; // label, list, three buttons, gap
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    // Each key takes two grid rows: the header on the even row and the list row below it. For
    // example, key 7 has i = 6, block 1, row 2 and col 6. Its header goes at (2, 7), "Phim 7" at
    // (3, 6), the list at (3, 7) and the buttons at (3, 8..10).
    for (int k = 1; k <= GroupKeyCount; ++k) {
        const int i = k - 1;
        const int block = i / rowsPerColumn;
        const int row = 2 * (i % rowsPerColumn);
        const int col = block * colsPerBlock;
        rows[i] = addListRow(grid, row + 1, col + 1, parent);
        grid->addWidget(makeColumnHeader(header, parent), row, col + 1);
        grid->addWidget(new QLabel(QStringLiteral("Phim %1").arg(k), parent), row + 1, col);
        // The gap column (col + 5) is widened only between blocks, so the last block has no
        // trailing gap.
        if (block + 1 < columns) grid->setColumnMinimumWidth(col + 5, 14);
    }
    return grid;
}

CloseButtons addCloseButtons(QBoxLayout* row, QDialog* window, const QString& okCaption,
                             const QString& exitCaption, int minWidth) {
    const CloseButtons buttons{new QPushButton(okCaption, window), new QPushButton(exitCaption, window)};
    for (QPushButton* b : {buttons.ok, buttons.exit}) {
        // With auto-default off, Enter typed in a box does not press the focused OK or Exit
        // button.
        b->setAutoDefault(false);
        b->setMinimumWidth(minWidth);
        row->addWidget(b);
        // OK and Exit behave alike: each only calls close().
        QObject::connect(b, &QPushButton::clicked, window, &QDialog::close);
    }
    return buttons;
}

} // namespace queue
