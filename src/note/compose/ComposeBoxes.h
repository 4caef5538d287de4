#pragma once

#include "ComposeContext.h"

#include <QString>

namespace qm {

// Composes the print-ready text of the boxes of a box list ("G1", "G15,G18"; the empty list means
// every box) into the view row "nakl_view" of the context's note, from all its language layers: the
// main layer first, then every further layer appended in the same box; the item boxes through the
// dispatcher; then the additional-sheet step for the boxes that can move there. A box not in the list
// keeps its text; a box in the list is rebuilt, never appended to.
//
// Needs "nakl", "nakl_view" and "nakl_gruz" under the prefix; without one of them, or without the
// note's main row, nothing happens and the result is false with no error. A failure of the datasets
// leaves the view row as it was before the step that failed and returns false with the reason.
bool ComposeBoxes(ComposeContext& context, const QString& boxList, QString* error = nullptr);

} // namespace qm
