/*
 * The station's main window. At construction it builds the counter grid (a lamp, a name and a done
 * count per place, placed by counterPlace) and the key rows in code, hides places beyond the
 * installation's counts, and draws default title and logo pictures. bind() connects the buttons to
 * MainCommands and keeps the lock check boxes and KeyLocks in step both ways. The show and set
 * methods are how the station updates the window, and the accessors expose its widgets. An
 * application-wide event filter tracks the last active window, so activated is emitted only when
 * focus returns from another of the program's windows, including after a dialog closes.
 */
#include "station/ui/frmMain.h"

#include "platform/RegularFile.h"
#include "queue/Announcer.h"
#include "queue/Installation.h"
#include "queue/KeyLocks.h"
#include "station/ui/Lamp.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDialog>
#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace station {

namespace {

// Counter places: four columns of 11 rows, places 45 to 49 in a last row of five.
constexpr int ColumnWidth = 141;
constexpr int RowsPerColumn = 11;
constexpr int FirstRowTop = 22;
constexpr int RowHeight = 24;
constexpr int LastRowPlaces = 5;

// Key rows in the right-hand column.
constexpr int KeyRowsTop = 34;
constexpr int KeyRowHeight = 15;

// A counter place's left edge and top in pixels inside fraCounters, its width, and whether it lies
// in the shorter last row, where its widgets are narrower.
struct Place {
    int x;
    int y;
    int width;
    bool lastRow;
};

// Where counter place n (1..49) stands inside the counter area.
Place counterPlace(int n) {
    // Places 1 to 44 fill the columns top to bottom: n = 12 gives index 11, which is column 1, row
    // 0, so x = 141, y = 22 and width 141.
    const int index = n - 1;
    if (index < 4 * RowsPerColumn) {
        const int column = index / RowsPerColumn;
        const int row = index % RowsPerColumn;
        return {column * ColumnWidth, FirstRowTop + row * RowHeight, ColumnWidth, false};
    }
    // The last row splits 4 × 141 + 2 = 566 pixels into five places of 113 each by integer
    // division: n = 45 sits at x = 0 and n = 49 at x = 452, both at y = 22 + 11 × 24 = 286.
    const int width = (4 * ColumnWidth + 2) / LastRowPlaces;
    return {(index - 4 * RowsPerColumn) * width, FirstRowTop + RowsPerColumn * RowHeight, width, true};
}

// Returns array[index] for first <= index < N and null otherwise, so the accessors below accept
// any number; with first = 1 the slot 0 of the one-based arrays, which the builders never fill, is
// out of reach.
template <class T, std::size_t N> T* at(const std::array<T*, N>& array, int index, int first) {
    if (index < first || index >= static_cast<int>(N)) return nullptr;
    return array[static_cast<std::size_t>(index)];
}

// Name of the dynamic property each counter lamp carries; Check1Tag reads it back.
const char* const TagProperty = "Tag";

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Quintaro"));
    buildHeaders();
    buildCounterRows();
    buildKeyRows();
    buildPictures();

    // These widgets exist in the form but start hidden; showSendLog and showReceiveLog write to
    // Text1 and Text3 only while they are visible.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->Text1, ui->Text3, ui->Text5, ui->Text7, ui->cmdAskCPU,
                                         ui->Command1, ui->Command2, ui->cmdPrint1, ui->cmdTestWZ})
        w->hide();
    ui->cmdSelectCom->setEnabled(false);
    ui->Label2->setEnabled(false);

    ui->Label1->setCursor(Qt::PointingHandCursor);
    ui->Image1->setCursor(Qt::PointingHandCursor);

    // The client area below the menu bar is 12,000 x 8,400 twips.
    ui->centralwidget->setFixedSize(800, 560);
    // The window's height adds the menu bar's preferred height, so the client area stays exactly
    // 800 × 560.
    setFixedSize(800, 560 + menuBar()->sizeHint().height());

    // Every activation of a window of the program passes here first.
    qApp->installEventFilter(this);
}

