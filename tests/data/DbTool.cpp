// A small program the fault tests start and kill: it opens a database and works on it.
//   qm_dbtool [OPTIONS] LOCATION write        inserts rows one by one, printing "committed N" after each
//   qm_dbtool [OPTIONS] LOCATION count        prints "rows N" (the rows of the writes) and "tables N"
//   qm_dbtool [OPTIONS] LOCATION hold         prints "ready" and keeps the folder open until its input closes
//   qm_dbtool [OPTIONS] LOCATION open         prints "error TEXT | DETAIL | STATE" or "open" and how long
//                                             opening took
//   qm_dbtool [OPTIONS] LOCATION upgrade [N]  upgrades the database; with N, dies (SIGKILL) right after
//                                             the upgrade's N-th statement; prints "statements N" and the
//                                             fingerprint
//   qm_dbtool [OPTIONS] LOCATION ask          with no database there, prints "asked PLACE", makes one
//                                             as the clerk agreed and prints "created" and its tables
//   qm_dbtool [OPTIONS] LOCATION table T      opens the table, prints the message and the start's warning
//   qm_dbtool [OPTIONS] LOCATION sql S...     runs the statements
//   qm_dbtool [OPTIONS] LOCATION fingerprint  prints the structure and the rows the upgrade writes
//   qm_dbtool [OPTIONS] LOCATION process      prints the file-creation mask and writes a line to stderr
//   qm_dbtool [OPTIONS] LOCATION secret       creates and drops an account with a password hash
//   qm_dbtool [OPTIONS] LOCATION log N        writes N statements of about 1 KB, then asks for a rotation
// OPTIONS: --no-create (a location without a database is not given a new one), --log (the general
// query log on), --log-cap=BYTES, --database=NAME (instead of gr),
// --start-at=MS (waits until that moment, in milliseconds since 1970).
#include "DBStreamer.h"
#include "NoteDelete.h"
#include "NsiCsv.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>

