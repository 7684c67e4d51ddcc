/*
 * Builds and runs the Set Time dialog. It has four rows of begin and end time boxes at fixed pixel
 * positions, four sound slots each with Play and Browse, and OK, Cancel and Apply. A slot's sound
 * path is stored as its Play button's tool tip. values() and setValues() therefore map the boxes
 * and tool tips to and from one TimeFileData in a fixed order. The sound player and the
 * file-picking function are function-local statics shared by every instance, replaceable through
 * setPlayer and setFileAsker. FrmTimeSettings reads the controls live.
 */
#include "queue/ui/frmTime.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "queue/Logging.h"
#include "queue/mTime.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace queue {

namespace {

TimedSoundPlayer*& thePlayer() {
    // Null until setPlayer is called; the pointer is shared by all instances and outlives any one
    // window.
    static TimedSoundPlayer* p = nullptr;
    return p;
}

QString askForSoundFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("All files (*.*);;Wave files (*.wav)"));
}

frmTime::FileAsker& theAsker() {
    // Starts as the system open-file dialog; passing an empty asker to setFileAsker brings this
    // default back.
    static frmTime::FileAsker a = &askForSoundFile;
    return a;
}

// Row r's top is RowTop + r * RowStep. For example, row 0 is at y = 64 and row 3 at y = 172.
constexpr int RowTop = 64;
constexpr int RowStep = 36;
constexpr int RowHeight = 26;

QLabel* label(QWidget* parent, const QString& text, QRect where, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QPushButton* button(QWidget* parent, const QString& text, QRect where) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(where);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* timeBox(QWidget* parent, QRect where) {
    auto* t = new QLineEdit(parent);
    t->setGeometry(where);
    // Its value is written between double quotes.
    t->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), t));
    return t;
}

void setRed(QLabel* l, const QColor& colour) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
}

} // namespace

frmTime::frmTime(QWidget* parent) : platform::StationWindow(parent) {
    build();
    setModal(true);
}

frmTime::~frmTime() = default;

void frmTime::build() {
    setWindowTitle(QStringLiteral("Set Time "));
    setFixedSize(690, 226);

    QFont titleFont = font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    const QColor shades[] = {QColor(128, 0, 0), QColor(230, 30, 30)};
    // Two copies of the title are drawn two pixels apart, the darker one behind the brighter one,
    // giving a shadowed look.
    for (int i = 0; i < 2; ++i) {
        Label3_[i] =
            label(this, QStringLiteral("SET TIME "), QRect(i * 2, 10 + i * 2, 690, 40), Qt::AlignHCenter);
        Label3_[i]->setFont(titleFont);
        setRed(Label3_[i], shades[i]);
    }

    QFont bold = font();
    bold.setBold(true);
    const QString begins[Rows] = {QStringLiteral("Begin Time:"), QStringLiteral("On Time:"),
                                  QStringLiteral("Off Time:"), QStringLiteral("Begin Time 4:")};
    const QString ends[Rows] = {QStringLiteral("End Time:"), QStringLiteral("End Time 2:"),
                                QStringLiteral("End Time 3:"), QStringLiteral("End Time 4:")};
    for (int r = 0; r < Rows; ++r) {
        const int y = RowTop + r * RowStep;
        if (r < 3) {
            lblModeTime_[r] = label(this, QStringLiteral("SPARE TIME:"), QRect(12, y, 96, RowHeight));
            lblModeTime_[r]->setFont(bold);
            setRed(lblModeTime_[r], QColor(220, 0, 0));
        }
        Label1_[r] = label(this, begins[r], QRect(108, y, 88, RowHeight), Qt::AlignRight);
        txtBeginTime_[r] = timeBox(this, QRect(200, y, 70, RowHeight));
        Label2_[r] = label(this, ends[r], QRect(398, y, 82, RowHeight), Qt::AlignRight);
        txtEndTime_[r] = timeBox(this, QRect(484, y, 70, RowHeight));
    }
    // Play and Browse of slot 0 (spare begin), 1 (spare end), 2 (On Time), 3 (Off Time).
    const QPoint slotAt[Slots] = {
        {274, RowTop}, {558, RowTop}, {274, RowTop + RowStep}, {274, RowTop + 2 * RowStep}};
    for (int i = 0; i < Slots; ++i) {
        cmdPlay_[i] = button(this, QStringLiteral("Play"), QRect(slotAt[i], QSize(46, RowHeight)));
        cmdSound_[i] =
            button(this, QStringLiteral("Browse.."), QRect(slotAt[i] + QPoint(48, 0), QSize(74, RowHeight)));
        // i is captured by value, so each button reports its own slot.
        connect(cmdPlay_[i], &QPushButton::clicked, this, [this, i] { cmdPlay_Click(i); });
        connect(cmdSound_[i], &QPushButton::clicked, this, [this, i] { cmdSound_Click(i); });
    }
    // Only the spare time has a visible end; the other rows' ends and the fourth row are kept but hidden.
    for (int r = 1; r < 3; ++r) {
        lblModeTime_[r]->hide();
        Label2_[r]->hide();
        txtEndTime_[r]->hide();
    }
    Label1_[3]->hide();
    txtBeginTime_[3]->hide();
    Label2_[3]->hide();
    txtEndTime_[3]->hide();

    // by = 64 + 3 * 36 + 6 = 178, so the 32-pixel buttons end at 210, inside the fixed height of
    // 226.
    const int by = RowTop + 3 * RowStep + 6;
    cmdOK_ = button(this, QStringLiteral("OK"), QRect(368, by, 96, 32));
    cmdCancel_ = button(this, QStringLiteral("Cancel"), QRect(474, by, 96, 32));
    cmdApply_ = button(this, QStringLiteral("Apply"), QRect(580, by, 96, 32));
    connect(cmdOK_, &QPushButton::clicked, this, &frmTime::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmTime::cmdCancel_Click);
    connect(cmdApply_, &QPushButton::clicked, this, &frmTime::cmdApply_Click);
}

