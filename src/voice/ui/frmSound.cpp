/*
 * Builds the sound setup window at fixed positions: three stacked language lists, the file pool
 * and the music list, the voice options and a bar for each media player. LoadSound() reads
 * "sound.txt" over the current settings() and applies the result, and saveSettings() writes
 * settings() back atomically. Cur_select, set by the language radio buttons, picks the list that
 * Add, Delete, Clear and TestFull act on, while chkMusic picks the right-hand list. Mpl1 always
 * plays through soundMain(), so it waits for the announcement chain, and the check boxes answer
 * the option queries live.
 */
#include "frmSound.h"

#include "PlayerBar.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/QtPlayers.h"
#include "voice/Logging.h"
#include "voice/SoundMain.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace voice {

namespace {

// Empty by default; setFileDialog() fills it so that chooseFile() skips the real dialog.
frmSound::FileDialog& fileDialogHook() {
    static frmSound::FileDialog hook;
    return hook;
}

// Passed only to a hook; the real dialog builds its own filter from the selected type.
const QString kFilter = QStringLiteral("All files (*.*)|*.*|Wave files (*.wav)|*.wav");

// Maps a check box to the values "sound.txt" stores: 0 unchecked, 1 checked, 2 partly checked.
int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void setCheckValue(QCheckBox* box, int value) {
    // A box becomes tristate only to show a stored 2; any value other than 1 or 2 shows as
    // unchecked.
    box->setTristate(value == 2);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void setEntries(QListWidget* list, const QStringList& items) {
    list->clear();
    // The selection is lost along with the old entries.
    list->addItems(items);
}

// The buttons act on the selected entry only: a list that has the focus has a
// current row even when nothing is selected.
QListWidgetItem* selectedItem(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    // QListWidget selects a single item by default, so this is that item.
    return items.isEmpty() ? nullptr : items.first();
}

QString selectedText(const QListWidget* list) {
    const QListWidgetItem* item = selectedItem(list);
    return item ? item->text() : QString();
}

// Removes the selected entry (nothing when none is); nothing is selected afterwards.
void removeSelected(QListWidget* list) {
    QListWidgetItem* item = selectedItem(list);
    if (!item) return;
    // takeItem() hands over the item, so it is deleted here.
    delete list->takeItem(list->row(item));
    list->clearSelection();
}

} // namespace

// The players are made in the initializer list, before build() hands them to the player bars.
frmSound::frmSound(QWidget* parent)
    : platform::StationWindow(parent), Mpl1_(platform::makeMediaPlayer()),
      Mpl2_(platform::makeMediaPlayer()) {
    setWindowTitle(QStringLiteral("Set Sounds"));
    setModal(true);
    build();
    setFixedSize(700, 492);
    connect(Mpl1_.get(), &platform::MediaPlayer::endOfStream, this, &frmSound::Mpl1_EndOfStream);
    // soundMain() keeps a QPointer, which clears itself when this player is destroyed.
    soundMain().setMpl1(Mpl1_.get());
    connect(Mpl2_.get(), &platform::MediaPlayer::endOfStream, this, &frmSound::Mpl2_EndOfStream);
}

frmSound::~frmSound() {
    // Mpl1 goes with the window: announcements that waited for it start now.
    if (Mpl1_->playState() == platform::MediaPlayer::Playing) {
        Mpl1_->stop();
        soundMain().PlayNextQueued(*Mpl1_);
    }
}

QStringList frmSound::speakerFiles(int i) const {
    // `i` must be 0 to 2; the array index is not checked.
    return entries(lstSpeaKer_[size_t(i)]);
}

void frmSound::build() {
    bar1_ = new PlayerBar(QStringLiteral("Mpl1"), *Mpl1_, this);
    bar1_->setGeometry(8, 8, 338, 36);
    bar2_ = new PlayerBar(QStringLiteral("Mpl2"), *Mpl2_, this);
    bar2_->setGeometry(354, 8, 338, 36);

    // Left: the language lists.
    frmLangguage_ = new QGroupBox(QStringLiteral("Language"), this);
    frmLangguage_->setGeometry(8, 52, 250, 50);
    const char* const langs[] = {"Viet", "English", "Hoa"};
    for (int i = 0; i < 3; ++i) {
        optViet_[size_t(i)] = new QRadioButton(QString::fromLatin1(langs[i]), frmLangguage_);
        optViet_[size_t(i)]->setGeometry(10 + i * 80, 20, 78, 22);
        // `i` is captured by value, so each radio button selects its own list.
        connect(optViet_[size_t(i)], &QRadioButton::clicked, this, [this, i] { optViet_Click(i); });
    }
    optViet_[0]->setChecked(true);
    Label2_ = new QLabel(QStringLiteral("Cau"), this);
    Label2_->setGeometry(8, 106, 250, 18);
    for (int i = 0; i < 3; ++i) {
        QListWidget* l = new QListWidget(this);
        // All three lists share one rectangle; visibility and raise() decide which one shows.
        l->setGeometry(8, 126, 250, 262);
        connect(l, &QListWidget::itemClicked, this, [this, i] { lstSpeaKer_Click(i); });
        lstSpeaKer_[size_t(i)] = l;
    }
    lstSpeaKer_[0]->raise(); // the list being edited is the one in front
    cmdDeleteS_ = new QPushButton(QStringLiteral("Delete"), this);
    cmdDeleteS_->setGeometry(8, 394, 122, 28);
    cmdClearS_ = new QPushButton(QStringLiteral("Clear"), this);
    cmdClearS_->setGeometry(136, 394, 122, 28);

    // Middle: the buttons.
    struct B {
        QPushButton** b;
        const char* text;
    };
    const B middle[] = {{&cmdStop_, "&Stop Sound"}, {&PlaySound_, "PlaySound"}, {&cmdTestFull_, "TestFull"},
                        {&CmdBrowse_, "Browse"},    {&cmdAddNum_, "Add"},       {&cmdExit_, "Exit"},
                        {&cmdStack_, "Stack"}};
    // The seven buttons stand 40 pixels apart from y = 62.
    int y = 62;
    for (const B& m : middle) {
        *m.b = new QPushButton(QString::fromLatin1(m.text), this);
        (*m.b)->setGeometry(270, y, 112, 30);
        y += 40;
    }
    cmdStack_->hide(); // shown by nothing

    // Right: the pool and the music list, and the music settings.
    Label1_ = new QLabel(QStringLiteral("Files of Sound"), this);
    Label1_->setGeometry(394, 58, 150, 20);
    chkMusic_ = new QCheckBox(QStringLiteral("Set Music"), this);
    chkMusic_->setGeometry(592, 56, 100, 22);
    lstFilename_ = new QListWidget(this);
    lstFilename_->setGeometry(394, 80, 298, 226);
    lstMusic_ = new QListWidget(this);
    // Same rectangle as the pool list; chkMusic_Click() raises one over the other.
    lstMusic_->setGeometry(394, 80, 298, 226);
    lstFilename_->raise();
    cmdDeleteNum_ = new QPushButton(QStringLiteral("Delete"), this);
    cmdDeleteNum_->setGeometry(394, 312, 145, 28);
    cmdCear_ = new QPushButton(QStringLiteral("Clear"), this);
    cmdCear_->setGeometry(547, 312, 145, 28);
    lblVolume_ = new QLabel(QStringLiteral("Volume Music"), this);
    lblVolume_->setGeometry(394, 348, 150, 20);
    HSVolume_ = new QSlider(Qt::Horizontal, this);
    // The same 0 to 2000 range the file stores; PlayMusic() turns it into value − 2000.
    HSVolume_->setRange(0, 2000);
    HSVolume_->setSingleStep(10);
    HSVolume_->setPageStep(100);
    HSVolume_->setGeometry(394, 370, 236, 22);
    lblValue_ = new QLabel(this);
    lblValue_->setGeometry(638, 370, 54, 22);
    lblValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chkPlayMusic_ = new QCheckBox(QStringLiteral("Play Music"), this);
    chkPlayMusic_->setGeometry(394, 398, 150, 22);
    chkJoinNumber_ = new QCheckBox(QStringLiteral("Join Number"), this);
    chkJoinNumber_->setGeometry(394, 424, 150, 22);

    // Bottom: the voice options.
    chkVersion_ = new QCheckBox(QStringLiteral("Version 2.0"), this);
    chkVersion_->setGeometry(8, 458, 120, 24);
    // Checked by default, matching chkVersion = 1 in SoundSettings.
    chkVersion_->setChecked(true);
    const char* const names[] = {"Vietnamese", "English", "Chinese"};
    for (int i = 0; i < 3; ++i) {
        chkLanguage_[size_t(i)] = new QCheckBox(QString::fromLatin1(names[i]), this);
        chkLanguage_[size_t(i)]->setGeometry(150 + i * 120, 458, 115, 24);
    }

    connect(lstFilename_, &QListWidget::itemDoubleClicked, this, &frmSound::lstFilename_DblClick);
    connect(cmdAddNum_, &QPushButton::clicked, this, &frmSound::cmdAddNum_Click);
    connect(cmdDeleteS_, &QPushButton::clicked, this, &frmSound::cmdDeleteS_Click);
    connect(cmdClearS_, &QPushButton::clicked, this, &frmSound::cmdClearS_Click);
    connect(chkMusic_, &QCheckBox::clicked, this, &frmSound::chkMusic_Click);
    connect(CmdBrowse_, &QPushButton::clicked, this, &frmSound::CmdBrowse_Click);
    connect(cmdDeleteNum_, &QPushButton::clicked, this, &frmSound::cmdDeleteNum_Click);
    connect(cmdCear_, &QPushButton::clicked, this, &frmSound::cmdCear_Click);
    connect(PlaySound_, &QPushButton::clicked, this, &frmSound::PlaySound_Click);
    connect(cmdTestFull_, &QPushButton::clicked, this, &frmSound::cmdTestFull_Click);
    connect(cmdStop_, &QPushButton::clicked, this, &frmSound::cmdStop_Click);
    connect(cmdStack_, &QPushButton::clicked, this, &frmSound::cmdStack_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmSound::cmdExit_Click);
    connect(HSVolume_, &QSlider::valueChanged, this, &frmSound::HSVolume_Change);
}

void frmSound::Form_Load() {
    // Keeps the music list exactly over the pool list.
    lstMusic_->setGeometry(lstFilename_->geometry());
    // Shows the slider value before the file loads; apply() triggers the label again only if the
    // value changes.
    HSVolume_Change();
    chkMusic_->setChecked(false);
    lstFilename_->raise();
    // Runs after the defaults are set, so values the file lacks keep them.
    LoadSound();
}

void frmSound::LoadSound() {
    const QString path = platform::programFile(QStringLiteral("sound.txt"));
    // The read stops at MaxSoundFileBytes.
    const platform::FileBytes file = platform::readRegularFile(path, MaxSoundFileBytes);
    if (file.unreadable()) qCWarning(lcVoice) << "cannot read" << path << ':' << file.error;
    // Only an unreadable file is logged; a file that was not read leaves the widgets as built.
    if (!file.read()) return;
    // Reading over the current settings: any value the file cannot give keeps the widget's value.
    SoundSettings s = settings();
    readSoundFile(file.bytes, s);
    apply(s);
    // The Vietnamese list is shown; the other two are hidden.
    lstSpeaKer_[0]->show();
    lstSpeaKer_[1]->hide();
    lstSpeaKer_[2]->hide();
}

SoundSettings frmSound::settings() const {
    SoundSettings s;
    s.lstFilename = entries(lstFilename_);
    s.lstMusic = entries(lstMusic_);
    for (int i = 0; i < 3; ++i) {
        s.lstSpeaKer[size_t(i)] = speakerFiles(i);
        s.chkLanguage[size_t(i)] = checkValue(chkLanguage_[size_t(i)]);
    }
    s.HSVolume = HSVolume_->value();
    s.chkPlayMusic = checkValue(chkPlayMusic_);
    s.chkVersion = checkValue(chkVersion_);
    s.chkJoinNumber = checkValue(chkJoinNumber_);
    return s;
}

void frmSound::apply(const SoundSettings& s) {
    setEntries(lstFilename_, s.lstFilename);
    setEntries(lstMusic_, s.lstMusic);
    for (int i = 0; i < 3; ++i) {
        setEntries(lstSpeaKer_[size_t(i)], s.lstSpeaKer[size_t(i)]);
        setCheckValue(chkLanguage_[size_t(i)], s.chkLanguage[size_t(i)]);
    }
    // QSlider clamps the value to 0..2000.
    HSVolume_->setValue(s.HSVolume);
    setCheckValue(chkPlayMusic_, s.chkPlayMusic);
    setCheckValue(chkVersion_, s.chkVersion);
    setCheckValue(chkJoinNumber_, s.chkJoinNumber);
}

void frmSound::saveSettings() {
    const QString path = platform::programFile(QStringLiteral("sound.txt"));
    QString why;
    // Refused when an entry cannot be held or a list is too long; `why` then gives the reason.
    const std::optional<QByteArray> bytes = writeSoundFile(settings(), &why);
    if (!bytes) {
        qCWarning(lcVoice).noquote() << "cannot write" << path << ':' << platform::escapedText(why);
    } else if (platform::writeFileAtomically(path, *bytes)) {
        // Success is the only path that skips the message below.
        return;
    } else {
        qCWarning(lcVoice) << "cannot write" << path;
    }
    // Reached both when the bytes were refused and when the atomic write failed.
    platform::showMessage(QStringLiteral("Cannot write the file \"%1\"; the changes are not saved.")
                              .arg(QStringLiteral("sound.txt")),
                          platform::appTitle(), platform::MsgIcon::Critical);
}

bool frmSound::languageChecked(int box) const {
    // Only a fully checked box counts: a partly checked one (2) reads as unchecked, and a box
    // outside 0 to 2 reads false.
    return box >= 0 && box < 3 && checkValue(chkLanguage_[size_t(box)]) == 1;
}
bool frmSound::versionTwo() const {
    return checkValue(chkVersion_) == 1;
}
bool frmSound::joinNumber() const {
    return checkValue(chkJoinNumber_) == 1;
}

bool frmSound::PlayFormatNewNotify(const QString& formats, quint8 Language) {
    // The window forwards to the one SoundMain, which owns the queue and the player.
    return soundMain().PlayFormatNewNotify(formats, Language);
}
bool frmSound::PlayCallNewModify(const QString& formats, quint8 Language) {
    return soundMain().PlayCallNewModify(formats, Language);
}

// ------------------------------------------------------------------ handlers

void frmSound::optViet_Click(int index) {
    // Only the chosen list stays visible, and Cur_select directs the later list buttons to it.
    for (int i = 0; i < 3; ++i)
        lstSpeaKer_[size_t(i)]->setVisible(i == index);
    lstSpeaKer_[size_t(index)]->raise();
    // Also checks the button when the call comes from code rather than a click.
    optViet_[size_t(index)]->setChecked(true);
    Cur_select = qint16(index);
}

void frmSound::lstSpeaKer_Click(int index) {
    QListWidget* l = lstSpeaKer_[size_t(index)];
    const QListWidgetItem* item = selectedItem(l);
    // Shows the selected row, or -1 when nothing is selected.
    l->setToolTip(QStringLiteral("ITEM : ") + QString::number(item ? l->row(item) : -1));
}

bool frmSound::keep(QListWidget* list, const QString& path) {
    const QString why = soundFileCannotHold(path);
    // Both rules must hold: a path "sound.txt" can store, and a list below 1000 entries.
    if (why.isEmpty() && list->count() < MaxListEntries) {
        list->addItem(path);
        return true;
    }
    // An empty reason means the list was full.
    const QString text = why.isEmpty()
                             ? QStringLiteral("A list holds at most %1 entries").arg(MaxListEntries)
                             : QStringLiteral("This file name cannot be kept (%1): %2").arg(why, path);
    qCWarning(lcVoice).noquote() << platform::escapedText(text);
    platform::showMessage(text);
    return false;
}

void frmSound::lstFilename_DblClick() {
    // The selected pool file goes into the language list of Cur_select.
    keep(lstSpeaKer_[size_t(Cur_select)], selectedText(lstFilename_));
}

void frmSound::cmdAddNum_Click() {
    // Add does the same as a double click on the pool.
    lstFilename_DblClick();
}

void frmSound::cmdDeleteS_Click() {
    removeSelected(lstSpeaKer_[size_t(Cur_select)]);
}

void frmSound::cmdClearS_Click() {
    lstSpeaKer_[size_t(Cur_select)]->clear();
}

void frmSound::chkMusic_Click() {
    // Both lists stay visible; the raised one covers the other.
    if (chkMusic_->isChecked())
        lstMusic_->raise();
    else
        lstFilename_->raise();
}

QListWidget* frmSound::rightList() const {
    return chkMusic_->isChecked() ? lstMusic_ : lstFilename_;
}

void frmSound::setFileDialog(FileDialog dialog) {
    fileDialogHook() = std::move(dialog);
}

QString frmSound::chooseFile(QWidget* parent, const QString& filter, int selectedType) {
    // The hook gets the filter and the selected type instead of a dialog.
    if (fileDialogHook()) return fileDialogHook()(filter, selectedType);
    const QString all = QStringLiteral("All files (*)");
    const QString wave = QStringLiteral("Wave files (*.wav)");
    // Type 1 preselects all files; any other type preselects Wave files.
    QString selected = selectedType == 1 ? all : wave;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), all + QStringLiteral(";;") + wave,
                                        &selected);
}

