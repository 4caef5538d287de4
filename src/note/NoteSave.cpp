#include "NoteSave.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBGuards.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "NoteDatasets.h"
#include "NoteTables.h"
#include "NoteTexts.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <memory>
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

// On a node of a cluster the save's first read waited for what the other nodes committed; its further
// reads need not wait again: a row changed meanwhile elsewhere makes the cluster refuse the commit.
class CausalReadsOff {
public:
    explicit CausalReadsOff(DBStreamer* db) : db_(db->OnCluster() ? db : nullptr) {
        if (db_) db_->SetCausalReads(false);
    }
    ~CausalReadsOff() {
        try {
            if (db_ && db_->Connected()) db_->SetCausalReads(true);
        } catch (const DBError&) {
        }
    }
    CausalReadsOff(const CausalReadsOff&) = delete;
    CausalReadsOff& operator=(const CausalReadsOff&) = delete;

private:
    DBStreamer* db_;
};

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

const QString kLoaded = QStringLiteral("loaded_");
const QString kCurrent = QStringLiteral("current_");

// The position of every row in sight by its key.
QHash<qlonglong, int> RowsByKey(DBAlias* a) {
    QHash<qlonglong, int> rows;
    const int hid = a ? a->FieldIndex(QStringLiteral("HID")) : -1;
    for (int r = 0; hid >= 0 && r < a->RecordCount(); ++r)
        rows.insert(KeyOf(a->ValueAt(r, hid)), r);
    return rows;
}

// One note table as a save finds it: the working rows, the rows as this clerk loaded them, the
// database's rows of the same keys now (locked until the save ends), and what the save writes.
struct TablePlan {
    const NoteTableInfo* info = nullptr;
    DBAlias* working = nullptr;
    DBAlias* loaded = nullptr; // none: the note keeps no loaded copy and rows are written whole
    DBAlias* current = nullptr;
    QHash<qlonglong, int> workingRows, loadedRows, currentRows;
    QHash<qlonglong, QStringList> changed; // per loaded row: the columns this clerk changed
    QSet<qlonglong> restore;               // rows deleted elsewhere that go back under their keys
    QStringList restoreSql;
};

// The plans of all note tables, with every working dataset's filter lifted while they live.
struct SavePlan {
    std::vector<TablePlan> tables;
    std::vector<std::unique_ptr<FilterLifted>> unfiltered;
    QVector<NoteConflict> conflicts;

    TablePlan* Of(NoteTable id) {
        for (TablePlan& p : tables)
            if (p.info->id == id) return &p;
        return nullptr;
    }
};

// The columns of a working row that differ from its loaded row.
QStringList ChangedColumns(const TablePlan& p, int row, int loadedRow) {
    QStringList columns;
    for (int c = 0; c < p.working->FieldCount(); ++c) {
        const QString name = p.working->FieldByIndex(c)->FieldName();
        const int lc = p.loaded->FieldIndex(name);
        if (lc < 0 || !Same(p.working->ValueAt(row, c), p.loaded->ValueAt(loadedRow, lc))) columns << name;
    }
    return columns;
}

// The rows a working row points at: its item's main row, its layer and the wagon or container it
// lies on.
std::vector<std::pair<NoteTable, qlonglong>> Targets(const TablePlan& p, int row) {
    std::vector<std::pair<NoteTable, qlonglong>> out;
    const auto add = [&](const QString& column, NoteTable to) {
        const int c = p.working->FieldIndex(column);
        const qlonglong key = c >= 0 ? KeyOf(p.working->ValueAt(row, c)) : 0;
        if (key > 0) out.emplace_back(to, key);
    };
    add(QStringLiteral("PARENTID"), p.info->id);
    if (p.info->id != NoteTable::Nakl) add(QStringLiteral("NAKL"), NoteTable::Nakl);
    for (const NoteLink& link : NoteLinks())
        if (link.from == p.info->id) add(link.column, link.to);
    return out;
}

// A row this clerk holds that the database no longer has.
bool GoneElsewhere(const TablePlan* p, qlonglong key) {
    return p && p->loaded && p->workingRows.contains(key) && !p->currentRows.contains(key);
}

void AddConflict(SavePlan& plan, const TablePlan& p, const QString& column, qlonglong hid, bool deleted) {
    for (const NoteConflict& c : std::as_const(plan.conflicts))
        if (c.table == p.info->table && c.column == column && c.hid == hid) return;
    plan.conflicts.push_back({p.info->table, column, hid, deleted});
}

// A row deleted elsewhere that this save needs goes back under its key, with the rows it points at
// and its layer rows, as this clerk holds them.
void PutBack(SavePlan& plan, TablePlan& p, qlonglong key) {
    if (!GoneElsewhere(&p, key) || p.restore.contains(key)) return;
    p.restore.insert(key);
    const int row = p.workingRows.value(key);
    for (const auto& [table, target] : Targets(p, row))
        if (TablePlan* t = plan.Of(table)) PutBack(plan, *t, target);
    const int parent = p.working->FieldIndex(QStringLiteral("PARENTID"));
    for (auto it = p.workingRows.cbegin(); parent >= 0 && it != p.workingRows.cend(); ++it)
        if (KeyOf(p.working->ValueAt(it.value(), parent)) == key) PutBack(plan, p, it.key());
}

