// Processes that die at the worst moment, and a second process on the same folder.
// This program never starts a database engine itself: every database runs in a child process.
#include "TestSupport.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <QDateTime>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>

namespace {

// The tool's path is read from the QM_DBTOOL environment variable on every call, and nothing here
// checks that it is set.
QString Tool() {
    return qEnvironmentVariable("QM_DBTOOL");
}

// Runs the tool to the end and returns what it printed.
QString RunTool(const QString& folder, const QString& what, int* exitCode = nullptr) {
    // Only a folder and a command are passed, with no options. The call waits up to two minutes,
    // then reads all of standard output at once; standard error is dropped, and the exit code is
    // stored only when the caller gives a pointer.
    QProcess p;
    p.start(Tool(), {folder, what});
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Everything a finished run left behind. code stays -1 and crashed stays false unless RunArgs sets
// them. crashed is true when the process died of a signal, which is how the kill-after-N commands
// show that their SIGKILL really fired.
struct ToolRun {
    QString out;
    QString err;
    int code = -1;
    bool crashed = false;
};

// Like RunTool, but it takes the whole argument list, so options such as --no-create can be placed
// anywhere (the tool strips every argument that starts with "--"). It also takes an environment,
// which lets a test move TMPDIR, and it keeps standard error as well.
ToolRun RunArgs(const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Tool(), args);
    p.waitForFinished(120000);
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            p.exitCode(), p.exitStatus() == QProcess::CrashExit};
}

// A copy of a database folder, its mostly empty files kept sparse.
QString CopyFolder(const QString& from, const QString& name) {
    // rmdir only removes an empty folder. Removing it here lets cp -a create `to` as the copy of
    // `from` itself instead of nesting `from` inside it. Sparse copies matter because the fault
    // loops copy the delivered folder once for every statement.
    const QString to = qm::test::FreshFolder(name);
    QDir().rmdir(to);
    QProcess::execute("cp", {"-a", "--sparse=always", from, to});
    return to;
}

// Everything about a folder's files but their contents: what a failed start must leave alone.
QStringList Listing(const QString& folder) {
    // Each entry becomes its path relative to the folder, followed by "/" for a folder or ":" and
    // the size for a file; for example, a truncated ibdata1 gives "/data/ibdata1:1048576". The
    // list is sorted, so two listings of the same files compare equal whatever order the iterator
    // used.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        // The error log, and any name that begins like it, is not compared. Every other file and
        // folder must stay exactly as it was.
        if (f.fileName().startsWith("error-emb.log")) continue;
        out << f.filePath().mid(folder.size()) + (f.isDir() ? "/" : ":" + QString::number(f.size()));
    }
    out.sort();
    return out;
}

// Everything up to and including the first newline is dropped. If there is no newline, indexOf
// gives -1 and the whole text comes back. The tests use this to remove the "statements N" line, so
// that two upgrade outputs are compared on the fingerprint alone.
QString WithoutFirstLine(const QString& text) {
    return text.mid(text.indexOf('\n') + 1);
}

// Returns the number after the first line that starts with the key and a space: "rows 250" with
// key "rows" gives 250. A missing key gives -1, and text that is not a number gives 0.
qlonglong Value(const QString& output, const QString& key) {
    for (const QString& line : output.split('\n'))
        if (line.startsWith(key + " ")) return line.mid(key.size() + 1).toLongLong();
    return -1;
}

} // namespace

