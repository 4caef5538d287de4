/*
 * Builds the cells of one note's row in the list of notes from the note's working datasets, then
 * writes them into the list dataset. BuildNoteListRow finds the main layer and takes its header
 * values. Further layers add lines in key order; wagons and containers come from the main layer;
 * cargo names are gathered from every layer. UpdateNoteListRow finds the datasets by prefix,
 * builds the row and writes it between BeginUpdate and EndUpdate.
 */
#include "NoteListRow.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DocumentList.h"
#include "NoteTables.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace qm {

namespace {

// Reads the rows of a dataset as they are shown, by column name.
class Rows {
public:
    explicit Rows(DBAlias* a) : a_(a) {}
    // A null dataset counts zero rows, so loops guarded by Count never call Value on it.
    int Count() const { return a_ ? a_->RecordCount() : 0; }
    QVariant Value(int row, const char* column) const {
        // A missing column gives an invalid QVariant, which Integer turns into 0; so a dataset
        // without PARENTID treats every row as a main row.
        const int c = a_->FieldIndex(QLatin1String(column));
        return c < 0 ? QVariant() : a_->ValueAt(row, c);
    }
    QString Text(int row, const char* column) const { return DisplayText(Value(row, column)); }
    qlonglong Integer(int row, const char* column) const {
        const QVariant v = Value(row, column);
        return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
    }

private:
    DBAlias* a_;
};

} // namespace

NoteListRow BuildNoteListRow(DBAlias* layers, DBAlias* cargo, DBAlias* wagons, DBAlias* containers) {
    NoteListRow out;
    const Rows l(layers);
    int main = -1;
    // The first row with PARENTID 0 is taken as the main layer, wherever it stands in the dataset.
    for (int r = 0; r < l.Count() && main < 0; ++r)
        if (l.Integer(r, "PARENTID") == 0) main = r;
    // Without a main row, hid stays invalid, which UpdateNoteListRow takes to mean no note.
    if (main < 0) return out;
    const qlonglong key = l.Integer(main, "HID");
    out.hid = key;
    out.smgsdat = l.Value(main, "SMGSDAT");
    out.smgs = l.Value(main, "SMGS");
    out.train = l.Value(main, "TRAIN");
    out.status = l.Value(main, "STATUS");
    out.langid = l.Text(main, "LANGID");
    out.stationo = JoinParts({l.Text(main, "STATIONOC"), l.Text(main, "STATIONON"), l.Text(main, "ADMON")});
    out.stationn = JoinParts({l.Text(main, "STATIONNC"), l.Text(main, "STATIONNN"), l.Text(main, "ADMNN")});
    out.sname = JoinParts({l.Text(main, "SCODE"), l.Text(main, "SNAME")});
    out.rname = JoinParts({l.Text(main, "RCODE"), l.Text(main, "RNAME")});

    // Further layers in the order of their keys, as the list reads them.
    std::vector<int> further;
    for (int r = 0; r < l.Count(); ++r)
        if (r != main && l.Integer(r, "PARENTID") == key) further.push_back(r);
    std::stable_sort(further.begin(), further.end(),
                     [&](int a, int b) { return l.Integer(a, "HID") < l.Integer(b, "HID"); });
    for (int r : further) {
        out.langid = AddLine(out.langid, l.Text(r, "LANGID"));
        out.stationo = AddLine(out.stationo, JoinParts({l.Text(r, "STATIONON"), l.Text(r, "ADMON")}));
        out.stationn = AddLine(out.stationn, JoinParts({l.Text(r, "STATIONNN"), l.Text(r, "ADMNN")}));
        out.sname = AddLine(out.sname, l.Text(r, "SNAME"));
        out.rname = AddLine(out.rname, l.Text(r, "RNAME"));
    }

    // Wagons of the main layer by their order number, containers by key.
    const Rows w(wagons);
    std::vector<int> wagonRows;
    for (int r = 0; r < w.Count(); ++r)
        if (w.Integer(r, "NAKL") == key) wagonRows.push_back(r);
    std::stable_sort(wagonRows.begin(), wagonRows.end(), [&](int a, int b) {
        const qlonglong pa = w.Integer(a, "PRIORITY"), pb = w.Integer(b, "PRIORITY");
        return pa != pb ? pa < pb : w.Integer(a, "HID") < w.Integer(b, "HID");
    });
    for (int r : wagonRows)
        if (const QString n = w.Text(r, "NWAG"); !n.isEmpty()) out.wag = AddLine(out.wag, n);
    const Rows k(containers);
    std::vector<int> containerRows;
    for (int r = 0; r < k.Count(); ++r)
        if (k.Integer(r, "NAKL") == key) containerRows.push_back(r);
    std::stable_sort(containerRows.begin(), containerRows.end(),
                     [&](int a, int b) { return k.Integer(a, "HID") < k.Integer(b, "HID"); });
    for (int r : containerRows)
        if (const QString n = k.Text(r, "PRIN") + k.Text(r, "NKON"); !n.isEmpty())
            out.kont = AddLine(out.kont, n);

    // Cargo: the GNG code, the ETSNG code in brackets, the name in every layer.
    const Rows g(cargo);
    std::vector<int> roots, translations;
    for (int r = 0; r < g.Count(); ++r)
        (g.Integer(r, "PARENTID") == 0 ? roots : translations).push_back(r);
    // Translations are ordered by layer key and then by HID, so names follow the order of the
    // layers.
    auto byKey = [&](int a, int b) {
        const qlonglong na = g.Integer(a, "NAKL"), nb = g.Integer(b, "NAKL");
        return na != nb ? na < nb : g.Integer(a, "HID") < g.Integer(b, "HID");
    };
    std::stable_sort(roots.begin(), roots.end(),
                     [&](int a, int b) { return g.Integer(a, "HID") < g.Integer(b, "HID"); });
    std::stable_sort(translations.begin(), translations.end(), byKey);
    for (int r : roots) {
        QStringList parts{g.Text(r, "GNGC")};
        if (!g.Text(r, "ETSNGC").isEmpty()) parts << "(" + g.Text(r, "ETSNGC") + ")";
        parts << g.Text(r, "GNGN");
        // Every translation whose PARENTID is this root's HID adds its name. With layers 16 and
        // 17, the name from layer 16 comes before the one from 17.
        for (int t : translations)
            if (g.Integer(t, "PARENTID") == g.Integer(r, "HID")) parts << g.Text(t, "GNGN");
        out.gruz = AddLine(out.gruz, JoinParts(parts));
    }
    return out;
}

