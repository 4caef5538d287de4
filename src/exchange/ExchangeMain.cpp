// Notes in and out of a database as exchange files, without the window:
//   quillmark-exchange [--db LOCATION] export --note NUMBER|--hid HID FILE
//   quillmark-exchange [--db LOCATION] export [--note NUMBER]... [--hid HID]... [--from DATE] [--to DATE]
//   FOLDER
// Several notes (or a range of dates of box 29, DATE as 2026-12-01 or 01.12.2026) go into a folder, one
// file per note named after its number and date, each file written printed one a line.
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
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: quillmark-exchange [--db LOCATION] export --note NUMBER|--hid HID FILE\n"
                 "       quillmark-exchange [--db LOCATION] export [--note NUMBER]... [--hid HID]...\n"
                 "                          [--from DATE] [--to DATE] FOLDER\n"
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

// A date as given on the command line: 2026-12-01 or 01.12.2026.
QDate DateArgument(const QString& text) {
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

// What to export: the notes named by number or key and those of a range of dates, and where.
struct ExportCall {
    QStringList numbers, hids;
    QDate from, to;
    bool range = false;
    QString target;
    // One note into a file, unless the target is a folder already; several into a folder.
    bool IntoFolder() const { return range || numbers.size() + hids.size() > 1 || QFileInfo(target).isDir(); }
};

// False for a wrong call.
bool ParseExport(const QStringList& args, ExportCall* call) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool option = a == QLatin1String("--note") || a == QLatin1String("--hid") ||
                            a == QLatin1String("--from") || a == QLatin1String("--to");
        if (option && i + 1 >= args.size()) return false;
        if (a == QLatin1String("--note")) {
            call->numbers << args[++i];
        } else if (a == QLatin1String("--hid")) {
            call->hids << args[++i];
        } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            const QDate date = DateArgument(args[++i]);
            if (!date.isValid()) return false;
            (a == QLatin1String("--from") ? call->from : call->to) = date;
            call->range = true;
        } else if (call->target.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            call->target = a;
        } else {
            return false;
        }
    }
    return !call->target.isEmpty() && (call->range || !call->numbers.isEmpty() || !call->hids.isEmpty());
}

// The main rows' keys of the notes the call names, each once, in the order named (a range by date);
// false with the reason when a note cannot be found.
bool NotesOf(qm::DBStreamer* db, const ExportCall& call, QList<qlonglong>* keys, QString* error) {
    for (const QString& number : call.numbers) {
        const qlonglong hid = NoteByNumber(db, number, error);
        if (hid <= 0) return false;
        keys->append(hid);
    }
    for (const QString& text : call.hids) {
        bool ok = false;
        const qlonglong hid = text.toLongLong(&ok);
        if (!ok || hid <= 0) {
            *error = QStringLiteral("«%1» не ключ документа.").arg(text);
            return false;
        }
        keys->append(hid);
    }
    if (call.range) {
        QStringList where{QStringLiteral("PARENTID=0")};
        if (call.from.isValid()) where << QStringLiteral("SMGSDAT>=%1").arg(db->Quote(call.from));
        if (call.to.isValid()) where << QStringLiteral("SMGSDAT<%1").arg(db->Quote(call.to.addDays(1)));
        qm::DBReader r(db, QStringLiteral("SELECT HID FROM NAKL WHERE %1 ORDER BY SMGSDAT, HID")
                               .arg(where.join(QStringLiteral(" AND "))));
        if (!r.Ok()) {
            *error = r.Error();
            return false;
        }
        while (r.Next())
            keys->append(r.Integer(0));
    }
    QList<qlonglong> once;
    for (qlonglong k : *keys)
        if (!once.contains(k)) once << k;
    *keys = once;
    return true;
}

// Writes each note into a file of the folder, printing each file written; a note that fails is told
// and the others are written. 0 when every note was written, 1 otherwise.
int ExportIntoFolder(qm::DBStreamer* db, const QList<qlonglong>& keys, const QString& folder) {
    QStringList failures;
    QString error;
    const bool made = qm::ExportNotesIntoFolder(
        db, keys, folder,
        [&failures](qlonglong hid, const QString& file, const qm::ExportResult& r) {
            if (r.status != qm::ExportResult::Done) {
                failures << QStringLiteral("Документ (ключ %1): %2").arg(hid).arg(r.error);
                return;
            }
            Tell(r.warnings);
            std::printf("%s\n", file.toLocal8Bit().constData());
        },
        &error);
    if (!made) return Fail(qm::ExportFailedCaption(), error);
    std::fflush(stdout);
    return failures.isEmpty() ? 0 : Fail(qm::ExportFailedCaption(), failures.join(QLatin1Char('\n')));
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
    ExportCall call;
    // A note already in the database is skipped with a word, unless asked to write it again.
    const bool again = !exporting && args.removeAll(QStringLiteral("--again")) > 0;
    if (exporting ? !ParseExport(args, &call) : args.isEmpty()) return Usage();
    // A folder that is not there is not made into a new database here.
    if (!location.startsWith(QLatin1String("network="), Qt::CaseInsensitive) && !QFileInfo(location).isDir())
        return Fail(caption, QStringLiteral("Папка базы данных «%1» не найдена.").arg(location));
    auto db = std::make_unique<qm::DBStreamer>(nullptr, QStringLiteral("gr"), false, location);
    if (!db->Connected()) return Fail(caption, db->LastError() + QLatin1Char(' ') + db->ErrorDetail());
    // A database of an older version is brought up to this one, as the program does at start.
    if (const QString problem = qm::UpgradeDatabase(db.get()); !problem.isEmpty())
        return Fail(caption, problem);

    if (exporting) {
        QList<qlonglong> keys;
        QString error;
        if (!NotesOf(db.get(), call, &keys, &error)) return Fail(caption, error);
        if (keys.isEmpty()) {
            Tell({QStringLiteral("Документов за эти дни нет.")});
            return 0;
        }
        if (call.IntoFolder()) return ExportIntoFolder(db.get(), keys, call.target);
        const qm::ExportResult r = qm::ExportNote(db.get(), keys.value(0), call.target);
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
