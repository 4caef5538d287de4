/*
 * Loads notes into working datasets named by a prefix made of the mode and a number, for viewing,
 * editing, a new note, or a copy. Editing first takes a lease-backed edit mark and releases it
 * when loading fails. The tables of a stored note are read inside one snapshot transaction, so
 * they come from a single moment. A copy reads the chosen columns of the source into fresh NAKL
 * rows and loads the source's items. It then negates every key and link to make them temporary,
 * and empties item tables whose marker was not chosen. FreeNoteDatasets closes everything under a
 * prefix and releases the edit mark of an edit prefix.
 */
#include "NoteLoad.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DBTexts.h"
#include "Leases.h"
#include "NoteSave.h"
#include "NoteTables.h"
#include "NoteTexts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace qm {

namespace {

const QString kNoteGone = note_text::Gone;

// The item tables of a note, every note table but NAKL, in loading order.
std::vector<const NoteTableInfo*> ItemTables() {
    std::vector<const NoteTableInfo*> out;
    for (const NoteTableInfo& t : NoteTables())
        if (t.id != NoteTable::Nakl) out.push_back(&t);
    return out;
}

// An alias already in use becomes AlreadyOpen, so the caller can tell an open note apart from a
// failure.
NoteLoadResult Refused(const QString& error) {
    NoteLoadResult r;
    r.status = error == db_text::AliasInUse ? NoteLoadResult::AlreadyOpen : NoteLoadResult::Failed;
    r.error = error;
    return r;
}

NoteLoadResult Failed(const QString& error) {
    NoteLoadResult r;
    r.error = error;
    return r;
}

NoteLoadResult Done(const QString& prefix) {
    NoteLoadResult r;
    r.status = NoteLoadResult::Done;
    r.prefix = prefix;
    return r;
}

// The distinct keys of the rows, in their order, joined with ",".
QString KeyList(DBAlias* rows) {
    QStringList keys;
    QSet<qlonglong> seen;
    DBField* hid = rows->FieldByName(QStringLiteral("HID"));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (hid->IsNull()) continue;
        const qlonglong k = hid->AsInteger();
        if (seen.contains(k)) continue;
        seen.insert(k);
        keys << QString::number(k);
    }
    rows->First();
    return keys.join(',');
}

// The empty structure of every item table under the prefix; false (with the reason) when one fails.
bool LoadEmptyItems(DBStreamer* db, const QString& prefix, QString* error) {
    for (const NoteTableInfo* t : ItemTables()) {
        if (!db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(t->table),
                           prefix + t->suffix)) {
            *error = db->LastError();
            return false;
        }
    }
    return true;
}

std::function<void(NoteTable)>& ReadHook() {
    // A function-local static, empty until SetNoteReadHook sets it.
    static std::function<void(NoteTable)> hook;
    return hook;
}

// The lease that marks a note as edited (seen by every workstation, on every node of a cluster).
QString EditMarkName(qlonglong hid) {
    // For example, hid 15 gives "note.15".
    return QStringLiteral("note.%1").arg(hid);
}

// The item rows of the layers in keys, under the prefix; false (with the reason) when one fails.
bool LoadItems(DBStreamer* db, const QString& prefix, const QString& keys, QString* error) {
    for (const NoteTableInfo* t : ItemTables()) {
        // Tables flagged byPriority are ordered by PRIORITY first, the rest by PARENTID, NAKL and
        // HID. The hook is told about each table right after it loads.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE (NAKL IN (%2)) ORDER BY %3")
                                .arg(t->table, keys,
                                     t->byPriority ? QStringLiteral("PRIORITY,PARENTID,NAKL,HID")
                                                   : QStringLiteral("PARENTID,NAKL,HID"));
        if (!db->LoadQuery(sql, prefix + t->suffix)) {
            *error = db->LastError();
            return false;
        }
        NoteTableRead(t->id);
    }
    return true;
}

// "nakl_view": one column HID, one row holding the note's key.
bool LoadViewRow(DBStreamer* db, const QString& prefix, qlonglong hid, QString* error) {
    // The HID=0 query only provides the column. One row is appended carrying the note's key, or -1
    // for a new note or a copy.
    DBAlias* view = db->LoadQuery(QStringLiteral("SELECT HID FROM NAKL WHERE (HID=0)"),
                                  prefix + QStringLiteral("nakl_view"));
    if (!view) {
        *error = db->LastError();
        return false;
    }
    view->Append();
    view->SetValue(QStringLiteral("HID"), hid);
    view->Post();
    return true;
}