void frmSound::CmdBrowse_Click() {
    // The music list asks for type 1 (all files), the pool for type 2 (Wave files).
    const QString name = chooseFile(this, kFilter, chkMusic_->isChecked() ? 1 : 2);
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) return;
    keep(rightList(), name);
}

void frmSound::cmdDeleteNum_Click() {
    removeSelected(rightList());
}

void frmSound::cmdCear_Click() {
    rightList()->clear();
}

void frmSound::PlaySound_Click() {
    // Plays the selected entry of the right-hand list on Mpl1, through soundMain(), so it waits
    // for the chain.
    PlaySound_out(selectedText(rightList()));
}

void frmSound::PlaySound_out(const QString& name) {
    soundMain().PlaySound_out(*Mpl1_, name);
    bar1_->refresh();
}

void frmSound::cmdTestFull_Click() {
    const QListWidget* l = lstSpeaKer_[size_t(Cur_select)];
    // Entry 0 starts the run; when Mpl2 is closed or stopped, PlayFileOnMpl2() sets TestIdx to 1
    // for the end-of-stream handler.
    soundMain().PlayFileOnMpl2(*Mpl2_, l->count() > 0 ? l->item(0)->text() : QString());
    soundMain().TestFullOn = true;
    // Enabled again when the run ends or Stop is pressed.
    cmdTestFull_->setEnabled(false);
    bar2_->refresh();
}

