#pragma once

#include "NoteTables.h"

#include <QString>
#include <functional>

namespace qm {

class DBAlias;
class DBStreamer;

// The datasets of one opened note: every dataset registered under the note's prefix ("edit42_nakl",
// "edit42_nakl_gruz_view" …). The handle gives them by table and frees them all when it goes, and
// tells whoever listens (the main window's list) that the note was saved.
class NoteDatasets {
public:
    NoteDatasets(DBStreamer* db, const QString& prefix) : db_(db), prefix_(prefix) {}
    ~NoteDatasets() { Free(); }
    NoteDatasets(const NoteDatasets&) = delete;
    NoteDatasets& operator=(const NoteDatasets&) = delete;

    DBStreamer* Db() const { return db_; }
    const QString& Prefix() const { return prefix_; }

    // The working dataset of a table ("nakl_gruz"), its grid dataset ("nakl_gruz_view"), or any
    // dataset of the note by its suffix; none when not registered.
    DBAlias* Working(NoteTable table) const;
    DBAlias* View(NoteTable table) const;
    DBAlias* Dataset(const QString& suffix) const;

    // Frees every dataset of the note now (the handle is empty afterwards).
    void Free();
    // Lets the datasets go without freeing them (their connection is gone).
    void Forget() {
        prefix_.clear();
        markedNote_ = 0;
    }

    // A new note, once saved, is marked as edited here like a note opened for editing: the handle
    // lets the mark go with the datasets.
    void HoldEditMark(qlonglong hid) { markedNote_ = hid; }
    qlonglong MarkedNote() const { return markedNote_; }

    using SavedHandler = std::function<void(const NoteDatasets& note, qlonglong hid)>;
    void SetSavedHandler(SavedHandler handler) { saved_ = std::move(handler); }
    // Called after every save that succeeded, with the key of the note's main row.
    void TellSaved(qlonglong hid) const {
        if (saved_) saved_(*this, hid);
    }

private:
    DBStreamer* db_;
    QString prefix_;
    qlonglong markedNote_ = 0;
    SavedHandler saved_;
};

} // namespace qm
