#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "NoteTables.h"

#include <functional>

namespace qm {

class DBStreamer;

// The modes an editor opens a note in, with the values the editor keeps.
enum class NoteMode { View = 0, New = 1, Edit = 3, Copy = 4 };

// The numbers of new notes and copies of one program run: the first new note is "new-1_", the
// second "new0_". The number goes up only once the first dataset of a note could be registered.
class NoteCounter {
public:
    int Current() const { return value_; }
    void Advance() { ++value_; }

private:
    int value_ = -1;
};

// The common beginning of the dataset names of one opened note: "new-1_", "edit42_", "copy0_".
QString NotePrefix(NoteMode mode, qlonglong number);

// What loading a note into its working datasets came to. AlreadyOpen: an editor holds the note
// (the caller says "Документ уже открыт!"); Failed: error holds the clerk's reason (the database's
// own message, or "Документ был удален, обновите список документов на форме."). On anything but
// Done nothing of the note stays registered.
// OpenElsewhere: another workstation has the note open for editing (error says so and names it);
// the caller offers to view it instead.
struct NoteLoadResult {
    enum Status { Done, AlreadyOpen, Failed, OpenElsewhere } status = Failed;
    QString error;
    QString prefix; // the note's dataset prefix when Done
};

// A new note: empty working datasets under "new" n "_" with the main row (key -1, layer RUS, an
// SMGS of kind 80, zero masses, created now) and "nakl_view" holding -1. Advances the counter once
// the main dataset is registered.
NoteLoadResult LoadNewNote(DBStreamer* db, NoteCounter& counter);
// The note hid with every layer and item, under "view" hid "_" or "edit" hid "_". Every table is
// read at one moment, so a note changed meanwhile is read whole as it was or as it is. Opening for
// editing marks the note as edited on this connection (the mark goes when the note's datasets are
// freed or the connection ends) and keeps a copy of the rows as loaded for the save to compare with.
NoteLoadResult LoadNoteForView(DBStreamer* db, qlonglong hid);
NoteLoadResult LoadNoteForEdit(DBStreamer* db, qlonglong hid);

// The mark that a note is edited at this workstation: a lease (Leases.h), seen on every node of a
// cluster, renewed while the program runs, gone with the note's datasets, within a minute of a
// crash, and at once when the holder's connection is seen to be gone. Taking it fails with the
// clerk's words (status OpenElsewhere) when another workstation holds it.
bool TakeEditMark(DBStreamer* db, qlonglong hid, NoteLoadResult* refusal);
void ReleaseEditMark(DBStreamer* db, qlonglong hid);
// Whether this workstation still holds the note's mark: after a lost connection another
// workstation may have taken it. Held, free (nobody has it), or held by another workstation (named
// in *holder).
enum class EditMarkState { Held, Free, Elsewhere };
EditMarkState CheckEditMark(DBStreamer* db, qlonglong hid, QString* holder);

// The reads of one note in one transaction at repeatable-read isolation, from construction to
// destruction: they all see the database as it was at the first of them, whatever another
// workstation deletes meanwhile (loading, printing and export read a note's tables one by one).
// Inside a caller's transaction the reads are the caller's. Raises DBError when it cannot start.
class NoteReadSnapshot {
public:
    explicit NoteReadSnapshot(DBStreamer* db);
    ~NoteReadSnapshot();
    NoteReadSnapshot(const NoteReadSnapshot&) = delete;
    NoteReadSnapshot& operator=(const NoteReadSnapshot&) = delete;

private:
    DBStreamer* db_;
};

// Called after each table of a note is read, with the table; tests change the note there from
// another connection. None by default.
void SetNoteReadHook(std::function<void(NoteTable)> hook);
// Every reader of a note's tables calls it after each table it reads.
void NoteTableRead(NoteTable table);

// One choosable group of the copy dialog: its caption and its list of NAKL columns and "::" markers.
struct CopyGroup {
    QString name;   // GNAME
    QString fields; // GFIELDS
};
// The groups of the copy dialog in their order; false with the reason when they cannot be read.
bool LoadCopyGroups(DBStreamer* db, QVector<CopyGroup>* groups, QString* error);
// Whether a group is ticked when the dialog opens with the choice text saved last time.
bool CopyGroupTicked(const QString& fields, const QString& savedChoice);

// What the clerk chose to copy: the choice text to keep in the settings, the NAKL columns and the
// markers ("::LANGS", "::VAG" ...), each once.
struct CopyChoice {
    QString text;
    QStringList columns;
    QStringList markers;
};
// The choice made of the GFIELDS of the ticked groups, in tree order.
CopyChoice MakeCopyChoice(const QStringList& tickedFields);

// A new note from the sample hid under "copy" n "_": the chosen columns of the main layer (of every
// layer with "::LANGS"), the item rows of the marked tables, all under temporary keys.
NoteLoadResult LoadNoteCopy(DBStreamer* db, qlonglong hid, const CopyChoice& choice, NoteCounter& counter);

// Frees every dataset whose name begins with the prefix (working, view and statement datasets).
void FreeNoteDatasets(DBStreamer* db, const QString& prefix);

} // namespace qm