void frmTime::setPlayer(TimedSoundPlayer* player) {
    thePlayer() = player;
}

TimedSoundPlayer* frmTime::player() {
    return thePlayer();
}

void frmTime::setFileAsker(FileAsker asker) {
    theAsker() = asker ? asker : &askForSoundFile;
}

void frmTime::showSetTimes() {
    // exec() blocks in its own event loop until the dialog closes. get() yields the window,
    // creating it when none is loaded.
    QPointer<frmTime> w = &platform::LazyWindow<frmTime>::get();
    w->exec();
}

void frmTime::Form_Load() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The dialog is centred on the primary screen's full geometry; with no screen it keeps its
        // position.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    LoadTime();
}

TimeFileData frmTime::values() const {
    TimeFileData v;
    for (int r = 0; r < Rows; ++r) {
        // With four rows, row r's begin is v[2r] and its end is v[2r + 1]. For example, row 2 maps
        // to v[4] and v[5], and the sound paths follow from index 8, so slot 1 is v[9].
        v[2 * r] = txtBeginTime_[r]->text();
        v[2 * r + 1] = txtEndTime_[r]->text();
    }
    for (int i = 0; i < Slots; ++i)
        v[2 * Rows + i] = cmdPlay_[i]->toolTip();
    return v;
}

void frmTime::setValues(const TimeFileData& v) {
    for (int r = 0; r < Rows; ++r) {
        txtBeginTime_[r]->setText(v[2 * r]);
        txtEndTime_[r]->setText(v[2 * r + 1]);
    }
    for (int i = 0; i < Slots; ++i)
        cmdPlay_[i]->setToolTip(v[2 * Rows + i]);
}

void frmTime::LoadTime() {
    // When loadTimeFile returns nothing, the controls keep their current values.
    if (const auto v = loadTimeFile(timeFilePath())) setValues(*v);
}

void frmTime::SaveTime() {
    const QString path = timeFilePath();
    // A failed write is logged and shown to the user. OK still closes the dialog afterwards.
    if (!platform::writeFileAtomically(path, buildTimeFile(values()))) {
        qCWarning(lcTime) << "cannot write" << path;
        platform::showMessage(QStringLiteral("Can not write the file %1").arg(path), platform::appTitle(),
                              platform::MsgIcon::Critical);
    }
}

void frmTime::cmdPlay_Click(int Index) {
    // Indexes outside 0..Slots-1 are ignored.
    if (Index < 0 || Index >= Slots) return;
    mTime::playSoundFile(cmdPlay_[Index]->toolTip(), thePlayer());
}

void frmTime::cmdSound_Click(int Index) {
    if (Index < 0 || Index >= Slots) return;
    // The file dialog returns an empty path when cancelled, so Browse followed by Cancel clears
    // the slot's sound.
    QString path = theAsker()(this);
    if (path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\n')) ||
        path.contains(QLatin1Char('\r'))) {
        // The file keeps a path between double quotes, one per line: such a name cannot be kept.
        qCWarning(lcTime).noquote() << "sound path not usable:" << ('"' + platform::escapedText(path) + '"');
        path.clear();
    }
    // The tool tip is the only place the path is kept until SaveTime writes it.
    cmdPlay_[Index]->setToolTip(path);
}

void frmTime::cmdOK_Click() {
    SaveTime();
    close();
}

void frmTime::cmdCancel_Click() {
    close();
}

void frmTime::cmdApply_Click() {
    SaveTime();
    // Reloading after the save makes the controls show what the file now yields.
    LoadTime();
}

QString FrmTimeSettings::beginTime(int row) const {
    // Out-of-range rows return an empty string without creating the dialog.
    if (row < 0 || row >= TimeSettings::Rows) return {};
    // The text is read from the dialog's control as it stands, creating the dialog first when none
    // is loaded.
    return platform::LazyWindow<frmTime>::get().txtBeginTime(row)->text();
}

QString FrmTimeSettings::endTime(int row) const {
    if (row < 0 || row >= TimeSettings::Rows) return {};
    return platform::LazyWindow<frmTime>::get().txtEndTime(row)->text();
}

QString FrmTimeSettings::soundPath(int slot) const {
    if (slot < 0 || slot >= TimeSettings::Slots) return {};
    // A slot's sound path is its Play button's tool tip, empty when no file was chosen.
    return platform::LazyWindow<frmTime>::get().cmdPlay(slot)->toolTip();
}

} // namespace queue
