/*
 * Copies values of a chosen directory row into the rows of an item dataset, where each row is one
 * language layer told apart by LANGID. Every public fill first splits its ";"-lists with
 * NsiEntries and checks them with Ready. It then runs its writes inside Frame, which clears the
 * item's filter so that all layers can be reached, and afterwards puts the filter back and returns
 * to the same row. FillLayers and FillLayersFromLinked can empty the targets first with
 * ClearTargets and then write one layer per ticked language code, through filter expressions built
 * by LayerFilter.
 */
#include "NsiFill.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "FilterExpr.h"
#include "NsiCatalogue.h"

#include <QVariantList>
#include <functional>

namespace qm {

namespace {

bool Ready(const NsiFillChoice& choice, DBAlias* item, const QStringList& targets,
           const QStringList& sources) {
    return item && choice.rows && !targets.isEmpty() && !sources.isEmpty() &&
           choice.rows->CurrentRow() >= 0 &&
           !choice.ticked.isEmpty(); // every box cleared: not even the codes
}

// Controls held back, the filter removed and put back, the current row kept (by HID and LANGID).
void Frame(DBAlias* item, const std::function<void()>& work) {
    // BeginUpdate is paired with the EndUpdate at the end; the DBError catch below lets control
    // reach that pairing after a refused write.
    item->BeginUpdate();
    const int hid = item->FieldIndex(QStringLiteral("HID"));
    const int lang = item->FieldIndex(QStringLiteral("LANGID"));
    const int row = item->CurrentRow();
    // The row is remembered by its HID and, when the item has one, its LANGID, because clearing
    // and restoring the filter can shift row positions; an item without HID keeps only the
    // position.
    QVariantList key;
    if (row >= 0 && hid >= 0) {
        key << item->ValueAt(row, hid);
        if (lang >= 0) key << item->ValueAt(row, lang);
    }
    const QString filter = item->Filter();
    try {
        item->SetFilter(QString());
        // A DBError thrown inside work ends it at that point: writes already made stay, and later
        // ones are not made.
        work();
    } catch (const DBError&) {
        // a write the item refused leaves the rest as it was
    }
    if (!filter.isEmpty()) item->SetFilter(filter);
    if (!key.isEmpty()) {
        const QString columns = lang >= 0 ? QStringLiteral("HID;LANGID") : QStringLiteral("HID");
        // When the remembered key is no longer found, the old position is used if it still exists;
        // otherwise the item stays where Locate left it.
        if (!item->Locate(columns, key) && row < item->RecordCount()) item->MoveTo(row);
    } else if (row >= 0) {
        item->MoveTo(row);
    }
    item->EndUpdate();
}

void ClearTargets(DBAlias* item, const QStringList& targets) {
    for (const QString& t : targets) {
        // Blank names and columns the item lacks are skipped.
        if (t.isEmpty() || item->FieldIndex(t) < 0) continue;
        try {
            item->SetValueAll(t, QVariant());
        } catch (const DBError&) {
            // an error on one target is ignored
        }
    }
}

QString LayerFilter(const QString& code) {
    // For code RUS the filter reads LANGID='RUS', with the code passed through FilterQuote first.
    return QStringLiteral("LANGID='") + FilterQuote(code) + '\'';
}

void SetLayer(DBAlias* item, const QString& target, const QString& code, const QVariant& value) {
    try {
        item->SetValueWhere(target, LayerFilter(code), value);
    } catch (const DBError&) {
        // an item without LANGID has no layers to fill
    }
}

} // namespace

void FillCommon(const NsiFillChoice& choice, DBAlias* item, const QString& targets, const QString& sources) {
    const QStringList t = NsiEntries(targets), s = NsiEntries(sources);
    if (!Ready(choice, item, t, s)) return;
    DBAlias* rows = choice.rows;
    Frame(item, [&] {
        // Targets and sources pair by position; with three targets and two sources the third
        // target is never written.
        for (int i = 0; i < t.size() && i < s.size(); ++i) {
            if (t[i].isEmpty() || s[i].isEmpty() || item->FieldIndex(t[i]) < 0 || rows->FieldIndex(s[i]) < 0)
                continue;
            // The same value goes to every row, so each layer gets it whatever its LANGID.
            item->SetValueAll(t[i], rows->FieldByName(s[i])->Value());
        }
    });
}

QStringList FillNamesWhere(DBAlias* rows, DBAlias* item, const QString& where, const QStringList& targets,
                           const QStringList& bases, const QString& code) {
    QStringList named;
    if (!rows || !item || rows->CurrentRow() < 0) return named;
    for (int i = 0; i < targets.size() && i < bases.size(); ++i) {
        // For base NAME and code ENG the column read is NAME_ENG.
        const QString source = bases[i] + '_' + code;
        if (targets[i].isEmpty() || bases[i].isEmpty() || item->FieldIndex(targets[i]) < 0 ||
            rows->FieldIndex(source) < 0)
            continue;
        const QVariant name = rows->FieldByName(source)->Value();
        try {
            item->SetValueWhere(targets[i], where, name);
        } catch (const DBError&) {
            continue; // an item without the rows asked for has nothing to fill
        }
        // A target counts as named only after its write succeeded and the value holds more than
        // blanks.
        if (!name.toString().trimmed().isEmpty()) named << targets[i];
    }
    return named;
}

void FillLayers(const NsiFillChoice& choice, DBAlias* item, const QString& targets, const QString& bases) {
    const QStringList t = NsiEntries(targets), b = NsiEntries(bases);
    if (!Ready(choice, item, t, b)) return;
    Frame(item, [&] {
        if (choice.clearLayers) ClearTargets(item, t);
        // The list of named targets is not used here; each ticked code writes only the rows its
        // LANGID filter picks.
        for (const QString& code : choice.ticked)
            FillNamesWhere(choice.rows, item, LayerFilter(code), t, b, code);
    });
}

void FillLayersFromLinked(const NsiFillChoice& choice, DBAlias* item, const QString& targets,
                          const QString& bases, const QString& linkedTable, const QString& linkedKey,
                          const QString& rowKey) {
    const QStringList t = NsiEntries(targets), b = NsiEntries(bases);
    if (!Ready(choice, item, t, b) || linkedTable.isEmpty() || !choice.db) return;
    DBAlias* rows = choice.rows;
    // The linked table is opened under dataSetName plus the table name and freed after Frame
    // returns; the DBError catch in Frame lets that free run after a failed write.
    DBAlias* linked = choice.db->OpenTable(linkedTable, choice.dataSetName + linkedTable);
    Frame(item, [&] {
        if (choice.clearLayers) ClearTargets(item, t);
        // Clearing happens before this check, so a missing linked table or key column still leaves
        // the targets emptied when clearLayers is set.
        if (!linked || rows->FieldIndex(rowKey) < 0 || linked->FieldIndex(linkedKey) < 0) return;
        const QVariant keyValue = rows->FieldByName(rowKey)->Value();
        for (const QString& code : choice.ticked) {
            for (int i = 0; i < t.size() && i < b.size(); ++i) {
                const QString source = b[i] + '_' + code;
                if (t[i].isEmpty() || b[i].isEmpty() || item->FieldIndex(t[i]) < 0 ||
                    linked->FieldIndex(source) < 0)
                    continue;
                const bool found = linked->Locate(linkedKey, keyValue);
                // Without a matching linked row the layer gets a null value, so the target in that
                // layer is emptied.
                SetLayer(item, t[i], code, found ? linked->FieldByName(source)->Value() : QVariant());
            }
        }
    });
    if (linked) choice.db->FreeAlias(linked);
}

} // namespace qm
