#include "LinePrinter.h"

#include "Logging.h"
#include "SettingsStore.h"

#include <QFile>

namespace platform {

bool DeviceLinePrinter::print(const QByteArray& bytes) {
    lastPath_ = lptDevicePath();
    QFile device(lastPath_);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly |
                     QIODevice::Unbuffered)) {
        qCWarning(lcPrint) << "LPT1: cannot open" << lastPath_ << ":" << device.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            qCWarning(lcPrint) << "LPT1: cannot write to" << lastPath_ << ":" << device.errorString();
            device.close();
            return false;
        }
        done += n;
    }
    device.close();
    return true;
}

} // namespace platform
