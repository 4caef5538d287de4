// Notes in and out of a database as exchange files, without the window:
//   quillmark-exchange [--db LOCATION] export --note NUMBER|--hid HID FILE
//   quillmark-exchange [--db LOCATION] import [--again] FILE...
// LOCATION is a database folder (the program's by default) or network=HOST[:PORT]. Import prints the
// keys of the new notes, one a line. Any failure: a message on stderr, status 1 (2 for a wrong call),
// nothing written.
#include "AppPaths.h"
#include "DBStreamer.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: quillmark-exchange [--db LOCATION] export --note NUMBER|--hid HID FILE\n"
                         "       quillmark-exchange [--db LOCATION] import [--again] FILE...\n");
    return 2;
}

// The embedded server sends the process's standard error into its log; messages go to the error
// stream as it was when the program started.
FILE* g_errors = stderr;

int Fail(const QString& caption, const QString& text) {
    std::fprintf(g_errors, "%s\n%s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(g_errors);
    return 1;
}

// What was done with a loss the clerk should know of, one line each, on the error stream.
void Tell(const QStringList& lines) {
    for (const QString& line : lines)
        std::fprintf(g_errors, "%s\n", line.toLocal8Bit().constData());
    std::fflush(g_errors);
}

// The main row of the note with the consignment number; 0 with the reason when there is none or more.
qlonglong NoteByNumber(qm::DBStreamer* db, const QString& number, QString* error) {
    qm::DBReader r(db,
                   QStringLiteral("SELECT HID FROM NAKL WHERE PARENTID=0 AND SMGS=%1 ORDER BY HID LIMIT 2")
                       .arg(db->Quote(number)));
    if (!r.Ok()) {
        *error = r.Error();
        return 0;
    }
    QList<qlonglong> keys;
    while (r.Next())
        keys << r.Integer(0);
    if (keys.isEmpty()) *error = QStringLiteral("Документ с номером «%1» не найден.").arg(number);
    if (keys.size() > 1)
        *error = QStringLiteral("Документов с номером «%1» несколько; укажите ключ документа (--hid).")
                     .arg(number);
    return keys.size() == 1 ? keys.first() : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const int fd = dup(STDERR_FILENO); fd >= 0) {
        if (FILE* f = fdopen(fd, "w")) g_errors = f;
    }
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QStringList args = QCoreApplication::arguments().mid(1);
    QString location = qm::DatabaseFolder();
    if (args.size() >= 2 && args[0] == QLatin1String("--db")) {
        location = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty()) return Usage();
    const QString command = args.takeFirst();
    const bool exporting = command == QLatin1String("export");
    if (!exporting && command != QLatin1String("import")) return Usage();
    const QString caption = exporting ? qm::ExportFailedCaption() : qm::ImportFailedCaption();
    QString note, hidText, file;
    // A note already in the database is skipped with a word, unless asked to write it again.
    const bool again = !exporting && args.removeAll(QStringLiteral("--again")) > 0;
    if (exporting) {
        if (args.size() != 3 || (args[0] != QLatin1String("--note") && args[0] != QLatin1String("--hid")))
            return Usage();
        (args[0] == QLatin1String("--note") ? note : hidText) = args[1];
        file = args[2];
    } else if (args.isEmpty()) {
        return Usage();
    }
    // A folder that is not there is not made into a new database here.
    if (!location.startsWith(QLatin1String("network="), Qt::CaseInsensitive) && !QFileInfo(location).isDir())
        return Fail(caption, QStringLiteral("Папка базы данных «%1» не найдена.").arg(location));
    auto db = std::make_unique<qm::DBStreamer>(nullptr, QStringLiteral("gr"), false, location);
    if (!db->Connected()) return Fail(caption, db->LastError() + QLatin1Char(' ') + db->ErrorDetail());
    // A database of an older version is brought up to this one, as the program does at start.
    if (const QString problem = qm::UpgradeDatabase(db.get()); !problem.isEmpty())
        return Fail(caption, problem);

    if (exporting) {
        qlonglong hid = 0;
        QString error;
        if (!note.isEmpty()) {
            hid = NoteByNumber(db.get(), note, &error);
        } else {
            bool ok = false;
            hid = hidText.toLongLong(&ok);
            if (!ok || hid <= 0) error = QStringLiteral("«%1» не ключ документа.").arg(hidText);
        }
        if (hid <= 0) return Fail(caption, error);
        const qm::ExportResult r = qm::ExportNote(db.get(), hid, file);
        if (r.status != qm::ExportResult::Done) return Fail(caption, r.error);
        Tell(r.warnings);
        return 0;
    }
    const qm::ImportResult r = qm::ImportFiles(db.get(), args, [again](const qm::RepeatedNote&) {
        return again ? qm::RepeatChoice::Again : qm::RepeatChoice::Skip;
    });
    if (!r.ok) return Fail(caption, r.error);
    Tell(r.warnings);
    for (const QString& note : r.skipped)
        Tell({note + QStringLiteral(" Не импортирован (--again импортирует его ещё раз).")});
    for (qlonglong hid : r.notes)
        std::printf("%lld\n", hid);
    return 0;
}
