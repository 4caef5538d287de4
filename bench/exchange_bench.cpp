// Exchange files of 1,000 notes of three layers with five wagons and five cargo lines each (every item
// in every layer), each subject set against a floor that does only the work no export or import can
// leave out, run in turn with it (subject, floor, subject, floor, ...) and compared by their medians:
//   export_per_note  ExportNote of 100 notes, per note, against the note's own row SELECTs (the
//                    statements the export ran for that note, recorded through the connection's
//                    statement hook) replayed through the plain C API with a bare mysql_use_result
//                    fetch, plus writing a file of the same size (open, write, close);
//   export_command   the command's export of all 1,000 notes into a folder (ExportNotesIntoFolder, the
//                    function quillmark-exchange runs, in this process) against the same floor for
//                    all 1,000 notes;
//   import_files     ImportFiles of the 1,000 files as ten offices send them (each office counting its
//                    keys from 1, so the files' keys collide), each repeated note imported again,
//                    against a replay of the statements the import ran (recorded through the statement
//                    hook: the row reads, the repeated-note look-ups, the inserts, in its transaction)
//                    through the plain C API in one transaction; the reading of the files is the
//                    subject's own work. The column descriptions it reads once at the start through a
//                    reader are not in the replay.
// Times are this thread's processor time (the embedded server works in the calling thread; steadier
// than the clock on a machine shared with other work), the clock's beside them.
// QM_BENCH_REPEAT sets the runs of each (default 15 for the export per note, 3 for the others);
// QM_BENCH_PART=export|command|import runs that part alone (import needs the command's files).
#include "BenchSupport.h"
#include "DBStreamer.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "NoteTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qm;

