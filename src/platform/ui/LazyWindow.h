#pragma once

#include <QDialog>
#include <QPointer>

#include <utility>

namespace platform {

// A window of the station that is created on first use, loads its settings
// then, and saves them when it closes (OK, Cancel, the close box, or being
// unloaded at exit). After it has closed, the next use creates it again and it
// loads its file again. Form_Unload runs exactly once, whichever way it closes.
class StationWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual void loadSettings() {}
    virtual void saveSettings() {}

    void done(int r) override;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent* e) override;
    // The window's unload step; by default it saves the settings.
    virtual void Form_Unload() { saveSettings(); }
    // Runs Form_Unload unless it has run already.
    void unloadOnce();
    bool isUnloaded() const { return closed_; }

private:
    bool closed_ = false;
};

// The one instance of window W (W derives from StationWindow).
template <class W> class LazyWindow {
public:
    // The window, created hidden and loaded when it is not there. The
    // arguments go to W's constructor, and only when it is created.
    template <class... Args> static W& get(Args&&... args) {
        if (!ptr()) {
            W* w = new W(std::forward<Args>(args)...);
            ptr() = w;
            QObject::connect(w, &StationWindow::unloaded, w, [w] {
                if (ptr() == w) ptr() = nullptr;
                w->deleteLater();
            });
            w->loadSettings();
        }
        return *ptr();
    }
    static bool isLoaded() { return !ptr().isNull(); }
    // The window when it is there, else nullptr (creates nothing).
    static W* instance() { return ptr().data(); }
    // Closes the window when it is there (it saves as it closes); else nothing.
    static void unload() {
        if (W* w = ptr()) w->close();
    }
    // For tests: forgets the instance without saving.
    static void discard() {
        if (W* w = ptr()) {
            ptr() = nullptr;
            delete w;
        }
    }

private:
    static QPointer<W>& ptr() {
        static QPointer<W> p;
        return p;
    }
};

} // namespace platform
