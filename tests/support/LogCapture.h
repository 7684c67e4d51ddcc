#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every log line written while it lives (and passes each on to the
// handler it replaced), so a test can read what the station logged.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture() {
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages of one type in one category, in order.
    QStringList messages(QtMsgType type, const QString& category) const {
        QStringList out;
        for (const Line& l : lines)
            if (l.type == type && l.category == category) out << l.message;
        return out;
    }
    void clear() { lines.clear(); }

    QList<Line> lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current_)
            current_->lines.push_back(
                {type, QString::fromLatin1(context.category ? context.category : ""), message});
        if (previous_) previous_(type, context, message);
    }
    static inline LogCapture* current_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};
