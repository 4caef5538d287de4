/*
 * Finds the note's datasets by prefix and frees them together with the edit mark. An empty prefix,
 * as Free or Forget leaves it, makes every lookup return none.
 */
#include "NoteDatasets.h"

#include "DBStreamer.h"
#include "NoteLoad.h"

namespace qm {

DBAlias* NoteDatasets::Working(NoteTable table) const {
    return Dataset(NoteTableOf(table).suffix);
}

DBAlias* NoteDatasets::View(NoteTable table) const {
    const QString& view = NoteTableOf(table).view;
    return view.isEmpty() ? nullptr : Dataset(view);
}

DBAlias* NoteDatasets::Dataset(const QString& suffix) const {
    return db_ && !prefix_.isEmpty() ? db_->FindAlias(prefix_ + suffix) : nullptr;
}

void NoteDatasets::Free() {
    FreeNoteDatasets(db_, prefix_);
    // The mark is released only while the connection is up.
    if (markedNote_ > 0 && db_ && db_->Connected()) ReleaseEditMark(db_, markedNote_);
    markedNote_ = 0;
    prefix_.clear();
}

} // namespace qm
