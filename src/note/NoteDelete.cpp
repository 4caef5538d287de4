/*
 * Deletes a stored note from the database: its main NAKL row, the NAKL rows that hang under it,
 * and every item row tied to any of them. The layer rows are opened under the alias name an editor
 * of the same note holds, so a note open for editing makes the open fail. Item rows are deleted by
 * NAKL, and then the layer rows through the alias, inside one transaction. The alias is freed on
 * every path once it has been opened.
 */
#include "NoteDelete.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "NoteTables.h"
#include "NoteTexts.h"

#include <QStringList>

namespace qm {

namespace {

// Stores the text only when the caller passed somewhere to put it, and returns false so a caller
// can write `return Fail(...)`.
bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool DeleteNote(DBStreamer* db, qlonglong hid, QString* error) {
    if (!db) return Fail(error, QStringLiteral("Нет соединения с БД."));
    const QString key = QString::number(hid);
    // Selects the main row (HID=key) and its child layers (PARENTID=key). The alias name equals
    // NotePrefix(Edit, hid) + "nakl", so an editor's open datasets block it.
    DBAlias* layers = db->OpenQuery(QStringLiteral("SELECT HID, PARENTID FROM NAKL WHERE (HID=%1) OR "
                                                   "(PARENTID=%1) ORDER BY PARENTID, HID")
                                        .arg(key),
                                    QStringLiteral("edit") + key + QStringLiteral("_nakl"));
    // An alias already in use means the same note is open for editing here; any other failure
    // passes on the connection's own message.
    if (!layers)
        return Fail(error, db->LastError() == db_text::AliasInUse
                               ? QStringLiteral("Документ открыт на изменение!")
                               : db->LastError());
    QStringList keys;
    for (layers->First(); !layers->Eof(); layers->Next())
        keys << QString::number(layers->FieldByName(QStringLiteral("HID"))->AsInteger());
    // No rows means the note was deleted meanwhile; the alias is freed before returning.
    if (keys.isEmpty()) {
        db->FreeAlias(layers);
        return Fail(error, note_text::Gone);
    }
    // For example, main key 15 with layers 16 and 17 gives "15,16,17".
    const QString list = keys.join(',');
    bool done = false;
    try {
        DBTransaction tx(db);
        // Every item table ties its rows to a layer (or, for the print parameters, to the main
        // layer) by NAKL.
        for (const NoteTableInfo& t : NoteTables())
            if (t.id != NoteTable::Nakl)
                db->Execute(QStringLiteral("DELETE FROM %1 WHERE (NAKL IN (%2))").arg(t.table, list));
        // The layer rows go last, after the item rows that point at them through NAKL.
        layers->DeleteAll();
        tx.Commit();
        done = true;
    } catch (const DBError&) {
        // A DBError thrown before Commit leaves the transaction uncommitted, and done stays false.
        Fail(error, QStringLiteral("Произошла ошибка при удалениии."));
    }
    db->FreeAlias(layers);
    return done;
}

} // namespace qm
