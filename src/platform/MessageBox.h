#pragma once

#include <QString>
#include <QStringList>

namespace platform {

enum class MsgIcon { None, Information, Critical };

// The application's title, used for every message box that names no other.
QString appTitle();

// Message boxes go through this service: a real modal box in the station, a
// recorder in tests, so that no test ever blocks on a box.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString& text, const QString& title, MsgIcon icon) = 0;
};

// Keeps every box shown, in order, for tests to read.
class RecordingMessageBoxService : public MessageBoxService {
public:
    struct Shown {
        QString text;
        QString title;
        MsgIcon icon;
    };
    void show(const QString& text, const QString& title, MsgIcon icon) override {
        shown.push_back({text, title, icon});
    }
    QList<Shown> shown;
};

MessageBoxService& messageBox();
// Installs the service every box goes through; the application installs the real
// boxes at start, tests a recorder. nullptr leaves boxes only logged.
void setMessageBox(MessageBoxService* service);

// Shows a box through the installed service; every box's text is logged first,
// so a station without a display still says what it showed.
void showMessage(const QString& text, const QString& title = appTitle(), MsgIcon icon = MsgIcon::None);

} // namespace platform