namespace {

const char* StateName(qm::DBState s) {
    switch (s) {
    case qm::DBState::Connected:
        return "connected";
    case qm::DBState::BadLocation:
        return "bad-location";
    case qm::DBState::NoDatabase:
        return "no-database";
    case qm::DBState::InUse:
        return "in-use";
    case qm::DBState::Failed:
        return "failed";
    case qm::DBState::Lost:
        return "lost";
    }
    return "?";
}

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

// Rows listed in the order of their keys but without them: a key used up by a killed attempt
// changes nothing that matters.
void Fingerprint(qm::DBStreamer& db) {
    qm::DBReader columns(
        &db, "SELECT CONCAT(TABLE_NAME,'.',COLUMN_NAME,':',COLUMN_TYPE,':',"
             "IFNULL(COLLATION_NAME,''),':',COLUMN_KEY,':',EXTRA) FROM information_schema.COLUMNS "
             "WHERE TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION");
    while (columns.Next())
        Print("column " + columns.Text(0));
    for (const QString table : {"NSI_PRINT_ITEMS", "NSI_PEREVOZ", "PNSI_CARRIER", "VERSION"}) {
        const QString where = "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='" + table + "'";
        const QString list = db.ExecuteScalar("SELECT GROUP_CONCAT(CONCAT('IFNULL(`',COLUMN_NAME,'`,''-'')') "
                                              "ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS " +
                                              where + " AND COLUMN_NAME<>'HID'")
                                 .toString();
        if (list.isEmpty()) {
            Print(table + " missing");
            continue;
        }
        const bool keyed = db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.COLUMNS " + where +
                                            " AND COLUMN_NAME='HID'")
                               .toLongLong() > 0;
        qm::DBReader rows(&db, "SELECT CONCAT_WS('|'," + list + ") FROM " + table +
                                   (keyed ? " ORDER BY HID" : " ORDER BY 1"));
        while (rows.Next())
            Print(table + " " + rows.Text(0));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const mode_t startMask = ::umask(0);
    ::umask(startMask);
    QStringList args = app.arguments().mid(1);
    qm::DBOptions options;
    options.createAnywhere = true;
    bool queryLog = false;
    QString database = QStringLiteral("gr");
    for (int i = int(args.size()) - 1; i >= 0; --i) {
        const QString a = args[i];
        if (!a.startsWith(QLatin1String("--"))) continue;
        if (a == QLatin1String("--no-create")) {
            options.createAnywhere = false;
            options.creatableFolder = QString();
        } else if (a == QLatin1String("--log")) {
            queryLog = true;
        } else if (a.startsWith(QLatin1String("--start-at="))) {
            // Several copies started together begin their work at the same moment.
            const qint64 wait = a.mid(11).toLongLong() - QDateTime::currentMSecsSinceEpoch();
            if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
        } else if (a.startsWith(QLatin1String("--database="))) {
            database = a.mid(11);
        } else if (a.startsWith(QLatin1String("--log-cap="))) {
            options.queryLogCap = a.mid(10).toLongLong();
        }
        args.removeAt(i);
    }
    if (args.size() < 2) return 2;
    const QString location = args[0];
    const std::string what = args[1].toStdString();
    QElapsedTimer timer;
    timer.start();
    qm::DBStreamer db(nullptr, database, queryLog, location, {}, options);
    if (what == "ask" && db.NoDatabase()) {
        // The clerk is asked about the place named, and agrees.
        std::printf("asked %s\n", db.NoDatabaseAt().toUtf8().constData());
        const bool made = db.CreateDatabase();
        std::printf("%s %s\n", made ? "created" : "failed", db.LastError().toUtf8().constData());
        if (made)
            std::printf("tables %lld\n",
                        db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA=DATABASE()")
                            .toLongLong());
        return made ? 0 : 1;
    }
    if (!db.Connected()) {
        std::printf("error %s | %s | %s | %lld ms\n", db.LastError().toUtf8().constData(),
                    db.ErrorDetail().toUtf8().constData(), StateName(db.State()), timer.elapsed());
        std::fflush(stdout);
        return 1;
    }
    try {
        if (what == "open") {
            std::printf("open %lld ms\n", timer.elapsed());
        } else if (what == "table") {
            // What the clerk is told about a table, and at the start.
            const bool opened = db.OpenTable(args.value(2)) != nullptr;
            std::printf("table %s | %s\nwarning %s\n", opened ? "open" : "failed",
                        db.LastError().toUtf8().constData(), db.Warning().toUtf8().constData());
        } else if (what == "write") {
            db.Execute(
                "CREATE TABLE IF NOT EXISTS QT_FAULT (HID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, N INT) "
                "ENGINE=InnoDB");
            for (int n = 1;; ++n) {
                db.Execute(QString("INSERT INTO QT_FAULT (N) VALUES (%1)").arg(n));
                std::printf("committed %d\n", n);
                std::fflush(stdout);
            }
        } else if (what == "count") {
            const QVariant t = db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                "TABLE_SCHEMA='gr' AND TABLE_NAME<>'QT_FAULT'");
            const QVariant has = db.ExecuteScalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                  "TABLE_SCHEMA='gr' AND TABLE_NAME='QT_FAULT'");
            const qlonglong rows =
                has.toLongLong() ? db.ExecuteScalar("SELECT COUNT(*) FROM QT_FAULT").toLongLong() : 0;
            std::printf("tables %lld\nrows %lld\n", t.toLongLong(), rows);
        } else if (what == "hold") {
            std::printf("ready\n");
            std::fflush(stdout);
            std::string line;
            while (std::getline(std::cin, line)) {
            }
        } else if (what == "upgrade") {
            const int killAfter = args.size() > 2 ? args[2].toInt() : 0;
            int statements = 0;
            db.SetStatementHook([&](const QString&) {
                if (++statements == killAfter) ::raise(SIGKILL);
            });
            qm::UpgradeDatabase(&db);
            db.SetStatementHook(nullptr);
            std::printf("statements %d\n", statements);
            Fingerprint(db);
        } else if (what == "delete") {
            // delete HID [N]: deletes the note; with N, dies right after the N-th statement.
            const qlonglong hid = args.value(2).toLongLong();
            const int killAfter = args.size() > 3 ? args[3].toInt() : 0;
            int statements = 0;
            db.SetStatementHook([&](const QString&) {
                if (++statements == killAfter) ::raise(SIGKILL);
            });
            QString error;
            const bool deleted = qm::DeleteNote(&db, hid, &error);
            db.SetStatementHook(nullptr);
            std::printf("statements %d\n%s\n", statements, deleted ? "deleted" : qPrintable(error));
        } else if (what == "csv") {
            // csv TABLE FILE [N]: loads a directory list; with N, dies right after the N-th statement.
            const int killAfter = args.size() > 4 ? args[4].toInt() : 0;
            qm::NsiImportPlan plan;
            QString error;
            if (!qm::ReadNsiCsvFile(args.value(3), &db, args.value(2), &plan, &error)) {
                std::printf("error %s\n", qPrintable(error));
                return 1;
            }
            int statements = 0;
            db.SetStatementHook([&](const QString&) {
                if (++statements == killAfter) ::raise(SIGKILL);
            });
            const bool loaded = qm::ApplyNsiImport(&db, plan, &error);
            db.SetStatementHook(nullptr);
            std::printf("statements %d\n%s\n", statements, loaded ? "loaded" : qPrintable(error));
        } else if (what == "stations") {
            std::printf("stations %lld\n", db.ExecuteScalar("SELECT COUNT(*) FROM PNSI_STA").toLongLong());
            std::printf("changed %lld\n",
                        db.ExecuteScalar("SELECT COUNT(*) FROM PNSI_STA WHERE NAME_RUS LIKE 'Изменена%'")
                            .toLongLong());
        } else if (what == "rows") {
            // rows: the rows of the note tables, one count a line
            for (const char* t : {"NAKL", "NAKL_VAG", "NAKL_GRUZ", "NAKL_PLOMB", "NAKL_KONT"})
                std::printf("%s %lld\n", t,
                            db.ExecuteScalar(QString("SELECT COUNT(*) FROM %1").arg(t)).toLongLong());
        } else if (what == "sql") {
            for (const QString& statement : args.mid(2))
                db.Execute(statement);
            std::printf("done\n");
        } else if (what == "fingerprint") {
            Fingerprint(db);
        } else if (what == "process") {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            std::printf("umask %04o, was %04o\n", unsigned(mask), unsigned(startMask));
            std::fprintf(stderr, "own standard error\n");
        } else if (what == "secret") {
            db.Execute("CREATE USER 'qt_secret'@'%' IDENTIFIED BY PASSWORD "
                       "'*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'");
            db.Execute("DROP USER 'qt_secret'@'%'");
            db.Execute("SELECT 'after the secret'");
            std::printf("done\n");
        } else if (what == "log") {
            const int n = args.size() > 2 ? args[2].toInt() : 0;
            const QString filler = QString(1000, QLatin1Char('x'));
            for (int i = 0; i < n; ++i)
                db.Execute(QStringLiteral("SELECT '%1', %2").arg(filler).arg(i));
            db.RotateQueryLog();
            db.Execute(QStringLiteral("SELECT 'after the rotation'"));
            std::printf("done\n");
        }
    } catch (const qm::DBError& e) {
        std::printf("failed %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