// The writer reports each row only after its insert has returned. The test reads until the newest
// complete report reaches 200 or a minute passes, then kills the writer without warning.
TEST(Faults, KilledWriterLosesNoCommittedRow) {
    const QString folder = qm::test::FreshFolder("killed-writer");
    QProcess writer;
    writer.start(Tool(), {folder, "write"});
    ASSERT_TRUE(writer.waitForStarted());
    qlonglong committed = 0;
    QString pending;
    QElapsedTimer t;
    t.start();
    while (committed < 200 && t.elapsed() < 60000) {
        writer.waitForReadyRead(1000);
        pending += QString::fromUtf8(writer.readAllStandardOutput());
        // Only the newest report is parsed, and only once its newline has arrived, so a
        // half-written "committed 12" is never taken for 12. Offset 10 is the length of "committed
        // ". For "committed 199\ncommitted 200\n", last is 14, end is 27 and mid(24, 3) gives
        // "200".
        const int last = int(pending.lastIndexOf("committed "));
        if (last >= 0) {
            const int end = int(pending.indexOf('\n', last));
            if (end > 0) committed = pending.mid(last + 10, end - last - 10).toLongLong();
        }
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    ASSERT_GE(committed, 200);

    int code = -1;
    const QString out = RunTool(folder, "count", &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    // The count may be higher than the number reported, because an insert can have finished before
    // its line was printed, but it must never be lower.
    EXPECT_GE(Value(out, "rows"), committed) << out.toStdString();
    // The tables count leaves out QT_FAULT, so this checks that the rest of the database exists
    // and not just the test's own table.
    EXPECT_GT(Value(out, "tables"), 20);
}

// The first count on a fresh folder has to build the database. The test kills the tool as soon as
// a data.new-* folder appears, and also stops waiting if 30 seconds pass or the tool exits on its
// own. No data folder may be in place after the kill, and the next start must build a whole
// database and leave no data.new-* folder behind.
TEST(Faults, KilledCreationIsRedoneNextStart) {
    const QString folder = qm::test::FreshFolder("killed-creation");
    QProcess first;
    first.start(Tool(), {folder, "count"});
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the new folder is being built, then kill the program building it.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && QDir(folder).entryList({"data.new-*"}, QDir::Dirs).isEmpty() &&
           first.state() == QProcess::Running)
        QThread::msleep(5);
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished();
    QThread::msleep(300); // the builder dies with its parent
    EXPECT_FALSE(QDir(folder + "/data").exists()) << "a half-made folder was put in place";

    int code = -1;
    const QString out = RunTool(folder, "count", &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_GT(Value(out, "tables"), 20);
    EXPECT_TRUE(QDir(folder).entryList({"data.new-*"}, QDir::Dirs).isEmpty());
}

// The holder prints "ready" only after its database is open, then blocks reading standard input.
// While it blocks, a second open on the same folder must fail in under five seconds with exit code
// 1 and an in-use message.
TEST(Faults, SecondProcessFailsAtOnce) {
    const QString folder = qm::test::FreshFolder("second-process");
    QProcess holder;
    holder.start(Tool(), {folder, "hold"});
    ASSERT_TRUE(holder.waitForStarted());
    QString said;
    QElapsedTimer t;
    t.start();
    while (!said.contains("ready") && t.elapsed() < 60000 && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(1000);
        said += QString::fromUtf8(holder.readAllStandardOutput());
    }
    ASSERT_TRUE(said.contains("ready")) << said.toStdString();

    QElapsedTimer second;
    second.start();
    int code = 0;
    const QString out = RunTool(folder, "open", &code);
    EXPECT_LT(second.elapsed(), 5000);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.startsWith("error Ошибка соединения с БД.")) << out.toStdString();
    EXPECT_TRUE(out.contains("in use by another process")) << out.toStdString();

    // Closing the holder's input ends its read loop, so it exits with code 0 and releases the
    // folder for the open below.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    // Once the first one has ended, the folder opens again.
    EXPECT_TRUE(RunTool(folder, "open").startsWith("open"));
}

// The upgrade killed right after each of its statements, in turn: the next start ends where a
// start that was never interrupted ends, with the clerk's own carriers kept.
TEST(Faults, UpgradeKilledAtEveryStatementEndsAsACleanOne) {
    // The delivered folder gets two carrier rows: code 0020 and the clerk's own 7777. A clean copy
    // is upgraded once to obtain the reference fingerprint and the number of statements the
    // upgrade runs.
    const QString delivered = qm::test::FreshFolder("upgrade-delivered");
    const ToolRun made =
        RunArgs({delivered, "sql",
                 "INSERT INTO NSI_PEREVOZ (CODE, NAME_RUS, BASIC) VALUES ('0020', 'РЖД', 0), "
                 "('7777', 'Свой перевозчик', 0)"});
    ASSERT_EQ(made.code, 0) << made.out.toStdString();

    const ToolRun clean = RunArgs({CopyFolder(delivered, "upgrade-clean"), "upgrade"});
    ASSERT_EQ(clean.code, 0) << clean.out.toStdString();
    // The clean output begins "statements 57\ncolumn ...". The text between the first and second
    // spaces is "57\ncolumn", and its first line is "57".
    const int statements = clean.out.section(' ', 1, 1).section('\n', 0, 0).toInt();
    const QString reference = WithoutFirstLine(clean.out);
    ASSERT_GT(statements, 20);
    ASSERT_TRUE(reference.contains("VERSION database|" + qm::kDatabaseVersion)) << reference.toStdString();
    // Fingerprint leaves out HID and shows a NULL column as "-", so this is row 7777 with its
    // second column empty.
    ASSERT_TRUE(reference.contains("NSI_PEREVOZ 7777|-|Свой перевозчик|")) << "the clerk's carrier is kept";

    // For each k from 1 to the clean run's count, a fresh copy of the delivered folder is upgraded
    // with the hook raising SIGKILL after statement k. The last pass kills the tool after the
    // final statement. A plain upgrade must then produce the reference fingerprint exactly.
    for (int kill = 1; kill <= statements; ++kill) {
        SCOPED_TRACE("killed after statement " + std::to_string(kill));
        const QString folder = CopyFolder(delivered, "upgrade-killed");
        const ToolRun killed = RunArgs({folder, "upgrade", QString::number(kill)});
        ASSERT_TRUE(killed.crashed) << killed.out.toStdString();
        const ToolRun next = RunArgs({folder, "upgrade"});
        ASSERT_EQ(next.code, 0) << next.out.toStdString();
        ASSERT_EQ(WithoutFirstLine(next.out).toStdString(), reference.toStdString());
    }
}

// Deleting a note killed after any of its statements leaves the note whole or gone, never half.
TEST(Faults, DeletionKilledAtEveryStatementLeavesTheNoteWholeOrGone) {
    // Note 500 has a child note 501 (PARENTID 500) and rows in three detail tables. Note 600, with
    // one waggon, must survive. whole holds the five table counts before any deletion.
    const QString delivered = qm::test::FreshFolder("delete-delivered");
    const ToolRun made = RunArgs(
        {delivered, "sql", "INSERT INTO NAKL (HID, SMGS, LANGID, PARENTID) VALUES (500, 'del', 'RUS', 0)",
         "INSERT INTO NAKL (HID, SMGS, LANGID, PARENTID) VALUES (501, '', 'ENG', 500)",
         "INSERT INTO NAKL (HID, SMGS, LANGID, PARENTID) VALUES (600, 'keep', 'RUS', 0)",
         "INSERT INTO NAKL_VAG (NAKL, NWAG) VALUES (500, '61234563'), (501, '61234563'), (600, '73910572')",
         "INSERT INTO NAKL_GRUZ (NAKL, GNGC) VALUES (500, '44071100'), (501, '44071100')",
         "INSERT INTO NAKL_PLOMB (NAKL, NUM) VALUES (500, '1'), (501, '1')"});
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    const QString whole = RunArgs({delivered, "rows"}).out;
    ASSERT_TRUE(whole.contains("NAKL 3")) << whole.toStdString();

    const QString cleanFolder = CopyFolder(delivered, "delete-clean");
    const ToolRun clean = RunArgs({cleanFolder, "delete", "500"});
    ASSERT_EQ(clean.code, 0) << clean.out.toStdString();
    ASSERT_TRUE(clean.out.contains("deleted")) << clean.out.toStdString();
    const int statements = clean.out.section(' ', 1, 1).section('\n', 0, 0).toInt();
    const QString gone = RunArgs({cleanFolder, "rows"}).out;
    // The trailing newlines stop "NAKL 1" from matching a count such as "NAKL 10". After deleting
    // 500, only note 600 and its single waggon remain.
    ASSERT_TRUE(gone.contains("NAKL 1\n") && gone.contains("NAKL_VAG 1\n")) << gone.toStdString();
    ASSERT_GT(statements, 5);

    for (int kill = 1; kill <= statements; ++kill) {
        SCOPED_TRACE("killed after statement " + std::to_string(kill));
        const QString folder = CopyFolder(delivered, "delete-killed");
        const ToolRun killed = RunArgs({folder, "delete", "500", QString::number(kill)});
        ASSERT_TRUE(killed.crashed) << killed.out.toStdString();
        const QString after = RunArgs({folder, "rows"}).out;
        // Any set of counts other than these two exact outputs means a half-deleted note.
        EXPECT_TRUE(after == whole || after == gone) << after.toStdString();
    }
}

// A directory list killed after any statement of its load is in the database whole or not at all.
TEST(Faults, DirectoryLoadKilledAtEveryStatementIsAllOrNothing) {
    const QString delivered = qm::test::FreshFolder("csv-delivered");
    // The first run only has to succeed on the new folder; the second run's output is the baseline
    // to compare against.
    ASSERT_EQ(RunArgs({delivered, "stations"}).code, 0);
    const QString before = RunArgs({delivered, "stations"}).out;
    // Two changed stations (delivered codes) and three new ones.
    const QString file = qm::test::FreshFolder("csv-file") + "/stations.csv";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header row and five semicolon-separated rows. The first two reuse codes that are
        // already in the delivered list and get names starting with "Изменена", which the stations
        // command counts, so a full load shows "changed 2".
        f.write(QStringLiteral("CODE;NAME_RUS\n130007;Изменена 1\n944702;Изменена 2\n900011;Новая 1\n"
                               "900022;Новая 2\n900033;Новая 3\n")
                    .toUtf8());
    }
    const QString cleanFolder = CopyFolder(delivered, "csv-clean");
    const ToolRun clean = RunArgs({cleanFolder, "csv", "PNSI_STA", file});
    ASSERT_EQ(clean.code, 0) << clean.out.toStdString();
    ASSERT_TRUE(clean.out.contains("loaded")) << clean.out.toStdString();
    const int statements = clean.out.section(' ', 1, 1).section('\n', 0, 0).toInt();
    const QString after = RunArgs({cleanFolder, "stations"}).out;
    ASSERT_TRUE(after.contains("changed 2")) << after.toStdString();
    ASSERT_NE(after, before);
    // More than two statements ensures the kill loop also stops the load partway through, not only
    // at its edges.
    ASSERT_GT(statements, 2);

    for (int kill = 1; kill <= statements; ++kill) {
        SCOPED_TRACE("killed after statement " + std::to_string(kill));
        const QString folder = CopyFolder(delivered, "csv-killed");
        // The extra fifth argument is the statement after which the tool kills itself. The result
        // must be the baseline or the fully loaded output, never a mix of the two.
        const ToolRun killed = RunArgs({folder, "csv", "PNSI_STA", file, QString::number(kill)});
        ASSERT_TRUE(killed.crashed) << killed.out.toStdString();
        const QString now = RunArgs({folder, "stations"}).out;
        EXPECT_TRUE(now == before || now == after) << now.toStdString();
    }
}