void WriteNoteListRow(DBAlias* list, const NoteListRow& row) {
    DBField* hid = list->FieldByName(QStringLiteral("HID"));
    // When the current row already holds the note's key, Locate is skipped; the list must have a
    // HID column, because hid is used unchecked.
    const bool here =
        list->RecordCount() > 0 && list->CurrentRow() >= 0 && hid->AsInteger() == row.hid.toLongLong();
    if (here || list->Locate(QStringLiteral("HID"), row.hid)) {
        list->Edit();
    } else {
        // The note is not in the list yet, so a new row is appended and given the key before the
        // other cells.
        list->Append();
        hid->SetValue(row.hid);
    }
    // Columns the list lacks are skipped, so a list showing fewer columns still accepts the row.
    auto set = [list](const char* column, const QVariant& value) {
        if (list->FieldIndex(QLatin1String(column)) >= 0) list->SetValue(QLatin1String(column), value);
    };
    set("SMGSDAT", row.smgsdat);
    set("SMGS", row.smgs);
    set("TRAIN", row.train);
    set("STATUS", row.status);
    set("LANGID", row.langid);
    set("STATIONO", row.stationo);
    set("STATIONN", row.stationn);
    set("SNAME", row.sname);
    set("RNAME", row.rname);
    set("WAG", row.wag);
    set("KONT", row.kont);
    set("GRUZ", row.gruz);
    list->Post();
}

bool UpdateNoteListRow(DBAlias* list, DBStreamer* db, const QString& prefix) {
    auto working = [&](NoteTable t) { return db ? db->FindAlias(prefix + NoteTableOf(t).suffix) : nullptr; };
    DBAlias* layers = working(NoteTable::Nakl);
    if (!list || !layers) return false;
    const NoteListRow row =
        BuildNoteListRow(layers, working(NoteTable::Gruz), working(NoteTable::Vag), working(NoteTable::Kont));
    // An invalid hid means BuildNoteListRow found no main layer.
    if (!row.hid.isValid()) return false;
    try {
        list->BeginUpdate();
        WriteNoteListRow(list, row);
        list->EndUpdate();
        return true;
    } catch (const DBError&) {
        // A row left in edit by the failure is cancelled, and EndUpdate still pairs with
        // BeginUpdate.
        if (list->Editing()) list->Cancel();
        list->EndUpdate();
        return false;
    }
}

} // namespace qm
