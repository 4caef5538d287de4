// The data layer against plain code doing the same work in the same process:
//   LoadQuery of note rows against a fetch through the MariaDB C API on the same engine;
//   filter, Locate, SetValueWhere, CopyTo and SetIndex of an in-memory dataset of 100,000 rows
//   against a std::vector of structs with the same comparisons.
// Each pair prints "ratio: X" at the end (dataset time / plain time).
//
// Environment: QM_BENCH_FOLDER keeps the database in that folder (filled once, reused later);
// without it a temporary folder is made and removed at the end.
#include "BenchSupport.h"
#include "DBStreamer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kRows = 100000;

DBStreamer* g_db = nullptr;
MYSQL* g_plain = nullptr; // a second connection to the same embedded engine

// The columns of the note list's query, over the notes' own table.
const char* const kColumns =
    "HID, SMGSDAT, SMGS, TRAIN, STATUS, PARENTID, LANGID, STATIONOC, STATIONON, ADMON, "
    "STATIONNC, STATIONNN, ADMNN, SCODE, SNAME, RCODE, RNAME";

QString NotesQuery(int rows) {
    return QStringLiteral("SELECT %1 FROM NAKL ORDER BY HID LIMIT %2").arg(QLatin1String(kColumns)).arg(rows);
}

// ---------------------------------------------------------------- the database

struct Station {
    const char* code;
    const char* rus;
    const char* eng;
    const char* adm;
};
const Station kStations[] = {{"130007", "Брест-Центральный", "Brest-Tsentralny", "БЧ"},
                             {"708507", "Достык", "Dostyk", "КЗХ"},
                             {"204200", "Суземка", "Suzemka", "РЖД"},
                             {"170108", "Смоленск", "Smolensk", "РЖД"},
                             {"944702", "Борзя", "Borzya", "РЖД"}};
const char* const kParties[][3] = {{"12345678", "ООО «Стройгруз»", "Stroygruz LLC"},
                                   {"23456789", "АО «Северный лес»", "Severny Les JSC"},
                                   {"45678901", "ООО «Балттранс»", "Balttrans LLC"}};

// Fills NAKL with kRows rows: a main layer in Russian and its English layer, every third note also
// a German one, with multi-row statements in one transaction.
void FillNotes(DBStreamer* db) {
    const qlonglong have = db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL")).toLongLong();
    if (have >= kRows) return;
    db->Execute(QStringLiteral("DELETE FROM NAKL"));
    qlonglong hid = db->ExecuteScalar(QStringLiteral("SELECT COALESCE(MAX(HID),0) FROM NAKL")).toLongLong();
    const QString head = QStringLiteral("INSERT INTO NAKL (%1) VALUES ").arg(QLatin1String(kColumns));
    DBTransaction tx(db);
    QStringList batch;
    int made = 0;
    auto flush = [&] {
        if (batch.isEmpty()) return;
        db->Execute(head + batch.join(','));
        batch.clear();
    };
    for (int note = 0; made < kRows; ++note) {
        const Station& from = kStations[note % 5];
        const Station& to = kStations[(note / 5) % 5];
        const auto* sender = kParties[note % 3];
        const auto* recipient = kParties[(note / 3) % 3];
        const QDateTime when(QDate(2024, 1, 1).addDays(note % 366), QTime(8 + note % 10, note % 60));
        const QString number = QString::number(100000 + (note * 7919) % 900000);
        const QString train = note % 3 == 0 ? QString::number(2000 + note % 999) : QString();
        const int layers = note % 3 == 0 ? 3 : 2;
        const qlonglong main = hid + 1;
        for (int l = 0; l < layers && made < kRows; ++l, ++made) {
            const bool rus = l == 0, deu = l == 2;
            const QVariant lang = rus ? "RUS" : (deu ? "DEU" : "ENG");
            const QVariantList v{++hid,
                                 when,
                                 number,
                                 train,
                                 rus ? QVariant("") : QVariant(),
                                 rus ? 0 : main,
                                 lang,
                                 QString(from.code),
                                 QString(rus ? from.rus : from.eng),
                                 rus ? QVariant(from.adm) : QVariant(),
                                 QString(to.code),
                                 QString(rus ? to.rus : to.eng),
                                 rus ? QVariant(to.adm) : QVariant(),
                                 QString(sender[0]),
                                 deu ? QVariant() : QVariant(QString(rus ? sender[1] : sender[2])),
                                 QString(recipient[0]),
                                 deu ? QVariant() : QVariant(QString(rus ? recipient[1] : recipient[2]))};
            QStringList quoted;
            for (const QVariant& x : v)
                quoted << db->Quote(x);
            batch << "(" + quoted.join(',') + ")";
            if (batch.size() == 1000) flush();
        }
    }
    flush();
    tx.Commit();
}

