// The document list (RefreshDocumentList) in one process, each case against a replay of the very
// statements it runs (recorded from the server's query log) through the MariaDB C API with bare
// fetches, the two run in turns and compared by their medians:
//   - 10,000 notes (three layers, two wagons, two containers, three cargo lines in every layer);
//   - QM_BENCH_100K=1: the list of 100,000 notes, and, in fresh processes on the kept folder, its
//     time and the peak growth of the process from a cold start, and the list read as the window
//     reads it (on its own connection and thread): the first rows shown, the longest time the
//     window's thread is held, the whole list;
//   - QM_BENCH_200K=1: a 7-day range in a database of 200,000 notes, cold (in fresh processes, two
//     runs) and warm, and the whole range read as the window reads it;
//   - QM_BENCH_READ=1 with QM_BENCH_FOLDER: the whole range of whatever database the folder holds
//     (a million notes made once by quillmark-samples), read as the window reads it, in a fresh
//     process: first rows, longest hold, whole list, peak memory.
// Notes are dated in key order, as clerks make them, from 2021-01-01 on (200,000 notes fill four
// years). The big cases keep their notes in QM_BENCH_FOLDER (default /tmp/quillmark-list-bench), made
// once and reused by later runs; the 10,000-note case uses a temporary folder unless QM_BENCH_FOLDER
// is given.
#include "BenchSupport.h"
#include "DBStreamer.h"
#include "DocumentList.h"
#include "ListLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qm;

DBStreamer* g_db = nullptr;
MYSQL* g_plain = nullptr;
const QDate kFirstDay(2021, 1, 1);
constexpr int kDays = 1461; // four years

// ---------------------------------------------------------------- filling

struct Station {
    const char* code;
    const char* name[3];
    const char* adm;
};
const Station kStations[] = {{"130007", {"Брест-Центральный", "Brest-Tsentralny", "Brest-Zentral"}, "БЧ"},
                             {"708507", {"Достык", "Dostyk", "Dostyk"}, "КЗХ"},
                             {"204200", {"Суземка", "Suzemka", "Susemka"}, "РЖД"},
                             {"328808", {"Зёрново", "Zernovo", "Sernowo"}, "РЖД"},
                             {"170108", {"Смоленск", "Smolensk", "Smolensk"}, "РЖД"},
                             {"944702", {"Борзя", "Borzya", "Borsja"}, "РЖД"},
                             {"076300", {"Лужская", "Luzhskaya", "Luschskaja"}, "РЖД"}};
struct Party {
    const char* code;
    const char* name[3];
};
const Party kParties[] = {
    {"12345678", {"ООО «Стройгруз»", "Stroygruz LLC", "Stroygrus GmbH"}},
    {"23456789", {"АО «Северный лес»", "Severny Les JSC", "Sewerny Les AG"}},
    {"34567890",
     {"ТОО «Казахский зерновой терминал»", "Kazakh Grain Terminal LLP", "Kasachisches Getreideterminal"}},
    {"45678901", {"ООО «Балттранс»", "Balttrans LLC", "Balttrans GmbH"}},
    {"56789012", {"ЗАО «Уральская сталь»", "Ural Steel CJSC", "Uralstahl AG"}}};
struct Cargo {
    const char* gng;
    const char* etsng;
    const char* name[3];
};
const Cargo kCargo[] = {
    {"44071100", "081005", {"Пиломатериалы хвойных пород", "Coniferous sawn timber", "Nadelschnittholz"}},
    {"10019900", "011005", {"Пшеница", "Wheat", "Weizen"}},
    {"72083900", "312012", {"Прокат листовой горячекатаный", "Hot-rolled flat steel", "Warmband"}},
    {"31021010", "434047", {"Удобрения азотные", "Nitrogen fertilisers", "Stickstoffdünger"}},
    {"27011200", "161005", {"Уголь каменный", "Hard coal", "Steinkohle"}}};
