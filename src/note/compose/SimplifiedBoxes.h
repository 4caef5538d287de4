#pragma once

#include "BoxTexts.h"

#include <QString>
#include <QStringList>

namespace qm {

class DBStreamer;

// Boxes 1, 4, 6, 23 and 24 can be kept as one free text instead of their structured parts (the sender's
// and recipient's address, bank and numbers; the border-station, payer and attached-document rows).
// The composition follows the data alone: box 1 prints SADDR in place of the address parts when it is
// present, and so on. These are the data rules of the switch; the editor adds the question and the
// controls.

// The boxes that can be simplified: 1, 4, 6, 23, 24.
bool CanSimplify(int box);
// The free-text column of a simplified box: SADDR, RADDR, GR_6, GR_23, GR_24 (empty for other boxes).
QString SimplifiedColumn(int box);
// Whether the box opens in its simplified form: its free text is present in the row shown.
bool StartsSimplified(int box, const RowTexts& row);
// The "nakl" columns cleared in every layer when box 1 or 4 becomes a free text (the tax-number label
// stays); empty for the other boxes.
QStringList StructuredColumns(int box);
// The item datasets (suffixes) emptied when box 6, 23 or 24 becomes a free text.
QStringList SimplifiedItemDatasets(int box);

// Clears what the box no longer shows after the user switched it: switched to the free text, the
// structured columns become null in every "nakl" row (boxes 1, 4) or every row of the item dataset and
// its view is deleted (boxes 6, 23, 24), the removed item rows being kept so that saving deletes them;
// switched back, the free-text column becomes null in every row. Filters in force stay in force.
// Returns false when "nakl" is missing (nothing changed).
bool ClearSwitchedBox(DBStreamer* db, const QString& prefix, int box, bool toFreeText);

} // namespace qm