QString InsertSql(DBStreamer* db, const TablePlan& p, int row) {
    QStringList names, values;
    for (int c = 0; c < p.working->FieldCount(); ++c) {
        names << DBStreamer::QuoteName(p.working->FieldByIndex(c)->FieldName());
        values << db->Quote(p.working->ValueAt(row, c));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(DBStreamer::QuoteName(p.info->table), names.join(QLatin1Char(',')),
             values.join(QLatin1Char(',')));
}

// Compares one table's working rows with the rows as loaded and as the database holds them now:
// what this clerk changed is what the save writes; a change of a row that was changed (in the same
// column) or deleted elsewhere, a deleted row that was changed elsewhere, and a row pointing at a row
// deleted elsewhere are conflicts.
void CompareTable(SavePlan& plan, TablePlan& p) {
    const int hidColumn = p.working->FieldIndex(QStringLiteral("HID"));
    for (int r = 0; r < p.working->RecordCount(); ++r) {
        const qlonglong h = KeyOf(p.working->ValueAt(r, hidColumn));
        if (h > 0 && p.loadedRows.contains(h)) {
            const int lr = p.loadedRows.value(h);
            const QStringList changed = ChangedColumns(p, r, lr);
            p.changed.insert(h, changed);
            if (changed.isEmpty()) continue;
            if (!p.currentRows.contains(h)) {
                AddConflict(plan, p, QString(), h, true);
            } else {
                const int cr = p.currentRows.value(h);
                for (const QString& column : changed) {
                    const int cc = p.current->FieldIndex(column), lc = p.loaded->FieldIndex(column);
                    if (cc < 0 || lc < 0) continue;
                    const QVariant now = p.current->ValueAt(cr, cc);
                    if (!Same(now, p.loaded->ValueAt(lr, lc)) &&
                        !Same(now, p.working->ValueAt(r, p.working->FieldIndex(column))))
                        AddConflict(plan, p, column, h, false);
                }
            }
        }
        for (const auto& [table, target] : Targets(p, r))
            if (TablePlan* t = plan.Of(table); GoneElsewhere(t, target))
                AddConflict(plan, *t, QString(), target, true);
    }
    DBAlias* removed = p.working->DeletedRows();
    const int removedHid = removed ? removed->FieldIndex(QStringLiteral("HID")) : -1;
    for (int r = 0; removedHid >= 0 && r < removed->RecordCount(); ++r) {
        const qlonglong h = KeyOf(removed->ValueAt(r, removedHid));
        if (h <= 0 || !p.loadedRows.contains(h) || !p.currentRows.contains(h)) continue;
        const int lr = p.loadedRows.value(h), cr = p.currentRows.value(h);
        for (int c = 0; c < p.current->FieldCount(); ++c) {
            const int lc = p.loaded->FieldIndex(p.current->FieldByIndex(c)->FieldName());
            if (lc >= 0 && !Same(p.current->ValueAt(cr, c), p.loaded->ValueAt(lr, lc))) {
                AddConflict(plan, p, QString(), h, false);
                break;
            }
        }
    }
}

// Reads, and locks for the rest of the save, the database's rows of every table whose loaded copy
// the note keeps, and compares them. With overwrite, the rows deleted elsewhere that conflict are
// put back. False when conflicts stop the save.
bool PlanSave(DBStreamer* db, const QString& prefix, bool overwrite, SavePlan& plan) {
    for (const NoteTableInfo& step : NoteTables()) {
        TablePlan p;
        p.info = &step;
        p.working = db->FindAlias(prefix + step.suffix);
        if (p.working) {
            plan.unfiltered.push_back(std::make_unique<FilterLifted>(p.working));
            p.workingRows = RowsByKey(p.working);
            p.loaded = db->FindAlias(prefix + kLoaded + step.suffix);
        }
        if (p.loaded) {
            QStringList keys = PositiveKeys(p.working);
            keys.prepend(QStringLiteral("0"));
            p.current =
                db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE HID IN (%2) FOR UPDATE")
                                  .arg(DBStreamer::QuoteName(step.table), keys.join(QLatin1Char(','))),
                              prefix + kCurrent + step.suffix);
            if (!p.current) throw DBError(db->LastError() + QLatin1Char(' ') + db->ErrorDetail());
            p.loadedRows = RowsByKey(p.loaded);
            p.currentRows = RowsByKey(p.current);
        }
        plan.tables.push_back(std::move(p));
    }
    for (TablePlan& p : plan.tables)
        if (p.loaded) CompareTable(plan, p);
    if (!overwrite) return plan.conflicts.isEmpty();
    for (const NoteConflict& c : std::as_const(plan.conflicts))
        if (TablePlan* p = plan.Of(FindNoteTable(c.table)->id); c.deleted) PutBack(plan, *p, c.hid);
    for (TablePlan& p : plan.tables)
        for (qlonglong key : std::as_const(p.restore))
            p.restoreSql << InsertSql(db, p, p.workingRows.value(key));
    return true;
}

