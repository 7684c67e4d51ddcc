#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <utility>

// A file of the station that is a symbolic link, as an installer may make one
// (a store kept on another disk, a file shared by two program folders), for
// tests that save through it: the link must stay, its target must change.
struct LinkedFile {
    enum class Kind {
        Absolute, // to a file elsewhere, by its full path
        Relative, // to a file elsewhere, from the link's folder
        Chained,  // relative, to a link that is absolute, to a link that is relative, to a file
        Dangling, // to a name in an existing folder where no file is yet
    };

    // Makes `path` a link of `kind` to a file under `elsewhere` (whose folders
    // it makes), holding `bytes` unless the link is dangling.
    LinkedFile(Kind kind, const QString& path, const QString& elsewhere, const QByteArray& bytes = {});

    // Adds a "kind" column and a row for each kind to a test's _data().
    static void addRows();

    // Empty when `path` and every link of the chain are still the links made
    // here, each with its text; else what has become of them.
    QString changed() const;
    QByteArray targetBytes() const;

    QString path;
    QString target; // the file at the end of the chain
private:
    QList<std::pair<QString, QString>> links_; // each link and its text
};

Q_DECLARE_METATYPE(LinkedFile::Kind)
