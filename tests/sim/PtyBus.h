#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace sim {

class SimBus;

// A SimBus on a pseudo-terminal, in real time. The station opens the slave
// side (or a symlink to it) as its serial port; the bus reads and writes the
// master side. Both sides are raw. The bus keeps a slave descriptor of its own
// open, so the master never reads a hang-up while the station has the port
// closed; closeMaster() drops both and the station's port sees the device go.
class PtyBus : public QObject {
    Q_OBJECT
public:
    explicit PtyBus(SimBus& bus, QObject* parent = nullptr);
    ~PtyBus() override;

    // Makes a new pseudo-terminal pair; false (see errorString()) when none can be had.
    bool open();
    bool isOpen() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    // Points `linkPath` (replacing what is there) at the slave; reopen() keeps it pointing there.
    bool createLink(const QString& linkPath);
    QString linkPath() const { return linkPath_; }
    // The device vanishes: the master (and the bus's own slave descriptor) close.
    void closeMaster();
    // A new pair, with the symlink moved to it.
    bool reopen();
    QString errorString() const { return error_; }

private:
    void readMaster();
    void transmit(const QByteArray& bytes, double delaySec, int id);
    void writeNow(const QByteArray& bytes, int id, quint64 generation);

    SimBus& bus_;
    int master_ = -1;
    int slave_ = -1;
    quint64 generation_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QString slavePath_;
    QString linkPath_;
    QString error_;
};

} // namespace sim
