// Prints a consignment note into a PDF file without the program's windows, for offices that print
// or archive notes in bulk: the sheets, and the wagon and container statements, the cargo list and
// the additional sheet whenever the note needs them, as the editor's print dialog prints them.
//   quillmark-print [--db LOCATION] --note NUMBER|--hid HID [--template NAME | --items GFIELDS,...]
//                   [--shift-x CM --shift-y CM] [--shrink] --pdf FILE
#include "AppPaths.h"
#include "DBStreamer.h"
#include "DatabaseLocation.h"
#include "NetworkAccount.h"
#include "ParseNumber.h"
#include "PrintItems.h"
#include "PrintNote.h"
#include "Upgrade.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// The embedded database server sends the standard error stream to its own log once it starts, so
// the messages go to a copy of the stream taken before.
FILE* errors = stderr;

int fail(const QString& message, int status = 1) {
    std::fprintf(errors, "quillmark-print: %s\n", message.toLocal8Bit().constData());
    std::fflush(errors);
    return status;
}

// Qt's own notes go to the same stream, except the one about the runtime folder of a session without
// a desktop (cron, ssh), which concerns nothing this program does.
void passNote(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::fprintf(errors, "%s\n", message.toLocal8Bit().constData());
    std::fflush(errors);
}

} // namespace

int main(int argc, char** argv) {
    if (const int copy = dup(fileno(stderr)); copy >= 0)
        if (FILE* stream = fdopen(copy, "w")) errors = stream;
    qInstallMessageHandler(passNote);
    // Fonts need a platform; a command-line program never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints a consignment note into a PDF file."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Database folder or network=HOST[:PORT] (the program's own by "
                                               "default)."),
                                QStringLiteral("LOCATION"));
    const QCommandLineOption note(QStringLiteral("note"), QStringLiteral("Consignment number of the note."),
                                  QStringLiteral("NUMBER"));
    const QCommandLineOption hid(QStringLiteral("hid"), QStringLiteral("Key of the note."),
                                 QStringLiteral("HID"));
    const QCommandLineOption items(
        QStringLiteral("items"),
        QStringLiteral("Print items to mark, named by their fields (smgs0101,smgs07vag,SMGS0101_DOP1,"
                       "SMGS0101_DOP2...): each with everything under it but the copy marks."),
        QStringLiteral("GFIELDS"));
    const QCommandLineOption templ(QStringLiteral("template"),
                                   QStringLiteral("Print template whose marks choose what prints."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption shiftX(QStringLiteral("shift-x"),
                                    QStringLiteral("Shift of all pages to the right, cm."),
                                    QStringLiteral("CM"));
    const QCommandLineOption shiftY(
        QStringLiteral("shift-y"), QStringLiteral("Shift of all pages downwards, cm."), QStringLiteral("CM"));
    const QCommandLineOption shrink(
        QStringLiteral("shrink"),
        QStringLiteral("Boxes whose text is taller than the box print in the largest font size that holds it "
                       "(not under 5 pt) instead of losing lines."));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("The PDF file to write."),
                                 QStringLiteral("FILE"));
    parser.addOptions({db, note, hid, items, templ, shiftX, shiftY, shrink, pdf});
    parser.process(app);

    if (parser.isSet(note) == parser.isSet(hid))
        return fail(QStringLiteral("give either --note or --hid"), 2);
    if (!parser.isSet(pdf) || parser.value(pdf).isEmpty()) return fail(QStringLiteral("give --pdf FILE"), 2);

    qm::PrintChoice choice;
    choice.shrinkCutBoxes = parser.isSet(shrink);
    for (const QString& value : parser.values(items))
        choice.items << value;
    for (const auto& [option, target] :
         {std::pair{&shiftX, &choice.shiftRightCm}, {&shiftY, &choice.shiftDownCm}}) {
        if (!parser.isSet(*option)) continue;
        if (!qm::ParseNumber(parser.value(*option), target))
            return fail(QStringLiteral("not a number of centimetres: %1").arg(parser.value(*option)), 2);
    }

    const QString location = parser.isSet(db) ? parser.value(db) : qm::DatabaseFolder();
    const qm::DatabaseLocation where = qm::ParseDatabaseLocation(location);
    if (!where.Valid())
        return fail(QStringLiteral("База данных не найдена: %1 (%2)").arg(location, where.problem));
    if (!where.network && !QFileInfo(where.folder).isDir())
        return fail(QStringLiteral("База данных не найдена: %1").arg(location));
    qm::DBStreamer streamer(nullptr, QStringLiteral("gr"), false, location, qm::CredentialsFor(location));
    if (!streamer.Connected())
        return fail(
            QStringLiteral("Нет соединения с БД: %1 %2").arg(streamer.LastError(), streamer.ErrorDetail()));
    // A database of an older version is brought up to this one, as the program does at start.
    if (const QString problem = qm::UpgradeDatabase(&streamer); !problem.isEmpty()) return fail(problem);

    if (parser.isSet(templ) && parser.isSet(items))
        return fail(QStringLiteral("give --template or --items, not both"), 2);
    QString error;
    if (parser.isSet(templ)) {
        choice.useTemplate = true;
        if (!qm::LoadPrintTemplate(&streamer, parser.value(templ), &choice.templateItems, &error))
            return fail(error);
    }
    qlonglong key = 0;
    if (parser.isSet(hid)) {
        bool ok = false;
        key = parser.value(hid).toLongLong(&ok);
        if (!ok || key <= 0) return fail(QStringLiteral("not a key of a note: %1").arg(parser.value(hid)), 2);
    } else if (!qm::FindNoteByNumber(&streamer, parser.value(note), &key, &error)) {
        return fail(error);
    }
    QStringList losses;
    if (!qm::PrintNoteToPdf(&streamer, key, choice, parser.value(pdf), &error, &losses)) return fail(error);
    // What the composition could not put on the form is told with where it goes; the print stands.
    for (const QString& loss : losses)
        std::fprintf(errors, "quillmark-print: %s\n", loss.toLocal8Bit().constData());
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(parser.value(pdf))));
    return 0;
}
