#include "BenchSupport.h"

#include "DBStreamer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <mysql.h>

#include <algorithm>
#include <cstdio>

namespace qm {

BenchDatabase::BenchDatabase() : folder_(qEnvironmentVariable("QM_BENCH_FOLDER")) {
    if (folder_.isEmpty()) {
        temp_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillmark-bench-XXXXXX");
        folder_ = temp_->path();
    }
    DBOptions options;
    options.createAnywhere = true; // a bench folder gets its database without being asked
    // With the query log, so that statements can be recorded (RecordStatements); this connection
    // keeps out of it but then.
    db_ =
        std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), true, folder_, DBCredentials{}, options);
    if (!db_->Connected()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(db_->ErrorDetail()));
        return;
    }
    db_->Execute(QStringLiteral("SET SESSION sql_log_off=1"));
}

BenchDatabase::~BenchDatabase() {
    if (plain_) mysql_close(plain_);
    db_.reset();
}

DBStreamer* BenchDatabase::Get() const {
    return db_->Connected() ? db_.get() : nullptr;
}

st_mysql* BenchDatabase::ConnectPlain() {
    if (plain_) return plain_;
    MYSQL* plain = mysql_init(nullptr);
    mysql_options(plain, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    mysql_options(plain, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(plain, nullptr, "root", "", "gr", 0, nullptr, 0)) {
        std::fprintf(stderr, "no plain connection: %s\n", mysql_error(plain));
        mysql_close(plain);
        return nullptr;
    }
    const char off[] = "SET SESSION sql_log_off=1";
    mysql_real_query(plain, off, sizeof(off) - 1);
    plain_ = plain;
    return plain_;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& r : runs)
        if (r.run_type == Run::RT_Iteration && !r.error_occurred)
            times_[r.benchmark_name()] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? -1 : it->second;
}

double RatioReporter::Ratio(const std::string& subject, const std::string& plain) const {
    const double s = Time(subject), p = Time(plain);
    return s < 0 || p < 0 ? -1 : s / p;
}

void KeptRows::Keep(DBStreamer* db) {
    kept_.clear();
    for (const char* t : tables_)
        kept_.push_back(
            db->ExecuteScalar(QStringLiteral("SELECT COALESCE(MAX(HID),0) FROM %1").arg(QLatin1String(t)))
                .toLongLong());
}

void KeptRows::Clean(DBStreamer* db) const {
    for (size_t i = 0; i < kept_.size(); ++i)
        db->Execute(
            QStringLiteral("DELETE FROM %1 WHERE HID>%2").arg(QLatin1String(tables_[i])).arg(kept_[i]));
}

void PrintRatio(const std::string& name, double ratio) {
    std::printf("%s ratio: %.2f\n", name.c_str(), ratio);
}

std::vector<std::string> RecordStatements(DBStreamer* db, const std::function<void()>& work) {
    // The server keeps its query log in its data folder; the benchmark's connections keep out of it
    // (BenchDatabase), but for this one while the work runs.
    QFile log(db->EmbeddedFolder() + "/data/general-emb.log");
    const qint64 from = log.exists() ? log.size() : 0;
    const QString id = db->ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    db->Execute(QStringLiteral("SET SESSION sql_log_off=0"));
    work();
    db->Execute(QStringLiteral("SET SESSION sql_log_off=1"));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from)) {
        std::fprintf(stderr, "the query log %s cannot be read\n", qPrintable(log.fileName()));
        return {};
    }
    // An entry: [date time] TAB thread id, command TAB argument; a statement holding a line feed
    // goes on over the lines that follow.
    static const QRegularExpression entry(
        QStringLiteral("^(?:\\d{6}\\s+[\\d:]+)?\\t\\s*(\\d+) (\\w+)\\t?(.*)$"));
    std::vector<std::string> statements;
    bool taking = false;
    for (const QByteArray& raw : log.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) {
            taking = m.captured(1) == id && m.captured(2) == QLatin1String("Query") &&
                     !m.captured(3).startsWith(QLatin1String("SET SESSION sql_log_off"));
            if (taking) statements.push_back(m.captured(3).toStdString());
        } else if (taking) {
            statements.back() += "\n" + raw.toStdString();
        }
    }
    return statements;
}

bool ReplayStatements(st_mysql* plain, const std::vector<std::string>& statements, std::string* error) {
    for (const std::string& sql : statements) {
        if (mysql_real_query(plain, sql.data(), sql.size()) != 0) {
            *error = mysql_error(plain) + std::string(" in: ") + sql.substr(0, 200);
            return false;
        }
        if (MYSQL_RES* r = mysql_use_result(plain)) {
            while (mysql_fetch_row(r)) {
            }
            mysql_free_result(r);
        } else if (mysql_field_count(plain) != 0) {
            *error = mysql_error(plain);
            return false;
        }
    }
    return true;
}

Medians RunInTurns(benchmark::State& state, const std::function<bool()>& subject,
                   const std::function<bool()>& reference, const std::function<void()>& between) {
    std::vector<double> s, r;
    auto timed = [](const std::function<bool()>& f, std::vector<double>& into) {
        QElapsedTimer t;
        t.start();
        const bool ok = f();
        into.push_back(t.nsecsElapsed() / 1e9);
        return ok;
    };
    bool referenceFirst = false;
    for (auto _ : state) {
        bool ok = true;
        for (int side = 0; side < 2 && ok; ++side) {
            const bool isSubject = (side == 0) != referenceFirst;
            ok = timed(isSubject ? subject : reference, isSubject ? s : r);
            if (between) between();
        }
        if (!ok) {
            state.SkipWithError("a run failed");
            return {};
        }
        state.SetIterationTime(s.back());
        referenceFirst = !referenceFirst;
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return -1.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    Medians m{median(s), median(r)};
    state.counters["subject_ms"] = m.subject * 1e3;
    state.counters["reference_ms"] = m.reference * 1e3;
    state.counters["ratio"] = m.Ratio();
    state.counters["turns"] = double(s.size());
    return m;
}

void PrintMedians(const std::string& name, const Medians& m, const char* aim) {
    std::printf("%s: %.1f ms against %.1f ms, medians of turns taken in alternation (%s)\n", name.c_str(),
                m.subject * 1e3, m.reference * 1e3, aim);
    PrintRatio(name, m.Ratio());
}

} // namespace qm