const char* const kWagons[] = {"61234563", "73910572", "52345673", "94567894", "24567894", "61234571"};
const char* const kLangs[] = {"RUS", "ENG", "DEU"};

QString Lit(const char* text) {
    return g_db->Quote(QString::fromUtf8(text));
}

// Rows of one table gathered into multi-row INSERT statements.
class Batch {
public:
    Batch(const char* table, const char* columns)
        : head_(QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                    .arg(QLatin1String(table), QLatin1String(columns))) {}
    void Add(const QString& row) {
        rows_ << row;
        if (rows_.size() == 2000) Flush();
    }
    void Flush() {
        if (rows_.isEmpty()) return;
        g_db->Execute(head_ + rows_.join(','));
        rows_.clear();
    }

private:
    QString head_;
    QStringList rows_;
};

qlonglong NextKey(const char* table) {
    return g_db
        ->ExecuteScalar(QStringLiteral("SELECT COALESCE(MAX(HID),0)+1 FROM %1").arg(QLatin1String(table)))
        .toLongLong();
}

qlonglong NoteCount() {
    return g_db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL WHERE PARENTID=0")).toLongLong();
}

// The moment the note with this number (from 0) was made: clerks make notes one after another, so
// newer notes have higher keys; 200,000 notes fill the four years evenly.
QDateTime NoteTime(qlonglong number) {
    constexpr qlonglong kSecondsPerNote = qlonglong(kDays) * 86400 / 200000;
    return QDateTime(kFirstDay, QTime(0, 0)).addSecs(number * kSecondsPerNote);
}