// Locations that cannot be used: each start ends with a message that says why, leaves the files as
// they were, and once the damage is mended the next start works with nothing lost.
TEST(Faults, DamagedOrMissingDatabaseIsNamedAndLeftAlone) {
    // The base folder gets the clerk's carrier 7777. Each case damages its own copy of the base
    // and starts the tool with --no-create, so nothing may be built to replace what is missing.
    // After mending, the same row must still be there.
    const QString base = qm::test::FreshFolder("damage-base");
    ASSERT_EQ(RunArgs({base, "sql", "INSERT INTO NSI_PEREVOZ (CODE, NAME_RUS) VALUES ('7777', 'Свой')"}).code,
              0);
    // message is a format string whose %1 is filled with the folder path. state is one of the
    // names the tool prints for the connection state.
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> damage;
        std::function<void(const QString& folder)> mend;
        const char* message; // %1: the folder
        const char* state;
    };
    // The path of the InnoDB system tablespace file inside the data folder.
    const auto ibdata = [](const QString& f) { return f + "/data/ibdata1"; };
    // keep copies the file, so the damaged original stays in place. back removes whatever is there
    // and renames the .kept file back. The "missing" case renames to the same .kept name, so the
    // same back mends it too.
    const auto keep = [](const QString& file) { QFile::copy(file, file + ".kept"); };
    const auto back = [](const QString& file) {
        QFile::remove(file);
        QFile::rename(file + ".kept", file);
    };
    const std::vector<Case> cases = {
        {"ibdata1 truncated",
         [&](const QString& f) {
             keep(ibdata(f));
             // Cut to 1 << 20, that is 1048576 bytes, keeping the file present but short.
             QFile(ibdata(f)).resize(1 << 20);
         },
         [&](const QString& f) { back(ibdata(f)); },
         "Ошибка соединения с БД. Файлы базы данных в папке «%1» повреждены или недоступны.", "failed"},
        {"ibdata1 missing", [&](const QString& f) { QFile::rename(ibdata(f), ibdata(f) + ".kept"); },
         [&](const QString& f) { back(ibdata(f)); },
         "Ошибка соединения с БД. Файлы базы данных в папке «%1» повреждены или недоступны.", "failed"},
        {"data is a file",
         [](const QString& f) {
             // The data folder is moved aside and an empty file takes its name. Opening it for
             // writing is what creates that file.
             QDir().rename(f + "/data", f + "/data.kept");
             QFile file(f + "/data");
             file.open(QIODevice::WriteOnly);
         },
         [](const QString& f) {
             QFile::remove(f + "/data");
             QDir().rename(f + "/data.kept", f + "/data");
         },
         "Ошибка соединения с БД. Файлы базы данных в папке «%1» повреждены или недоступны.", "failed"},
        {"data moved away, lock file left",
         [](const QString& f) { QDir().rename(f + "/data", f + "/data.kept"); },
         [](const QString& f) { QDir().rename(f + "/data.kept", f + "/data"); },
         "Ошибка соединения с БД. В папке «%1» нет базы данных.", "no-database"},
        {"data emptied",
         [](const QString& f) {
             // The data folder exists but holds nothing, which must be reported as no database
             // rather than as damage.
             QDir().rename(f + "/data", f + "/data.kept");
             QDir().mkpath(f + "/data");
         },
         [](const QString& f) {
             QDir(f + "/data").removeRecursively();
             QDir().rename(f + "/data.kept", f + "/data");
         },
         "Ошибка соединения с БД. В папке «%1» нет базы данных.", "no-database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = CopyFolder(base, "damage");
        c.damage(folder);
        const QStringList before = Listing(folder);
        // Every case runs count, and none of them may fail partway through once they have started.
        const ToolRun failed = RunArgs({"--no-create", folder, "count"});
        EXPECT_EQ(failed.code, 1);
        // The trailing " |" requires the message to end exactly there, before the detail field.
        EXPECT_TRUE(failed.out.startsWith("error " + QString::fromUtf8(c.message).arg(folder) + " |"))
            << failed.out.toStdString();
        EXPECT_TRUE(failed.out.contains(QString(" | ") + c.state + " | ")) << failed.out.toStdString();
        EXPECT_EQ(Listing(folder), before) << "a failed start changed the folder";
        c.mend(folder);
        // A plain SELECT on the carrier table succeeds only if the mended database opens and that
        // table is readable again.
        const ToolRun next =
            RunArgs({"--no-create", folder, "sql", "SELECT 1 FROM NSI_PEREVOZ WHERE CODE='7777'"});
        EXPECT_EQ(next.code, 0) << next.out.toStdString();
        const ToolRun count = RunArgs({"--no-create", folder, "fingerprint"});
        EXPECT_TRUE(count.out.contains("NSI_PEREVOZ 7777|-|Свой")) << count.out.toStdString();
    }

    // A table whose definition file is gone: the database opens with a warning that names it, the
    // table reports itself missing, and with the file back all is there again.
    const QString folder = CopyFolder(base, "damage");
    // NSI_PEREVOZ.frm is moved out of the data folder of gr, the default database name, to the top
    // of the location, where it is kept for the restore below.
    QFile::rename(folder + "/data/gr/NSI_PEREVOZ.frm", folder + "/NSI_PEREVOZ.frm");
    const ToolRun opened = RunArgs({"--no-create", folder, "table", "NSI_PEREVOZ"});
    EXPECT_EQ(
        opened.out.toStdString(),
        "table failed | Отсутствует или не доступна указанная таблица.\n"
        "warning В базе данных нет таблиц: NSI_PEREVOZ. Файлы базы данных повреждены, восстановите их из "
        "копии.\n");
    QFile::rename(folder + "/NSI_PEREVOZ.frm", folder + "/data/gr/NSI_PEREVOZ.frm");
    // With the file back, both the message and the warning are empty, so each line ends straight
    // after its label.
    EXPECT_EQ(RunArgs({"--no-create", folder, "table", "NSI_PEREVOZ"}).out.toStdString(),
              "table open | \nwarning \n");
    EXPECT_TRUE(RunArgs({"--no-create", folder, "fingerprint"}).out.contains("NSI_PEREVOZ 7777|-|Свой"));
}