void frmSound::cmdStop_Click() {
    Mpl1_->stop();
    Mpl2_->stop();
    soundMain().PlayNextQueued(*Mpl1_); // announcements that waited for Mpl1
    cmdTestFull_->setEnabled(true);
    bar1_->refresh();
    bar2_->refresh();
}

void frmSound::cmdStack_Click() {
    // Mpl2 is paused rather than stopped, so PlayFileOnMpl2() can resume it later.
    if (Mpl2_->playState() == platform::MediaPlayer::Playing) Mpl2_->pause();
    soundMain().PlayNextQueued(*Mpl1_);
    bar1_->refresh();
    bar2_->refresh();
}

void frmSound::cmdExit_Click() {
    close();
}

void frmSound::HSVolume_Change() {
    lblValue_->setText(QString::number(HSVolume_->value()));
}

void frmSound::PlayMusic() {
    // Volume is the slider minus its maximum: 2000 gives 0, 1500 gives −500.
    Mpl2_->setVolume(HSVolume_->value() - HSVolume_->maximum());
    if (checkValue(chkPlayMusic_) == 1 && lstMusic_->count() > 0) {
        // An index outside the list falls back to the first entry.
        const int i = Play_music_index >= 0 && Play_music_index < lstMusic_->count() ? Play_music_index : 0;
        soundMain().PlayFileOnMpl2(*Mpl2_, lstMusic_->item(i)->text());
    }
    bar2_->refresh();
}

void frmSound::Mpl1_EndOfStream() {
    // Mpl1 has ended, so announcements that waited for it start.
    soundMain().PlayNextQueued(*Mpl1_);
    bar1_->refresh();
}

void frmSound::Mpl2_EndOfStream() {
    // Passes copies of the current language list and the music list; Play_music_index is advanced
    // in place by reference.
    soundMain().Mpl2_EndOfStream(*Mpl2_, speakerFiles(Cur_select), entries(lstMusic_), Play_music_index,
                                 [this] { cmdTestFull_->setEnabled(true); });
    bar2_->refresh();
}

} // namespace voice