frmMain::~frmMain() = default;

void frmMain::buildHeaders() {
    label6_[0] = ui->Label6_0;
    label6_[1] = ui->Label6_1;
    label6_[2] = ui->Label6_2;
    label6_[4] = ui->Label6_4;
    label6_[5] = ui->Label6_5;
}

void frmMain::bind(MainCommands& commands, queue::KeyLocks& locks) {
    // The lambdas hold a plain pointer to commands, so commands has to stay alive as long as this
    // window can emit.
    MainCommands* c = &commands;
    connect(ui->Command4, &QPushButton::clicked, this, [c] { c->Command4_Click(); });
    connect(ui->cmdStop, &QPushButton::clicked, this, [c] { c->cmdStop_Click(); });
    connect(ui->cmdExit, &QPushButton::clicked, this, [c] { c->cmdExit_Click(); });
    connect(ui->cmdReset, &QPushButton::clicked, this, [c] { c->cmdReset_Click(); });
    // activated comes from eventFilter and dialogClosed, and closing comes from closeEvent.
    connect(this, &frmMain::activated, this, [c] { c->Form_Activate(); });
    connect(this, &frmMain::closing, this, [c] { c->mainClosing(); });

    locks_ = &locks;
    connect(&locks, &queue::KeyLocks::changed, this, [this](int k) { showKeyLock(k); });
    // Each box is set from the model before its handler is connected, so the initial state is not
    // written back to the model; afterwards a box writes Checked as 1, Unchecked as 0 and partly
    // checked as 2.
    for (int k = 1; k <= KeyPlaces; ++k) {
        showKeyLock(k);
        connect(chkLock_[k], &QCheckBox::stateChanged, this, [this, k](int state) {
            if (locks_) locks_->setValue(k, state == Qt::Checked ? 1 : state == Qt::Unchecked ? 0 : 2);
        });
    }
    // Lock 0 is optLock, shown and written back the same way through setOptLock.
    showKeyLock(0);
    connect(ui->optLock, &QCheckBox::stateChanged, this, [this](int state) {
        if (locks_) locks_->setOptLock(state == Qt::Checked ? 1 : state == Qt::Unchecked ? 0 : 2);
    });
}

// Shows lock k (0: optLock) as the model holds it.
void frmMain::showKeyLock(int k) {
    // Before bind there is no model, so nothing is shown.
    if (!locks_) return;
    const int v = k == 0 ? locks_->optLock() : locks_->value(k);
    QCheckBox* box = k == 0 ? ui->optLock : chkLock(k);
    if (!box) return;
    // Model values map back as 0 unchecked, 2 partly checked, and any other value checked.
    const Qt::CheckState state = v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked;
    // An unchanged box is left alone, so a value that came from the box itself and is echoed back
    // through changed sets nothing.
    if (box->checkState() == state) return;
    // A box has to be tristate to show the partly checked state; nothing here turns tristate off
    // again.
    if (v == 2) box->setTristate(true);
    box->setCheckState(state);
}

void frmMain::showWindow() {
    show();
    activateWindow();
}

// Resets every shown counter to its default name, an unlit lamp and an empty done count, resets
// both keypad rows, and hides the counter and key places beyond the installation's counts again.
void frmMain::showLoadState() {
    for (int n = 1; n <= queue::CounterCount; ++n) {
        lblTable_[n]->setText(QStringLiteral("BÀN %1").arg(n));
        lblTable_[n]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        check1_[n]->setLit(false);
        lblDone_[n]->clear();
    }
    ui->lblMain_0->setText(QStringLiteral("BÀN PHÍM 1"));
    ui->lblMain_1->setText(QStringLiteral("BÀN PHÍM 2"));
    for (QLabel* l : {ui->lblMain_0, ui->lblMain_1})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->chkMain_0->setLit(false);
    ui->chkMain_1->setLit(false);
    for (int n = queue::CounterCount + 1; n <= CounterPlaces; ++n) {
        lblTable_[n]->hide();
        lblDone_[n]->hide();
        check1_[n]->hide();
    }
    for (int k = 1; k <= queue::KeyCount; ++k)
        lblRemain_[k]->clear();
    for (int k = queue::KeyCount + 1; k <= KeyPlaces; ++k) {
        lblRemain_[k]->hide();
        chkLock_[k]->hide();
    }
    ui->lblSum->setText(QStringLiteral("0"));
    ui->lblTotal->setText(QStringLiteral("TỔNG CỘNG : "));
}

