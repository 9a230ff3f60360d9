#pragma once
// Writing whole files without ever leaving a half-written one behind.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;

namespace tg {

// Replaces the file at path with data atomically: the data is written beside
// it and renamed over it, so a failure leaves the old file as it was. A target
// that exists and is no regular file (a device, a pipe) is written directly,
// and so is an existing file whose folder admits no new file beside it (hard
// links to it then see the new content); a symbolic link is followed, and
// one that loops is refused.
// Written in place, the old content is first kept in the user's cache folder
// (see UnfinishedWrites) and the space for the new content reserved, so a
// full disk leaves the old file as it was; a failure while writing puts the
// old content back; the copy goes once the new content is on the disk.
// Throws AppError with FormatMessage(failureMessage, path) on any failure,
// with the reason added when the disk is full.
void WriteFileAtomic(const QString& path, const QByteArray& data,
                     const QString& failureMessage = QStringLiteral("Cannot create file %s"));
// The same with the data made as it is written: write puts it into the
// device and returns false when the device fails. An exception from write
// leaves the old file as it was (but for a file written in place) and
// passes on.
void WriteFileAtomic(const QString& path, const std::function<bool(QIODevice&)>& write,
                     const QString& failureMessage = QStringLiteral("Cannot create file %s"));

// A file written in place whose write did not finish (the program was
// stopped during it), with the copy of its earlier content.
struct UnfinishedWrite {
    QString Target;
    QString Copy;
};

// The folder where the copies are kept: "tessaglyph/unfinished" in the
// user's cache folder (where that cannot be written, "tessaglyph-UID/
// unfinished" in the temporary folder).
QString UnfinishedFolder();
// The copies left behind, oldest first.
std::vector<UnfinishedWrite> UnfinishedWrites();
// Puts the earlier content back into its file and forgets the copy. Throws
// AppError("Cannot create file %s") when it cannot.
void RestoreUnfinished(const UnfinishedWrite& write);
// Forgets the copy.
void ForgetUnfinished(const UnfinishedWrite& write);

} // namespace tg