// Locations where no database may be made without asking, and the ones that cannot work at all.
TEST(Faults, NoDatabaseIsMadeWithoutAsking) {
    // root holds a plain file and an empty folder. Each case opens with --no-create and must fail
    // with its own message and state. The network case uses port 0, outside 1 to 65535.
    const QString root = qm::test::FreshFolder("no-database");
    QFile file(root + "/a-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QDir().mkpath(root + "/empty");
    struct Case {
        QString location;
        QString message;
        const char* state;
    };
    const std::vector<Case> cases = {
        {root + "/typo/DB", "Ошибка соединения с БД. В папке «" + root + "/typo/DB» нет базы данных.",
         "no-database"},
        {root + "/empty", "Ошибка соединения с БД. В папке «" + root + "/empty» нет базы данных.",
         "no-database"},
        {root + "/a-file",
         "Ошибка соединения с БД. «" + root + "/a-file» — это файл, а не папка базы данных.", "failed"},
        {root + "/a;b", "Ошибка соединения с БД. Путь к базе данных не может содержать знак «;».",
         "bad-location"},
        {"", "Ошибка соединения с БД. Не указан путь к базе данных.", "bad-location"},
        {"network=db.example:0",
         "Ошибка соединения с БД. Номер порта сервера БД должен быть числом от 1 до 65535.", "bad-location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const ToolRun r = RunArgs({"--no-create", c.location, "open"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.startsWith("error " + c.message + " |")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QString(" | ") + c.state + " | ")) << r.out.toStdString();
    }
    // A failed open must not create the missing path, not even its first parent.
    EXPECT_FALSE(QFileInfo::exists(root + "/typo")) << "a mistyped path got its parents made";
    // The only thing a refused open may leave in an existing empty folder is its lock file.
    EXPECT_EQ(QDir(root + "/empty").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"quillmark.lock"});
    // The clerk agrees: the same connection makes the database in the place it named, parents included.
    for (const QString& place : {root + "/empty", root + "/typo/DB"}) {
        // With --no-create, "ask" finds no database, prints the place and then creates it itself.
        // "created " is followed by the empty LastError before the newline. For typo/DB this call
        // also makes the missing parents.
        const ToolRun asked = RunArgs({"--no-create", place, "ask"});
        EXPECT_EQ(asked.code, 0) << asked.out.toStdString();
        EXPECT_TRUE(asked.out.startsWith("asked " + place + "\ncreated \ntables "))
            << asked.out.toStdString();
        EXPECT_TRUE(RunArgs({"--no-create", place, "open"}).out.startsWith("open"));
    }
}

// What the embedded server does to the process: the file-creation mask and standard error are the
// program's own again once it has started, and the usual start says nothing on standard error.
TEST(Faults, EmbeddedServerLeavesTheProcessAsItWas) {
    const QString folder = qm::test::FreshFolder("process");
    // The first start builds the database and the second opens the existing one, so both paths are
    // checked.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        const ToolRun r = RunArgs({folder, "process"});
        // For "umask 0022, was 0022\n", the second space-separated field is "0022,", and
        // chopped(1) removes the comma. Comparing the whole trimmed line then requires the two
        // masks to be equal.
        const QString mask = r.out.section(' ', 1, 1).chopped(1);
        EXPECT_EQ(r.out.trimmed(), "umask " + mask + ", was " + mask);
        // Standard error must hold only the tool's own line: the server wrote nothing there, and
        // the tool's writes still reach the pipe.
        EXPECT_EQ(r.err.trimmed(), "own standard error");
    }
    QFile log(folder + "/data/error-emb.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The server's start lines go to this log file, and none of them may be an error.
    EXPECT_FALSE(log.readAll().contains("ERROR")) << "the expected start lines were written";
    // Files the program writes are not writable by the group.
    EXPECT_FALSE(QFileInfo(folder + "/data/ibdata1").permissions() & QFileDevice::WriteOther);
}

// The query log: kept, moved aside at its cap, and never given a password hash.
TEST(Faults, QueryLogIsCappedAndKeepsNoPassword) {
    const QString folder = qm::test::FreshFolder("query-log");
    // --log turns the general query log on. The secret command creates an account with a password
    // hash, drops it, and then runs one more statement.
    const ToolRun secret = RunArgs({"--log", folder, "secret"});
    ASSERT_EQ(secret.code, 0) << secret.out.toStdString();
    QFile log(folder + "/data/general-emb.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    log.close();
    EXPECT_TRUE(text.contains("after the secret"));
    EXPECT_TRUE(text.contains("DROP USER 'qt_secret'"));
    // The statements around the CREATE must be logged, but not the hash or the IDENTIFIED clause,
    // so the CREATE is kept out of the log.
    EXPECT_FALSE(text.contains("94BDCEBE")) << "the password hash reached the query log";
    EXPECT_FALSE(text.contains("IDENTIFIED"));

    // A log grown too big while the program was away is moved aside at the next start.
    QFile grown(folder + "/data/general-emb.log");
    ASSERT_TRUE(grown.open(QIODevice::Append));
    // The log is grown to 9 * 1024 * 1024 = 9437184 bytes while no tool is running. The next start
    // with --log must move it to .log.1 with that size unchanged and begin a new, small log.
    grown.resize(9 * 1024 * 1024);
    grown.close();
    ASSERT_EQ(RunArgs({"--log", folder, "open"}).code, 0);
    EXPECT_EQ(QFileInfo(folder + "/data/general-emb.log.1").size(), 9 * 1024 * 1024);
    EXPECT_LT(QFileInfo(folder + "/data/general-emb.log").size(), 10000);

    // 1000 statements of about 1 KB each, about 1 MB in all, must push the log past a cap of
    // 200000 bytes. The aged copy must stay under the cap plus 330000 bytes, that is 300
    // statements of 1100 bytes.
    const qint64 cap = 200000;
    const ToolRun written = RunArgs({"--log", "--log-cap=" + QString::number(cap), folder, "log", "1000"});
    ASSERT_EQ(written.code, 0) << written.out.toStdString();
    const QFileInfo current(folder + "/data/general-emb.log");
    const QFileInfo older(folder + "/data/general-emb.log.1");
    EXPECT_TRUE(older.exists());
    EXPECT_LT(older.size(), cap + 300 * 1100);
    EXPECT_LT(current.size(), 10000);
    // The same QFile opens the path again, which now names the new file, and it must hold the
    // statement run after the explicit rotation.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("after the rotation")) << "the server did not reopen its log";
}

// Client processes that died leave scratch folders; the next one removes them, and never one in use.
TEST(Faults, StaleClientFoldersAreRemoved) {
    // TMPDIR is moved to this folder. There are three client folders and one with another name.
    // dead has a lock file that nobody holds, live has one this process holds, and old has no lock
    // file and is a day old.
    const QString temp = qm::test::FreshFolder("client-temp");
    for (const char* name : {"quillmark-client-dead", "quillmark-client-live", "quillmark-client-old"})
        QDir().mkpath(temp + "/" + name + "/x");
    QDir().mkpath(temp + "/someone-else");
    QFile dead(temp + "/quillmark-client-dead/client.lock");
    ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    QFile live(temp + "/quillmark-client-live/client.lock");
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    // LOCK_NB makes the test fail at once instead of waiting if the lock cannot be taken. The lock
    // lasts as long as this test keeps the file open.
    ASSERT_EQ(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
    // Made before lock files were kept, a day ago.
    QProcess::execute("touch", {"-d", "1 day ago", temp + "/quillmark-client-old"});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp);
    // The open itself must fail with exit code 1. Only the dead and old folders may be gone
    // afterwards.
    const ToolRun r = RunArgs({"network=127.0.0.1:9", "open"}, env);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"quillmark-client-live", "someone-else"}));
}