// Adds notes until the database holds `total` notes, dated in key order over the four years: three
// layers (RUS, ENG, DEU), each with two wagons, two containers and three cargo lines; the items of
// the further layers point at the main layer's items. Returns the seconds it took.
double FillNotes(int total) {
    const qlonglong have = NoteCount();
    if (have >= total) return 0;
    QElapsedTimer timer;
    timer.start();
    qlonglong nakl = NextKey("NAKL"), vag = NextKey("NAKL_VAG"), kont = NextKey("NAKL_KONT"),
              gruz = NextKey("NAKL_GRUZ");
    std::mt19937 rng{unsigned(have + 1)};
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto n = [](qlonglong v) { return QString::number(v); };
    const QString null = QStringLiteral("NULL");
    int done = int(have);
    while (done < total) {
        const int chunk = std::min(5000, total - done);
        DBTransaction tx(g_db);
        Batch notes("NAKL",
                    "HID, PARENTID, LANGID, SMGSDAT, SMGS, TRAIN, STATUS, DSPDOC, DSPDOCN, SCODE, SNAME, "
                    "RCODE, RNAME, STATIONOC, STATIONON, ADMON, STATIONNC, STATIONNN, ADMNN");
        Batch wagons("NAKL_VAG", "HID, NAKL, PARENTID, NWAG, PRIORITY, GP, AXES");
        Batch containers("NAKL_KONT", "HID, NAKL, PARENTID, PRIN, NKON");
        Batch cargo("NAKL_GRUZ", "HID, NAKL, PARENTID, GNGC, GNGN, ETSNGC, MNET, PLACES");
        for (int i = 0; i < chunk; ++i) {
            const QString when =
                "'" + NoteTime(done + i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + "'";
            const Station& from = kStations[pick(7)];
            const Station& to = kStations[pick(7)];
            const Party& sender = kParties[pick(5)];
            const Party& recipient = kParties[pick(5)];
            const QString number = "'" + n(100000 + pick(900000)) + "'";
            const QString train = pick(3) == 0 ? "'" + n(2000 + pick(999)) + "'" : null;
            const int wagon = pick(5), firstCargo = pick(5);
            const qlonglong main = nakl, mainVag = vag, mainKont = kont, mainGruz = gruz;
            for (int l = 0; l < 3; ++l) {
                const qlonglong key = nakl++;
                const bool rus = l == 0;
                notes.Add("(" +
                          QStringList{n(key), n(rus ? 0 : main), "'" + QLatin1String(kLangs[l]) + "'", when,
                                      number, train, rus ? QStringLiteral("''") : null, "80", Lit("СМГС"),
                                      Lit(sender.code), Lit(sender.name[l]), Lit(recipient.code),
                                      Lit(recipient.name[l]), Lit(from.code), Lit(from.name[l]),
                                      rus ? Lit(from.adm) : null, Lit(to.code), Lit(to.name[l]),
                                      rus ? Lit(to.adm) : null}
                              .join(',') +
                          ")");
                for (int w = 0; w < 2; ++w)
                    wagons.Add("(" +
                               QStringList{n(vag++), n(key), n(rus ? 0 : mainVag + w),
                                           Lit(kWagons[wagon + w]), n(w + 1), "68.000", "4"}
                                   .join(',') +
                               ")");
                for (int k = 0; k < 2; ++k)
                    containers.Add("(" +
                                   QStringList{n(kont++), n(key), n(rus ? 0 : mainKont + k), "'CSQU'",
                                               k == 0 ? "'3054383'" : "'3054070'"}
                                       .join(',') +
                                   ")");
                for (int g = 0; g < 3; ++g) {
                    const Cargo& c = kCargo[(firstCargo + g) % 5];
                    cargo.Add("(" +
                              QStringList{n(gruz++), n(key), n(rus ? 0 : mainGruz + g), Lit(c.gng),
                                          Lit(c.name[l]), Lit(c.etsng), n(20000 + pick(40000)) + ".500",
                                          n(1 + pick(30))}
                                  .join(',') +
                              ")");
                }
            }
        }
        notes.Flush();
        wagons.Flush();
        containers.Flush();
        cargo.Flush();
        tx.Commit();
        done += chunk;
    }
    const double seconds = timer.elapsed() / 1e3;
    std::printf("filled %d notes up to %d in %.1f s (%.0f notes/s)\n", int(total - have), total, seconds,
                (total - have) / std::max(seconds, 0.001));
    std::fflush(stdout);
    return seconds;
}

// ---------------------------------------------------------------- the list and its plain twin

ListRange Everything() {
    ListRange r;
    r.fromChecked = r.toChecked = false;
    return r;
}

ListRange Week() {
    ListRange r;
    r.fromChecked = r.toChecked = true;
    r.from = QDate(2023, 6, 5);
    r.to = r.from.addDays(6);
    return r;
}

bool RefreshOnce(const ListRange& range, int* rows = nullptr) {
    DBAlias* list = RefreshDocumentList(g_db, range);
    if (rows && list) *rows = list->RecordCount();
    g_db->CloseAlias(QStringLiteral("smgs_list"));
    return list != nullptr;
}

// The statements a refresh of the range runs, from the query log.
std::vector<std::string> RefreshStatements(const ListRange& range) {
    return RecordStatements(g_db, [&] { RefreshOnce(range); });
}

bool Replay(const std::vector<std::string>& statements) {
    std::string error;
    if (ReplayStatements(g_plain, statements, &error)) return true;
    std::fprintf(stderr, "the replay failed: %s\n", error.c_str());
    return false;
}

// The refresh and the replay of its statements, in turns.
Medians g_10k, g_100k, g_week;
Medians AgainstReplay(benchmark::State& state, const ListRange& range) {
    const std::vector<std::string> statements = RefreshStatements(range);
    if (statements.empty()) {
        state.SkipWithError("no statements recorded");
        return {};
    }
    int rows = 0;
    const Medians m = RunInTurns(
        state, [&] { return RefreshOnce(range, &rows); }, [&] { return Replay(statements); });
    state.counters["notes"] = rows;
    state.counters["statements"] = double(statements.size());
    return m;
}

void List10k(benchmark::State& state) {
    g_10k = AgainstReplay(state, Everything());
}

void ListWeekOf200k(benchmark::State& state) {
    g_week = AgainstReplay(state, Week());
}

// The list read as the window reads it: on a connection and thread of its own, the rows appended
// batch by batch on this thread, whose loop a timer watches. The first rows, the longest time
// between two turns of the loop (the list's ordering at the end included) and the whole list.
struct WindowRead {
    double firstRowsMs = -1, longestHoldMs = 0, longestBatchMs = 0, orderMs = 0, wholeMs = -1;
    int rows = 0;
};
WindowRead ReadAsTheWindow(const ListRange& range) {
    WindowRead out;
    g_db->CloseAlias(QStringLiteral("smgs_list"));
    QElapsedTimer clock;
    clock.start();
    DBAlias* list = NewDocumentList(g_db);
    if (!list) return out;
    // A timer of a few milliseconds rather than none: a loop kept spinning would take the processor
    // from the reading thread. What it waits for is not counted as held.
    constexpr int kTickMs = 2;
    qint64 lastTurn = clock.nsecsElapsed();
    auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        out.longestHoldMs = std::max(out.longestHoldMs, (now - lastTurn) / 1e6 - kTickMs);
        lastTurn = now;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, turn);
    ticker.start();
    QEventLoop loop;
    ListLoader loader(g_db, range);
    QObject::connect(&loader, &ListLoader::Rows, [&](std::vector<NoteListRow>* rows, qint64, qint64) {
        const qint64 start = clock.nsecsElapsed();
        AppendListRows(list, *rows);
        out.longestBatchMs = std::max(out.longestBatchMs, (clock.nsecsElapsed() - start) / 1e6);
        if (out.firstRowsMs < 0 && list->RecordCount() > 0) out.firstRowsMs = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&loader, &ListLoader::Finished, [&](bool, const QString&) {
        turn();
        const qint64 ordering = clock.nsecsElapsed();
        OrderDocumentList(list);
        out.orderMs = (clock.nsecsElapsed() - ordering) / 1e6;
        turn();
        out.wholeMs = clock.nsecsElapsed() / 1e6;
        out.rows = list->RecordCount();
        loop.quit();
    });
    loop.exec();
    g_db->CloseAlias(QStringLiteral("smgs_list"));
    return out;
}

void PrintWindowRead(const char* what, const WindowRead& r) {
    std::printf(
        "%s read as the window reads it: %d notes; first rows shown after %.0f ms (aim: under 500 ms), "
        "the window's thread held at most %.0f ms at a time (aim: under 100 ms; the longest batch of rows "
        "%.0f ms, the final ordering %.0f ms), whole list %.0f ms\n",
        what, r.rows, r.firstRowsMs, r.longestHoldMs, r.longestBatchMs, r.orderMs, r.wholeMs);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- memory

double StatusMB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Resets the peak resident size, so that VmHWM tells the peak of what follows.
bool ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The range from the first day to the day of the 100,000th note: every note in a database of
// 100,000, the oldest 100,000 (and the rest of that day) in a larger one.
ListRange HundredThousand() {
    ListRange r;
    r.fromChecked = r.toChecked = true;
    r.from = kFirstDay;
    r.to = NoteTime(99999).date();
    return r;
}

// Run in a fresh process on the kept folder: the list of 100,000 notes, its time and the growth of
// the whole process (the server's buffers included) from a cold start.
int MemoryChild() {
    const ListRange range = HundredThousand();
    const bool reset = ResetPeak();
    const double before = StatusMB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    DBAlias* list = RefreshDocumentList(g_db, range);
    const double ms = timer.nsecsElapsed() / 1e6;
    const int rows = list ? list->RecordCount() : 0;
    const double peak = StatusMB("VmHWM:"), after = StatusMB("VmRSS:");
    malloc_trim(0);
    const double kept = StatusMB("VmRSS:");
    std::printf(
        "list of %d notes, cold: %.0f ms; RSS before %.0f MB, peak %.0f MB%s, holding the list %.0f MB "
        "(%.0f MB after malloc_trim)\n",
        rows, ms, before, peak, reset ? "" : " (lifetime peak)", after, kept);
    std::printf("peak growth of the process for 100,000 notes: %.0f MB (aim: under 300 MB; the server's page "
                "cache is %lld MB)\n",
                peak - before,
                g_db->ExecuteScalar(QStringLiteral("SELECT @@innodb_buffer_pool_size")).toLongLong() >> 20);
    return rows > 0 ? 0 : 1;
}

// The file the week's statements are kept in between the processes that record and replay them.
QString StatementsFile(const QString& folder) {
    return folder + "/week-statements.sql";
}

// Run in a fresh process on the kept folder: records the statements of the week's list.
int RecordWeekChild(const QString& folder) {
    QFile out(StatementsFile(folder));
    const std::vector<std::string> statements = RefreshStatements(Week());
    if (statements.empty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    for (const std::string& sql : statements)
        out.write(sql.c_str(), qint64(sql.size() + 1)); // each ends with a zero byte
    return 0;
}

// Run in a fresh process on the kept folder: the week's list, or the replay of its statements, from
// a cold start.
int ColdWeekChild(bool replay, const QString& folder) {
    std::vector<std::string> statements;
    if (replay) {
        QFile in(StatementsFile(folder));
        if (!in.open(QIODevice::ReadOnly)) return 1;
        for (const QByteArray& sql : in.readAll().split('\0'))
            if (!sql.isEmpty()) statements.push_back(sql.toStdString());
    }
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    if (replay) {
        if (!Replay(statements)) return 1;
    } else if (!RefreshOnce(Week(), &rows)) {
        return 1;
    }
    std::printf("cold week of 200k, %-34s %8.1f ms%s\n",
                replay ? "the replay of its statements:" : "RefreshDocumentList:", timer.nsecsElapsed() / 1e6,
                replay ? "" : "  (aim: under 300 ms)");
    return 0;
}

// Run in a fresh process on the kept folder: the whole range read as the window reads it, with the
// peak growth of the process.
int WindowReadChild() {
    const bool reset = ResetPeak();
    const double before = StatusMB("VmRSS:");
    const WindowRead r = ReadAsTheWindow(Everything());
    const double peak = StatusMB("VmHWM:");
    PrintWindowRead("whole range, cold,", r);
    std::printf("the process: %.0f MB before, peak %.0f MB%s (aim at a million notes: under 400 MB)\n",
                before, peak, reset ? "" : " (lifetime peak)");
    return r.rows > 0 ? 0 : 1;
}

// Runs this program again on the folder with one of the jobs above and passes on what it prints. The
// pages the server kept of its last run are forgotten first, so that the child starts really cold.
bool RunChild(const QString& folder, const QString& job) {
    QFile::remove(folder + "/data/ib_buffer_pool");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_BENCH_FOLDER"), folder);
    env.insert(QStringLiteral("QM_LIST_CHILD"), job);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(3600 * 1000)) return false;
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void List100k(benchmark::State& state) {
    g_100k = AgainstReplay(state, HundredThousand());
}

// ---------------------------------------------------------------- ratios

bool Flag(const char* name) {
    return qEnvironmentVariableIntValue(name) != 0;
}

} // namespace

// The big cases need the notes kept in a folder between processes: QM_BENCH_FOLDER, or this one.
QString BigFolder() {
    const QString folder = qEnvironmentVariable("QM_BENCH_FOLDER");
    return folder.isEmpty() ? QStringLiteral("/tmp/quillmark-list-bench") : folder;
}

// In a child: fill, or one cold measurement, then end.
int Child(const QString& job) {
    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;
    int status = 0;
    if (job.startsWith(QStringLiteral("fill:")))
        FillNotes(job.mid(5).toInt());
    else if (job == QStringLiteral("memory"))
        status = MemoryChild();
    else if (job == QStringLiteral("window-read"))
        status = WindowReadChild();
    else if (job == QStringLiteral("record-week"))
        status = RecordWeekChild(db.Folder());
    else
        status = ColdWeekChild(job == QStringLiteral("cold-replay"), db.Folder());
    g_plain = nullptr;
    g_db = nullptr;
    return status;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString job = qEnvironmentVariable("QM_LIST_CHILD");
    if (!job.isEmpty()) return Child(job);
    benchmark::Initialize(&argc, argv);

    // A database made elsewhere (a million notes by quillmark-samples): its whole range read as the
    // window reads it, in a fresh process, and nothing else.
    if (Flag("QM_BENCH_READ")) {
        const QString folder = qEnvironmentVariable("QM_BENCH_FOLDER");
        if (folder.isEmpty()) {
            std::fprintf(stderr, "QM_BENCH_READ needs QM_BENCH_FOLDER\n");
            return 1;
        }
        for (int run = 0; run < 2; ++run)
            if (!RunChild(folder, QStringLiteral("window-read"))) return 1;
        return 0;
    }

    // The big cases: the notes are made once in a kept folder; the cold figures come from fresh
    // processes on it, before this one opens the folder for the warm ones.
    const bool big = Flag("QM_BENCH_200K") || Flag("QM_BENCH_100K");
    if (big) {
        const QString folder = BigFolder();
        qputenv("QM_BENCH_FOLDER", folder.toLocal8Bit());
        if (!RunChild(folder,
                      Flag("QM_BENCH_200K") ? QStringLiteral("fill:200000") : QStringLiteral("fill:100000")))
            return 1;
        if (Flag("QM_BENCH_100K") && !RunChild(folder, QStringLiteral("memory"))) return 1;
        if (!RunChild(folder, QStringLiteral("window-read"))) return 1;
        if (Flag("QM_BENCH_200K")) {
            if (!RunChild(folder, QStringLiteral("record-week"))) return 1;
            for (int run = 0; run < 2; ++run)
                if (!RunChild(folder, QStringLiteral("cold-list")) ||
                    !RunChild(folder, QStringLiteral("cold-replay")))
                    return 1;
        }
    }

    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    if (NoteCount() > 10000 && !Flag("QM_BENCH_200K") && !Flag("QM_BENCH_100K")) {
        std::fprintf(stderr, "the folder %s holds more than 10,000 notes; use a fresh one\n",
                     qPrintable(db.Folder()));
        return 1;
    }
    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;

    // The cases run in this order, each adding notes up to its size.
    if (NoteCount() <= 10000) {
        // The notes are made and both sides run once before the clock starts, so that neither
        // pays for the server still writing the new notes away.
        FillNotes(10000);
        RefreshOnce(Everything());
        Replay(RefreshStatements(Everything()));
        benchmark::RegisterBenchmark("RefreshDocumentList_vs_replay/10k", List10k)
            ->Iterations(15)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    if (Flag("QM_BENCH_100K"))
        benchmark::RegisterBenchmark("RefreshDocumentList_vs_replay/100k", List100k)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    if (Flag("QM_BENCH_200K"))
        benchmark::RegisterBenchmark("RefreshDocumentList_vs_replay/week_of_200k", ListWeekOf200k)
            ->Iterations(15)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    if (g_10k.subject > 0) PrintMedians("RefreshDocumentList 10k / replay", g_10k, "aim: at most 1.2");
    if (g_100k.subject > 0) PrintMedians("RefreshDocumentList 100k / replay", g_100k, "aim: at most 1.2");
    if (g_week.subject > 0) PrintMedians("week of 200k / replay", g_week, "for comparison");
    if (Flag("QM_BENCH_200K") || Flag("QM_BENCH_100K")) {
        const WindowRead r = ReadAsTheWindow(Flag("QM_BENCH_200K") ? Everything() : HundredThousand());
        PrintWindowRead("whole range, warm,", r);
    } else {
        PrintWindowRead("10k, warm,", ReadAsTheWindow(Everything()));
    }
    std::fflush(stdout);
    benchmark::Shutdown();

    g_plain = nullptr;
    g_db = nullptr;
    return 0;
}
