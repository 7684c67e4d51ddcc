/*
 * The constructor puts a target at elsewhere/real/target.file, works out the link text for the
 * kind, makes the folders and the target file (not for a dangling link), and then the link at
 * `path`. Each link it manages to make is recorded in links_ together with its text, with `path`
 * first. changed() reads every recorded link back with readlink and compares the text, so saving
 * code that replaced a link with a plain file, or pointed it somewhere else, shows up. addRows()
 * supplies the kinds to a QTest data-driven test.
 */
#include "LinkedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {
bool link(const QString& text, const QString& at) {
    // symlink stores the text as given; relative text is resolved from the link's own folder, not
    // the working folder.
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(at).constData()) == 0;
}
} // namespace

LinkedFile::LinkedFile(Kind kind, const QString& path, const QString& elsewhere, const QByteArray& bytes)
    : path(path) {
    const QDir other(elsewhere);
    const QString linkFolder = QFileInfo(path).absolutePath();
    QString text;
    switch (kind) {
    case Kind::Absolute:
        target = other.filePath(QStringLiteral("real/target.file"));
        text = target;
        break;
    case Kind::Relative:
    case Kind::Dangling:
        target = other.filePath(QStringLiteral("real/target.file"));
        // With path /t/a/store.dat and elsewhere /t/b, the text is ../b/real/target.file.
        text = QDir(linkFolder).relativeFilePath(target);
        break;
    // The chain: `path` points relatively to hops/first, first points by absolute path to
    // more/second, and second points with "../real/target.file" from more/ back to the real
    // target.
    case Kind::Chained: {
        const QString first = other.filePath(QStringLiteral("hops/first"));
        const QString second = other.filePath(QStringLiteral("more/second"));
        target = other.filePath(QStringLiteral("real/target.file"));
        text = QDir(linkFolder).relativeFilePath(first);
        QDir().mkpath(QFileInfo(second).absolutePath());
        QDir().mkpath(QFileInfo(first).absolutePath());
        const QString secondText = QStringLiteral("../real/target.file");
        // The chain is built from its end; a link that fails to be made is simply not recorded.
        if (link(secondText, second)) links_.append({second, secondText});
        if (link(second, first)) links_.append({first, second});
        break;
    }
    }
    // The folder is made for a dangling link too, so its name sits in a folder that exists.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (kind != Kind::Dangling) {
        QFile f(target);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    // Prepended so that `path` comes before the chain's links.
    if (link(text, path)) links_.prepend({path, text});
}

void LinkedFile::addRows() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("absolute link") << Kind::Absolute;
    QTest::newRow("relative link") << Kind::Relative;
    QTest::newRow("chain of links") << Kind::Chained;
    QTest::newRow("dangling link") << Kind::Dangling;
}

QString LinkedFile::changed() const {
    // No link made counts as a change, so a test cannot pass without a link ever existing.
    if (links_.isEmpty()) return QStringLiteral("no link was made");
    for (const auto& [at, text] : links_) {
        const QFileInfo info(at);
        // QFileInfo::isSymLink looks at the link itself, not at what it points to.
        if (!info.isSymLink()) return at + QStringLiteral(" is no longer a link");
        const QByteArray now = QFile::encodeName(at);
        char buf[4096];
        // readlink does not add a terminating zero; only the n bytes it returns are used.
        const ssize_t n = ::readlink(now.constData(), buf, sizeof buf);
        if (n < 0 || QFile::decodeName(QByteArray(buf, n)) != text)
            return at + QStringLiteral(" links somewhere else");
    }
    return {};
}

QByteArray LinkedFile::targetBytes() const {
    QFile f(target);
    // Empty when the target cannot be read, as for a dangling link that nothing has written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
