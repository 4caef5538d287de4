// The document list (RefreshDocumentList) in one process:
//   - 10,000 notes (three layers, two wagons, two containers, three cargo lines in every layer)
//     against the same five SELECTs through the MariaDB C API, fetching every row;
//   - QM_BENCH_100K=1: the list of 100,000 notes against its five SELECTs, and, in a fresh process,
//     its time and the peak growth of the process from a cold start;
//   - QM_BENCH_200K=1: a 7-day range in a database of 200,000 notes, cold (each in a fresh process,
//     two runs) and warm, against its five SELECTs.
// Notes are dated in key order, as clerks make them, from 2021-01-01 on (200,000 notes fill four
// years). The big cases keep their notes in QM_BENCH_FOLDER (default /tmp/quillmark-list-bench), made
// once and reused by later runs; the 10,000-note case uses a temporary folder unless QM_BENCH_FOLDER
// is given.
#include "BenchSupport.h"
#include "DBStreamer.h"
#include "DocumentList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// The five SELECTs of the list, as RefreshDocumentList runs them.
std::vector<QByteArray> ListQueries(const ListRange& range) {
    const QString s = ItemNotesQuery(range);
    const QString c = CargoNotesCondition(range);
    QString cargo = QStringLiteral("SELECT HID, NAKL, GNGC, GNGN, ETSNGC, ETSNGN, PARENTID FROM NAKL_GRUZ");
    if (!c.isEmpty()) cargo += " WHERE NAKL IN (" + c + ")";
    cargo += QStringLiteral(" ORDER BY PARENTID, NAKL, HID");
    return {
        QByteArray("SELECT HID, SMGSDAT, SMGS, TRAIN, STATUS FROM NAKL WHERE (HID=-1)"),
        DocumentListQuery(range).toUtf8(),
        ("SELECT NAKL, NWAG FROM NAKL_VAG WHERE NAKL IN (" + s + ") ORDER BY  PRIORITY, NAKL, HID").toUtf8(),
        ("SELECT NAKL, PRIN, NKON FROM NAKL_KONT WHERE NAKL IN (" + s + ") ORDER BY NAKL, HID").toUtf8(),
        cargo.toUtf8()};
}

int Refresh(benchmark::State& state, const ListRange& range) {
    int rows = 0;
    for (auto _ : state) {
        DBAlias* list = RefreshDocumentList(g_db, range);
        if (!list) {
            state.SkipWithError("no list");
            break;
        }
        rows = list->RecordCount();
    }
    g_db->CloseAlias(QStringLiteral("smgs_list"));
    state.counters["notes"] = rows;
    return rows;
}

int PlainQueries(benchmark::State& state, const ListRange& range) {
    const std::vector<QByteArray> queries = ListQueries(range);
    unsigned long long fetched = 0;
    for (auto _ : state) {
        fetched = 0;
        for (const QByteArray& q : queries) {
            if (mysql_real_query(g_plain, q.constData(), q.size()) != 0) {
                state.SkipWithError(mysql_error(g_plain));
                return 0;
            }
            MYSQL_RES* res = mysql_store_result(g_plain);
            if (!res) {
                state.SkipWithError(mysql_error(g_plain));
                return 0;
            }
            const unsigned n = mysql_num_fields(res);
            unsigned long bytes = 0;
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                const unsigned long* lengths = mysql_fetch_lengths(res);
                for (unsigned i = 0; i < n; ++i)
                    bytes += lengths[i] + (row[i] ? 1 : 0);
                ++fetched;
            }
            benchmark::DoNotOptimize(bytes);
            mysql_free_result(res);
        }
    }
    state.counters["rows"] = double(fetched);
    return int(fetched);
}

void List10k(benchmark::State& state) {
    FillNotes(10000);
    Refresh(state, Everything());
}

void List10kPlain(benchmark::State& state) {
    FillNotes(10000);
    PlainQueries(state, Everything());
}

void ListWeekOf200k(benchmark::State& state) {
    FillNotes(200000);
    Refresh(state, Week());
}

