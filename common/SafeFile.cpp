#include "common/SafeFile.h"

#include "common/AppError.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tg {

namespace {

bool NoSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Writes the whole buffer at the offset; the error number, or 0.
int WriteAll(int descriptor, const char* data, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(descriptor, data + done, size_t(size - done), off_t(done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        done += written;
    }
    return 0;
}

// A new file with the bytes, on the disk before it returns.
bool WriteSynced(const QString& path, const QByteArray& bytes) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool written =
        WriteAll(descriptor, bytes.constData(), bytes.size()) == 0 && ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && written;
}

void SyncFolder(const QString& folder) {
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Keeps the old content of the target in the folder: the copy first, then
// the file naming its target, each on the disk before the next step.
std::optional<UnfinishedWrite> KeepCopyIn(const QString& folder, const QString& target,
                                          const QByteArray& old) {
    const QString stem = folder + QLatin1Char('/') +
                         QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    UnfinishedWrite write{QFileInfo(target).absoluteFilePath(), stem + QStringLiteral(".copy")};
    if (!WriteSynced(write.Copy, old) ||
        !WriteSynced(stem + QStringLiteral(".target"), write.Target.toUtf8())) {
        ForgetUnfinished(write);
        return std::nullopt;
    }
    SyncFolder(folder);
    return write;
}

// The folders a copy may be kept in: the user's cache folder, else one of
// the user's own in the temporary folder.
QStringList CopyFolders() {
    return {UnfinishedFolder(),
            QDir::tempPath() + QStringLiteral("/tessaglyph-%1/unfinished").arg(::getuid())};
}

std::optional<UnfinishedWrite> KeepCopy(const QString& target, const QByteArray& old) {
    for (const QString& folder : CopyFolders()) {
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable())
            continue;
        if (const auto kept = KeepCopyIn(folder, target, old))
            return kept;
    }
    return std::nullopt;
}

QString TargetRecord(const UnfinishedWrite& write) {
    QString stem = write.Copy;
    stem.chop(int(qstrlen(".copy")));
    return stem + QStringLiteral(".target");
}

// Writes data over the file in place: the old content kept, the space
// reserved, then the bytes. Returns 0 or the error number.
int WriteInPlace(const QString& path, const QByteArray& data) {
    QFile oldFile(path);
    if (!oldFile.open(QIODevice::ReadOnly))
        return EACCES;
    const QByteArray old = oldFile.readAll();
    if (oldFile.error() != QFileDevice::NoError)
        return EIO;
    oldFile.close();
    const std::optional<UnfinishedWrite> kept = KeepCopy(path, old);
    if (!kept)
        return EACCES;
    // A file size limit is a full disk, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        ForgetUnfinished(*kept);
        return error;
    }
    // The space first: nothing of the old content is touched when the new
    // one would not fit.
    if (data.size() > old.size()) {
        const int error = ::posix_fallocate(descriptor, 0, off_t(data.size()));
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            ::ftruncate(descriptor, off_t(old.size()));
            ::close(descriptor);
            ForgetUnfinished(*kept);
            return error;
        }
    }
    int error = WriteAll(descriptor, data.constData(), data.size());
    if (error == 0 && ::ftruncate(descriptor, off_t(data.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(descriptor) != 0)
        error = errno;
    if (error != 0) {
        // The old content back; the copy stays when even that fails.
        const bool restored = WriteAll(descriptor, old.constData(), old.size()) == 0 &&
                              ::ftruncate(descriptor, off_t(old.size())) == 0 &&
                              ::fsync(descriptor) == 0;
        ::close(descriptor);
        if (restored)
            ForgetUnfinished(*kept);
        return error;
    }
    if (::close(descriptor) != 0) {
        // The copy stays: what reached the disk is unknown.
        return errno;
    }
    ForgetUnfinished(*kept);
    return 0;
}

} // namespace

QString UnfinishedFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/tessaglyph/unfinished");
}

std::vector<UnfinishedWrite> UnfinishedWrites() {
    std::vector<UnfinishedWrite> writes;
    for (const QString& place : CopyFolders()) {
        const QDir folder(place);
        for (const QString& name :
             folder.entryList({QStringLiteral("*.target")}, QDir::Files, QDir::Name)) {
            QFile record(folder.filePath(name));
            if (!record.open(QIODevice::ReadOnly))
                continue;
            UnfinishedWrite write;
            write.Target = QString::fromUtf8(record.readAll());
            write.Copy =
                folder.filePath(name.chopped(int(qstrlen(".target"))) + QStringLiteral(".copy"));
            if (!write.Target.isEmpty() && QFileInfo::exists(write.Copy))
                writes.push_back(write);
        }
    }
    return writes;
}

void RestoreUnfinished(const UnfinishedWrite& write) {
    QFile copy(write.Copy);
    if (!copy.open(QIODevice::ReadOnly))
        throw AppError(FormatMessage(QStringLiteral("Cannot create file %s"), write.Target));
    const QByteArray old = copy.readAll();
    copy.close();
    WriteFileAtomic(write.Target, old);
    ForgetUnfinished(write);
}

void ForgetUnfinished(const UnfinishedWrite& write) {
    QFile::remove(TargetRecord(write));
    QFile::remove(write.Copy);
}

void WriteFileAtomic(const QString& path, const QByteArray& data, const QString& failureMessage) {
    WriteFileAtomic(
        path, [&data](QIODevice& device) { return device.write(data) == data.size(); },
        failureMessage);
}

void WriteFileAtomic(const QString& path, const std::function<bool(QIODevice&)>& write,
                     const QString& failureMessage) {
    const QFileInfo info(path);
    const auto fail = [&](int error = 0) {
        QString message = FormatMessage(failureMessage, path);
        if (NoSpace(error))
            message += QStringLiteral(": not enough space on the disk; the file is as it was");
        throw AppError(message);
    };
    if (path.isEmpty())
        fail();
    // A link that leads to no end (a loop, or a chain too long to follow)
    // names no file to replace: writing would put a file in the link's place.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ELOOP)
        fail();
    if (info.exists() && !info.isFile()) {
        if (info.isDir())
            fail();
        // A device or a pipe: written as it is.
        QFile direct(path);
        if (!direct.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail();
        if (!write(direct))
            fail();
        direct.close();
        if (direct.error() != QFileDevice::NoError)
            fail();
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // No temporary file beside the target (a folder the user may not
        // write to): an existing file the user may write is written in place.
        if (!info.exists() || !info.isWritable())
            fail();
        // The new content is made whole first: the old one is kept until it is.
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!write(buffer))
            fail();
        if (const int error = WriteInPlace(path, data); error != 0)
            fail(error);
        return;
    }
    if (!write(file)) {
        file.cancelWriting();
        fail();
    }
    if (!file.commit())
        fail();
}

} // namespace tg