void DropCurrentRows(DBStreamer* db, const QString& prefix) {
    for (const NoteTableInfo& step : NoteTables())
        db->CloseAlias(prefix + kCurrent + step.suffix);
}

// Writes the columns of the working row into the table's row of the same key.
void WriteColumns(DBAlias* table, DBAlias* working, qlonglong key, const QStringList& columns) {
    if (columns.isEmpty() || !table->Locate(QStringLiteral("HID"), key)) return;
    table->Edit();
    for (const QString& column : columns)
        if (table->FieldIndex(column) >= 0)
            table->FieldByName(column)->SetValue(working->FieldByName(column)->Value());
    table->Post();
}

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
    case NoteSaveResult::Conflict:
        return QStringLiteral("Документ изменен на другом рабочем месте после того, как был открыт.");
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

bool WriteBack(DBAlias* table, DBAlias* working, QString* error,
               const QHash<qlonglong, QStringList>* changed) {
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
                    if (changed && changed->contains(h))
                        WriteColumns(table, working, h, changed->value(h));
                    else if (table->Locate(hidName, h))
                        table->UpdateFrom(working);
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

bool KeepLoadedRows(DBStreamer* db, const QString& prefix, QString* error) {
    for (const NoteTableInfo& step : NoteTables()) {
        DBAlias* working = db ? db->FindAlias(prefix + step.suffix) : nullptr;
        if (!working) continue;
        const QString name = prefix + kLoaded + step.suffix;
        db->CloseAlias(name);
        const FilterLifted all(working);
        if (!working->CopyTo(name, QString(), QString())) {
            if (error) *error = QStringLiteral("Не удалось сохранить копию данных документа.");
            return false;
        }
    }
    return true;
}

NoteWriteTables::~NoteWriteTables() {
    for (DBAlias* a : std::as_const(tables_))
        Drop(db_, a);
}

namespace {

NoteSaveResult SaveNoteOnce(DBStreamer* db, const QString& prefix, const SaveNoteOptions& options) {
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
        const bool deleted =
            root > 0 &&
            !db->ExecuteScalar(QStringLiteral("SELECT HID FROM NAKL WHERE HID=%1 FOR UPDATE").arg(root))
                 .isValid();
        const CausalReadsOff causal(db);
        if (deleted) {
            result.status = NoteSaveResult::NoteDeleted;
            result.error = kNoteGone;
        } else if (SavePlan plan; !PlanSave(db, prefix, options.overwrite, plan)) {
            result.status = NoteSaveResult::Conflict;
            result.conflicts = plan.conflicts;
        } else {
            plan.unfiltered.clear();
            for (const NoteTableInfo& step : NoteTables()) {
                DBAlias* working = db->FindAlias(prefix + step.suffix);
                const TablePlan* tablePlan = plan.Of(step.id);
                for (const QString& sql : tablePlan->restoreSql)
                    db->Execute(sql);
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
                const bool written =
                    WriteBack(table, working, &error, tablePlan->loaded ? &tablePlan->changed : nullptr);
                if (keep) table = nullptr; // freed with the kept tables, never here
                if (!written) throw DBError(error);
                CarryKeys(db, prefix, step, keys, working);
                Drop(db, table);
                table = nullptr;
            }
            result.table.clear();
            const bool keepsLoaded = db->FindAlias(prefix + kLoaded + QStringLiteral("nakl"));
            DropCurrentRows(db, prefix);
            tx.Commit();
            result.status = NoteSaveResult::Saved;
            // What is in the database now is what the next save compares with.
            if (keepsLoaded) KeepLoadedRows(db, prefix);
        }
    } catch (const DBError& e) {
        Drop(db, table);
        result.status = NoteSaveResult::Failed;
        result.error = e.Message();
        result.code = e.Code();
        result.column = ColumnNamedIn(result.error);
    }
    DropCurrentRows(db, prefix);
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

} // namespace

NoteSaveResult SaveNote(DBStreamer* db, const QString& prefix, const SaveNoteOptions& options) {
    NoteSaveResult result = SaveNoteOnce(db, prefix, options);
    // Another workstation committed the same rows first (on another node of a cluster): the server
    // took back the whole transaction and the datasets are as before it. Run once more: now the save
    // compares with what the other workstation saved, and a box changed on both sides is a conflict
    // told like any other. Inside a caller's transaction the caller's whole work is gone: not run again.
    if (result.status == NoteSaveResult::Failed && result.code == db_text::kConcurrentChangeCode &&
        !db->InTransaction())
        result = SaveNoteOnce(db, prefix, options);
    return result;
}

NoteSaveResult SaveNote(const NoteDatasets& note, const SaveNoteOptions& options) {
    const NoteSaveResult result = SaveNote(note.Db(), note.Prefix(), options);
    if (result.status == NoteSaveResult::Saved) note.TellSaved(result.hid);
    return result;
}

} // namespace qm
