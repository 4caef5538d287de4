#pragma once

#include <QString>
#include <QStringList>

namespace qm {

class DBAlias;
class DBStreamer;

// What the fill operations take from a confirmed choice in the selection dialog: the offered
// rows (their current row is the chosen one), the codes of the ticked language boxes in box
// order, and whether "Очистить все слои и заполнить выбранные" is ticked. A linked directory is
// opened under `dataSetName` followed by its table name.
struct NsiFillChoice {
    DBAlias* rows = nullptr;
    QStringList ticked;
    bool clearLayers = true;
    DBStreamer* db = nullptr;
    QString dataSetName;
};

// Fill an item dataset (every language layer of one item, each row with its LANGID) from the chosen
// row. Targets and sources are ";"-lists of equal length; a column missing on either side is
// skipped. Each keeps the item's filter and current row, holds its controls back meanwhile, and
// does nothing without the item, without a chosen row, with an empty list or with no ticked box.
//
// Language-neutral values (codes) into every row of the item.
void FillCommon(const NsiFillChoice& choice, DBAlias* item, const QString& targets, const QString& sources);
// Each ticked language's column (base "_" code) of the chosen row into the rows of that layer; with
// clearLayers every target is emptied first in every row.
void FillLayers(const NsiFillChoice& choice, DBAlias* item, const QString& targets, const QString& bases);
// The names of one directory row in one language: each base's column for `code` (base "_" code) of
// the current row of `rows` into its target in the rows of `item` the filter expression `where`
// picks. A column missing on either side is skipped. The targets that got a name that is not empty.
QStringList FillNamesWhere(DBAlias* rows, DBAlias* item, const QString& where, const QStringList& targets,
                           const QStringList& bases, const QString& code);
// The same from the row of `linkedTable` whose `linkedKey` equals the chosen row's `rowKey`; null
// into the layer rows when there is no such row.
void FillLayersFromLinked(const NsiFillChoice& choice, DBAlias* item, const QString& targets,
                          const QString& bases, const QString& linkedTable, const QString& linkedKey,
                          const QString& rowKey);

} // namespace qm
