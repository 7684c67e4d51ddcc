#pragma once

#include "tickets/TitleFile.h"
#include "tickets/TitleReader.h"

#include "platform/ui/LazyWindow.h"

#include <QValidator>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class frmTitle;
}

namespace tickets {

// Takes what the ticket printers can print: characters of the TCVN3 code page,
// and no double quote (the file has no escape for it). Decomposed Vietnamese
// from an input method is composed first.
class TitleValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The ticket title settings: two header lines, two footer lines, and the
// switches of the printing route ("LPT1", "PRINT IN ROM"). The controls are
// the live settings; OK writes "title.txt" and closes, the close box closes
// without saving.
class frmTitle : public platform::StationWindow {
    Q_OBJECT
public:
    explicit frmTitle(QWidget* parent = nullptr);
    ~frmTitle() override;

    QLineEdit* txtTitle(int i) const;
    QLabel* lblTitle(int i) const;
    QCheckBox* chkLPT() const;
    QCheckBox* chkPrint() const;
    QPushButton* cmdOK() const;

    // The controls as the file holds them (title lines in TCVN3).
    TitleSettings settings() const;
    void setSettings(const TitleSettings& s);

    void loadSettings() override { Form_Load(); }
    void Form_Load();
    void LoadTitle();
    // False when the file could not be written (the operator has been told).
    bool SaveTitle();
    void cmdOK_Click();

protected:
    // Closing without OK keeps the file as it was.
    void Form_Unload() override {}

private:
    std::unique_ptr<Ui::frmTitle> ui;
};

// The title settings read through the window, created hidden when it is not open.
class FormTitleReader : public TitleReader {
public:
    bool chkLPT() override;
    bool chkPrint() override;
    QByteArray txtTitle(int i) override;
};

} // namespace tickets
