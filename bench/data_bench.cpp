// The data layer against plain code doing the same work in the same process:
//   LoadQuery of note rows against a bare fetch of the same rows through the MariaDB C API on the same
//   engine (mysql_use_result, mysql_fetch_row), the two run in turns and compared by their medians;
//   filter, Locate, SetValueWhere, CopyTo and SetIndex of an in-memory dataset of 100,000 rows
//   against a std::vector of structs with the same comparisons.
// Each pair prints "ratio: X" at the end (dataset time / plain time). Besides, the heap that one
// dataset of 100,000 rows takes (mallinfo2 before and after LoadQuery).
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

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

// The size of the NAKL fill and of every dataset and plain vector the benchmarks compare.
constexpr int kRows = 100000;

DBStreamer* g_db = nullptr;
// Opened by ConnectPlain after the fill and used only by BareFetch and FetchPlain. Each of these
// frees its result, so the connection is ready for the next query.
MYSQL* g_plain = nullptr; // a second connection to the same embedded engine

// The columns of the note list's query, over the notes' own table.
const char* const kColumns =
    "HID, SMGSDAT, SMGS, TRAIN, STATUS, PARENTID, LANGID, STATIONOC, STATIONON, ADMON, "
    "STATIONNC, STATIONNN, ADMNN, SCODE, SNAME, RCODE, RNAME";

// Rows come in HID order, and the columns come in the order of kColumns, which FetchPlain reads by
// position: 0 is HID, 1 is SMGSDAT and 5 is PARENTID. NotesQuery(10000) selects the first 10,000
// rows by HID.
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
// FillNotes picks the departure as note % 5 and the arrival as (note / 5) % 5, so 25 pairs repeat
// over the notes. Each entry holds the code, the Russian name, the English name and the
// administration.
const Station kStations[] = {{"130007", "Брест-Центральный", "Brest-Tsentralny", "БЧ"},
                             {"708507", "Достык", "Dostyk", "КЗХ"},
                             {"204200", "Суземка", "Suzemka", "РЖД"},
                             {"170108", "Смоленск", "Smolensk", "РЖД"},
                             {"944702", "Борзя", "Borzya", "РЖД"}};
// Each party is a code, a Russian name and an English name. The sender is picked by note % 3 and
// the recipient by (note / 3) % 3.
const char* const kParties[][3] = {{"12345678", "ООО «Стройгруз»", "Stroygruz LLC"},
                                   {"23456789", "АО «Северный лес»", "Severny Les JSC"},
                                   {"45678901", "ООО «Балттранс»", "Balttrans LLC"}};

