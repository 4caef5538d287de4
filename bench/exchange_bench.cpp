// 1,000 notes of three layers with five wagons and five cargo lines each (every item in every layer):
// their import from exchange files (reading the files included) against a replay of the very
// statements the import runs (recorded from the server's query log) through the MariaDB C API, the two
// run in turns and compared by their medians; and the export of the same notes into files, timed.
#include "BenchSupport.h"
#include "DBStreamer.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qm;

namespace {

constexpr int kNotes = 1000, kLayers = 3, kWagons = 5, kCargo = 5;
const char* const kLangs[] = {"RUS", "ENG", "DEU"};
// The rows of the benchmark database before the runs stay; every note a run imports goes again.
KeptRows g_kept({"NAKL", "NAKL_VAG", "NAKL_GRUZ"});

DBStreamer* g_db = nullptr;
MYSQL* g_plain = nullptr;
QString g_folder;
QStringList g_files;
std::vector<long long> g_notes;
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
        std::vector<long long> wagons;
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

void ExportBench(benchmark::State& state) {
    for (auto _ : state) {
        for (int n = 0; n < kNotes; ++n) {
            const ExportResult r = ExportNote(g_db, g_notes[size_t(n)], g_files[n]);
            if (r.status != ExportResult::Done) {
                state.SkipWithError(qPrintable(r.error));
                return;
            }
        }
    }
}

bool Import() {
    const ImportResult r = ImportFiles(g_db, g_files);
    if (r.ok && r.notes.size() == size_t(kNotes)) return true;
    std::fprintf(stderr, "the import failed: %s\n", qPrintable(r.error));
    return false;
}

Medians g_import;

// The import against the replay of its statements, in turns; each run's notes go again.
void ImportAgainstReplay(benchmark::State& state) {
    const std::vector<std::string> statements = RecordStatements(g_db, [] { Import(); });
    g_kept.Clean(g_db);
    if (statements.empty()) {
        state.SkipWithError("no statements recorded");
        return;
    }
    g_import = RunInTurns(
        state, [] { return Import(); },
        [&] {
            std::string error;
            if (ReplayStatements(g_plain, statements, &error)) return true;
            std::fprintf(stderr, "the replay failed: %s\n", error.c_str());
            return false;
        },
        [] { g_kept.Clean(g_db); });
    state.counters["statements"] = double(statements.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;
    QTemporaryDir files;
    g_folder = files.path();
    for (int n = 0; n < kNotes; ++n)
        g_files << QStringLiteral("%1/note%2.xml").arg(g_folder).arg(n);
    // The source notes, kept for the export; each run's own notes go again.
    if (!InsertPlain(&g_notes)) {
        std::fprintf(stderr, "the notes could not be made: %s\n", mysql_error(g_plain));
        return 1;
    }
    g_kept.Keep(g_db);
    benchmark::RegisterBenchmark("export_1000_notes", ExportBench)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("import_1000_notes_vs_replay", ImportAgainstReplay)
        ->Iterations(7)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nexport of %d notes: %.0f ms (%.2f ms per note)\n", kNotes,
                reporter.Time("export_1000_notes/iterations:1/real_time") * 1e3,
                reporter.Time("export_1000_notes/iterations:1/real_time") * 1e3 / kNotes);
    PrintMedians("import_1000_notes", g_import, "the replay of its own statements; aim 1.5");
    g_db = nullptr;
    return 0;
}
