#pragma once

// What the benchmarks share: the database they work in and a console reporter that keeps each
// run's time, so that a subject can be set against its plain reference at the end.

#include <benchmark/benchmark.h>

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTemporaryDir;
struct st_mysql;

namespace qm {

class DBStreamer;

// The benchmark database "gr" on the embedded server, without the query log. QM_BENCH_FOLDER keeps
// it in that folder (filled once, reused later); without it a temporary folder is made and removed
// at the end. When the server does not start, "no database: ..." goes to stderr and Get() is null.
class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    DBStreamer* Get() const;
    QString Folder() const { return folder_; }

    // A second connection to the same engine through the MariaDB C API, for the plain references;
    // closed before the database. Null, with "no plain connection: ..." on stderr, when it fails.
    st_mysql* ConnectPlain();

private:
    std::unique_ptr<QTemporaryDir> temp_; // outlives the server working in it
    QString folder_;
    std::unique_ptr<DBStreamer> db_;
    st_mysql* plain_ = nullptr;
};

// The usual console table; besides, the real time per iteration of every run, in seconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the named run ("Name/arg/real_time"), -1 when it did not run.
    double Time(const std::string& name) const;
    // Time(subject) / Time(plain), -1 when either did not run.
    double Ratio(const std::string& subject, const std::string& plain) const;

private:
    std::map<std::string, double> times_;
};

// The rows of the named tables before the runs stay; Clean() removes every row added since Keep().
class KeptRows {
public:
    explicit KeptRows(std::vector<const char*> tables) : tables_(std::move(tables)) {}
    void Keep(DBStreamer* db);
    void Clean(DBStreamer* db) const;

private:
    std::vector<const char*> tables_;
    std::vector<long long> kept_;
};

// The line the figures are collected by: "NAME ratio: X".
void PrintRatio(const std::string& name, double ratio);

// The statements the connection of `db` runs while `work` runs, in order, as the server's general
// query log records them (the connection keeps out of the log but for the while). Empty, with a word
// on stderr, when the log cannot be read.
std::vector<std::string> RecordStatements(DBStreamer* db, const std::function<void()>& work);

// Runs statements again through the plain C API, each result fetched bare (mysql_use_result and
// mysql_fetch_row, no cell looked at or copied). False, with the server's words in *error, at the
// first statement that fails.
bool ReplayStatements(st_mysql* plain, const std::vector<std::string>& statements, std::string* error);

// A subject against its reference, run in turns so that both see the same state of a shared machine:
// the median of each side's times, in seconds.
struct Medians {
    double subject = -1, reference = -1;
    double Ratio() const { return subject > 0 && reference > 0 ? subject / reference : -1; }
};
// Runs subject and reference alternately (the reference first in every other round) `rounds` times;
// `between`, untimed, after each run of either. The benchmark's own time is the subject's.
Medians RunInTurns(benchmark::State& state, const std::function<bool()>& subject,
                   const std::function<bool()>& reference, const std::function<void()>& between = {});
// "NAME: subject X ms, reference Y ms (medians of N turns)" and the ratio line.
void PrintMedians(const std::string& name, const Medians& m, const char* aim);

} // namespace qm
