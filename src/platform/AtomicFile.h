#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces `path` with `bytes` in one step: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one, so a crash
// or power cut leaves either the old file or the new one, whole. The
// temporary is "<name>.quintaro-tmp-<pid>-<six letters or digits>"; a kill
// between its creation and the rename can leave one behind, which
// removeLeftoverTemporaries() clears at the next start.
// A symbolic link stays a link, as with QSaveFile: the file at the end of its
// chain (a relative target taken from the link's folder) is the one replaced,
// its temporary beside it, and a link to nothing gets its file, whose folder
// must exist. A chain of more than 40 links, or one closed on itself, fails.
// The new file keeps the mode of the one it replaces (a first one gets 0666
// less the umask), or with OwnerOnly is readable and writable by its owner only.
// A failed write is logged with its reason, or, when `error` is given, the
// reason is put there for the caller to report and nothing is logged.
enum class FileAccess { Keep, OwnerOnly };
bool writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::Keep,
                         QString* error = nullptr);

// The file a write of `path` replaces: `path` itself, or the name at the end
// of its chain of symbolic links, which need not exist (named from its
// folder's full path). Empty for a chain that cannot be followed (closed on
// itself, more than 40 links).
QString linkTarget(const QString& path);

// True for a name this writer gives its temporaries.
bool isAtomicTemporaryName(const QString& fileName);

// Removes the temporaries of writeFileAtomically in `folder` whose writing
// process is gone (a running one may still rename its copy), and those of the
// targets of the links in `folder`, beside each target. Returns how many
// were removed.
int removeLeftoverTemporaries(const QString& folder);

} // namespace platform
