/*
 * Edits the language layers of a note held in its working datasets, named by a prefix plus a table
 * suffix. A new layer is built from snapshots of the main-layer rows, PARENTID 0. Each snapshot is
 * appended again with the language-neutral columns and a negative temporary key, and links are
 * re-pointed at copies made earlier in the same pass. Removing a layer deletes its "nakl" row and
 * every item row whose NAKL is its key. ApplyLayerList drives both from an edited list of layers,
 * after CheckLayerList has validated the codes against the languages directory.
 */
#include "NoteLayers.h"

#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "LayerNames.h"
#include "NoteTables.h"

#include <QHash>
#include <QVariant>
#include <map>
#include <vector>

namespace qm {

namespace {

// A missing column reads as key 0. So in a dataset without PARENTID every row counts as a main
// row, and rows without HID count as key 0.
qlonglong KeyAt(DBAlias* a, int row, int column) {
    return column < 0 ? 0 : a->ValueAt(row, column).toLongLong();
}

// The rows of a dataset that match, as copies of their values (rows are appended while they are read).
std::vector<std::vector<QVariant>> MainRows(DBAlias* a) {
    std::vector<std::vector<QVariant>> rows;
    const int parent = a->FieldIndex(QStringLiteral("PARENTID"));
    for (int r = 0; r < a->RecordCount(); ++r) {
        // Rows of further layers have a non-zero PARENTID and are skipped, so a new layer is
        // always copied from the main layer, not from another translation.
        if (KeyAt(a, r, parent) != 0) continue;
        std::vector<QVariant> values;
        for (int c = 0; c < a->FieldCount(); ++c)
            values.push_back(a->ValueAt(r, c));
        rows.push_back(std::move(values));
    }
    return rows;
}

// The language-neutral columns of the dataset that it has, by their position in it.
std::vector<int> NeutralPositions(DBAlias* a, const QString& suffix) {
    // Names the dataset lacks are dropped. The positions index both the dataset's Fields() and the
    // row snapshots MainRows takes of that same dataset.
    std::vector<int> at;
    for (const QString& name : LanguageNeutralColumns(suffix).split(',', Qt::SkipEmptyParts)) {
        const int c = a->FieldIndex(name.trimmed());
        if (c >= 0) at.push_back(c);
    }
    return at;
}

// Datasets without the column are left unwritten instead of failing.
void SetIfPresent(DBAlias* a, const char* column, const QVariant& value) {
    if (a->FieldIndex(QLatin1String(column)) >= 0) a->SetValue(QLatin1String(column), value);
}

} // namespace

const QStringList& LayerItemSuffixes() {
    // Built once on the first call, keeping the order of PerLayerTables.
    static const QStringList suffixes = [] {
        QStringList out;
        for (const NoteTableInfo* t : PerLayerTables())
            out << t->suffix;
        return out;
    }();
    return suffixes;
}

QString LanguageNeutralColumns(const QString& suffix) {
    const NoteTableInfo* t = FindNoteTable(suffix);
    // An unknown suffix gives an empty string, which NeutralPositions splits into no columns.
    return t ? t->newLayerColumns : QString();
}

bool LayerDatasetsPresent(DBStreamer* db, const QString& prefix) {
    if (!db || !db->FindAlias(prefix + "nakl")) return false;
    for (const QString& suffix : LayerItemSuffixes())
        if (!db->FindAlias(prefix + suffix)) return false;
    return true;
}

// Keys 5, -1 and -3 give smallest -3 and return -4. Keys 5 and 7 leave smallest at 0, and qMin(-1,
// -1) returns -1. An empty dataset also gets -1, so temporary keys never collide with stored
// positive keys.
qlonglong NextTemporaryKey(DBAlias* dataSet) {
    const int hid = dataSet->FieldIndex(QStringLiteral("HID"));
    qlonglong smallest = 0;
    for (int r = 0; r < dataSet->RecordCount(); ++r)
        smallest = qMin(smallest, KeyAt(dataSet, r, hid));
    return qMin(smallest - 1, qlonglong(-1));
}

qlonglong AddNoteLayer(DBStreamer* db, const QString& prefix, const QString& lang) {
    if (!LayerDatasetsPresent(db, prefix)) return 0;
    DBAlias* nakl = db->FindAlias(prefix + "nakl");
    const std::vector<std::vector<QVariant>> mains = MainRows(nakl);
    // Nothing has been appended yet, so a note without a main row is left unchanged.
    if (mains.empty()) return 0;
    const int hidAt = nakl->FieldIndex(QStringLiteral("HID"));
    // Only the first main row is used as the source of the new layer.
    const std::vector<QVariant>& main = mains.front();

    // Taken before Append, so the new blank row is not counted.
    const qlonglong layer = NextTemporaryKey(nakl);
    nakl->Append();
    for (int c : NeutralPositions(nakl, QStringLiteral("nakl")))
        nakl->SetValue(nakl->Fields()[size_t(c)].name, main[size_t(c)]);
    // The values the editor keeps the same in every layer (the parties' numbers and labels, the
    // codes of the boxes) start the same in the new layer too.
    for (const QString& column : EditorSharedColumns())
        if (const int c = nakl->FieldIndex(column); c >= 0) nakl->SetValue(column, main[size_t(c)]);
    // Written after the neutral columns, which per the header include HID and PARENTID. These
    // copied values are overwritten with the temporary key and the main row's key.
    nakl->SetValue(QStringLiteral("HID"), layer);
    nakl->SetValue(QStringLiteral("PARENTID"), main[size_t(hidAt)].toLongLong());
    nakl->SetValue(QStringLiteral("LANGID"), lang);
    nakl->Post();

    // The keys the copies of this layer took, by table and the key of their main row: a link of a
    // copy points at the copy of what its main row points at.
    std::map<NoteTable, QHash<qlonglong, qlonglong>> copies;
    // Tables are copied in PerLayerTables order. A link can only reach a copy of a table handled
    // earlier, because copies[link.to] is still empty for later tables and value() then yields 0.
    for (const NoteTableInfo* t : PerLayerTables()) {
        DBAlias* items = db->FindAlias(prefix + t->suffix);
        const int hid = items->FieldIndex(QStringLiteral("HID"));
        const std::vector<int> neutral = NeutralPositions(items, t->suffix);
        for (const std::vector<QVariant>& row : MainRows(items)) {
            // The main row's own key. It becomes the copy's PARENTID and the lookup key for links
            // to this row.
            const qlonglong source = hid >= 0 ? row[size_t(hid)].toLongLong() : 0;
            // Recomputed for each row, so successive copies get -1, -2, -3 and so on when the
            // dataset held only stored keys.
            const qlonglong key = NextTemporaryKey(items);
            items->Append();
            for (int c : neutral)
                items->SetValue(items->Fields()[size_t(c)].name, row[size_t(c)]);
            items->SetValue(QStringLiteral("HID"), key);
            SetIfPresent(items, "PARENTID", source);
            SetIfPresent(items, "NAKL", layer);
            copies[t->id].insert(source, key);
            for (const NoteLink& link : NoteLinks()) {
                const int c = items->FieldIndex(link.column);
                // Only links declared from this table whose column the dataset actually has.
                if (link.from != t->id || c < 0) continue;
                // The source row holds the main-layer key of its target. For example, a container
                // whose wagon is 12, with wagon 12 copied as -3, has its copy point at -3; a
                // target without a copy gives 0.
                items->SetValue(link.column, copies[link.to].value(row[size_t(c)].toLongLong(), 0));
            }
            items->Post();
        }
    }
    return layer;
}

void RemoveNoteLayer(DBStreamer* db, const QString& prefix, qlonglong hid) {
    if (!db) return;
    // Walks from the last row to the first, so deleting a row does not shift rows still to be
    // visited. A null alias or a missing column is skipped.
    auto removeWhere = [hid](DBAlias* a, const char* column) {
        if (!a) return;
        const int c = a->FieldIndex(QLatin1String(column));
        if (c < 0) return;
        for (int r = a->RecordCount() - 1; r >= 0; --r) {
            if (KeyAt(a, r, c) != hid) continue;
            a->MoveTo(r);
            a->Delete();
        }
    };
    // The layer's own row is matched by HID, and its item rows in every item dataset by NAKL.
    removeWhere(db->FindAlias(prefix + "nakl"), "HID");
    for (const QString& suffix : LayerItemSuffixes())
        removeWhere(db->FindAlias(prefix + suffix), "NAKL");
}

bool RenameNoteLayer(DBStreamer* db, const QString& prefix, qlonglong hid, const QString& lang) {
    DBAlias* nakl = db ? db->FindAlias(prefix + "nakl") : nullptr;
    if (!nakl) return false;
    const int c = nakl->FieldIndex(QStringLiteral("HID"));
    // Only the first row with the key is considered. An unchanged code returns true without Edit,
    // so the row is not marked as modified.
    for (int r = 0; r < nakl->RecordCount(); ++r) {
        if (KeyAt(nakl, r, c) != hid) continue;
        nakl->MoveTo(r);
        if (nakl->FieldByName(QStringLiteral("LANGID"))->AsString() == lang) return true;
        nakl->Edit();
        nakl->SetValue(QStringLiteral("LANGID"), lang);
        nakl->Post();
        return true;
    }
    return false;
}

bool ApplyLayerList(DBStreamer* db, const QString& prefix, DBAlias* list, std::vector<UnnamedBox>* unnamed) {
    if (!list || !LayerDatasetsPresent(db, prefix)) return false;
    // A row still being edited in the list is posted first, so its last typed code is read.
    if (list->Editing()) list->Post();
    const int hid = list->FieldIndex(QStringLiteral("HID"));
    const int lang = list->FieldIndex(QStringLiteral("LANGID"));
    if (hid < 0 || lang < 0) return false;
    // Removals run before additions and renames. A removed row with key 0 was never applied, so it
    // has nothing to remove.
    if (DBAlias* removed = list->DeletedRows()) {
        const int removedHid = removed->FieldIndex(QStringLiteral("HID"));
        for (int r = 0; r < removed->RecordCount(); ++r)
            if (const qlonglong key = KeyAt(removed, r, removedHid); key != 0)
                RemoveNoteLayer(db, prefix, key);
    }
    for (int r = 0; r < list->RecordCount(); ++r) {
        const qlonglong key = KeyAt(list, r, hid);
        const QString code = list->ValueAt(r, lang).toString();
        // HID 0 marks a list row that is not yet a layer; every other row is renamed to its
        // current code.
        if (key == 0) {
            const qlonglong added = AddNoteLayer(db, prefix, code);
            const std::vector<UnnamedBox> gaps = FillLayerNames(db, prefix, added, code);
            if (unnamed) unnamed->insert(unnamed->end(), gaps.begin(), gaps.end());
        } else
            RenameNoteLayer(db, prefix, key, code);
    }
    return true;
}

QString CheckLayerList(DBStreamer* db, DBAlias* list, QString* code, DBAlias* nakl) {
    if (!list) return QString();
    if (list->Editing()) list->Post();
    const int lang = list->FieldIndex(QStringLiteral("LANGID"));
    if (lang < 0) return QString();
    QStringList known;
    // The directory is read on each call. A failed load or a missing NAME column leaves known
    // empty, and then only codes kept from the note can pass.
    if (db) {
        if (DBAlias* langs = db->LoadQuery(QStringLiteral("SELECT A.* FROM NSI_LANGS A"),
                                           QStringLiteral("layer_check_langs"))) {
            const int name = langs->FieldIndex(QStringLiteral("NAME"));
            for (int r = 0; name >= 0 && r < langs->RecordCount(); ++r)
                known << langs->ValueAt(r, name).toString().trimmed();
            db->FreeAlias(langs);
        }
    }
    // The codes the layers have in the note now, by their keys.
    QHash<qlonglong, QString> kept;
    if (nakl) {
        const int hid = nakl->FieldIndex(QStringLiteral("HID"));
        const int naklLang = nakl->FieldIndex(QStringLiteral("LANGID"));
        for (int r = 0; hid >= 0 && naklLang >= 0 && r < nakl->RecordCount(); ++r)
            kept.insert(KeyAt(nakl, r, hid), nakl->ValueAt(r, naklLang).toString());
    }
    const int listHid = list->FieldIndex(QStringLiteral("HID"));
    // With neither the directory nor the note's own codes to compare against, every list is
    // refused.
    if (known.isEmpty() && kept.isEmpty())
        return QStringLiteral("Справочник языков недоступен, языковые слои не изменены.");
    QStringList seen;
    for (int r = 0; r < list->RecordCount(); ++r) {
        const QString typed = list->ValueAt(r, lang).toString().trimmed();
        // Set for each row, so an early return leaves the row at fault here; it is cleared only
        // when every row passes.
        if (code) *code = typed;
        if (typed.isEmpty()) return QStringLiteral("Не указан код языкового слоя!");
        const qlonglong key = KeyAt(list, r, listHid);
        QString spelled;
        // An exact, untrimmed comparison with the stored code. A layer that keeps its code is
        // accepted even when the directory does not know it.
        if (key != 0 && kept.contains(key) && kept.value(key) == list->ValueAt(r, lang).toString())
            spelled = kept.value(key);
        // The first case-insensitive directory match gives the spelling; for example, typed "rus"
        // with "RUS" in the directory gives "RUS".
        for (const QString& k : known)
            if (spelled.isEmpty() && k.compare(typed, Qt::CaseInsensitive) == 0) spelled = k;
        if (spelled.isEmpty())
            return known.isEmpty()
                       ? QStringLiteral("Справочник языков недоступен, языковые слои не изменены.")
                       : QStringLiteral("Языка с таким кодом нет в справочнике языков!");
        // Duplicates are compared by spelling without regard to case, so "RUS" and "rus" in two
        // rows collide.
        if (seen.contains(spelled, Qt::CaseInsensitive))
            return QStringLiteral("Языковой слой с таким кодом уже есть!");
        seen << spelled;
        // The row is rewritten only when its spelling differs, so unchanged rows are not put into
        // edit.
        if (list->ValueAt(r, lang).toString() != spelled) {
            list->MoveTo(r);
            list->Edit();
            list->SetValue(QStringLiteral("LANGID"), spelled);
            list->Post();
        }
    }
    if (code) code->clear();
    return QString();
}

} // namespace qm
