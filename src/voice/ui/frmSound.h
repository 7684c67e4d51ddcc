#pragma once

#include "platform/MediaPlayer.h"
#include "platform/ui/LazyWindow.h"
#include "voice/SoundFile.h"
#include "voice/SoundOptions.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace voice {

class PlayerBar;

// "Set Sounds": the three language lists of sound files, the pool of
// candidate files, the music list and the voice options, kept in "sound.txt";
// it carries the media players Mpl1 and Mpl2. Created hidden by the first
// read (LazyWindow<frmSound>), it writes "sound.txt" whenever it closes.
class frmSound : public platform::StationWindow, public SoundOptions {
    Q_OBJECT
public:
    explicit frmSound(QWidget* parent = nullptr);
    ~frmSound() override;

    // Public variables.
    qint16 Cur_Count = 0;
    qint16 Cur_select = 0;
    qint16 number = 0;
    qint16 Play_Snd_Index = 0;
    qint16 Play_music_index = 0;

    // Controls.
    QListWidget* lstSpeaKer(int i) const { return lstSpeaKer_[size_t(i)]; }
    // The files of speaker list i, in their order.
    QStringList speakerFiles(int i) const;
    QListWidget* lstFilename() const { return lstFilename_; }
    QListWidget* lstMusic() const { return lstMusic_; }
    QRadioButton* optViet(int i) const { return optViet_[size_t(i)]; }
    QCheckBox* chkLanguage(int i) const { return chkLanguage_[size_t(i)]; }
    QCheckBox* chkVersion() const { return chkVersion_; }
    QCheckBox* chkJoinNumber() const { return chkJoinNumber_; }
    QCheckBox* chkPlayMusic() const { return chkPlayMusic_; }
    QCheckBox* chkMusic() const { return chkMusic_; }
    QSlider* HSVolume() const { return HSVolume_; }
    QLabel* lblValue() const { return lblValue_; }
    QGroupBox* frmLangguage() const { return frmLangguage_; }
    QPushButton* cmdStop() const { return cmdStop_; }
    QPushButton* PlaySound() const { return PlaySound_; }
    QPushButton* cmdTestFull() const { return cmdTestFull_; }
    QPushButton* CmdBrowse() const { return CmdBrowse_; }
    QPushButton* cmdAddNum() const { return cmdAddNum_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    QPushButton* cmdStack() const { return cmdStack_; }
    QPushButton* cmdDeleteS() const { return cmdDeleteS_; }
    QPushButton* cmdClearS() const { return cmdClearS_; }
    QPushButton* cmdDeleteNum() const { return cmdDeleteNum_; }
    QPushButton* cmdCear() const { return cmdCear_; }
    platform::MediaPlayer& Mpl1() const { return *Mpl1_; }
    platform::MediaPlayer& Mpl2() const { return *Mpl2_; }

    // Public operations.
    void cmdStack_Click();
    void PlayMusic();
    void PlaySound_Click();
    void PlaySound_out(const QString& name);
    void LoadSound();
    bool PlayFormatNewNotify(const QString& formats, quint8 Language);
    bool PlayCallNewModify(const QString& formats, quint8 Language);

    // Handlers.
    void optViet_Click(int index);
    void lstSpeaKer_Click(int index);
    void lstFilename_DblClick();
    void cmdAddNum_Click();
    void cmdDeleteS_Click();
    void cmdClearS_Click();
    void chkMusic_Click();
    void CmdBrowse_Click();
    void cmdDeleteNum_Click();
    void cmdCear_Click();
    void cmdTestFull_Click();
    void cmdStop_Click();
    void cmdExit_Click();
    void HSVolume_Change();
    void Mpl1_EndOfStream();
    void Mpl2_EndOfStream();

    // The window's settings as "sound.txt" holds them, and back.
    SoundSettings settings() const;
    void apply(const SoundSettings& s);

    // SoundOptions, read by the announcements at each call.
    bool languageChecked(int box) const override;
    bool versionTwo() const override;
    bool joinNumber() const override;

    // The open-file dialog of Browse: (filter, preselected type 1 or 2) -> chosen name.
    // Tests replace it; empty restores the real dialog.
    using FileDialog = std::function<QString(const QString& filter, int selectedType)>;
    static void setFileDialog(FileDialog dialog);

    void loadSettings() override { Form_Load(); }
    void saveSettings() override;

private:
    void Form_Load();
    void build();
    QListWidget* rightList() const; // the music list with "Set Music", else the pool
    // Appends `path` to `list` when "sound.txt" can hold it; otherwise says why.
    bool keep(QListWidget* list, const QString& path);
    static QString chooseFile(QWidget* parent, const QString& filter, int selectedType);

    std::array<QListWidget*, 3> lstSpeaKer_{};
    QListWidget *lstFilename_ = nullptr, *lstMusic_ = nullptr;
    std::array<QRadioButton*, 3> optViet_{};
    std::array<QCheckBox*, 3> chkLanguage_{};
    QCheckBox *chkVersion_ = nullptr, *chkJoinNumber_ = nullptr, *chkPlayMusic_ = nullptr,
              *chkMusic_ = nullptr;
    QSlider* HSVolume_ = nullptr;
    QLabel *lblValue_ = nullptr, *lblVolume_ = nullptr, *Label1_ = nullptr, *Label2_ = nullptr;
    QGroupBox* frmLangguage_ = nullptr;
    QPushButton *cmdStop_ = nullptr, *PlaySound_ = nullptr, *cmdTestFull_ = nullptr, *CmdBrowse_ = nullptr,
                *cmdAddNum_ = nullptr, *cmdExit_ = nullptr, *cmdStack_ = nullptr, *cmdDeleteS_ = nullptr,
                *cmdClearS_ = nullptr, *cmdDeleteNum_ = nullptr, *cmdCear_ = nullptr;
    std::unique_ptr<platform::MediaPlayer> Mpl1_, Mpl2_;
    PlayerBar *bar1_ = nullptr, *bar2_ = nullptr;
};

} // namespace voice
