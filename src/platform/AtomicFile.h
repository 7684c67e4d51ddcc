#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces `path` with `bytes` in one step: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one, so a crash
// or power cut leaves either the old file or the new one, whole.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace platform
