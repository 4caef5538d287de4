#include "NoteDelete.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"

#include <QStringList>

namespace qm {

namespace {

// The item tables of a note, each tied to a layer by NAKL.
const char* const kItemTables[] = {"NAKL_MAR",   "NAKL_GRUZ", "NAKL_VAG",     "NAKL_KONT",
                                   "NAKL_PLOMB", "NAKL_PLAT", "NAKL_DOC",     "NAKL_PRIL_DOC",
                                   "NAKL_SBOR",  "NAKL_PROV", "NAKL_PEREVOZ", "NAKL_PRN_PARAM"};

bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool DeleteNote(DBStreamer* db, qlonglong hid, QString* error) {
    if (!db) return Fail(error, QStringLiteral("Нет соединения с БД."));
    const QString key = QString::number(hid);
    DBAlias* layers = db->OpenQuery(QStringLiteral("SELECT HID, PARENTID FROM NAKL WHERE (HID=%1) OR "
                                                   "(PARENTID=%1) ORDER BY PARENTID, HID")
                                        .arg(key),
                                    QStringLiteral("edit") + key + QStringLiteral("_nakl"));
    if (!layers)
        return Fail(error, db->LastError().contains(QStringLiteral("имя алиаса уже используется"))
                               ? QStringLiteral("Документ открыт на изменение!")
                               : db->LastError());
    QStringList keys;
    for (layers->First(); !layers->Eof(); layers->Next())
        keys << QString::number(layers->FieldByName(QStringLiteral("HID"))->AsInteger());
    if (keys.isEmpty()) {
        db->FreeAlias(layers);
        return Fail(error, QStringLiteral("Документ был удален, обновите список документов на форме."));
    }
    const QString list = keys.join(',');
    bool done = false;
    try {
        DBTransaction tx(db);
        for (const char* table : kItemTables)
            db->Execute(
                QStringLiteral("DELETE FROM %1 WHERE (NAKL IN (%2))").arg(QLatin1String(table), list));
        layers->DeleteAll();
        tx.Commit();
        done = true;
    } catch (const DBError&) {
        Fail(error, QStringLiteral("Произошла ошибка при удалениии."));
    }
    db->FreeAlias(layers);
    return done;
}

} // namespace qm
