/*
 * Chooses folders by probing the file system. DataFolder decides whether the program runs beside
 * its data or from an installed layout, and SavesFolder reuses that decision, so a build folder
 * holding "language" keeps its saves beside it too. WritablePlace falls back to the user's
 * configuration folder only when the file, or for a new file the base folder, cannot be written.
 */
#include "common/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tg {

namespace {

QString WithSeparator(QString folder) {
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

} // namespace

QString DataFolder(const QString& baseFolder) {
    if (QFileInfo(baseFolder + QStringLiteral("language")).isDir())
        return baseFolder;
    // baseFolder must end with a separator, since the names are appended directly: "/opt/tg/bin/"
    // gives "/opt/tg/bin/../share/tessaglyph", cleaned to "/opt/tg/share/tessaglyph".
    const QString installed = QDir::cleanPath(baseFolder + QStringLiteral("../share/tessaglyph"));
    if (QFileInfo(installed).isDir())
        return WithSeparator(installed);
    return baseFolder;
}

QString SavesFolder(const QString& baseFolder, bool make) {
    const QString beside = baseFolder + QStringLiteral("saves");
    if (DataFolder(baseFolder) == baseFolder)
        return WithSeparator(beside);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return WithSeparator(beside);
    const QString folder = data + QStringLiteral("/tessaglyph/saves");
    if (make)
        QDir().mkpath(folder);
    return WithSeparator(folder);
}

QString WritablePlace(const QString& baseFolder, const QString& name) {
    const QString beside = baseFolder + name;
    const QFileInfo file(beside);
    if (file.exists() ? file.isWritable() : QFileInfo(baseFolder).isWritable())
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return beside;
    const QString folder = config + QStringLiteral("/tessaglyph");
    QDir().mkpath(folder);
    return WithSeparator(folder) + name;
}

} // namespace tg