// ---------------------------------------------------------------- the plain reference rows

struct NoteRow {
    qlonglong hid = 0;
    QDateTime smgsdat;
    QString smgs, train, status;
    qlonglong parentid = 0;
    QString langid, stationoc, stationon, admon, stationnc, stationnn, admnn, scode, sname, rcode, rname;
};

std::vector<NoteRow> PlainRows(DBAlias* a) {
    std::vector<NoteRow> out;
    out.reserve(size_t(a->RecordCount()));
    auto text = [a](int row, const char* c) {
        return a->ValueAt(row, a->FieldIndex(QLatin1String(c))).toString();
    };
    for (int i = 0; i < a->RecordCount(); ++i) {
        NoteRow r;
        r.hid = a->ValueAt(i, a->FieldIndex("HID")).toLongLong();
        r.smgsdat = a->ValueAt(i, a->FieldIndex("SMGSDAT")).toDateTime();
        r.parentid = a->ValueAt(i, a->FieldIndex("PARENTID")).toLongLong();
        r.smgs = text(i, "SMGS");
        r.train = text(i, "TRAIN");
        r.status = text(i, "STATUS");
        r.langid = text(i, "LANGID");
        r.stationoc = text(i, "STATIONOC");
        r.stationon = text(i, "STATIONON");
        r.admon = text(i, "ADMON");
        r.stationnc = text(i, "STATIONNC");
        r.stationnn = text(i, "STATIONNN");
        r.admnn = text(i, "ADMNN");
        r.scode = text(i, "SCODE");
        r.sname = text(i, "SNAME");
        r.rcode = text(i, "RCODE");
        r.rname = text(i, "RNAME");
        out.push_back(r);
    }
    return out;
}

// A dataset of kRows rows under its own name, loaded once, and its plain twin.
DBAlias* Dataset(const char* name) {
    if (DBAlias* a = g_db->FindAlias(QLatin1String(name))) return a;
    return g_db->LoadQuery(NotesQuery(kRows), QLatin1String(name));
}

const std::vector<NoteRow>& Plain() {
    static const std::vector<NoteRow> rows = PlainRows(Dataset("plain_source"));
    return rows;
}

// Keys spread over the rows, the same for both sides.
std::vector<qlonglong> Keys(int count) {
    const std::vector<NoteRow>& rows = Plain();
    std::vector<qlonglong> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(rows[size_t((qlonglong(i) * 7919 + 13) % qlonglong(rows.size()))].hid);
    return keys;
}

// ---------------------------------------------------------------- LoadQuery