// Every table of the note under the prefix, read at one moment.
NoteLoadResult ReadNote(DBStreamer* db, qlonglong hid, const QString& prefix) {
    // Held in an optional so a throwing constructor can be caught. Its destructor commits when
    // ReadNote returns, after every table has been read.
    std::optional<NoteReadSnapshot> snapshot;
    try {
        snapshot.emplace(db);
    } catch (const DBError& e) {
        return Failed(e.Message());
    }
    const QString key = QString::number(hid);
    DBAlias* nakl = db->LoadQuery(
        QStringLiteral("SELECT * FROM NAKL WHERE (HID=%1) OR (PARENTID=%1) ORDER BY PARENTID, HID").arg(key),
        prefix + QStringLiteral("nakl"));
    if (!nakl) return Refused(db->LastError());
    NoteTableRead(NoteTable::Nakl);
    const QString keys = KeyList(nakl);
    // The query found no row: the note was deleted. Only the nakl alias exists yet, so only it is
    // freed.
    if (keys.isEmpty()) {
        db->FreeAlias(nakl);
        return Failed(kNoteGone);
    }
    QString error;
    // On failure every dataset under the prefix is closed, including those already loaded.
    if (!LoadItems(db, prefix, keys, &error) || !LoadViewRow(db, prefix, hid, &error)) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    nakl->First();
    return Done(prefix);
}

// Shared path for viewing and editing a stored note.
NoteLoadResult LoadNote(DBStreamer* db, qlonglong hid, NoteMode mode) {
    if (!db) return Failed(QStringLiteral("Нет соединения с БД."));
    const QString prefix = NotePrefix(mode, hid);
    // A "nakl" dataset under this prefix means the same note is already open in this mode on this
    // connection.
    if (db->FindAlias(prefix + QStringLiteral("nakl"))) return Refused(db_text::AliasInUse);
    const bool edit = mode == NoteMode::Edit;
    NoteLoadResult refusal;
    // The mark is taken before reading, so a second workstation asking to edit is refused before
    // anything is loaded.
    if (edit && !TakeEditMark(db, hid, &refusal)) return refusal;
    NoteLoadResult r = ReadNote(db, hid, prefix);
    QString error;
    if (r.status == NoteLoadResult::Done && edit && !KeepLoadedRows(db, prefix, &error)) {
        FreeNoteDatasets(db, prefix);
        r = Failed(error);
    }
    // Any failure after the mark was taken gives it up again, so a failed open does not leave the
    // note locked.
    if (r.status != NoteLoadResult::Done && edit) ReleaseEditMark(db, hid);
    return r;
}

// Negates the keys of a column: a copied row gets a temporary key and keeps its links (0 stays 0).
void NegateColumn(DBAlias* rows, const QString& name) {
    if (rows->FieldIndex(name) < 0) return;
    DBField* f = rows->FieldByName(name);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (f->IsNull() || f->AsInteger() == 0) continue;
        rows->Edit();
        f->SetValue(-f->AsInteger());
        rows->Post();
    }
    rows->First();
}

const QRegularExpression& ColumnName() {
    // A letter or underscore, then letters, digits or underscores; anything else is refused before
    // it reaches SQL.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

} // namespace

// For example, Edit with 15 gives "edit15_". FreeNoteDatasets relies on this shape to recognise
// edit prefixes.
QString NotePrefix(NoteMode mode, qlonglong number) {
    const char* word = "view";
    switch (mode) {
    case NoteMode::View:
        word = "view";
        break;
    case NoteMode::New:
        word = "new";
        break;
    case NoteMode::Edit:
        word = "edit";
        break;
    case NoteMode::Copy:
        word = "copy";
        break;
    }
    return QLatin1String(word) + QString::number(number) + QLatin1Char('_');
}

