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
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// True for a name this writer gives its temporaries.
bool isAtomicTemporaryName(const QString& fileName);

// Removes the temporaries of writeFileAtomically in `folder` whose writing
// process is gone (a running one may still rename its copy). Returns how many
// were removed.
int removeLeftoverTemporaries(const QString& folder);

} // namespace platform
