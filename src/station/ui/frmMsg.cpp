/*
 * Runs the board message editor: five text boxes filled from and saved to one file each through
 * messageFromRtf and messageToRtf, and a colour chooser kept in step with whatever is selected.
 * open() keeps a single editor through a function-local guarded pointer that the destructor
 * clears. loadSettings fills the chooser and the boxes with loading_ set, so filling the boxes
 * from their files does not mark state_.bChanged. A selection change moves the chooser to the
 * selection's colour and records the box in state_.Sel, which the chooser then colours.
 * Form_Unload rewrites all five files only when bChanged is set.
 */
#include "frmMsg.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "station/Logging.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace station {

namespace {

// A message file is a few lines of text; a larger file is read only this far.
constexpr qint64 MaxFileBytes = 1 << 20;

// A function-local static, so the pointer exists on first use; the QPointer also goes null by
// itself when the editor is deleted.
QPointer<frmMsg>& openEditor() {
    static QPointer<frmMsg> editor;
    return editor;
}

// Colours are packed as 0xBBGGRR: the low byte is red, then green, then blue. For example, Yellow
// = 65535 gives red 255, green 255 and blue 0.
QColor toQColor(qint32 v) {
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Text with no foreground brush reports platform::rtf::Auto instead of a colour. Otherwise the
// colour is packed the same way toQColor unpacks it, so (255, 255, 0) gives 255 + 65280 = 65535.
qint32 colourOf(const QTextCharFormat& format) {
    if (format.foreground().style() == Qt::NoBrush) return platform::rtf::Auto;
    const QColor c = format.foreground().color();
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

struct Swatch {
    const char* key;
    qint32 colour;
};
// The order here sets the order of the chooser's items and the F5 cycle Red, Green, Yellow, then
// Red again; each key is both an item's text and its data.
constexpr Swatch Swatches[] = {{"Red", frmMsg::Red}, {"Green", frmMsg::Green}, {"Yellow", frmMsg::Yellow}};

// The pixmap is 48 by 16, the chooser's icon size. Drawing the outline to 47, 15 keeps the
// one-pixel frame inside the pixmap.
QIcon swatchIcon(qint32 colour) {
    QPixmap image(48, 16);
    image.fill(toQColor(colour));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 47, 15);
    return QIcon(image);
}

// Any key that is not a swatch, including empty data when no item is current, gives White.
qint32 colourOfKey(const QString& key) {
    for (const Swatch& s : Swatches)
        if (key == QLatin1String(s.key)) return s.colour;
    return frmMsg::White;
}

} // namespace

frmMsg::frmMsg(frmMsgState& state, QWidget* parent) : platform::StationWindow(parent), state_(state) {
    buildLayout();
}

// Clears the shared pointer only when it points at this editor, so destroying another instance
// does not lose the open one.
frmMsg::~frmMsg() {
    if (openEditor() == this) openEditor() = nullptr;
}

// An editor that is already open is only brought to the front, and its unsaved edits stay. A new
// one loads the files. It deletes itself once it has unloaded, so the next open() builds a fresh
// editor and reads the files again.
frmMsg* frmMsg::open(frmMsgState& state, QWidget* parent) {
    frmMsg* editor = openEditor();
    if (!editor) {
        editor = new frmMsg(state, parent);
        openEditor() = editor;
        connect(editor, &StationWindow::unloaded, editor, &QObject::deleteLater);
        editor->loadSettings();
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

frmMsg* frmMsg::instance() {
    return openEditor();
}

QString frmMsg::fileName(int i) {
    return platform::programFile(QStringLiteral("rtfText%1").arg(i));
}

void frmMsg::buildLayout() {
    setWindowTitle(QStringLiteral("Message"));
    setFixedSize(704, 424);

    lblTitle_ = new QLabel(QStringLiteral("CÀI ĐẶT CÁC THÔNG TIN CỦA BẢNG HƯỚNG DẪN"), this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setGeometry(12, 10, 680, 30);
    lblTitle_->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle_->font();
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);

    // The last two boxes have no caption but are built like the others.
    static const char* const captions[BoxCount] = {"LÚC KHỞI ĐỘNG", "LÚC VẮNG KHÁCH", "KHI HẾT GIỜ GIAO DỊCH",
                                                   "", ""};
    QFont boxFont;
    boxFont.setPointSize(12);
    boxFont.setBold(true);
    QPalette boardPalette;
    boardPalette.setColor(QPalette::Base, Qt::black);
    boardPalette.setColor(QPalette::Text, Qt::white);
    for (int i = 0; i < BoxCount; ++i) {
        // Rows are 64 pixels apart: row i sits at y = 50 + 64·i, so box 4 starts at 306 and ends
        // at 362, above the buttons at 380.
        const int y = 50 + i * 64;
        QLabel* label = new QLabel(QString::fromUtf8(captions[i]), this);
        label->setObjectName(QStringLiteral("lblEdit_%1").arg(i));
        label->setGeometry(12, y, 178, 56);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        labels_[i] = label;

        QTextEdit* box = new QTextEdit(this);
        box->setObjectName(QStringLiteral("rtfText_%1").arg(i));
        box->setGeometry(200, y, 360, 56);
        box->setAcceptRichText(false);
        box->setFont(boxFont);
        box->setPalette(boardPalette);
        // The filter lets F5 reach rtfText_KeyDown before the box handles the key.
        box->installEventFilter(this);
        // Each lambda captures the row index, so one handler serves all five boxes.
        connect(box, &QTextEdit::textChanged, this, [this, i] { rtfText_Change(i); });
        connect(box, &QTextEdit::cursorPositionChanged, this, [this, i] { rtfText_SelChange(i); });
        connect(box, &QTextEdit::selectionChanged, this, [this, i] { rtfText_SelChange(i); });
        boxes_[i] = box;
    }

    icbColor_ = new QComboBox(this);
    icbColor_->setObjectName(QStringLiteral("icbColor"));
    icbColor_->setGeometry(572, 50, 120, 28);
    icbColor_->setIconSize(QSize(48, 16));
    // activated fires only when the user picks an item, not when chooseKey sets the index.
    // Following the selection's colour therefore never recolours text.
    connect(icbColor_, &QComboBox::activated, this, [this] { icbColor_Click(); });

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(374, 380, 90, 32);
    cmdOK_->setAutoDefault(false);
    connect(cmdOK_, &QPushButton::clicked, this, &frmMsg::cmdOK_Click);
    cmdExit_ = new QPushButton(QStringLiteral("&EXIT"), this);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setGeometry(470, 380, 90, 32);
    cmdExit_->setAutoDefault(false);
    connect(cmdExit_, &QPushButton::clicked, this, &frmMsg::cmdExit_Click);
}

void frmMsg::loadSettings() {
    // loading_ stays set for the whole load, so the textChanged signals from setRuns and
    // setSelColor do not mark the set as changed. Clearing first keeps a second load from adding
    // the items again.
    loading_ = true;
    icbColor_->clear();
    for (const Swatch& s : Swatches)
        icbColor_->addItem(swatchIcon(s.colour), QLatin1String(s.key), QLatin1String(s.key));
    chooseKey(QStringLiteral("Red"));

    for (int i = 0; i < BoxCount; ++i) {
        const QString path = fileName(i);
        const platform::FileBytes file = platform::readRegularFile(path, MaxFileBytes);
        // A file that yields nothing leaves its box empty; only the unreadable() case is logged.
        if (!file.read()) {
            if (file.unreadable()) qCWarning(lcMsg) << "cannot read" << path << ':' << file.error;
            continue;
        }
        // A cut file has been read only to its first MaxFileBytes (1 MiB), so text past that point
        // is not loaded.
        if (file.cut) qCWarning(lcMsg) << path << "is read only to its first" << MaxFileBytes << "bytes";
        setRuns(i, messageFromRtf(file.bytes));
    }
    // After loading, each box types in red, which matches the Red chosen in the chooser above.
    for (int i = 0; i < BoxCount; ++i)
        setSelColor(i, Red);
    loading_ = false;
}

void frmMsg::Form_Unload() {
    // bChanged is never cleared, so once anything has changed, every later close rewrites all five
    // files. One file failing does not stop the others, and a single message lists every file that
    // failed.
    if (!state_.bChanged) return;
    QStringList failed;
    for (int i = 0; i < BoxCount; ++i) {
        const QString path = fileName(i);
        if (!platform::writeFileAtomically(path, messageToRtf(runs(i)))) {
            qCWarning(lcMsg) << "cannot write" << path;
            failed << path;
        }
    }
    if (!failed.isEmpty())
        platform::showMessage(
            QStringLiteral("Can't save the message file %1").arg(failed.join(QStringLiteral(", "))),
            platform::appTitle(), platform::MsgIcon::Critical);
}

std::optional<qint32> frmMsg::SelColor(int i) const {
    const QTextEdit* box = boxes_.at(i);
    const QTextCursor cursor = box->textCursor();
    // With no selection, this is the colour the next typed text takes.
    if (!cursor.hasSelection()) return colourOf(box->currentCharFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<qint32> found;
    // Walks the blocks that overlap the range from start to end and the fragments inside them,
    // skipping fragments wholly outside the range. Auto counts as a colour of its own. For
    // example, red "ab" and green "c" both selected give nullopt.
    for (QTextBlock block = box->document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            const qint32 colour = colourOf(fragment.charFormat());
            if (found && *found != colour) return std::nullopt;
            found = colour;
        }
    }
    // When no fragment overlaps the selection, for example one that covers only a paragraph break,
    // this falls back to the insertion-point colour.
    return found ? found : colourOf(box->currentCharFormat());
}

void frmMsg::setSelColor(int i, qint32 colour) {
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    // The selection takes the colour; without one, what is typed next does.
    boxes_.at(i)->mergeCurrentCharFormat(format);
}

QList<ColourRun> frmMsg::runs(int i) const {
    QList<ColourRun> out;
    const QTextDocument* doc = boxes_.at(i)->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Each block is one paragraph. The break between blocks takes the colour of the run before
        // it, or Auto at the start.
        if (block != doc->begin())
            appendRun(out, QStringLiteral("\n"), out.isEmpty() ? platform::rtf::Auto : out.last().colour);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            // Line separators (Shift+Enter) are turned into "\n" as well, so both kinds of break
            // come out the same.
            text.replace(QChar::LineSeparator, u'\n');
            appendRun(out, text, colourOf(fragment.charFormat()));
        }
    }
    return out;
}

void frmMsg::setRuns(int i, const QList<ColourRun>& runs) {
    // loading_ is saved and restored, not just cleared. A call made during loadSettings stays
    // inside the load, and a call made outside it still does not mark the set as changed.
    const bool wasLoading = loading_;
    loading_ = true;
    QTextEdit* box = boxes_.at(i);
    box->clear();
    QTextCursor cursor(box->document());
    for (const ColourRun& run : runs) {
        QTextCharFormat format;
        // An Auto run gets no foreground, so it shows in the box palette's white text.
        if (run.colour != platform::rtf::Auto) format.setForeground(toQColor(run.colour));
        cursor.insertText(run.text, format);
    }
    // Leaves the cursor at the start, so the box opens at its top.
    cursor.movePosition(QTextCursor::Start);
    box->setTextCursor(cursor);
    loading_ = wasLoading;
}

// The index is unused; a change in any box marks all five files for saving.
void frmMsg::rtfText_Change(int) {
    if (!loading_) state_.bChanged = true;
}

void frmMsg::rtfText_SelChange(int i) {
    // Skipped while loading, because setRuns moves the cursor.
    if (loading_) return;
    // Only a single colour that matches a swatch moves the chooser. Mixed or other colours leave
    // it as it is.
    if (const std::optional<qint32> colour = SelColor(i)) {
        for (const Swatch& s : Swatches)
            if (*colour == s.colour) chooseKey(QLatin1String(s.key));
    }
    boxes_.at(i)->setFocus();
    // Recorded so that a later pick in the chooser colours this box.
    state_.Sel = i;
}

void frmMsg::rtfText_KeyDown(int i, int keyCode) {
    if (keyCode == Qt::Key_F5) {
        const QString key = icbColor_->currentData().toString();
        // Steps to the next swatch and applies it to the selection; (s + 1) % 3 wraps Yellow back
        // to Red. If the chooser holds no known key, nothing changes.
        for (int s = 0; s < 3; ++s) {
            if (key == QLatin1String(Swatches[s].key)) {
                const Swatch& next = Swatches[(s + 1) % 3];
                chooseKey(QLatin1String(next.key));
                setSelColor(i, next.colour);
                break;
            }
        }
    }
    boxes_.at(i)->setFocus();
}

void frmMsg::icbColor_Click() {
    // Clamped to 0..4 because the state outlives the editor and its Sel is only an int.
    const int sel = std::clamp(state_.Sel, 0, BoxCount - 1);
    setSelColor(sel, colourOfKey(icbColor_->currentData().toString()));
}

void frmMsg::chooseKey(const QString& key) {
    const int index = icbColor_->findData(key);
    if (index >= 0) icbColor_->setCurrentIndex(index);
}

int frmMsg::boxIndex(QObject* o) const {
    for (int i = 0; i < BoxCount; ++i)
        if (boxes_[i] == o) return i;
    // -1 means the object is not one of the boxes.
    return -1;
}

bool frmMsg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int i = boxIndex(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        if (i >= 0 && key->key() == Qt::Key_F5) {
            rtfText_KeyDown(i, Qt::Key_F5);
            // F5 is consumed here, so the box never receives it. Other keys and other objects go
            // on to the base filter.
            return true;
        }
    }
    return platform::StationWindow::eventFilter(watched, e);
}

} // namespace station