void frmMain::showKeyWaiting(int k, int waiting) {
    // Keys or counters outside the arrays give a null label and are ignored; key 2 with 7 waiting
    // reads "PHÍM 2 : 7".
    if (QLabel* l = lblRemain(k)) l->setText(QStringLiteral("PHÍM %1 : %2").arg(k).arg(waiting));
}

void frmMain::showCounterDone(int c, int finished) {
    if (QLabel* l = lblDone(c)) l->setText(QString::number(finished));
}

void frmMain::showTotal(int total) {
    ui->lblSum->setText(QString::number(total));
}

void frmMain::setCounterLamp(int n, bool on) {
    if (Lamp* lamp = Check1(n)) lamp->setLit(on);
}

void frmMain::setKeypadLamp(int i, bool on) {
    if (Lamp* lamp = chkMain(i)) lamp->setLit(on);
}

void frmMain::setTestPrinterEnabled(bool on) {
    ui->cmdSelectCom->setEnabled(on);
}

void frmMain::clearSendLog() {
    // Cleared before every poll: skip the line edit's change handling when empty.
    if (!ui->Text1->text().isEmpty()) ui->Text1->clear();
}

void frmMain::showSendLog(const QByteArray& text) {
    // Latin-1 maps each byte to one character, so any received bytes show without a decoding step.
    if (ui->Text1->isVisible()) ui->Text1->setText(QString::fromLatin1(text));
}

void frmMain::showReceiveLog(const QByteArray& text) {
    if (ui->Text3->isVisible()) ui->Text3->setText(QString::fromLatin1(text));
}

void frmMain::buildCounterRows() {
    QWidget* area = ui->fraCounters;
    QFont nameFont = area->font();
    nameFont.setBold(true);
    for (int n = 1; n <= CounterPlaces; ++n) {
        const Place p = counterPlace(n);
        // The last row packs five places into the width of four columns.
        const int doneWidth = p.lastRow ? 34 : 53;
        const int nameLeft = p.lastRow ? 18 : 22;
        const int nameWidth = p.width - nameLeft - doneWidth - (p.lastRow ? 2 : 4);

        auto* lamp = new Lamp(area);
        lamp->setObjectName(QStringLiteral("Check1_%1").arg(n));
        lamp->setGeometry(p.x + (p.lastRow ? 0 : 2), p.y, 18, RowHeight - 2);
        // The lamp carries its tag from queue::layoutRecallTag as a property, so Check1Tag can
        // return it later.
        lamp->setProperty(TagProperty, queue::layoutRecallTag(n));

        auto* name = new QLabel(QStringLiteral("BÀN %1").arg(n), area);
        name->setObjectName(QStringLiteral("lblTable_%1").arg(n));
        name->setFont(nameFont);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setGeometry(p.x + nameLeft, p.y, nameWidth, RowHeight - 2);

        auto* done = new QLabel(area);
        done->setObjectName(QStringLiteral("lblDone_%1").arg(n));
        done->setFont(nameFont);
        done->setAlignment(Qt::AlignCenter);
        done->setFrameShape(QFrame::Panel);
        done->setFrameShadow(QFrame::Sunken);
        done->setStyleSheet(QStringLiteral("QLabel { color: #0b3d91; background: #f4f4ee; }"));
        done->setGeometry(p.x + nameLeft + nameWidth, p.y + 1, doneWidth, RowHeight - 4);

        // Stored at index n, so the accessors take the counter number directly.
        check1_[n] = lamp;
        lblTable_[n] = name;
        lblDone_[n] = done;
        // Only the installation's counters are shown.
        if (n > queue::CounterCount) {
            lamp->hide();
            name->hide();
            done->hide();
        }
    }
}