// A network server without the database: nothing is made there without asking; workstations that
// were allowed to and start together make it once, and both work.
TEST(Faults, NetworkDatabaseIsMadeOnceAndOnlyWhenAllowed) {
    // Skipped unless QM_TEST_NETWORK names a server. Each round uses a database name built from
    // this process's id and the round number, so runs and rounds do not share a database.
    const QString server = qEnvironmentVariable("QM_TEST_NETWORK");
    if (server.isEmpty()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
    const QString location = "network=" + server;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QString name = QString("qt_together_%1_%2").arg(QCoreApplication::applicationPid()).arg(round);
        const ToolRun refused = RunArgs({"--no-create", "--database=" + name, location, "open"});
        EXPECT_TRUE(refused.out.startsWith("error Ошибка соединения с БД. На сервере " + server +
                                           " нет базы данных «" + name + "». |"))
            << refused.out.toStdString();
        EXPECT_TRUE(refused.out.contains(" | no-database | ")) << refused.out.toStdString();

        std::vector<std::unique_ptr<QProcess>> starts;
        // Starting 1.5 seconds ahead gives all three processes time to launch and then sleep until
        // the same moment. They race to create the database, and each one must exit with code 0.
        const QString at = "--start-at=" + QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        for (int i = 0; i < 3; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->start(Tool(), {at, "--database=" + name, location, "open"});
        }
        for (auto& p : starts) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        }
        if (round == 0) {
            // Allowed by the clerk on one workstation, the same connection makes it.
            const QString other = name + "_asked";
            // With --no-create, "ask" must report the server as the place and then create the
            // database on the same connection. That database is dropped straight after.
            const ToolRun asked = RunArgs({"--no-create", "--database=" + other, location, "ask"});
            EXPECT_TRUE(asked.out.startsWith("asked " + server + "\ncreated")) << asked.out.toStdString();
            EXPECT_EQ(
                RunArgs({"--no-create", "--database=" + other, location, "sql", "DROP DATABASE " + other})
                    .code,
                0);
        }
        // Counting VERSION works only if the shared database was created whole. The drop then lets
        // the next round start from nothing.
        const ToolRun after = RunArgs({"--no-create", "--database=" + name, location, "sql",
                                       "SELECT COUNT(*) FROM VERSION", "DROP DATABASE " + name});
        EXPECT_EQ(after.code, 0) << after.out.toStdString();
    }
}