// Fills NAKL with kRows rows: a main layer in Russian and its English layer, every third note also
// a German one, with multi-row statements in one transaction.
void FillNotes(DBStreamer* db) {
    // A table that already holds kRows rows, for example one kept in QM_BENCH_FOLDER, is reused.
    // Any smaller table is emptied and filled again from scratch.
    const qlonglong have = db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL")).toLongLong();
    if (have >= kRows) return;
    db->Execute(QStringLiteral("DELETE FROM NAKL"));
    // After the DELETE, COALESCE makes an empty table give 0, so keys start at 1.
    qlonglong hid = db->ExecuteScalar(QStringLiteral("SELECT COALESCE(MAX(HID),0) FROM NAKL")).toLongLong();
    const QString head = QStringLiteral("INSERT INTO NAKL (%1) VALUES ").arg(QLatin1String(kColumns));
    DBTransaction tx(db);
    QStringList batch;
    int made = 0;
    // Sends the collected rows as one multi-row INSERT and clears the batch. An empty batch sends
    // nothing, so the final flush is safe when kRows is a multiple of 1000.
    auto flush = [&] {
        if (batch.isEmpty()) return;
        db->Execute(head + batch.join(','));
        batch.clear();
    };
    // The outer loop counts notes and the inner loop counts rows. The inner condition stops
    // mid-note once kRows rows are made, so the last note may lack its later layers.
    for (int note = 0; made < kRows; ++note) {
        const Station& from = kStations[note % 5];
        const Station& to = kStations[(note / 5) % 5];
        const auto* sender = kParties[note % 3];
        const auto* recipient = kParties[(note / 3) % 3];
        // Day note % 366 of 2024, at 8 + note % 10 hours and note % 60 minutes. For example, note
        // 367 gives 2 January 2024 at 15:07.
        const QDateTime when(QDate(2024, 1, 1).addDays(note % 366), QTime(8 + note % 10, note % 60));
        // Always six digits. Note 1 gives 100000 + 7919 = 107919.
        const QString number = QString::number(100000 + (note * 7919) % 900000);
        const QString train = note % 3 == 0 ? QString::number(2000 + note % 999) : QString();
        // Every third note has a German layer. Each three notes make 3 + 2 + 2 = 7 rows.
        const int layers = note % 3 == 0 ? 3 : 2;
        // The key the next ++hid gives the RUS row. The ENG and DEU rows of the note get it as
        // PARENTID.
        const qlonglong main = hid + 1;
        for (int l = 0; l < layers && made < kRows; ++l, ++made) {
            const bool rus = l == 0, deu = l == 2;
            const QVariant lang = rus ? "RUS" : (deu ? "DEU" : "ENG");
            // The values follow kColumns. STATUS is an empty string on the main layer and null
            // elsewhere. ADMON and ADMNN are set only on the main layer. SNAME and RNAME are null
            // on the German layer.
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
            // Each value goes through the streamer's Quote before it is placed into the SQL text,
            // nulls included.
            QStringList quoted;
            for (const QVariant& x : v)
                quoted << db->Quote(x);
            batch << "(" + quoted.join(',') + ")";
            // At most 1000 rows per statement.
            if (batch.size() == 1000) flush();
        }
    }
    flush();
    // The whole fill is committed as one transaction.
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

// Copies the dataset into structs once. FieldIndex is looked up per cell here, which only matters
// for this one-time setup.
std::vector<NoteRow> PlainRows(DBAlias* a) {
    std::vector<NoteRow> out;
    // RecordCount is reserved up front, so the vector does not grow while rows are copied.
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
    // A dataset already loaded under this name is returned as it is. Each benchmark uses its own
    // name, so filters, indexes and status changes of one do not reach another.
    if (DBAlias* a = g_db->FindAlias(QLatin1String(name))) return a;
    return g_db->LoadQuery(NotesQuery(kRows), QLatin1String(name));
}

const std::vector<NoteRow>& Plain() {
    // Built on the first call from its own dataset and kept for the whole process. Every plain
    // benchmark shares these rows.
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

// The rows of the query fetched bare: mysql_use_result and mysql_fetch_row, no cell looked at.
qint64 BareFetch(const QByteArray& sql) {
    // Returns -1 if the query or its result fails. Otherwise it returns the number of rows
    // fetched, which the caller compares with the expected count.
    if (mysql_real_query(g_plain, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) return -1;
    MYSQL_RES* res = mysql_use_result(g_plain);
    if (!res) return -1;
    qint64 rows = 0;
    while (mysql_fetch_row(res))
        ++rows;
    // The streamed result has to be freed before the connection can take another query.
    mysql_free_result(res);
    return rows;
}

// LoadQuery against the bare fetch of the same rows, in turns; the medians by row count.
std::map<long, Medians> g_load;

void LoadQueryInTurns(benchmark::State& state) {
    // The row count comes from the benchmark argument, 10,000 or kRows as registered in main.
    const long n = long(state.range(0));
    const QString sql = NotesQuery(int(n));
    const QByteArray raw = sql.toUtf8();
    // RunInTurns gets the dataset side and the bare side. Its medians are kept per row count and
    // printed after all benchmarks have run.
    g_load[n] = RunInTurns(
        state,
        [&] {
            DBAlias* a = g_db->LoadQuery(sql, QStringLiteral("bench_load"));
            // A load counts as good only with exactly n rows. The alias is freed every time, so
            // each turn loads anew.
            const bool ok = a && a->RecordCount() == n;
            g_db->FreeAlias(a);
            return ok;
        },
        [&] { return BareFetch(raw) == n; });
    state.SetItemsProcessed(state.iterations() * n);
}

// For the memory comparison, the plain rows in a usable form: numbers and moments read, texts kept
// as UTF-8 strings, nulls marked, one struct per row.
struct FetchedNote {
    // HID, SMGSDAT as milliseconds (see ReadMoment) and PARENTID as numbers.
    qint64 hid = 0, smgsdat = 0, parentid = 0;
    std::uint32_t nulls = 0; // bit k: column k is null
    std::string texts[14];   // the text columns in the query's order
};

qint64 ReadInteger(const char* p, unsigned long n) {
    long long v = 0;
    // The parse result is not checked. On text that is not a number, v stays 0.
    std::from_chars(p, p + n, v);
    return v;
}

// "YYYY-MM-DD HH:MM:SS" as milliseconds of the julian day count.
qint64 ReadMoment(const char* p, unsigned long n) {
    // Reads len decimal digits starting at position at, with no check that they are digits.
    const auto d = [p](int at, int len) {
        int v = 0;
        for (int i = 0; i < len; ++i)
            v = v * 10 + (p[at + i] - '0');
        return v;
    };
    // Text shorter than "YYYY-MM-DD HH:MM:SS" gives 0.
    if (n < 19) return 0;
    // For "2024-01-02 15:07:00", the Julian day of that date times 86,400,000 plus (15·3600 +
    // 7·60)·1000 = 54,420,000 ms. This is the same key SetIndexPlain computes from a QDateTime.
    return QDate(d(0, 4), d(5, 2), d(8, 2)).toJulianDay() * 86400000 +
           (d(11, 2) * 3600 + d(14, 2) * 60 + d(17, 2)) * 1000;
}

std::vector<FetchedNote> FetchPlain(const QByteArray& sql) {
    std::vector<FetchedNote> rows;
    // An empty vector is returned when the query or its result fails.
    if (mysql_real_query(g_plain, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) return rows;
    MYSQL_RES* res = mysql_use_result(g_plain);
    if (!res) return rows;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* len = mysql_fetch_lengths(res);
        FetchedNote& r = rows.emplace_back();
        // All 17 columns of kColumns are read by position. Bit c marks column c as null, and 17
        // bits fit in the 32-bit mask.
        for (unsigned c = 0; c < 17; ++c)
            if (!row[c]) r.nulls |= 1u << c;
        if (row[0]) r.hid = ReadInteger(row[0], len[0]);
        if (row[1]) r.smgsdat = ReadMoment(row[1], len[1]);
        if (row[5]) r.parentid = ReadInteger(row[5], len[5]);
        int t = 0;
        // The 14 text slots take columns 2 to 16 without column 5. The slot index also moves on
        // for null cells, so column 6 (LANGID) always goes to texts[3].
        for (unsigned c = 2; c < 17; ++c) {
            if (c == 5) continue;
            if (row[c]) r.texts[t].assign(row[c], len[c]);
            ++t;
        }
    }
    mysql_free_result(res);
    return rows;
}

// The heap one dataset of kRows rows takes, against the plain fetched rows. Large blocks are mapped
// apart from the heap's arena, so both kinds are counted.
size_t HeapInUse() {
    // glibc's mallinfo2: uordblks is what is in use in the arena, and hblkhd is what lies in
    // separately mapped blocks.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void ReportMemory() {
    const size_t before = HeapInUse();
    // The dataset stays allocated while the plain rows are fetched. The second baseline is
    // therefore taken after it, so the two sizes do not overlap.
    DBAlias* a = g_db->LoadQuery(NotesQuery(kRows), QStringLiteral("bench_memory"));
    const size_t dataset = HeapInUse() - before;
    const size_t before2 = HeapInUse();
    const std::vector<FetchedNote> plain = FetchPlain(NotesQuery(kRows).toUtf8());
    const size_t fetched = HeapInUse() - before2;
    std::printf("heap of one %d-row dataset: %.1f MB (target 60 MB); the plain fetched rows: %.1f MB\n",
                a ? a->RecordCount() : -1, double(dataset) / 1e6, double(fetched) / 1e6);
    g_db->FreeAlias(a);
}

// ---------------------------------------------------------------- filter and walk

// The same filter in two spellings, so that every round filters anew.
const QString kFilters[] = {QStringLiteral("LANGID='eng'"), QStringLiteral("LANGID='ENG'")};

void FilterWalk(benchmark::State& state) {
    DBAlias* a = Dataset("bench_filter");
    // The field is looked up once. The loop reads it at each current row.
    DBField* smgs = a->FieldByName(QStringLiteral("SMGS"));
    int round = 0;
    qsizetype total = 0;
    for (auto _ : state) {
        // Switching between the two spellings changes the filter text each round, so the filter is
        // applied anew every time.
        a->SetFilter(kFilters[round++ % 2]);
        for (a->First(); !a->Eof(); a->Next())
            total += smgs->AsString().size();
    }
    benchmark::DoNotOptimize(total);
    // The count of the last filter, the ENG layers.
    state.counters["rows"] = a->RecordCount();
    // The filter is removed, so the dataset is left unfiltered.
    a->SetFilter(QString());
}

void FilterWalkPlain(benchmark::State& state) {
    // The plain twin does the same case-insensitive match, skips null LANGID and copies SMGS per
    // row as the walk does.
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
    // 64 keys, as registered in main. Each key means a walk over the rows.
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    int found = 0;
    for (auto _ : state)
        for (qlonglong k : keys)
            found += a->Locate(QStringLiteral("HID"), k) ? 1 : 0;
    // Every key comes from the same 100,000 rows, so a miss marks the run as failed.
    if (found != int(keys.size() * state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LocateScanPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    const std::vector<qlonglong> keys = Keys(int(state.range(0)));
    size_t pos = 0;
    for (auto _ : state)
        for (qlonglong k : keys) {
            // A linear search. The sum of positions keeps the searches from being dropped.
            auto it = std::find_if(rows.begin(), rows.end(), [k](const NoteRow& r) { return r.hid == k; });
            pos += size_t(it - rows.begin());
        }
    benchmark::DoNotOptimize(pos);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// With the order on HID in force: halving.
void LocateOrdered(benchmark::State& state) {
    DBAlias* a = Dataset("bench_locate_ordered");
    // The order on HID is set up once, outside the timing, with direction 1 (ascending, as in
    // SetIndex below). Each Locate then searches the ordered rows.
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
    // The pointers are sorted by HID outside the timing. lower_bound then finds each key in about
    // 17 steps for 100,000 rows.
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
            // Only exact matches add their position.
            if (it != ordered.end() && (*it)->hid == k) pos += size_t(it - ordered.begin());
        }
    benchmark::DoNotOptimize(pos);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------- SetValueWhere

const QString kStatus[] = {QStringLiteral("Черновик"), QStringLiteral("Отправлено")};

// The status alternates between two texts, so each round changes every matching row instead of
// writing equal values.
void SetValueWhere(benchmark::State& state) {
    DBAlias* a = Dataset("bench_setwhere");
    int round = 0;
    for (auto _ : state)
        a->SetValueWhere(QStringLiteral("STATUS"), QStringLiteral("LANGID='eng'"), kStatus[round++ % 2]);
}

void SetValueWherePlain(benchmark::State& state) {
    // A copy, since this side changes its rows. The copy is made before the timing loop.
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
        // Each iteration copies only the main layer (PARENTID=0) into a new alias and frees it.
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
        // A new vector each round with room for every row, as a fresh dataset would need.
        std::vector<NoteRow> copy;
        copy.reserve(rows.size());
        for (const NoteRow& r : rows)
            if (r.parentid == 0) copy.push_back(r);
        copied = copy.size();
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["rows"] = double(copied);
}

// ---------------------------------------------------------------- SetIndex on two columns

void SetIndex(benchmark::State& state) {
    DBAlias* a = Dataset("bench_index");
    // A two-column index, first on SMGSDAT and then on SMGS.
    a->AddIndex(QStringLiteral("DATENUM"), QStringLiteral("SMGSDAT;SMGS"));
    int round = 0;
    for (auto _ : state)
        a->SetIndex(QStringLiteral("DATENUM"), 1 + round++ % 2); // up, then down
}

// Each row's key worked out once per sort (the moment as a number, the text case-folded), then the
// rows ordered by it, ties in the order the rows came.
void SetIndexPlain(benchmark::State& state) {
    const std::vector<NoteRow>& rows = Plain();
    // One key per row: the moment in milliseconds, the case-folded number and the row's original
    // index.
    struct Key {
        qint64 when;
        QString number;
        std::uint32_t at;
    };
    std::vector<Key> keys;
    std::vector<const NoteRow*> view;
    int round = 0;
    for (auto _ : state) {
        const bool down = round++ % 2 == 1;
        keys.clear();
        keys.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const QDateTime& t = rows[i].smgsdat;
            // The same milliseconds formula as ReadMoment, so both sides order by the same number.
            keys.push_back({t.date().toJulianDay() * 86400000 + t.time().msecsSinceStartOfDay(),
                            rows[i].smgs.toCaseFolded(), std::uint32_t(i)});
        }
        // std::sort is not stable, so equal keys are ordered by the original index. Only the
        // direction of unequal keys is reversed for the descending sort, and ties stay in arrival
        // order both ways.
        std::sort(keys.begin(), keys.end(), [down](const Key& x, const Key& y) {
            int o = x.when < y.when ? -1 : (x.when > y.when ? 1 : 0);
            if (o == 0) o = x.number.compare(y.number);
            if (o != 0) return down ? o > 0 : o < 0;
            return x.at < y.at;
        });
        view.clear();
        view.reserve(rows.size());
        for (const Key& k : keys)
            view.push_back(&rows[k.at]);
    }
    benchmark::DoNotOptimize(view.data());
}

// ---------------------------------------------------------------- ratios

struct Pair {
    // The run names as the reporter knows them, and the highest dataset-to-plain ratio that counts
    // as met.
    std::string subject, plain;
    double target;
};

// The table of each pair against its target, then the "ratio:" lines.
void PrintRatios(const RatioReporter& reporter, const std::vector<Pair>& pairs) {
    std::printf("\n%-34s %14s %14s %8s %8s\n", "benchmark", "time", "plain", "ratio", "target");
    for (const Pair& p : pairs) {
        const double ratio = reporter.Ratio(p.subject, p.plain);
        // A negative ratio is left out of both the table and the ratio lines.
        if (ratio < 0) continue;
        // Times are printed in milliseconds. The row is "ok" when the ratio is at or below the
        // target, otherwise "MISSED".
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

// The subject is registered under name and the plain side under name + "_plain". For example,
// "Locate_HID_unordered" with args {64} pairs "Locate_HID_unordered/64/real_time" with
// "Locate_HID_unordered_plain/64/real_time". Without args the names are "name/real_time".
void Register(std::vector<Pair>* pairs, const std::string& name, void (*subject)(benchmark::State&),
              void (*plain)(benchmark::State&), double target, std::vector<long> args = {}) {
    // Registers one side and returns the names its runs will carry. The subject and plain lists
    // come out in the same order of args, so the entries at the same index form a pair.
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
        // Names built without args still lack the real_time suffix that UseRealTime adds to the
        // run name.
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
    // The count is read back after the fill, so a reused table shows its real size.
    std::printf("NAKL holds %lld rows (filled in %.1f s)\n",
                g_db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM NAKL")).toLongLong(),
                fill.elapsed() / 1e3);

    // The bare connection is opened only after the fill.
    g_plain = db.ConnectPlain();
    if (!g_plain) return 1;
    // Memory is measured before any benchmark has run.
    ReportMemory();

    std::vector<Pair> pairs;
    // Fixed at 15 iterations with manual time: RunInTurns measures the two sides itself.
    benchmark::RegisterBenchmark("LoadQuery_vs_bare_fetch", LoadQueryInTurns)
        ->Arg(10000)
        ->Arg(kRows)
        ->Iterations(15)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Every pair has the target 3: the dataset side may take at most three times as long as the
    // plain side.
    Register(&pairs, "SetFilter+walk", FilterWalk, FilterWalkPlain, 3);
    Register(&pairs, "Locate_HID_unordered", LocateScan, LocateScanPlain, 3, {64});
    Register(&pairs, "Locate_HID_ordered", LocateOrdered, LocateOrderedPlain, 3, {10000});
    Register(&pairs, "SetValueWhere", SetValueWhere, SetValueWherePlain, 3);
    Register(&pairs, "CopyTo_filtered", CopyTo, CopyToPlain, 3);
    Register(&pairs, "SetIndex_2_columns", SetIndex, SetIndexPlain, 3);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, pairs);
    // The LoadQuery medians are printed after the ratio table, one line per row count.
    for (const auto& [rows, m] : g_load)
        PrintMedians("LoadQuery/" + std::to_string(rows), m, "the bare fetch of the same rows; aim 1.5");
    benchmark::Shutdown();

    // The globals are cleared so nothing points at the database or connection once main's objects
    // are destroyed.
    g_plain = nullptr;
    g_db = nullptr;
    return 0;
}
