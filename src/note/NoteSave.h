#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qm {

class DBAlias;
class DBStreamer;
class NoteDatasets;

// What saving a note came to. Saved: every working dataset is in the database and carries the
// database's keys. Failed: nothing of this save stays in the database and the working and view
// datasets are as they were before it (error holds the database's reason, for the log). NoteDeleted:
// the note was deleted elsewhere since it was opened; nothing was written. Conflict: rows this clerk
// changed were changed or deleted elsewhere since the note was loaded (conflicts says which); nothing
// was written and the datasets are as they were.
struct NoteConflict {
    QString table;  // "NAKL_VAG"
    QString column; // the column both changed; "" for the whole row
    qlonglong hid = 0;
    bool deleted = false; // the row is gone from the database
};

struct NoteSaveResult {
    enum Status { Saved, Failed, NoteDeleted, Conflict } status = Failed;
    QString error;
    QVector<NoteConflict> conflicts;
    qlonglong hid = 0;     // the note's key (its main row) after a save
    QString table;         // the table being written when the save failed ("NAKL_KONT"), "" before any
    QString column;        // the column the database named in its reason, "" when it named none
    unsigned int code = 0; // the server's error code when the save failed
};

// The column a database message names ("Data too long for column 'PRIN' at row 1", "… for column
// `db`.`NAKL_GRUZ`.`MNET` …"); "" when it names none.
QString ColumnNamedIn(const QString& message);

// The clerk's words for a result.
QString SaveMessage(const NoteSaveResult& result);

// The write tables an import of many new notes keeps open from one note to the next: a note whose
// rows are all new writes into the table the note before it wrote into instead of reading the table
// again. The tables are freed with the object.
class NoteWriteTables {
public:
    explicit NoteWriteTables(DBStreamer* db) : db_(db) {}
    ~NoteWriteTables();
    DBAlias* Find(const QString& table) const { return tables_.value(table); }
    void Keep(const QString& table, DBAlias* alias) { tables_.insert(table, alias); }
    NoteWriteTables(const NoteWriteTables&) = delete;
    NoteWriteTables& operator=(const NoteWriteTables&) = delete;

private:
    DBStreamer* db_;
    QHash<QString, DBAlias*> tables_;
};

// How a save runs inside a caller's work. wholeTransaction: the caller holds a transaction that it
// rolls back whole when any save fails, so the save sets no savepoint of its own (outside a
// transaction the save still takes its own). tables: write tables kept between saves. overwrite:
// the clerk chose to write over what others changed meanwhile: the conflicting columns get this
// clerk's values and rows deleted elsewhere that this save needs are put back under their keys.
struct SaveNoteOptions {
    bool wholeTransaction = false;
    NoteWriteTables* tables = nullptr;
    bool overwrite = false;
};

// Keeps a copy of the note's working datasets as they are now (loaded, or just saved) beside them,
// under the prefix followed by "loaded_" and the table's suffix. A save of a note with such a copy
// writes only what changed since, and finds what others changed meanwhile by comparing the
// database's rows with it. False with the reason when a copy cannot be made.
bool KeepLoadedRows(DBStreamer* db, const QString& prefix, QString* error = nullptr);

// Writes the working datasets of the note under the prefix into the note tables, table by table in
// one transaction: removed rows are deleted, rows with a key overwritten (only the columns changed
// since the loaded copy, when the note keeps one), new rows inserted, and every
// new key is carried into the rows and view rows that point at it. The editor suspends its controls
// around the call.
NoteSaveResult SaveNote(DBStreamer* db, const QString& prefix, const SaveNoteOptions& options = {});
// The same for an opened note, which then tells its listeners that it was saved.
NoteSaveResult SaveNote(const NoteDatasets& note, const SaveNoteOptions& options = {});

// What a save of the note under the prefix would write, as one value: every row of every working
// dataset and the keys of the rows removed from them. Two equal values mean nothing changed between.
QByteArray WorkingState(DBStreamer* db, const QString& prefix);

// The rows of a note table a save writes into: the rows whose keys the working dataset holds (or
// held, among its removed rows), as a live dataset under the alias; none with LastError when the table
// cannot be read.
DBAlias* OpenWriteTable(DBStreamer* db, const QString& table, const QString& alias, DBAlias* working);

// Writes one working dataset into its table: deletes its removed rows that have a key (and clears
// that key, so a later save does not delete again), overwrites the rows with a key, inserts the rows
// without one and gives them the database's key, and points the layer rows of a new root row at the
// root's new key. With changed, a row with a key listed there writes only the columns listed for it
// (none: the row is not written); a row not listed is written whole. Raises nothing: false with the
// reason on the first failure (the caller rolls back).
bool WriteBack(DBAlias* table, DBAlias* working, QString* error = nullptr,
               const QHash<qlonglong, QStringList>* changed = nullptr);

} // namespace qm
