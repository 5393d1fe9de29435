/*
 * Decides where shipped files are read and where the user's own files go, from two tests: whether
 * a folder holds a db/ subfolder, and whether the executable's folder can be written. A
 * process-wide override, set by SetProgramFolder, is checked first by every function that decides
 * a folder. When files are kept under the user's standard locations, the config and data folders
 * are created on demand.
 */
#include "Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Locations {

namespace {

QString &folderOverride()
{
    // A function-local static, so every call shares one override; it starts empty, and empty means
    // no override.
    static QString folder;
    return folder;
}

bool hasScriptsBeside(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("db"))).isDir();
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    // Uses the home folder when Qt reports no writable location, then appends the package name,
    // e.g. ~/.config becomes ~/.config/qmrs26.
    const QString folder = QDir(base.isEmpty() ? QDir::homePath() : base).filePath(PackageName);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool KeepsFilesBeside()
{
    if (!folderOverride().isEmpty())
        return true;
    const QString folder = ProgramFolder();
    // Run as root from /usr/bin the folder is writable, yet it is no place
    // for one user's files: only a folder that carries its own db/ counts.
    return hasScriptsBeside(folder) && QFileInfo(folder).isWritable();
}

QString SharedFolder()
{
    const QString &chosen = folderOverride();
    // An override replaces the shipped-file folder only when it holds db/; otherwise the lookup
    // falls through to the executable's folder.
    if (!chosen.isEmpty() && hasScriptsBeside(chosen))
        return chosen;
    const QString folder = ProgramFolder();
    if (hasScriptsBeside(folder))
        return folder;
    // For /usr/bin this yields /usr/share/qmrs26, since cleanPath folds the "..".
    return QDir::cleanPath(QDir(folder).filePath(QStringLiteral("../share/%1").arg(PackageName)));
}

QString SharedFile(const QString &name)
{
    return QDir(SharedFolder()).filePath(name);
}

QString ConfigFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return KeepsFilesBeside() ? ProgramFolder() : userFolder(QStandardPaths::GenericConfigLocation);
}

QString DataFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return KeepsFilesBeside() ? ProgramFolder() : userFolder(QStandardPaths::GenericDataLocation);
}

QString DefaultBackupFolder()
{
    if (KeepsFilesBeside())
        return QString();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void SetProgramFolder(const QString &folder)
{
    folderOverride() = folder;
}

} // namespace Locations
