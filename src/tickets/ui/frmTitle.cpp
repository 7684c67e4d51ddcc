/*
 * Edits the ticket titles and the two check boxes, and saves them to "title.txt" in the program
 * folder. TitleValidator limits box text to characters TCVN3 can encode, excluding the double
 * quote. The text is turned into TCVN3 bytes for the file and decoded again on load. Form_Load
 * clears the boxes and merges the file over the window's current values, so lines missing from the
 * file leave empty titles and the current check states. FormTitleReader reads the live window
 * through LazyWindow for the printing.
 */
#include "tickets/ui/frmTitle.h"

#include "tickets/Logging.h"
#include "ui_frmTitle.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/Tcvn3.h"

namespace tickets {

namespace {

// The TCVN3 bytes of a box's text; a character the code page lacks (only
// possible for text set by code) prints as '?'.
QByteArray bytesOf(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = platform::tcvn3::byteOf(c);
        out += b >= 0 ? char(b) : '?';
    }
    return out;
}

} // namespace

namespace {
bool printable(const QString& text) {
    // A double quote is refused because each value is written between double quotes in the file.
    for (QChar c : text)
        if (c == u'"' || !platform::tcvn3::canEncode(c)) return false;
    return true;
}
} // namespace

QValidator::State TitleValidator::validate(QString& input, int& pos) const {
    // An input method may deliver a letter and its marks apart: keep the composed letter.
    const QString composed = input.normalized(QString::NormalizationForm_C);
    if (composed != input && printable(composed)) {
        // Example: "a" followed by a combining acute is two units; with the cursor at 2 it
        // composes to one unit, so the cursor moves back one place to 1.
        pos = qBound(0, pos - int(input.size() - composed.size()), int(composed.size()));
        input = composed;
        return Acceptable;
    }
    return printable(input) ? Acceptable : Invalid;
}

frmTitle::frmTitle(QWidget* parent) : platform::StationWindow(parent), ui(std::make_unique<Ui::frmTitle>()) {
    ui->setupUi(this);
    // Keeps the window at the size its form gives it.
    setFixedSize(size());
    // One validator, owned by the window, serves all four boxes.
    auto* validator = new TitleValidator(this);
    for (int i = 0; i < 4; ++i) {
        txtTitle(i)->setValidator(validator);
        txtTitle(i)->setMaxLength(MaxTitleLength);
    }
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmTitle::cmdOK_Click);
}

frmTitle::~frmTitle() = default;

QLineEdit* frmTitle::txtTitle(int i) const {
    QLineEdit* boxes[] = {ui->txtTitle0, ui->txtTitle1, ui->txtTitle2, ui->txtTitle3};
    // An index outside 0..3 is clamped, so 7 gives the last box.
    return boxes[qBound(0, i, 3)];
}

QLabel* frmTitle::lblTitle(int i) const {
    return i == 0 ? ui->lblTitle0 : ui->lblTitle1;
}

QCheckBox* frmTitle::chkLPT() const {
    return ui->chkLPT;
}

QCheckBox* frmTitle::chkPrint() const {
    return ui->chkPrint;
}

QPushButton* frmTitle::cmdOK() const {
    return ui->cmdOK;
}

TitleSettings frmTitle::settings() const {
    TitleSettings s;
    for (int i = 0; i < 4; ++i)
        s.txtTitle[size_t(i)] = bytesOf(txtTitle(i)->text());
    s.chkPrint = chkPrint()->isChecked() ? 1 : 0;
    s.chkLPT = chkLPT()->isChecked() ? 1 : 0;
    return s;
}

void frmTitle::setSettings(const TitleSettings& s) {
    for (int i = 0; i < 4; ++i) {
        // Shown exactly as stored: the validator would compose decomposed letters.
        QLineEdit* box = txtTitle(i);
        const QValidator* v = box->validator();
        box->setValidator(nullptr);
        box->setText(platform::tcvn3::decode(s.txtTitle[size_t(i)]));
        box->setValidator(v);
    }
    // Only a stored 1 ticks a box; any other value leaves it clear.
    chkPrint()->setChecked(s.chkPrint == 1);
    chkLPT()->setChecked(s.chkLPT == 1);
}

void frmTitle::Form_Load() {
    for (int i = 0; i < 4; ++i)
        txtTitle(i)->clear();
    LoadTitle();
}

void frmTitle::LoadTitle() {
    TitleSettings s = settings();
    const QString path = platform::programFile(TitleFileName);
    QString error;
    // A missing file leaves the error empty and is passed over without a log entry. In every
    // failing case the window keeps its current values.
    if (!loadTitleFile(path, s, &error)) {
        if (!error.isEmpty()) qCWarning(lcTitle) << "cannot read" << path << ':' << error;
        return;
    }
    setSettings(s);
}

bool frmTitle::SaveTitle() {
    const QString path = platform::programFile(TitleFileName);
    if (platform::writeFileAtomically(path, buildTitleFile(settings()))) return true;
    qCWarning(lcTitle) << "cannot write" << path;
    platform::showMessage(QStringLiteral("Cannot save the ticket titles to %1.").arg(path));
    return false;
}

void frmTitle::cmdOK_Click() {
    SaveTitle();
    // The dialog closes even when saving failed; that failure has already been shown in a message
    // box.
    accept();
}

bool FormTitleReader::chkLPT() {
    // Each call fetches the window through LazyWindow, so the printing always sees the boxes'
    // current state.
    return platform::LazyWindow<frmTitle>::get().chkLPT()->isChecked();
}

bool FormTitleReader::chkPrint() {
    return platform::LazyWindow<frmTitle>::get().chkPrint()->isChecked();
}

QByteArray FormTitleReader::txtTitle(int i) {
    // Converts all four boxes to TCVN3 bytes and returns the one asked for; the index is clamped
    // the same way as in frmTitle::txtTitle.
    return platform::LazyWindow<frmTitle>::get().settings().txtTitle[size_t(qBound(0, i, 3))];
}

} // namespace tickets
