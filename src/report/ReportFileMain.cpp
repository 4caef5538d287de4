// Writes the readable description of the note's report: quillmark-reportfile FILE.
#include "Report.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    // Without a set platform the tool runs offscreen, so it needs no display; a platform already
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillmark-reportfile FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // The target's folder is made first; QSaveFile cannot create missing directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes a temporary file and replaces FILE only on commit, so a failed write leaves
    // any earlier description whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(qm::Report::Smgs().describe().toUtf8()) < 0 ||
        !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