namespace {

constexpr int kNotes = 1000, kLayers = 3, kWagons = 5, kCargo = 5, kOffices = 10, kBatch = 100;
const char* const kLangs[] = {"RUS", "ENG", "DEU"};
const char* const kTables[] = {"NAKL",       "NAKL_MAR",     "NAKL_GRUZ",     "NAKL_VAG",      "NAKL_KONT",
                               "NAKL_PLOMB", "NAKL_PLAT",    "NAKL_DOC",      "NAKL_PRIL_DOC", "NAKL_SBOR",
                               "NAKL_PROV",  "NAKL_PEREVOZ", "NAKL_PRN_PARAM"};
// The rows of the benchmark database before the runs stay; every note a run imports goes again.
KeptRows g_kept(std::vector<const char*>(std::begin(kTables), std::end(kTables)));

DBStreamer* g_db = nullptr;
MYSQL* g_plain = nullptr;

bool Run(const std::string& sql) {
    return mysql_real_query(g_plain, sql.data(), sql.size()) == 0;
}
long long Insert(const std::string& sql) {
    return Run(sql) ? static_cast<long long>(mysql_insert_id(g_plain)) : -1;
}
std::string S(long long n) {
    return std::to_string(n);
}

// The notes, raw, in one transaction; the main rows' keys in *notes.
bool InsertPlain(std::vector<long long>* notes) {
    bool ok = Run("START TRANSACTION");
    for (int n = 0; n < kNotes && ok; ++n) {
        std::vector<long long> layers;
        for (int l = 0; l < kLayers; ++l)
            layers.push_back(Insert(
                "INSERT INTO NAKL "
                "(PARENTID,LANGID,SMGS,SMGSDAT,DSPDOC,DSPDOCN,SNAME,RNAME,STATIONON,STATIONNN,MNET,"
                "MBRT,PLACES) VALUES (" +
                S(l == 0 ? 0 : layers[0]) + ",'" + kLangs[l] + "','" + S(30000000 + n) +
                "','2026-03-04 05:06:07','80','СМГС','ООО «Альфа-Транс Логистик»','ТОО «Казтранс»','Брест',"
                "'Достык',340000.5,345000.25,5)"));
        for (int i = 0; i < kWagons; ++i) {
            long long main = 0;
            for (int l = 0; l < kLayers; ++l) {
                const long long k =
                    Insert("INSERT INTO NAKL_VAG (PARENTID,NAKL,NWAG,PRIORITY,GP,TARA,WEIGHT,WEIGHTB,OWNERN) "
                           "VALUES (" +
                           S(main) + "," + S(layers[size_t(l)]) + ",'" + S(61234563 + i) + "'," + S(i + 1) +
                           ",68.5,23000,68000.125,91000.125,'РЖД')");
                if (l == 0) main = k;
            }
        }
        for (int i = 0; i < kCargo; ++i) {
            long long main = 0;
            for (int l = 0; l < kLayers; ++l) {
                const long long k = Insert(
                    "INSERT INTO NAKL_GRUZ (PARENTID,NAKL,GNGC,GNGN,ETSNGC,MNET,MBRT,PLACES) VALUES (" +
                    S(main) + "," + S(layers[size_t(l)]) + ",'27011900','Уголь каменный, партия " + S(i) +
                    "','161005',68000.125,68000.125,1)");
                if (l == 0) main = k;
            }
        }
        notes->push_back(layers[0]);
        ok = ok && layers[0] > 0;
    }
    return Run("COMMIT") && ok;
}

// The statements the connection runs while `work` runs.
template <typename Work> std::vector<std::string> Recorded(Work work) {
    std::vector<std::string> statements;
    g_db->SetStatementHook([&statements](const QString& sql) { statements.push_back(sql.toStdString()); });
    work();
    g_db->SetStatementHook(nullptr);
    return statements;
}

bool IsSelect(const std::string& sql) {
    return sql.compare(0, 7, "SELECT ") == 0;
}

// Runs a statement through the plain connection; a query's rows are fetched one by one and dropped.
bool Replay(const std::string& sql) {
    if (!Run(sql)) return false;
    if (MYSQL_RES* r = mysql_use_result(g_plain)) {
        while (mysql_fetch_row(r)) {
        }
        mysql_free_result(r);
    }
    return mysql_errno(g_plain) == 0;
}

// A file of that many bytes, written bare.
bool WriteBare(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The floor of exporting notes: their row SELECTs and a bare file of each one's size.
struct ExportFloor {
    std::vector<std::string> selects;
    std::vector<std::string> files; // the bytes of each file (their content does not matter)
    std::string folder;

    bool Run() const {
        for (const std::string& sql : selects)
            if (!Replay(sql)) return false;
        for (size_t i = 0; i < files.size(); ++i)
            if (!WriteBare(folder + "/floor" + std::to_string(i) + ".xml", files[i])) return false;
        return true;
    }
};

ExportFloor FloorOf(const std::vector<std::string>& statements, const QStringList& files,
                    const QString& folder) {
    ExportFloor floor;
    for (const std::string& sql : statements)
        if (sql.compare(0, 14, "SELECT * FROM ") == 0) floor.selects.push_back(sql);
    for (const QString& f : files)
        floor.files.emplace_back(size_t(QFileInfo(f).size()), 'x');
    floor.folder = folder.toStdString();
    return floor;
}

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor and clock seconds of a run.
struct Took {
    double cpu = 0, wall = 0;
};

template <typename Work> bool Timed(Work work, std::vector<Took>* into) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadCpu();
    const bool ok = work();
    into->push_back({ThreadCpu() - cpu, double(clock.nsecsElapsed()) * 1e-9});
    return ok;
}

Took Median(const std::vector<Took>& runs) {
    if (runs.empty()) return {-1, -1};
    std::vector<double> cpu, wall;
    for (const Took& t : runs) {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

int Repeat(int byDefault) {
    const int n = qEnvironmentVariableIntValue("QM_BENCH_REPEAT");
    return n > 0 ? n : byDefault;
}

bool Part(const char* name) {
    const QByteArray only = qgetenv("QM_BENCH_PART");
    return only.isEmpty() || only == name;
}

// Subject and floor in turn, `repeat` times each, `after` run untimed after each; their medians (-1
// on a failure).
template <typename Subject, typename Floor>
std::pair<Took, Took> InTurn(int repeat, Subject subject, Floor floor, const std::function<void()>& after) {
    std::vector<Took> s, f;
    for (int i = 0; i < repeat; ++i) {
        const bool subjectOk = Timed(subject, &s);
        after();
        const bool floorOk = Timed(floor, &f);
        after();
        if (!subjectOk || !floorOk) return {Took{-1, -1}, Took{-1, -1}};
    }
    return {Median(s), Median(f)};
}

void Report(const char* name, double scale, std::pair<Took, Took> medians) {
    const auto [subject, floor] = medians;
    std::printf("%s: processor %.2f ms against %.2f ms, clock %.2f ms against %.2f ms (medians)\n", name,
                subject.cpu * scale, floor.cpu * scale, subject.wall * scale, floor.wall * scale);
    PrintRatio(name, subject.cpu > 0 && floor.cpu > 0 ? subject.cpu / floor.cpu : -1);
    PrintRatio(std::string(name) + "_clock",
               subject.wall > 0 && floor.wall > 0 ? subject.wall / floor.wall : -1);
}

// The files as ten offices would send them: the notes split into ten runs, each office's keys of each
// table counted from 1, so that every office's files carry the same keys.
bool AsTenOffices(const QStringList& from, const QString& folder, QStringList* files) {
    static const QRegularExpression table(QStringLiteral("<table name=\"([A-Z_]+)\">(.*?)</table>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression key(QStringLiteral("<(HID|PARENTID|NAKL|WAG|KONT)>(\\d+)</\\1>"));
    auto target = [](const QString& tableName, const QString& column) {
        if (column == QLatin1String("NAKL")) return QStringLiteral("NAKL");
        if (column == QLatin1String("WAG")) return QStringLiteral("NAKL_VAG");
        if (column == QLatin1String("KONT")) return QStringLiteral("NAKL_KONT");
        return tableName;
    };
    std::vector<QString> texts;
    for (const QString& f : from) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) return false;
        texts.push_back(QString::fromUtf8(file.readAll()));
    }
    const int perOffice = int(texts.size()) / kOffices;
    for (int office = 0; office < kOffices; ++office) {
        // The smallest key of each table among the office's notes becomes 1.
        QHash<QString, qlonglong> first;
        for (int n = office * perOffice; n < (office + 1) * perOffice; ++n)
            for (auto t = table.globalMatch(texts[size_t(n)]); t.hasNext();) {
                const QRegularExpressionMatch m = t.next();
                for (auto k = key.globalMatch(m.captured(2)); k.hasNext();) {
                    const QRegularExpressionMatch c = k.next();
                    const QString to = target(m.captured(1), c.captured(1));
                    const qlonglong v = c.captured(2).toLongLong();
                    if (v > 0 && (!first.contains(to) || v < first[to])) first[to] = v;
                }
            }
        for (int n = office * perOffice; n < (office + 1) * perOffice; ++n) {
            QString out;
            qsizetype at = 0;
            const QString& text = texts[size_t(n)];
            for (auto t = table.globalMatch(text); t.hasNext();) {
                const QRegularExpressionMatch m = t.next();
                QString body = m.captured(2);
                QString renumbered;
                qsizetype bodyAt = 0;
                for (auto k = key.globalMatch(body); k.hasNext();) {
                    const QRegularExpressionMatch c = k.next();
                    const qlonglong v = c.captured(2).toLongLong();
                    const qlonglong to =
                        v > 0 ? v - first.value(target(m.captured(1), c.captured(1))) + 1 : 0;
                    renumbered += body.mid(bodyAt, c.capturedStart() - bodyAt) +
                                  QStringLiteral("<%1>%2</%1>").arg(c.captured(1)).arg(to);
                    bodyAt = c.capturedEnd();
                }
                renumbered += body.mid(bodyAt);
                out += text.mid(at, m.capturedStart(2) - at) + renumbered;
                at = m.capturedEnd(2);
            }
            out += text.mid(at);
            const QString name = QStringLiteral("%1/office%2_note%3.xml").arg(folder).arg(office).arg(n);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0) return false;
            *files << name;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;
    QTemporaryDir temp;
    const QString batch = temp.path() + "/batch", exported = temp.path() + "/exported",
                  offices = temp.path() + "/offices", floorFolder = temp.path() + "/floor";
    for (const QString& f : {batch, exported, offices, floorFolder})
        QDir().mkpath(f);
    // Every run writes new files, as an export into a new folder does: those of the run before go
    // (untimed), so that no run replaces files.
    const auto emptied = [](const QStringList& folders) {
        return [folders] {
            for (const QString& f : folders) {
                QDir(f).removeRecursively();
                QDir().mkpath(f);
            }
        };
    };
    std::vector<long long> notes;
    if (!InsertPlain(&notes)) {
        std::fprintf(stderr, "the notes could not be made: %s\n", mysql_error(g_plain));
        return 1;
    }
    g_kept.Keep(g_db);
    QList<qlonglong> all;
    for (long long k : notes)
        all << k;

    // The export of one note at a time.
    QStringList batchFiles;
    for (int n = 0; n < kBatch; ++n)
        batchFiles << QStringLiteral("%1/note%2.xml").arg(batch).arg(n);
    const auto exportBatch = [&] {
        for (int n = 0; n < kBatch; ++n)
            if (ExportNote(g_db, notes[size_t(n)], batchFiles[n]).status != ExportResult::Done) return false;
        return true;
    };
    if (Part("export")) {
        exportBatch(); // the first note of a connection reads the column descriptions
        const ExportFloor batchFloor = FloorOf(Recorded(exportBatch), batchFiles, floorFolder);
        std::printf("export: %zu row SELECTs for %d notes\n", batchFloor.selects.size(), kBatch);
        emptied({batch, floorFolder})();
        Report("export_per_note", 1e3 / kBatch,
               InTurn(
                   Repeat(15), exportBatch, [&] { return batchFloor.Run(); }, emptied({batch, floorFolder})));
    }

    // The command's export of every note into a folder.
    QStringList commandFiles;
    const auto exportAll = [&] {
        bool ok = true;
        QString error;
        commandFiles.clear();
        ok = ExportNotesIntoFolder(
                 g_db, all, exported,
                 [&](qlonglong, const QString& file, const ExportResult& r) {
                     ok = ok && r.status == ExportResult::Done;
                     commandFiles << file;
                 },
                 &error) &&
             ok;
        return ok;
    };
    const ExportFloor commandFloor = FloorOf(Recorded(exportAll), commandFiles, floorFolder);
    emptied({exported, floorFolder})();
    if (Part("command"))
        Report(
            "export_command", 1e3,
            InTurn(
                Repeat(3), exportAll, [&] { return commandFloor.Run(); }, emptied({exported, floorFolder})));
    if (!Part("import")) return 0;

    // The import of the ten offices' files together.
    QStringList files;
    if (!exportAll() || !AsTenOffices(commandFiles, offices, &files)) {
        std::fprintf(stderr, "the offices' files could not be made\n");
        return 1;
    }
    const auto again = [](const RepeatedNote&) { return RepeatChoice::Again; };
    ImportResult first;
    const std::vector<std::string> importStatements =
        Recorded([&] { first = ImportFiles(g_db, files, again); });
    if (!first.ok || first.notes.size() != size_t(kNotes)) {
        std::fprintf(stderr, "the import failed: %s (%zu notes)\n", qPrintable(first.error),
                     first.notes.size());
        return 1;
    }
    g_kept.Clean(g_db);
    size_t selects = 0;
    for (const std::string& sql : importStatements)
        selects += IsSelect(sql) ? 1 : 0;
    std::printf("import: %zu statements (%zu of them queries) for %d files\n", importStatements.size(),
                selects, kNotes);
    Report("import_files", 1e3,
           InTurn(
               Repeat(3),
               [&] {
                   const ImportResult r = ImportFiles(g_db, files, again);
                   return r.ok && r.notes.size() == size_t(kNotes);
               },
               [&] {
                   bool ok = true;
                   for (const std::string& sql : importStatements)
                       ok = ok && Replay(sql);
                   if (!ok) std::fprintf(stderr, "replay: %s\n", mysql_error(g_plain));
                   return ok;
               },
               [] { g_kept.Clean(g_db); }));
    g_db = nullptr;
    return 0;
}
