// The list of the whole 1520 network (resources/directories/stations_1520.csv) loaded into the
// stations directory of a new database as the clerk's "Загрузить из файла" loads it: the file read
// and checked against the table, the new rows written in one transaction with progress. The plain
// reference writes the same rows by multi-row INSERTs of 500 rows through the C API in one
// transaction. The two run in turns (the added rows removed after each run): the medians give the
// rows per second of each, and "nsi_load ratio: X" is the median of the turns' ratios (load / plain;
// the aim is at most 2), which a machine busy with other work disturbs least.
//
// Environment: QM_SOURCE_DIR names the project folder (the list file); QM_BENCH_ROUNDS the number
// of turns (7); QM_BENCH_FOLDER as for every benchmark.
#include "BenchSupport.h"
#include "CsvEncoding.h"
#include "DBStreamer.h"
#include "NsiCsv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace qm;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The load as the clerk's command runs it, from the file's bytes, with a progress callback as the
// window gives; seconds, or -1 on a failure. `checking` gets the seconds of reading and checking the
// file against the table, before anything is written.
double Load(DBStreamer* db, const QByteArray& bytes, int* rows, double* checking) {
    QElapsedTimer clock;
    clock.start();
    NsiImportPlan plan;
    QString error;
    const NsiProgress progress = [](int, int) { return true; };
    const bool planned = PlanNsiCsvBytes(bytes, GuessCsvEncoding(bytes), db, QStringLiteral("PNSI_STA"),
                                         &plan, &error, {}, progress);
    *checking = clock.nsecsElapsed() / 1e9;
    if (!planned || !ApplyNsiImport(db, plan, &error, progress)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return -1;
    }
    *rows = int(plan.additions.size());
    return clock.nsecsElapsed() / 1e9;
}

// The same rows by raw multi-row INSERTs; seconds, or -1 on a failure.
double Plain(MYSQL* plain, const NsiImportPlan& plan) {
    QElapsedTimer clock;
    clock.start();
    auto run = [plain](const QByteArray& sql) {
        if (mysql_real_query(plain, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
            return true;
        std::fprintf(stderr, "plain insert failed: %s\n", mysql_error(plain));
        return false;
    };
    if (!run("START TRANSACTION")) return -1;
    const QByteArray head = "INSERT INTO PNSI_STA (" + plan.columns.join(',').toUtf8() + ") VALUES ";
    std::vector<char> escaped;
    for (qsizetype from = 0; from < plan.additions.size(); from += 500) {
        QByteArray sql = head;
        for (qsizetype r = from; r < plan.additions.size() && r < from + 500; ++r) {
            sql += r == from ? "(" : ",(";
            for (qsizetype c = 0; c < plan.additions[r].size(); ++c) {
                if (c) sql += ',';
                const QVariant& v = plan.additions[r][c];
                if (v.isNull()) {
                    sql += "NULL";
                    continue;
                }
                const QByteArray text = v.toString().toUtf8();
                escaped.resize(size_t(text.size()) * 2 + 1);
                const unsigned long n = mysql_real_escape_string(plain, escaped.data(), text.constData(),
                                                                 static_cast<unsigned long>(text.size()));
                sql += '\'';
                sql.append(escaped.data(), qsizetype(n));
                sql += '\'';
            }
            sql += ')';
        }
        if (!run(sql)) return -1;
    }
    if (!run("COMMIT")) return -1;
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString root = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
    const QString path = QDir(root).filePath(QStringLiteral("resources/directories/stations_1520.csv"));
    QByteArray bytes;
    QString error;
    if (!ReadNsiCsvBytes(path, &bytes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    BenchDatabase database;
    DBStreamer* db = database.Get();
    MYSQL* plain = db ? database.ConnectPlain() : nullptr;
    if (!plain) return 1;
    KeptRows kept({"PNSI_STA"});
    kept.Keep(db);
    NsiImportPlan plan; // the rows the plain reference writes: those the load adds
    if (!PlanNsiCsvBytes(bytes, GuessCsvEncoding(bytes), db, QStringLiteral("PNSI_STA"), &plan, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int asked = qEnvironmentVariableIntValue("QM_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 7;
    std::printf("%s: %lld rows to add to %lld delivered, %d turns\n", qPrintable(path),
                static_cast<long long>(plan.additions.size()), static_cast<long long>(plan.unchanged),
                rounds);
    std::vector<double> loads, checks, plains, ratios;
    for (int i = 0; i < rounds; ++i) {
        int rows = 0;
        double checking = 0;
        const double load = Load(db, bytes, &rows, &checking);
        kept.Clean(db);
        const double raw = Plain(plain, plan);
        kept.Clean(db);
        if (load < 0 || raw < 0 || rows != plan.additions.size()) return 1;
        loads.push_back(load);
        checks.push_back(checking);
        plains.push_back(raw);
        ratios.push_back(load / raw);
        std::printf("turn %d: load %.3f s (checking the file %.3f s), plain %.3f s\n", i + 1, load, checking,
                    raw);
    }
    const double load = Median(loads), raw = Median(plains);
    const double n = double(plan.additions.size());
    std::printf("\nmedian: load %.3f s (%.0f rows/s; checking the file %.3f s of it), plain INSERT %.3f s "
                "(%.0f rows/s)\n",
                load, n / load, Median(checks), raw, n / raw);
    // Each turn's two runs meet the same load of the machine: the ratio is the median of the turns'.
    std::printf("ratio of the medians %.2f\n", load / raw);
    PrintRatio("nsi_load", Median(ratios));
    std::fflush(stdout);
    return 0;
}
