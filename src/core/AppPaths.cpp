/*
 * Builds the program's folders and file paths from the platform's standard locations and the
 * program file's own name and folder, and derives the permissions of shared output files from the
 * process's file-creation mask. MakeAppFolders creates both folders; the other functions only
 * build paths.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace qm {

namespace {

QString ProgramBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Returns the cleaned root followed by `below`; without a platform root it returns the current
// directory followed by `fallback`, so an empty fallback gives the current directory itself.
QString Folder(QStandardPaths::StandardLocation location, const QString& below, const QString& fallback) {
    const QString root = QStandardPaths::writableLocation(location);
    if (root.isEmpty()) return QDir::currentPath() + fallback;
    return QDir::cleanPath(root + below);
}

} // namespace

QString ProgramFileName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString DataFolder() {
    return Folder(QStandardPaths::GenericConfigLocation, QStringLiteral("/Quillmark"), QString());
}

QString DatabaseFolder() {
    return Folder(QStandardPaths::GenericDataLocation, QStringLiteral("/Quillmark/DB"),
                  QStringLiteral("/DB"));
}

void MakeAppFolders() {
    QDir().mkpath(DataFolder());
    QDir().mkpath(DatabaseFolder());
}

QString SettingsFilePath() {
    return DataFolder() + QLatin1Char('/') + ProgramBaseName() + QStringLiteral(".ini");
}

QString IconFilePath() {
    const QString stem = QCoreApplication::applicationDirPath() + QLatin1Char('/') + ProgramBaseName();
    for (const char* extension : {".ico", ".png"}) {
        const QString path = stem + QLatin1String(extension);
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}

QFileDevice::Permissions SharedFilePermissions() {
    // umask can only be read by setting it, so a strict mask is set for a moment and the old one
    // is put straight back.
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    // With umask 022: 0666 & ~022 = 0644, and the 0644 cap keeps it; with 077 the result is 0600,
    // so only the owner can read and write.
    const mode_t mode = 0666 & ~mask & 0644;
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    return p;
}

} // namespace qm