NoteLoadResult LoadNewNote(DBStreamer* db, NoteCounter& counter) {
    if (!db) return Failed(QStringLiteral("Нет соединения с БД."));
    // The counter advances only after "nakl" has loaded, so a refused attempt reuses the same
    // number.
    const QString prefix = NotePrefix(NoteMode::New, counter.Current());
    DBAlias* nakl =
        db->LoadQuery(QStringLiteral("SELECT * FROM NAKL WHERE (HID=0)"), prefix + QStringLiteral("nakl"));
    if (!nakl) return Refused(db->LastError());
    counter.Advance();
    QString error;
    if (!LoadEmptyItems(db, prefix, &error)) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    try {
        nakl->Append();
        // HID -1 with PARENTID 0 makes this row the main layer. -1 is also what NextTemporaryKey
        // gives for an empty dataset, so layers added later go below it.
        nakl->SetValue(QStringLiteral("HID"), -1);
        nakl->SetValue(QStringLiteral("DSPDOC"), 80);
        nakl->SetValue(QStringLiteral("DSPDOCN"), QStringLiteral("СМГС"));
        nakl->SetValue(QStringLiteral("SUNPN"), QStringLiteral("ИНН"));
        nakl->SetValue(QStringLiteral("RUNPN"), QStringLiteral("ИНН"));
        nakl->SetValue(QStringLiteral("SMGSDAT"), QDateTime::currentDateTime());
        for (const char* c : {"MNET", "TARA", "TOOLS", "MBRT", "PARENTID"})
            nakl->SetValue(QLatin1String(c), 0);
        nakl->SetValue(QStringLiteral("LANGID"), QStringLiteral("RUS"));
        nakl->Post();
    } catch (const DBError& e) {
        FreeNoteDatasets(db, prefix);
        return Failed(e.Message());
    }
    // The view row takes the same key -1 as the main row.
    if (!LoadViewRow(db, prefix, -1, &error) || !KeepLoadedRows(db, prefix, &error)) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    return Done(prefix);
}

NoteLoadResult LoadNoteForView(DBStreamer* db, qlonglong hid) {
    return LoadNote(db, hid, NoteMode::View);
}

NoteLoadResult LoadNoteForEdit(DBStreamer* db, qlonglong hid) {
    return LoadNote(db, hid, NoteMode::Edit);
}

bool LoadCopyGroups(DBStreamer* db, QVector<CopyGroup>* groups, QString* error) {
    // Cleared first, so the caller sees no groups on any failure.
    groups->clear();
    if (!db) {
        if (error) *error = QStringLiteral("Нет соединения с БД.");
        return false;
    }
    DBAlias* items =
        db->LoadQuery(QStringLiteral("SELECT * FROM NSI_COPY_ITEMS WHERE (DOCNAME='SMGS') ORDER BY HID"),
                      QStringLiteral("copy_items"));
    if (!items) {
        if (error) *error = db->LastError();
        return false;
    }
    DBField* name = items->FieldByName(QStringLiteral("GNAME"));
    DBField* fields = items->FieldByName(QStringLiteral("GFIELDS"));
    for (items->First(); !items->Eof(); items->Next())
        groups->push_back({name->AsString(), fields->AsString()});
    db->FreeAlias(items);
    return true;
}

bool CopyGroupTicked(const QString& fields, const QString& savedChoice) {
    // The whole fields string must appear as a comma-bounded run of the saved choice. With saved
    // "A,B,C", the fields "B,C" and "B" are ticked but "A,C" is not. An empty side never ticks.
    if (fields.isEmpty() || savedChoice.isEmpty()) return false;
    return (QLatin1Char(',') + savedChoice + QLatin1Char(','))
        .contains(QLatin1Char(',') + fields + QLatin1Char(','));
}

CopyChoice MakeCopyChoice(const QStringList& tickedFields) {
    CopyChoice choice;
    choice.text = tickedFields.join(QLatin1Char(','));
    for (const QString& list : tickedFields) {
        // Items starting with "::" are markers and all others are column names. Duplicates are
        // dropped without regard to case, while text keeps the ticked lists as given.
        for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString item = raw.trimmed();
            if (item.isEmpty()) continue;
            QStringList& target = item.startsWith(QLatin1String("::")) ? choice.markers : choice.columns;
            if (!target.contains(item, Qt::CaseInsensitive)) target << item;
        }
    }
    return choice;
}

