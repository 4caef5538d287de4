#include "NoteSave.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBGuards.h"
#include "DBStreamer.h"
#include "NoteDatasets.h"
#include "NoteTables.h"
#include "NoteTexts.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <utility>
#include <vector>

namespace qm {

namespace {

const QString kNoteGone = note_text::Gone;

bool IsKey(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

qlonglong KeyOf(const QVariant& v) {
    return IsKey(v) ? v.toLongLong() : 0;
}

// A dataset as it stood before the save: every row's values with no filter, the filter, the current
// row and the keys of its removed rows. Saving changes values only (keys and links), never the number
// or order of rows, so putting the values back row by row restores it.
struct Snapshot {
    DBAlias* alias = nullptr;
    QString filter;
    int current = -1;
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> removedKeys;
};

// Calls f with every row of the dataset in sight; the filter is put back whatever happens.
template <typename F> void Unfiltered(DBAlias* a, F&& f) {
    const FilterLifted all(a);
    f();
}

Snapshot Take(DBAlias* a) {
    Snapshot s;
    s.alias = a;
    if (a->Editing()) a->Post();
    s.filter = a->Filter();
    s.current = a->CurrentRow();
    Unfiltered(a, [&] {
        for (int r = 0; r < a->RecordCount(); ++r) {
            std::vector<QVariant> values;
            for (int c = 0; c < a->FieldCount(); ++c)
                values.push_back(a->ValueAt(r, c));
            s.rows.push_back(std::move(values));
        }
    });
    if (DBAlias* removed = a->DeletedRows()) {
        const int hid = removed->FieldIndex(QStringLiteral("HID"));
        for (int r = 0; hid >= 0 && r < removed->RecordCount(); ++r)
            s.removedKeys.push_back(removed->ValueAt(r, hid));
    }
    return s;
}

bool Same(const QVariant& a, const QVariant& b) {
    if (IsKey(a) != IsKey(b)) return false;
    return !IsKey(a) || a == b;
}

void Restore(const Snapshot& s) {
    DBAlias* a = s.alias;
    if (a->Editing()) a->Cancel();
    a->SetFilter(QString());
    for (int r = 0; r < a->RecordCount() && r < int(s.rows.size()); ++r) {
        bool edited = false;
        for (int c = 0; c < a->FieldCount() && c < int(s.rows[size_t(r)].size()); ++c) {
            const QVariant& was = s.rows[size_t(r)][size_t(c)];
            if (Same(a->ValueAt(r, c), was)) continue;
            if (!edited) {
                a->MoveTo(r);
                a->Edit();
                edited = true;
            }
            a->FieldByIndex(c)->SetValue(was);
        }
        if (edited) a->Post();
    }
    if (DBAlias* removed = a->DeletedRows()) {
        const int hid = removed->FieldIndex(QStringLiteral("HID"));
        for (int r = 0; hid >= 0 && r < removed->RecordCount() && r < int(s.removedKeys.size()); ++r) {
            if (Same(removed->ValueAt(r, hid), s.removedKeys[size_t(r)])) continue;
            removed->MoveTo(r);
            removed->Edit();
            removed->FieldByIndex(hid)->SetValue(s.removedKeys[size_t(r)]);
            removed->Post();
        }
    }
    if (!s.filter.isEmpty()) a->SetFilter(s.filter);
    if (s.current >= 0) a->MoveTo(s.current);
}

// The values of a column in every row, filter lifted.
std::vector<QVariant> Column(DBAlias* a, const QString& column) {
    std::vector<QVariant> out;
    const int c = a->FieldIndex(column);
    if (c < 0) return out;
    Unfiltered(a, [&] {
        for (int r = 0; r < a->RecordCount(); ++r)
            out.push_back(a->ValueAt(r, c));
    });
    return out;
}

QStringList PositiveKeys(DBAlias* a) {
    QStringList keys;
    for (const QVariant& v : Column(a, QStringLiteral("HID")))
        if (KeyOf(v) > 0) keys << QString::number(KeyOf(v));
    if (DBAlias* removed = a->DeletedRows()) {
        const int hid = removed->FieldIndex(QStringLiteral("HID"));
        for (int r = 0; hid >= 0 && r < removed->RecordCount(); ++r)
            if (KeyOf(removed->ValueAt(r, hid)) > 0) keys << QString::number(KeyOf(removed->ValueAt(r, hid)));
    }
    return keys;
}

// A working dataset without rows and without removed rows to delete leaves its table as it is.
bool NothingToWrite(DBAlias* a) {
    int rows = 0;
    Unfiltered(a, [&] { rows = a->RecordCount(); });
    return rows == 0 && PositiveKeys(a).isEmpty();
}

void SetWhere(DBAlias* a, const QString& column, const QString& condition, qlonglong value) {
    if (!a || a->FieldIndex(column) < 0) return;
    a->SetValueWhere(column, condition, value);
}

// A grid row names its item's rows by their keys: its own row (HID), the item's main row (PARENTID)
// and, for a border crossing, the entry station's row and main row (HID2, PARENTID2). Each follows
// the row's new key, so a command after the save acts on the row the clerk points at.
void CarryViewKeys(DBAlias* view, const QString& old, qlonglong now) {
    for (const char* column : {"HID", "PARENTID", "HID2", "PARENTID2"})
        SetWhere(view, column, QLatin1String(column) + QLatin1Char('=') + old, now);
}

// Carries the new keys of the rows just written into the rows and view rows that point at them.
void CarryKeys(DBStreamer* db, const QString& prefix, const NoteTableInfo& step,
               const std::vector<QVariant>& before, DBAlias* working) {
    auto find = [&](const QString& suffix) { return db->FindAlias(prefix + suffix); };
    const bool layers = step.id == NoteTable::Nakl;
    const std::vector<QVariant> after = Column(working, QStringLiteral("HID"));
    const std::vector<QVariant> parents = Column(working, QStringLiteral("PARENTID"));
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const qlonglong was = KeyOf(before[i]), now = KeyOf(after[i]);
        // The print parameters belong to the note's main row.
        if (layers && i < parents.size() && KeyOf(parents[i]) == 0) {
            DBAlias* prn = find(NoteTableOf(NoteTable::PrnParam).suffix);
            if (prn && prn->FieldIndex(QStringLiteral("NAKL")) >= 0)
                prn->SetValueAll(QStringLiteral("NAKL"), now);
        }
        // A row without a key had nothing pointing at it; a kept key changes nothing.
        if (!IsKey(before[i]) || was == 0 || was == now) continue;
        const QString old = QString::number(was);
        if (!step.view.isEmpty()) CarryViewKeys(find(step.view), old, now);
        if (layers) {
            for (const NoteTableInfo* t : PerLayerTables()) {
                SetWhere(find(t->suffix), "NAKL", "NAKL=" + old, now);
                if (!t->view.isEmpty()) SetWhere(find(t->view), "NAKL", "NAKL=" + old, now);
            }
            continue;
        }
        for (const NoteLink& link : NoteLinks())
            if (link.to == step.id)
                SetWhere(find(NoteTableOf(link.from).suffix), link.column,
                         link.column + "!=0 AND " + link.column + "=" + old, now);
    }
}

// The save's own transaction, or, inside a transaction the caller holds (an import of several
// notes), a savepoint of it: a failed save takes back its own writes and nothing of the caller's.
class SaveTransaction {
public:
    SaveTransaction(DBStreamer* db, bool wholeTransaction) : db_(db), nested_(db->InTransaction()) {
        // The caller takes back its whole transaction on a failure: nothing to set or take back here.
        if (nested_ && wholeTransaction)
            db_ = nullptr;
        else if (nested_)
            db_->Execute(QStringLiteral("SAVEPOINT note_save"));
        else
            db_->StartTransaction();
    }
    ~SaveTransaction() {
        if (!db_) return;
        try {
            if (nested_)
                db_->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT note_save"));
            else
                db_->Rollback();
        } catch (const DBError&) {
        }
    }
    void Commit() {
        if (!db_) return;
        if (nested_)
            db_->Execute(QStringLiteral("RELEASE SAVEPOINT note_save"));
        else
            db_->Commit();
        db_ = nullptr;
    }
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

private:
    DBStreamer* db_;
    bool nested_;
};

// Takes the rows out of the registry without writing a pending row.
void Drop(DBStreamer* db, DBAlias* table) {
    if (!table) return;
    if (table->Editing()) table->Cancel();
    db->FreeAlias(table);
}

} // namespace

QString ColumnNamedIn(const QString& message) {
    static const QRegularExpression named(QStringLiteral("[Cc]olumn ((?:[`'][^`']*[`']\\.?)+)"));
    const QRegularExpressionMatch m = named.match(message);
    if (!m.hasMatch()) return {};
    QString name = m.captured(1);
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    name = name.section(QLatin1Char('.'), -1);
    name.remove(QLatin1Char('`')).remove(QLatin1Char('\''));
    return name;
}

QString SaveMessage(const NoteSaveResult& result) {
    switch (result.status) {
    case NoteSaveResult::Saved:
        return QStringLiteral("Документ сохранен.");
    case NoteSaveResult::NoteDeleted:
        return kNoteGone;
    case NoteSaveResult::Failed:
        break;
    }
    return QStringLiteral("Документ сохранить не удалось.");
}

QByteArray WorkingState(DBStreamer* db, const QString& prefix) {
    QCryptographicHash state(QCryptographicHash::Sha256);
    const auto add = [&state](const QVariant& v) {
        state.addData(IsKey(v) ? DisplayText(v).toUtf8() : QByteArrayLiteral("\x01"));
        state.addData(QByteArrayLiteral("\x00"));
    };
    for (const NoteTableInfo& step : NoteTables()) {
        DBAlias* a = db ? db->FindAlias(prefix + step.suffix) : nullptr;
        state.addData(step.suffix.toUtf8() + (a ? "\x02" : "\x03"));
        if (!a) continue;
        Unfiltered(a, [&] {
            for (int r = 0; r < a->RecordCount(); ++r) {
                for (int c = 0; c < a->FieldCount(); ++c)
                    add(a->ValueAt(r, c));
                state.addData(QByteArrayLiteral("\x04"));
            }
        });
        state.addData(PositiveKeys(a).join(QLatin1Char(',')).toUtf8());
    }
    return state.result();
}

DBAlias* OpenWriteTable(DBStreamer* db, const QString& table, const QString& alias, DBAlias* working) {
    QStringList keys = PositiveKeys(working);
    keys.prepend(QStringLiteral("0"));
    return db->OpenQuery(QStringLiteral("SELECT * FROM %1 WHERE HID IN (%2)")
                             .arg(DBStreamer::QuoteName(table), keys.join(QLatin1Char(','))),
                         alias);
}

bool WriteBack(DBAlias* table, DBAlias* working, QString* error) {
    try {
        const QString hidName = QStringLiteral("HID");
        if (DBAlias* removed = working->DeletedRows()) {
            const int hid = removed->FieldIndex(hidName);
            for (int r = 0; hid >= 0 && r < removed->RecordCount(); ++r) {
                const QVariant key = removed->ValueAt(r, hid);
                if (KeyOf(key) <= 0) continue;
                if (table->Locate(hidName, key)) table->Delete();
                removed->MoveTo(r);
                removed->Edit();
                removed->FieldByIndex(hid)->SetValue(0);
                removed->Post();
            }
        }
        Unfiltered(working, [&] {
            DBField* hid = working->FieldByName(hidName);
            const bool layered = working->FieldIndex(QStringLiteral("PARENTID")) >= 0;
            for (int r = 0; r < working->RecordCount(); ++r) {
                working->MoveTo(r);
                const qlonglong h = hid->IsNull() ? 0 : hid->AsInteger();
                if (h > 0) {
                    // A row deleted elsewhere meanwhile is not written again.
                    if (table->Locate(hidName, h)) table->UpdateFrom(working);
                    continue;
                }
                table->AppendFrom(working);
                const qlonglong key = table->FieldByName(hidName)->AsInteger();
                if (key <= 0) throw DBError(QStringLiteral("Новой записи не присвоен ключ."));
                working->Edit();
                hid->SetValue(key);
                working->Post();
                if (layered && h < 0 && working->FieldByName(QStringLiteral("PARENTID"))->AsInteger() == 0)
                    working->SetValueWhere(QStringLiteral("PARENTID"), "PARENTID=" + QString::number(h), key);
            }
        });
        working->First();
        return true;
    } catch (const DBError& e) {
        if (error) *error = e.Message();
        if (table->Editing()) table->Cancel();
        return false;
    }
}

NoteWriteTables::~NoteWriteTables() {
    for (DBAlias* a : std::as_const(tables_))
        Drop(db_, a);
}

NoteSaveResult SaveNote(DBStreamer* db, const QString& prefix, const SaveNoteOptions& options) {
    NoteSaveResult result;
    DBAlias* nakl = db ? db->FindAlias(prefix + QStringLiteral("nakl")) : nullptr;
    if (!nakl) {
        result.error = QStringLiteral("Нет данных документа.");
        return result;
    }
    // Every dataset the save may change, as it stands now.
    // A row still pending that cannot be posted stops the save before anything is written.
    std::vector<Snapshot> before;
    try {
        for (const NoteTableInfo& step : NoteTables()) {
            for (const QString& s : {step.suffix, step.view}) {
                if (s.isEmpty()) continue;
                if (DBAlias* a = db->FindAlias(prefix + s)) before.push_back(Take(a));
            }
        }
    } catch (const DBError& e) {
        result.error = e.Message();
        return result;
    }
    for (Snapshot& s : before)
        s.alias->BeginUpdate();

    qlonglong root = 0;
    for (const Snapshot& s : before) {
        if (s.alias != nakl) continue;
        const int hid = nakl->FieldIndex(QStringLiteral("HID")),
                  parent = nakl->FieldIndex(QStringLiteral("PARENTID"));
        for (const auto& row : s.rows)
            if (parent >= 0 && KeyOf(row[size_t(parent)]) == 0) {
                root = KeyOf(row[size_t(hid)]);
                break;
            }
    }

    DBAlias* table = nullptr;
    try {
        SaveTransaction tx(db, options.wholeTransaction);
        // A note deleted elsewhere since it was opened is not brought back piecemeal; the lock keeps
        // it from being deleted while it is written.
        if (root > 0 &&
            !db->ExecuteScalar(QStringLiteral("SELECT HID FROM NAKL WHERE HID=%1 FOR UPDATE").arg(root))
                 .isValid()) {
            result.status = NoteSaveResult::NoteDeleted;
            result.error = kNoteGone;
        } else {
            for (const NoteTableInfo& step : NoteTables()) {
                DBAlias* working = db->FindAlias(prefix + step.suffix);
                if (!working || NothingToWrite(working)) continue;
                result.table = step.table;
                const QString tableAlias = prefix + QStringLiteral("table_") + step.suffix;
                // Rows that are all new need no rows of the table: a kept table serves every such note.
                const bool keep = options.tables && PositiveKeys(working).isEmpty();
                const QString keptAlias = tableAlias + QStringLiteral("_kept");
                DBAlias* kept = keep ? options.tables->Find(keptAlias) : nullptr;
                table = kept ? kept : OpenWriteTable(db, step.table, keep ? keptAlias : tableAlias, working);
                if (!table) throw DBError(db->LastError() + QLatin1Char(' ') + db->ErrorDetail());
                if (keep && !kept) options.tables->Keep(keptAlias, table);
                const std::vector<QVariant> keys = Column(working, QStringLiteral("HID"));
                QString error;
                const bool written = WriteBack(table, working, &error);
                if (keep) table = nullptr; // freed with the kept tables, never here
                if (!written) throw DBError(error);
                CarryKeys(db, prefix, step, keys, working);
                Drop(db, table);
                table = nullptr;
            }
            result.table.clear();
            tx.Commit();
            result.status = NoteSaveResult::Saved;
        }
    } catch (const DBError& e) {
        Drop(db, table);
        result.status = NoteSaveResult::Failed;
        result.error = e.Message();
        result.column = ColumnNamedIn(result.error);
    }
    if (result.status != NoteSaveResult::Saved) {
        for (const Snapshot& s : before) {
            try {
                Restore(s);
            } catch (const DBError&) {
            }
        }
    }
    for (Snapshot& s : before)
        s.alias->EndUpdate();
    nakl->First();
    for (int r = 0; r < nakl->RecordCount(); ++r)
        if (KeyOf(nakl->ValueAt(r, nakl->FieldIndex(QStringLiteral("PARENTID")))) == 0) {
            result.hid = KeyOf(nakl->ValueAt(r, nakl->FieldIndex(QStringLiteral("HID"))));
            break;
        }
    return result;
}

NoteSaveResult SaveNote(const NoteDatasets& note, const SaveNoteOptions& options) {
    const NoteSaveResult result = SaveNote(note.Db(), note.Prefix(), options);
    if (result.status == NoteSaveResult::Saved) note.TellSaved(result.hid);
    return result;
}

} // namespace qm