void frmMain::buildKeyRows() {
    QWidget* area = ui->fraKeys;
    QFont rowFont = area->font();
    rowFont.setBold(true);
    for (int k = 1; k <= KeyPlaces; ++k) {
        // Rows are 15 pixels apart starting at y = 34: key 1 sits at 34 and key 3 at 64.
        const int y = KeyRowsTop + (k - 1) * KeyRowHeight;

        auto* remain = new QLabel(area);
        remain->setObjectName(QStringLiteral("lblRemain_%1").arg(k));
        remain->setFont(rowFont);
        remain->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        remain->setGeometry(6, y, 112, KeyRowHeight);

        auto* lock = new QCheckBox(area);
        lock->setObjectName(QStringLiteral("chkLock_%1").arg(k));
        lock->setGeometry(154, y, 20, KeyRowHeight);

        lblRemain_[k] = remain;
        chkLock_[k] = lock;
        // Only the service keys that have queues are shown.
        if (k > queue::KeyCount) {
            remain->hide();
            lock->hide();
        }
    }
}

void frmMain::buildPictures() {
    // Both pictures are drawn at the labels' form sizes; setTitlePicture can replace the title
    // later.
    ui->imgTitle->setPixmap(defaultTitlePicture(ui->imgTitle->size()));
    ui->Image1->setPixmap(defaultLogoPicture(ui->Image1->size()));
}

QPixmap frmMain::defaultTitlePicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A horizontal gradient fills the banner, with a gold line three pixels above its bottom edge.
    QLinearGradient sky(0, 0, size.width(), 0);
    sky.setColorAt(0.0, QColor(0x0b, 0x3d, 0x91));
    sky.setColorAt(1.0, QColor(0x1f, 0x7a, 0xc9));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QColor(0xf2, 0xc9, 0x4c));
    p.drawLine(0, size.height() - 3, size.width(), size.height() - 3);

    QFont font = p.font();
    font.setBold(true);
    // Text height is two fifths of the banner, at least 10 pixels, so a 40-pixel banner gets
    // 16-pixel text; the text rectangle stops 4 pixels short of the bottom to stay above the line.
    font.setPixelSize(qMax(10, size.height() * 2 / 5));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect().adjusted(0, 0, 0, -4), Qt::AlignCenter,
               QStringLiteral("HỆ THỐNG XẾP HÀNG TỰ ĐỘNG"));
    return pixmap;
}

QPixmap frmMain::defaultLogoPicture(const QSize& size) {
    QPixmap pixmap(size);
    // Filled transparent first, so the corners outside the circle show what lies behind the label.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 so the 2-pixel outline is not clipped at the edges.
    const QRectF box = QRectF(pixmap.rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(0xf2, 0xc9, 0x4c), 2));
    p.setBrush(QColor(0x0b, 0x3d, 0x91));
    p.drawEllipse(box);
    QFont font = p.font();
    font.setBold(true);
    // The letter is half the picture's height, at least 8 pixels.
    font.setPixelSize(qMax(8, size.height() / 2));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Q"));
    return pixmap;
}

bool frmMain::setTitlePicture(const QString& path) {
    // Opened without blocking and only as a regular file; a picture larger than
    // any title banner is not taken.
    constexpr qint64 MaxPictureBytes = 32 << 20;
    // 32 << 20 bytes is 32 MiB.
    const platform::FileBytes file = platform::readRegularFile(path, MaxPictureBytes);
    // A failed read, or one flagged cut, leaves the current picture in place and returns false.
    if (!file.read() || file.cut) return false;
    QBuffer buffer;
    buffer.setData(file.bytes);
    // The reader picks the image format from the bytes themselves, since no file name reaches it.
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    // Bytes that no image reader can decode also leave the current picture in place.
    if (image.isNull()) return false;
    ui->imgTitle->setPixmap(QPixmap::fromImage(image));
    return true;
}