NoteLoadResult LoadNoteCopy(DBStreamer* db, qlonglong hid, const CopyChoice& choice, NoteCounter& counter) {
    if (!db) return Failed(QStringLiteral("Нет соединения с БД."));
    // The chosen columns come from a directory the office maintains: only plain column names reach
    // the statement, each quoted.
    QStringList columns;
    // One bad name fails the whole copy before any query runs. HID, PARENTID and LANGID are
    // skipped because the statement always selects them.
    for (const QString& c : choice.columns) {
        if (!ColumnName().match(c).hasMatch()) return Failed(QStringLiteral("Недопустимое имя поля: ") + c);
        const QString upper = c.toUpper();
        if (upper == QLatin1String("HID") || upper == QLatin1String("PARENTID") ||
            upper == QLatin1String("LANGID"))
            continue;
        columns << DBStreamer::QuoteName(upper);
    }
    const int n = counter.Current();
    const QString prefix = NotePrefix(NoteMode::Copy, n);
    const QString baseName = QStringLiteral("base") + QString::number(n) + QStringLiteral("_nakl");
    const QString key = QString::number(hid);
    QString sql = QStringLiteral("SELECT HID, PARENTID, LANGID");
    if (!columns.isEmpty()) sql += QLatin1Char(',') + columns.join(QLatin1Char(','));
    sql += QStringLiteral(" FROM NAKL WHERE (HID=") + key + QLatin1Char(')');
    // The "::LANGS" marker also copies the further layers; without it only the main row is copied.
    if (choice.markers.contains(QStringLiteral("::LANGS"), Qt::CaseInsensitive))
        sql += QStringLiteral(" OR (PARENTID=") + key + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY PARENTID, HID");
    DBAlias* sample = db->LoadQuery(sql, baseName);
    DBAlias* nakl = sample ? db->LoadQuery(QStringLiteral("SELECT * FROM NAKL WHERE (HID=0)"),
                                           prefix + QStringLiteral("nakl"))
                           : nullptr;
    if (!sample || !nakl) {
        // The error is read before the aliases are freed.
        const QString error = db->LastError();
        db->FreeAlias(sample);
        db->FreeAlias(nakl);
        return Refused(error);
    }
    counter.Advance();
    QString error;
    try {
        // For each sampled row, a new row is posted with defaults and the cursor moved to it with
        // Last. It then takes the sample's current values through UpdateFrom. SMGSDAT is set again
        // afterwards so the copy carries today's date whatever the sample held.
        for (sample->First(); !sample->Eof(); sample->Next()) {
            nakl->Append();
            nakl->SetValue(QStringLiteral("DSPDOC"), 80);
            nakl->SetValue(QStringLiteral("DSPDOCN"), QStringLiteral("СМГС"));
            nakl->SetValue(QStringLiteral("SMGSDAT"), QDateTime::currentDateTime());
            for (const char* c : {"MNET", "TARA", "MBRT", "PARENTID"})
                nakl->SetValue(QLatin1String(c), 0);
            nakl->Post();
            nakl->Last();
            nakl->UpdateFrom(sample);
            nakl->Edit();
            nakl->SetValue(QStringLiteral("SMGSDAT"), QDateTime::currentDateTime());
            nakl->Post();
        }
    } catch (const DBError& e) {
        error = e.Message();
    }
    // The sample is needed no longer once its rows are copied.
    db->FreeAlias(sample);
    if (!error.isEmpty()) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    // The keys are still the source's positive keys at this point, so LoadItems reads the source
    // note's items.
    const QString keys = KeyList(nakl);
    if (keys.isEmpty()) {
        FreeNoteDatasets(db, prefix);
        return Failed(kNoteGone);
    }
    if (!LoadItems(db, prefix, keys, &error)) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    try {
        // Negation runs after the items are loaded, so NAKL in the items and HID in "nakl" turn
        // negative together and still match.
        NegateColumn(nakl, "HID");
        NegateColumn(nakl, "PARENTID");
        for (const NoteTableInfo* t : ItemTables()) {
            DBAlias* items = db->FindAlias(prefix + t->suffix);
            for (const char* c : {"HID", "NAKL", "PARENTID"})
                NegateColumn(items, c);
            for (const NoteLink& link : NoteLinks())
                if (link.from == t->id) NegateColumn(items, link.column);
            // A table whose copy marker was not chosen is emptied. With NoDeletedRows set during
            // DeleteAll, saving the copy will not try to delete the source's rows.
            if (!choice.markers.contains(t->copyMarker, Qt::CaseInsensitive)) {
                // Rows that were never in this note's database leave nothing to delete on save.
                items->NoDeletedRows = true;
                items->DeleteAll();
                items->NoDeletedRows = false;
            }
        }
    } catch (const DBError& e) {
        FreeNoteDatasets(db, prefix);
        return Failed(e.Message());
    }
    nakl->First();
    if (!LoadViewRow(db, prefix, -1, &error) || !KeepLoadedRows(db, prefix, &error)) {
        FreeNoteDatasets(db, prefix);
        return Failed(error);
    }
    return Done(prefix);
}

