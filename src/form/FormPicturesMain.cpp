// quillmark-formpics FOLDER: writes every form picture and one overlay per side into FOLDER.
#include "FormPictures.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // A developer command: runs without a display unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith('-')) {
        err << "usage: quillmark-formpics FOLDER\n"
               "writes the form pictures (editor pages, report sides SMGS0101_BLANK ... SMGS0602_BLANK,\n"
               "statement headers and footers) and one overlay per side as PNG files into FOLDER\n";
        return 2;
    }
    const qm::FormGeometry& geometry = qm::FormGeometry::instance();
    if (geometry.parts().isEmpty()) {
        err << "the form geometry table could not be read\n";
        return 1;
    }
    QStringList written;
    QString error;
    if (!qm::FormPictures(geometry).writeAll(args[1], &written, &error)) {
        err << error << "\n";
        return 1;
    }
    for (const QString& path : written)
        out << path << "\n";
    return 0;
}