bool frmMain::isMinimizedNow() const {
    return isMinimized();
}

int frmMain::leftTwips() const {
    // For a top-level window pos() is the frame's corner in pixels; the result is that value times
    // Twips.
    return pos().x() * Twips;
}

int frmMain::topTwips() const {
    return pos().y() * Twips;
}

void frmMain::closeEvent(QCloseEvent* e) {
    // closing is emitted while the window still exists, so mainClosing can still read it; the
    // close itself is always accepted.
    emit closing();
    e->accept();
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    // The filter sees every object's events in the program; WindowActivate is only recorded, never
    // consumed.
    if (e->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // (A window closed by then is no longer the active one, whatever late news says.)
        if (w->isWindow() && w->isVisible()) {
            // Focus coming back from another program finds this window active
            // last already; only another window of ours giving way counts.
            const bool fromOurWindow = w == this && lastActive_ && lastActive_ != this;
            // For example, if a dialog was last active and the main window is then activated,
            // activated is emitted; leaving for another program and coming back finds lastActive_
            // already equal to this, so nothing is emitted.
            lastActive_ = w;
            if (fromOurWindow) emit activated();
        }
        return false;
    }
    if (e->type() == QEvent::Hide && watched != this && watched->isWidgetType()) {
        // The queued call carries whichever window was active when the dialog hid, and
        // dialogClosed compares it with lastActive_ once the event loop comes back.
        auto* w = static_cast<QWidget*>(watched);
        // A modal or active dialog closes: the main window is the active one
        // again, whether or not the window system says so (offscreen it does
        // not). Decided once the close is over, when no other dialog has taken
        // its place and nothing has been activated since.
        if (w->isWindow() && qobject_cast<QDialog*>(w) && (w->isModal() || w == lastActive_))
            QMetaObject::invokeMethod(
                this, [this, before = QPointer<QWidget>(lastActive_)] { dialogClosed(before); },
                Qt::QueuedConnection);
    }
    // A left-button release on Label1 or Image1 emits its click signal; the event still goes on to
    // the base class and its target.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == ui->Label1)
            emit label1Clicked();
        else if (watched == ui->Image1)
            emit image1Clicked();
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmMain::dialogClosed(const QPointer<QWidget>& activeBefore) {
    // A window activated since (other than one already gone) has had its own activation.
    if ((lastActive_ && lastActive_ != activeBefore) || !isVisible() || QApplication::activeModalWidget())
        return;
    // Reached only when no other live window has been activated since the hide, the main window is
    // visible and no modal dialog is up. Marking this window active keeps its own later
    // WindowActivate, if one arrives, from emitting activated a second time.
    lastActive_ = this;
    emit activated();
}

QLabel* frmMain::lblTable(int n) const {
    // Counter-number lookups start at 1; 0 and numbers past the arrays give null.
    return at(lblTable_, n, 1);
}
Lamp* frmMain::Check1(int n) const {
    return at(check1_, n, 1);
}
QString frmMain::Check1Tag(int n) const {
    const Lamp* lamp = Check1(n);
    // Empty when n is out of range.
    return lamp ? lamp->property(TagProperty).toString() : QString();
}
QLabel* frmMain::lblDone(int n) const {
    return at(lblDone_, n, 1);
}
QLabel* frmMain::lblRemain(int k) const {
    return at(lblRemain_, k, 1);
}
QCheckBox* frmMain::chkLock(int k) const {
    return at(chkLock_, k, 1);
}

QLabel* frmMain::lblMain(int i) const {
    // Only keypad rows 0 and 1 exist; any other index gives null.
    if (i == 0) return ui->lblMain_0;
    if (i == 1) return ui->lblMain_1;
    return nullptr;
}
Lamp* frmMain::chkMain(int i) const {
    if (i == 0) return ui->chkMain_0;
    if (i == 1) return ui->chkMain_1;
    return nullptr;
}
QLabel* frmMain::Label6(int i) const {
    // Label6 is indexed from 0, unlike the counter and key arrays.
    return at(label6_, i, 0);
}
QLabel* frmMain::Label5(int i) const {
    return i == 0 ? ui->Label5_0 : nullptr;
}

QCheckBox* frmMain::optLock() const {
    return ui->optLock;
}
QLabel* frmMain::lblTotal() const {
    return ui->lblTotal;
}
QLabel* frmMain::lblSum() const {
    return ui->lblSum;
}

QPushButton* frmMain::cmdExit() const {
    return ui->cmdExit;
}
QPushButton* frmMain::cmdStop() const {
    return ui->cmdStop;
}
QPushButton* frmMain::Command4() const {
    return ui->Command4;
}
QPushButton* frmMain::cmdReset() const {
    return ui->cmdReset;
}
QPushButton* frmMain::cmdSelectCom() const {
    return ui->cmdSelectCom;
}
QPushButton* frmMain::cmdStopSnd() const {
    return ui->cmdStopSnd;
}

QLabel* frmMain::imgTitle() const {
    return ui->imgTitle;
}
QLabel* frmMain::Image1() const {
    return ui->Image1;
}
QLabel* frmMain::Label1() const {
    return ui->Label1;
}
QLabel* frmMain::Label2() const {
    return ui->Label2;
}
QFrame* frmMain::Line1() const {
    return ui->Line1;
}
QFrame* frmMain::Line3() const {
    return ui->Line3;
}

QLineEdit* frmMain::Text1() const {
    return ui->Text1;
}
QLineEdit* frmMain::Text3() const {
    return ui->Text3;
}
QLineEdit* frmMain::Text5() const {
    return ui->Text5;
}
QLineEdit* frmMain::Text7() const {
    return ui->Text7;
}
QPushButton* frmMain::cmdAskCPU() const {
    return ui->cmdAskCPU;
}
QPushButton* frmMain::Command1() const {
    return ui->Command1;
}
QPushButton* frmMain::Command2() const {
    return ui->Command2;
}
QPushButton* frmMain::cmdPrint1() const {
    return ui->cmdPrint1;
}
QPushButton* frmMain::cmdTestWZ() const {
    return ui->cmdTestWZ;
}

// Submenus are returned as their menu actions; the other items are plain actions.
QAction* frmMain::nSetGroup() const {
    return ui->nSetGroup->menuAction();
}
QAction* frmMain::nSetPrimaryGroup() const {
    return ui->nSetPrimaryGroup;
}
QAction* frmMain::nSetSecondGroup() const {
    return ui->nSetSecondGroup;
}
QAction* frmMain::nSound() const {
    return ui->nSound->menuAction();
}
QAction* frmMain::nSetSound() const {
    return ui->nSetSound;
}
QAction* frmMain::nView() const {
    return ui->nView->menuAction();
}
QAction* frmMain::nViewNumber() const {
    return ui->nViewNumber;
}
QAction* frmMain::nViewDay() const {
    return ui->nViewDay;
}
QAction* frmMain::nViewMonth() const {
    return ui->nViewMonth;
}
QAction* frmMain::nMes() const {
    return ui->nMes->menuAction();
}
QAction* frmMain::nMessage() const {
    return ui->nMessage;
}
QAction* frmMain::nSetTitle() const {
    return ui->nSetTitle;
}
QAction* frmMain::nPortConfig() const {
    return ui->nPortConfig->menuAction();
}
QAction* frmMain::nSetStair() const {
    return ui->nSetStair;
}
QAction* frmMain::nSetTime() const {
    return ui->nSetTime;
}
QAction* frmMain::nSelectPort() const {
    return ui->nSelectPort;
}
QAction* frmMain::nHelp() const {
    return ui->nHelp->menuAction();
}
QAction* frmMain::nAbout() const {
    return ui->nAbout;
}

} // namespace station