void FreeNoteDatasets(DBStreamer* db, const QString& prefix) {
    // An empty prefix would match every alias, so it is refused. The name match ignores case.
    if (!db || prefix.isEmpty()) return;
    bool had = false;
    for (const QString& name : db->AliasNames())
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            db->CloseAlias(name);
            had = true;
        }
    // A note opened for editing is no longer edited here once its datasets are gone.
    static const QRegularExpression edited(QStringLiteral("^edit(\\d+)_$"));
    // For example, "edit15_" gives 15. The mark is released only when some dataset was actually
    // closed and the connection is up.
    const QRegularExpressionMatch m = edited.match(prefix);
    if (had && m.hasMatch() && db->Connected()) ReleaseEditMark(db, m.captured(1).toLongLong());
}

bool TakeEditMark(DBStreamer* db, qlonglong hid, NoteLoadResult* refusal) {
    try {
        QString holder;
        // refusal must not be null. A mark held elsewhere names its holder in the refusal, while a
        // database error becomes Failed.
        if (TakeLease(db, EditMarkName(hid), &holder)) return true;
        refusal->status = NoteLoadResult::OpenElsewhere;
        refusal->error =
            QStringLiteral("Документ открыт для изменения на другом рабочем месте (%1).").arg(holder);
    } catch (const DBError& e) {
        refusal->status = NoteLoadResult::Failed;
        refusal->error = e.Message();
    }
    return false;
}

void ReleaseEditMark(DBStreamer* db, qlonglong hid) {
    try {
        // Errors are swallowed, so closing a note never fails because of its mark.
        ReleaseLease(db, EditMarkName(hid));
    } catch (const DBError&) {
    }
}

EditMarkState CheckEditMark(DBStreamer* db, qlonglong hid, QString* holder) {
    LeaseState state;
    // Only a read: on a connection found lost it runs once more on a new one.
    try {
        state = CheckLease(db, EditMarkName(hid), holder);
    } catch (const DBError&) {
        // Only a lost connection outside a transaction is retried, once. Any other error, and an
        // error on the retry, reach the caller.
        if (db->State() != DBState::Lost || db->InTransaction()) throw;
        state = CheckLease(db, EditMarkName(hid), holder);
    }
    switch (state) {
    case LeaseState::Held:
        return EditMarkState::Held;
    case LeaseState::Free:
        return EditMarkState::Free;
    case LeaseState::Elsewhere:
        break;
    }
    return EditMarkState::Elsewhere;
}

// Inside a caller's transaction no snapshot is started and db_ stays null, so the reads join that
// transaction and nothing is committed here.
NoteReadSnapshot::NoteReadSnapshot(DBStreamer* db) : db_(db->InTransaction() ? nullptr : db) {
    if (!db_) return;
    // The embedded server runs at repeatable read and nothing here changes it; a network server may
    // have been set otherwise.
    if (db_->IsNetwork()) db_->Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    db_->StartTransaction();
}

NoteReadSnapshot::~NoteReadSnapshot() {
    if (!db_) return;
    // If the commit of this read-only transaction throws, it is rolled back instead.
    try {
        db_->Commit();
    } catch (const DBError&) {
        db_->Rollback();
    }
}

void SetNoteReadHook(std::function<void(NoteTable)> hook) {
    ReadHook() = std::move(hook);
}

void NoteTableRead(NoteTable table) {
    // Does nothing until a hook is set.
    if (ReadHook()) ReadHook()(table);
}

} // namespace qm
