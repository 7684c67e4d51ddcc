/*
 * Builds the floors window: a grid of counter label and floor box pairs, eleven to a column, and
 * the load and save of its floor texts. Form_Load clears and shows the first four counters, hides
 * the rest, and then lays the file's values over the boxes. floors() gathers the boxes in counter
 * order, both for saving and for readers of the floors.
 */
#include "queue/ui/frmStair.h"

#include "platform/SettingsStore.h"
#include "queue/SettingsText.h"
#include "queue/ui/QuoteFreeValidator.h"
#include "queue/ui/WindowParts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace queue {

namespace {

constexpr int RowsPerColumn = 11;
constexpr int ShownCounters = 4;

} // namespace

frmStair::frmStair(QWidget* parent) : platform::StationWindow(parent) {
    setWindowTitle(QStringLiteral("Floor"));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* root = new QVBoxLayout(this);
    lblTitle_ = makeWindowTitle(QStringLiteral("SET QUẦY THUỘC LẦU"), this);
    root->addWidget(lblTitle_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // A "LẦU" header heads each of the four box columns, at grid column 3 * col + 1.
    for (int col = 0; col < 4; ++col) {
        lblFloor_[col] = new QLabel(QStringLiteral("LẦU"), this);
        lblFloor_[col]->setAlignment(Qt::AlignCenter);
        grid->addWidget(lblFloor_[col], 0, 3 * col + 1);
    }
    for (int c = 1; c <= FloorBoxCount; ++c) {
        // Counters fill a column top to bottom. For example, counter 12 gives col 1 and row 1, so
        // its label goes to grid column 3 and its box to column 4, with column 5 as the gap.
        const int col = (c - 1) / RowsPerColumn;
        const int row = 1 + (c - 1) % RowsPerColumn;
        auto* label = new QLabel(QStringLiteral("BÀN %1").arg(c), this);
        label->setAttribute(Qt::WA_TranslucentBackground);
        auto* box = new QLineEdit(this);
        box->setMaxLength(2);
        box->setFixedWidth(40);
        box->setAlignment(Qt::AlignCenter);
        box->setValidator(new QuoteFreeValidator(box));
        // This window filters the box's events, so eventFilter below can select the text.
        box->installEventFilter(this);
        lblQuay_[std::size_t(c - 1)] = label;
        txtStair_[std::size_t(c - 1)] = box;
        grid->addWidget(label, row, 3 * col);
        grid->addWidget(box, row, 3 * col + 1);
        // Only the spaces between box columns get a gap width.
        if (col < 3) grid->setColumnMinimumWidth(3 * col + 2, 16);
        // Columns keep their place while their boxes are hidden.
        grid->setColumnMinimumWidth(3 * col, 56);
        grid->setColumnMinimumWidth(3 * col + 1, 40);
    }
    root->addLayout(grid);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = addCloseButtons(buttons, this, QStringLiteral("&OK"), QStringLiteral("&EXIT"), 72);
    root->addLayout(buttons);
}

void frmStair::Form_Load() {
    for (int c = 1; c <= ShownCounters; ++c) {
        txtStair(c)->clear();
        lblQuay(c)->setText(QStringLiteral("BÀN %1").arg(c));
    }
    // Counters 5 onward are hidden but keep their boxes, so their texts are still read and saved.
    for (int c = ShownCounters + 1; c <= FloorBoxCount; ++c) {
        txtStair(c)->hide();
        lblQuay(c)->hide();
    }
    // Exactly one line is requested from the floors file.
    const auto lines = readSettingsLines(platform::programFile(QString::fromLatin1(FileName)), 1);
    // Without lines, counters 1..4 stay cleared and the hidden boxes keep their texts.
    if (!lines) return;
    // Starting from the boxes' current texts means any floor the file does not set keeps its box
    // value.
    FloorTexts f = floors();
    readStairFile(*lines, f);
    for (int c = 1; c <= FloorBoxCount; ++c)
        txtStair(c)->setText(f[std::size_t(c - 1)]);
}

FloorTexts frmStair::floors() const {
    FloorTexts f;
    for (int c = 1; c <= FloorBoxCount; ++c)
        f[std::size_t(c - 1)] = txtStair(c)->text();
    return f;
}

void frmStair::saveSettings() {
    saveSettingsFile(QString::fromLatin1(FileName), writeStairFile(floors()));
}

// A click or the focus selects the whole floor, so one keystroke replaces it.
bool frmStair::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
        // Selecting on release as well as on focus-in keeps the whole text selected after a click,
        // which would otherwise place the cursor. The cast leaves other watched objects untouched.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
    }
    // Every event continues to the base filter; selecting never consumes it.
    return platform::StationWindow::eventFilter(watched, event);
}

} // namespace queue