void LoadQuery(benchmark::State& state) {
    const QString sql = NotesQuery(int(state.range(0)));
    for (auto _ : state) {
        DBAlias* a = g_db->LoadQuery(sql, QStringLiteral("bench_load"));
        if (!a || a->RecordCount() != state.range(0)) {
            state.SkipWithError("LoadQuery failed");
            break;
        }
        g_db->FreeAlias(a);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LoadQueryPlain(benchmark::State& state) {
    const QByteArray sql = NotesQuery(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        if (mysql_real_query(g_plain, sql.constData(), sql.size()) != 0) {
            state.SkipWithError(mysql_error(g_plain));
            break;
        }
        MYSQL_RES* res = mysql_store_result(g_plain);
        const unsigned n = mysql_num_fields(res);
        unsigned long total = 0;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* lengths = mysql_fetch_lengths(res);
            for (unsigned i = 0; i < n; ++i)
                total += lengths[i] + (row[i] ? 1 : 0);
        }
        benchmark::DoNotOptimize(total);
        mysql_free_result(res);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------- filter and walk

// The same filter in two spellings, so that every round filters anew.
const QString kFilters[] = {QStringLiteral("LANGID='eng'"), QStringLiteral("LANGID='ENG'")};

void FilterWalk(benchmark::State& state) {
    DBAlias* a = Dataset("bench_filter");
    DBField* smgs = a->FieldByName(QStringLiteral("SMGS"));
    int round = 0;
    qsizetype total = 0;
    for (auto _ : state) {
        a->SetFilter(kFilters[round++ % 2]);
        for (a->First(); !a->Eof(); a->Next())
            total += smgs->AsString().size();
    }
    benchmark::DoNotOptimize(total);
    state.counters["rows"] = a->RecordCount();
    a->SetFilter(QString());
}

void FilterWalkPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    std::vector<const NoteRow*> view;
    const QString wanted[] = {QStringLiteral("eng"), QStringLiteral("ENG")};
    int round = 0;
    qsizetype total = 0;
    for (auto _ : state) {
        const QString& w = wanted[round++ % 2];
        view.clear();
        view.reserve(rows.size());
        for (const NoteRow& r : rows)
            if (!r.langid.isNull() && r.langid.compare(w, Qt::CaseInsensitive) == 0) view.push_back(&r);
        for (const NoteRow* r : view) {
            const QString s = r->smgs;
            total += s.size();
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["rows"] = double(view.size());
}

// ---------------------------------------------------------------- Locate by HID

// Without an order: a walk through the rows for each key.
void LocateScan(benchmark::State& state) {
    DBAlias* a = Dataset("bench_locate");
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    int found = 0;
    for (auto _ : state)
        for (qlonglong k : keys)
            found += a->Locate(QStringLiteral("HID"), k) ? 1 : 0;
    if (found != int(keys.size() * state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LocateScanPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    size_t pos = 0;
    for (auto _ : state)
        for (qlonglong k : keys) {
            auto it = std::find_if(rows.begin(), rows.end(), [k](const NoteRow& r) { return r.hid == k; });
            pos += size_t(it - rows.begin());
        }
    benchmark::DoNotOptimize(pos);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// With the order on HID in force: halving.
void LocateOrdered(benchmark::State& state) {
    DBAlias* a = Dataset("bench_locate_ordered");
    a->AddIndex(QStringLiteral("HID"), QStringLiteral("HID"));
    a->SetIndex(QStringLiteral("HID"), 1);
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    int found = 0;
    for (auto _ : state)
        for (qlonglong k : keys)
            found += a->Locate(QStringLiteral("HID"), k) ? 1 : 0;
    if (found != int(keys.size() * state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LocateOrderedPlain(benchmark::State& state) {
    std::vector<const NoteRow*> ordered;
    for (const NoteRow& r : Plain())
        ordered.push_back(&r);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const NoteRow* x, const NoteRow* y) { return x->hid < y->hid; });
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    size_t pos = 0;
    for (auto _ : state)
        for (qlonglong k : keys) {
            auto it = std::lower_bound(ordered.begin(), ordered.end(), k,
                                       [](const NoteRow* r, qlonglong key) { return r->hid < key; });
            if (it != ordered.end() && (*it)->hid == k) pos += size_t(it - ordered.begin());
        }
    benchmark::DoNotOptimize(pos);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------- SetValueWhere

const QString kStatus[] = {QStringLiteral("Черновик"), QStringLiteral("Отправлено")};

void SetValueWhere(benchmark::State& state) {
    DBAlias* a = Dataset("bench_setwhere");
    int round = 0;
    for (auto _ : state)
        a->SetValueWhere(QStringLiteral("STATUS"), QStringLiteral("LANGID='eng'"), kStatus[round++ % 2]);
}

void SetValueWherePlain(benchmark::State& state) {
    std::vector<NoteRow> rows = Plain();
    const QString eng = QStringLiteral("eng");
    int round = 0;
    for (auto _ : state) {
        const QString& v = kStatus[round++ % 2];
        for (NoteRow& r : rows)
            if (!r.langid.isNull() && r.langid.compare(eng, Qt::CaseInsensitive) == 0 && r.status != v)
                r.status = v;
    }
    benchmark::DoNotOptimize(rows.data());
}

// ---------------------------------------------------------------- CopyTo with a filter

void CopyTo(benchmark::State& state) {
    DBAlias* a = Dataset("bench_copy_source");
    int copied = 0;
    for (auto _ : state) {
        DBAlias* c = a->CopyTo(QStringLiteral("bench_copy"), QStringLiteral("PARENTID=0"), QString());
        copied = c ? c->RecordCount() : -1;
        g_db->FreeAlias(c);
    }
    state.counters["rows"] = copied;
}

void CopyToPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    size_t copied = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<NoteRow>> copy;
        copy.reserve(rows.size());
        for (const NoteRow& r : rows)
            if (r.parentid == 0) copy.push_back(std::make_unique<NoteRow>(r));
        copied = copy.size();
    }
    state.counters["rows"] = double(copied);
}

// ---------------------------------------------------------------- SetIndex on two columns

void SetIndex(benchmark::State& state) {
    DBAlias* a = Dataset("bench_index");
    a->AddIndex(QStringLiteral("DATENUM"), QStringLiteral("SMGSDAT;SMGS"));
    int round = 0;
    for (auto _ : state)
        a->SetIndex(QStringLiteral("DATENUM"), 1 + round++ % 2); // up, then down
}

void SetIndexPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    std::vector<const NoteRow*> view;
    int round = 0;
    for (auto _ : state) {
        const bool down = round++ % 2 == 1;
        view.clear();
        view.reserve(rows.size());
        for (const NoteRow& r : rows)
            view.push_back(&r);
        std::stable_sort(view.begin(), view.end(), [down](const NoteRow* x, const NoteRow* y) {
            int o = x->smgsdat < y->smgsdat ? -1 : (y->smgsdat < x->smgsdat ? 1 : 0);
            if (o == 0) o = x->smgs.compare(y->smgs, Qt::CaseInsensitive);
            return down ? o > 0 : o < 0;
        });
    }
    benchmark::DoNotOptimize(view.data());
}

// ---------------------------------------------------------------- ratios

struct Pair {
    std::string subject, plain;
    double target;
};

// The table of each pair against its target, then the "ratio:" lines.
void PrintRatios(const RatioReporter& reporter, const std::vector<Pair>& pairs) {
    std::printf("\n%-34s %14s %14s %8s %8s\n", "benchmark", "time", "plain", "ratio", "target");
    for (const Pair& p : pairs) {
        const double ratio = reporter.Ratio(p.subject, p.plain);
        if (ratio < 0) continue;
        std::printf("%-34s %11.3f ms %11.3f ms %8.2f %7.1fx  %s\n", p.subject.c_str(),
                    reporter.Time(p.subject) * 1e3, reporter.Time(p.plain) * 1e3, ratio, p.target,
                    ratio <= p.target ? "ok" : "MISSED");
    }
    for (const Pair& p : pairs) {
        const double ratio = reporter.Ratio(p.subject, p.plain);
        if (ratio >= 0) PrintRatio(p.subject, ratio);
    }
    std::fflush(stdout);
}

void Register(std::vector<Pair>* pairs, const std::string& name, void (*subject)(benchmark::State&),
              void (*plain)(benchmark::State&), double target, std::vector<long> args = {}) {
    auto named = [&](const std::string& base, auto fn) {
        if (args.empty()) {
            benchmark::RegisterBenchmark(base.c_str(), fn)->UseRealTime()->Unit(benchmark::kMillisecond);
            return std::vector<std::string>{base};
        }
        std::vector<std::string> out;
        for (long a : args) {
            benchmark::RegisterBenchmark(base.c_str(), fn)
                ->Arg(a)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
            out.push_back(base + "/" + std::to_string(a) + "/real_time");
        }
        return out;
    };
    const auto s = named(name, subject);
    const auto p = named(name + "_plain", plain);
    for (size_t i = 0; i < s.size(); ++i) {
        const std::string sn = args.empty() ? s[i] + "/real_time" : s[i];
        const std::string pn = args.empty() ? p[i] + "/real_time" : p[i];
        pairs->push_back({sn, pn, target});
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    BenchDatabase db;
    g_db = db.Get();
    if (!g_db) return 1;
    QElapsedTimer fill;
    fill.start();
    FillNotes(g_db);
    std::printf("NAKL holds %lld rows (filled in %.1f s)\n",
                g_db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL")).toLongLong(),
                fill.elapsed() / 1e3);

    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;

    std::vector<Pair> pairs;
    Register(&pairs, "LoadQuery", LoadQuery, LoadQueryPlain, 1.5, {10000, kRows});
    Register(&pairs, "SetFilter+walk", FilterWalk, FilterWalkPlain, 3);
    Register(&pairs, "Locate_HID_unordered", LocateScan, LocateScanPlain, 3, {64});
    Register(&pairs, "Locate_HID_ordered", LocateOrdered, LocateOrderedPlain, 3, {10000});
    Register(&pairs, "SetValueWhere", SetValueWhere, SetValueWherePlain, 3);
    Register(&pairs, "CopyTo_filtered", CopyTo, CopyToPlain, 3);
    Register(&pairs, "SetIndex_2_columns", SetIndex, SetIndexPlain, 3);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, pairs);
    benchmark::Shutdown();

    g_plain = nullptr;
    g_db = nullptr;
    return 0;
}