void ListWeekOf200kPlain(benchmark::State& state) {
    FillNotes(200000);
    PlainQueries(state, Week());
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

// Run in a fresh process on the kept folder: the week's list, or its five SELECTs, from a cold start.
int ColdWeekChild(bool plain) {
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    if (plain) {
        for (const QByteArray& q : ListQueries(Week())) {
            if (mysql_real_query(g_plain, q.constData(), q.size()) != 0) return 1;
            MYSQL_RES* res = mysql_store_result(g_plain);
            if (!res) {
                std::printf("cold week of 200k, its five SELECTs failed: %s\n", mysql_error(g_plain));
                return 1;
            }
            while (mysql_fetch_row(res))
                ++rows;
            mysql_free_result(res);
        }
    } else if (DBAlias* list = RefreshDocumentList(g_db, Week())) {
        rows = list->RecordCount();
    }
    std::printf("cold week of 200k, %-30s %8.1f ms (%d %s)%s\n",
                plain ? "its five SELECTs:" : "RefreshDocumentList:", timer.nsecsElapsed() / 1e6, rows,
                plain ? "rows" : "notes", plain ? "" : "  (aim: under 300 ms)");
    return rows > 0 ? 0 : 1;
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
    Refresh(state, HundredThousand());
}

void List100kPlain(benchmark::State& state) {
    PlainQueries(state, HundredThousand());
}

// ---------------------------------------------------------------- ratios

// One line of a subject against its reference: both times and their ratio.
void PrintRatio(const RatioReporter& reporter, const std::string& label, const std::string& subject,
                const std::string& plain, const char* target) {
    const double ratio = reporter.Ratio(subject, plain);
    if (ratio < 0) return;
    std::printf("%-44s %10.1f ms %10.1f ms  ratio: %.3f  (%s)\n", label.c_str(), reporter.Time(subject) * 1e3,
                reporter.Time(plain) * 1e3, ratio, target);
}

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
    else
        status = ColdWeekChild(job == QStringLiteral("cold-plain"));
    g_plain = nullptr;
    g_db = nullptr;
    return status;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString job = qEnvironmentVariable("QM_LIST_CHILD");
    if (!job.isEmpty()) return Child(job);
    benchmark::Initialize(&argc, argv);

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
        if (Flag("QM_BENCH_200K")) {
            for (int run = 0; run < 2; ++run)
                if (!RunChild(folder, QStringLiteral("cold-list")) ||
                    !RunChild(folder, QStringLiteral("cold-plain")))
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
        RefreshDocumentList(g_db, Everything());
        g_db->CloseAlias(QStringLiteral("smgs_list"));
        for (const QByteArray& q : ListQueries(Everything()))
            if (mysql_real_query(g_plain, q.constData(), q.size()) == 0)
                if (MYSQL_RES* res = mysql_store_result(g_plain)) mysql_free_result(res);
        benchmark::RegisterBenchmark("RefreshDocumentList/10k", List10k)
            ->MinTime(1.0)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FiveSelects_CApi/10k", List10kPlain)
            ->MinTime(1.0)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    if (Flag("QM_BENCH_100K")) {
        benchmark::RegisterBenchmark("RefreshDocumentList/100k", List100k)
            ->Iterations(2)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FiveSelects_CApi/100k", List100kPlain)
            ->Iterations(2)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    if (Flag("QM_BENCH_200K")) {
        benchmark::RegisterBenchmark("RefreshDocumentList/week_of_200k", ListWeekOf200k)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FiveSelects_CApi/week_of_200k", ListWeekOf200kPlain)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "RefreshDocumentList 10k / five SELECTs",
               "RefreshDocumentList/10k/min_time:1.000/real_time",
               "FiveSelects_CApi/10k/min_time:1.000/real_time", "target at most 2");
    PrintRatio(reporter, "RefreshDocumentList 100k / five SELECTs",
               "RefreshDocumentList/100k/iterations:2/real_time",
               "FiveSelects_CApi/100k/iterations:2/real_time", "target at most 2");
    PrintRatio(reporter, "week of 200k / RefreshDocumentList 10k",
               "RefreshDocumentList/week_of_200k/real_time",
               "RefreshDocumentList/10k/min_time:1.000/real_time", "the week's notes only");
    PrintRatio(reporter, "week of 200k / its five SELECTs", "RefreshDocumentList/week_of_200k/real_time",
               "FiveSelects_CApi/week_of_200k/real_time", "for comparison");
    std::fflush(stdout);
    benchmark::Shutdown();

    g_plain = nullptr;
    g_db = nullptr;
    return 0;
}
