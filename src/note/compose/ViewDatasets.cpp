/*
 * Defines the columns of the view row "nakl_view", maps each box to the columns it writes, and
 * prepares the view datasets of a note. BuildViewDatasets keeps the note's key, empties
 * "nakl_view", makes any missing item view dataset by copying its HID column, then adds the box
 * columns from NaklViewColumns only if "G1_1" is absent. The column list and item suffixes are
 * built once, on their first call, and reused afterwards.
 */
#include "ViewDatasets.h"

#include "DBStreamer.h"
#include "NoteTables.h"

namespace qm {

namespace {

// A size of 0 makes BuildViewDatasets create a wide memo column instead of a fixed-length wide
// string.
constexpr int kLong = 0;

QVector<ViewColumn> makeViewColumns() {
    QVector<ViewColumn> c = {{"G1_1", 10},    {"G1_2", kLong}, {"G1_3", 50},  {"G2_1", 10},
                             {"G2_2", kLong}, {"G3", kLong},   {"G4_1", 10},  {"G4_2", kLong},
                             {"G5_1", 10},    {"G5_2", kLong}, {"G6", kLong}, {"G7_0", 10}};
    // Line-major order for each of the 8 lines: G7_i (250 characters) and then G8_i to G12_i (10
    // each). BoxColumns("G7") lists them in the same order.
    for (int i = 1; i <= 8; ++i) {
        c.append({QStringLiteral("G7_%1").arg(i), 250});
        for (int box = 8; box <= 12; ++box)
            c.append({QStringLiteral("G%1_%2").arg(box).arg(i), 10});
    }
    c.append(
        {{"G15_1", kLong}, {"G16", kLong}, {"G17", kLong}, {"G18", kLong}, {"G15_3", kLong}, {"G18_B", 20}});
    // Box 19 has seven lines, each with a count column (10) and a sign column (30).
    for (int i = 1; i <= 7; ++i)
        c.append({{QStringLiteral("G19_1_%1").arg(i), 10}, {QStringLiteral("G19_2_%1").arg(i), 30}});
    c.append({{"G20", 20}, {"G21", kLong}, {"G22_1_0", 100}});
    // Box 22 has six lines of five columns each; G22_1_0 comes before them as a separate heading
    // column.
    for (int i = 1; i <= 6; ++i)
        c.append({{QStringLiteral("G22_1_%1").arg(i), 100},
                  {QStringLiteral("G22_2_%1").arg(i), 250},
                  {QStringLiteral("G22_3_%1").arg(i), 250},
                  {QStringLiteral("G22_4_%1").arg(i), 10},
                  {QStringLiteral("G22_5_%1").arg(i), 10}});
    c.append({{"G23", kLong},
              {"G24", kLong},
              {"G25", kLong},
              {"G26", 20},
              {"G27", 20},
              {"G28", 4000},
              {"G29", 10},
              {"G30", kLong},
              {"G64", kLong}});
    return c;
}

} // namespace

const QVector<ViewColumn>& NaklViewColumns() {
    static const QVector<ViewColumn> columns = makeViewColumns();
    return columns;
}

const QStringList& ItemViewSuffixes() {
    // The lambda runs once. The list follows the order of NoteTables and skips the note table
    // itself and any table without a view.
    static const QStringList names = [] {
        QStringList out;
        for (const NoteTableInfo& t : NoteTables())
            if (t.id != NoteTable::Nakl && !t.view.isEmpty()) out << t.view;
        return out;
    }();
    return names;
}

const QStringList& BoxNames() {
    static const QStringList names = {"G1",    "G2",  "G3",  "G4",  "G5",  "G6",  "G7",  "G15",
                                      "G15_3", "G18", "G19", "G20", "G21", "G22", "G23", "G24",
                                      "G25",   "G26", "G27", "G28", "G29", "G30", "G64"};
    return names;
}

// The listed boxes get their own column sets. Any other box in BoxNames is its own single column
// ("G3" gives {"G3"}), and any name outside BoxNames ("G0") gives an empty list.
QStringList BoxColumns(const QString& box) {
    QStringList c;
    if (box == QLatin1String("G1")) return {"G1_1", "G1_2", "G1_3"};
    if (box == QLatin1String("G2")) return {"G2_1", "G2_2"};
    if (box == QLatin1String("G4")) return {"G4_1", "G4_2"};
    if (box == QLatin1String("G5")) return {"G5_1", "G5_2"};
    if (box == QLatin1String("G7")) {
        c << "G7_0";
        for (int i = 1; i <= 8; ++i)
            for (int k = 7; k <= 12; ++k)
                c << QStringLiteral("G%1_%2").arg(k).arg(i);
        return c;
    }
    if (box == QLatin1String("G15")) return {"G15_1", "G16", "G17", "G18"};
    if (box == QLatin1String("G18")) return {"G18_B"};
    if (box == QLatin1String("G19")) {
        for (int i = 1; i <= 7; ++i)
            c << QStringLiteral("G19_1_%1").arg(i) << QStringLiteral("G19_2_%1").arg(i);
        return c;
    }
    if (box == QLatin1String("G22")) {
        c << "G22_1_0";
        for (int i = 1; i <= 6; ++i)
            for (int k = 1; k <= 5; ++k)
                c << QStringLiteral("G22_%1_%2").arg(k).arg(i);
        return c;
    }
    if (BoxNames().contains(box)) return {box};
    return c;
}

bool BuildViewDatasets(DBStreamer* db, const QString& prefix) {
    // A null streamer gives false, just as a missing "nakl_view" does.
    DBAlias* view = db ? db->FindAlias(prefix + "nakl_view") : nullptr;
    if (!view) return false;
    // HID is added as an integer column if needed, so that the key can be read and written back
    // later.
    if (view->FieldIndex(QStringLiteral("HID")) < 0)
        view->AddField(QStringLiteral("HID"), FieldType::Integer, 0, 0);
    const int hidColumn = view->FieldIndex(QStringLiteral("HID"));
    QVariant key = view->ValueAt(0, hidColumn);
    // The key becomes -1 when the view has no rows or its HID is invalid or null.
    if (view->RecordCount() == 0 || !key.isValid() || key.isNull()) key = qlonglong(-1);
    // Any pending edit is cancelled before the rows are deleted.
    if (view->Editing()) view->Cancel();
    view->NoDeletedRows = true;
    view->DeleteAll();

    for (const QString& suffix : ItemViewSuffixes()) {
        // An existing item dataset is left as it is. A missing one is copied from the view with
        // the filter "HID=0" and only the HID column, then emptied and given NAKL.
        if (db->FindAlias(prefix + suffix)) continue;
        DBAlias* item = view->CopyTo(prefix + suffix, QStringLiteral("HID=0"), QStringLiteral("HID"));
        if (!item) continue;
        item->NoDeletedRows = true;
        item->DeleteAll();
        item->AddField(QStringLiteral("NAKL"), FieldType::Integer, 0, 0);
    }

    // "G1_1" shows that the box columns already exist. In that case no row is appended and the
    // view stays empty after DeleteAll.
    if (view->FieldIndex(QStringLiteral("G1_1")) < 0) {
        view->BeginUpdate();
        for (const ViewColumn& c : NaklViewColumns())
            view->AddField(c.name, c.size > 0 ? FieldType::WideString : FieldType::WideMemo, 0, c.size);
        view->EndUpdate();
        view->Append();
        view->SetValue(QStringLiteral("HID"), key);
        view->Post();
    }
    return true;
}

} // namespace qm
