#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

// Writes a mono 16-bit PCM WAV file of the samples in `data` (little endian).
inline bool writePcmWav(const QString& path, const QByteArray& data, int rate) {
    auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian<quint16>(v, b.data());
        return b;
    };
    QByteArray wav = "RIFF" + u32(quint32(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                     u32(quint32(rate)) + u32(quint32(rate * 2)) + u16(2) + u16(16) + "data" +
                     u32(quint32(data.size())) + data;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// The samples of a file writePcmWav() wrote (its 44-byte header skipped).
inline QByteArray readPcmWav(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().mid(44) : QByteArray();
}

// Writes a mono 16-bit PCM WAV file of a sine tone.
inline bool writeToneWav(const QString& path, double seconds, double hz = 440, int rate = 22050) {
    const int samples = int(seconds * rate);
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * hz * i / rate));
        qToLittleEndian<qint16>(v, data.data() + 2 * i);
    }
    return writePcmWav(path, data, rate);
}
