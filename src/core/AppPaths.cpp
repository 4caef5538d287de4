#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

namespace {

QString ProgramBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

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

} // namespace qm
