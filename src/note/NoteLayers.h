#pragma once

#include "LayerNames.h"

#include <QString>
#include <QStringList>

namespace qm {

class DBAlias;
class DBStreamer;

// The language layers of a note held in its working datasets. The main layer is the "nakl" row with
// PARENTID 0; a further layer is a "nakl" row hanging under it, and every item of the note has one
// row per layer (NAKL: the layer's row; PARENTID: the item's main row). Nothing here touches the
// database: saving the note writes the changes, and removed rows stay among the datasets' removed
// rows so that the save deletes them.

// The item datasets of a note in the order layers are copied and removed.
const QStringList& LayerItemSuffixes();
// The columns a new layer takes over from the main layer ("HID,PARENTID,..."); empty when unknown.
QString LanguageNeutralColumns(const QString& suffix);
// Whether "nakl" and every item dataset of the note are registered.
bool LayerDatasetsPresent(DBStreamer* db, const QString& prefix);
// The key a new row of the dataset takes: one below its smallest key, and at most -1.
qlonglong NextTemporaryKey(DBAlias* dataSet);

// A new layer: a "nakl" row and a row for every main-layer item, each with the language-neutral
// columns of its main row and a temporary key; links between items (a container's wagon, a seal's
// wagon and container) point at the copies in the new layer. The key of the new "nakl" row; 0 when
// the note has no main row or a dataset is missing (then nothing changed).
qlonglong AddNoteLayer(DBStreamer* db, const QString& prefix, const QString& lang);
// The layer's "nakl" row and its rows in every item dataset go to the removed rows.
void RemoveNoteLayer(DBStreamer* db, const QString& prefix, qlonglong hid);
// The layer's code changes; false when no such layer.
bool RenameNoteLayer(DBStreamer* db, const QString& prefix, qlonglong hid, const QString& lang);

// Carries out a layer list (columns HID, LANGID; a new layer has HID 0) with its removed rows: removed
// layers go, new layers are made and take the names of the note's codes in their language from the
// directories (FillLayerNames), changed codes are written. False (nothing changed) when a working
// dataset is missing. `unnamed` gets the boxes of the new layers that stayed without a name.
bool ApplyLayerList(DBStreamer* db, const QString& prefix, DBAlias* list,
                    std::vector<UnnamedBox>* unnamed = nullptr);

// Why a layer list cannot be carried out, in the clerk's words (empty when it can): a layer without
// a code, a code given twice, or a code the directory of languages does not know. `code` gets the
// code at fault. Codes are matched without regard to case; a known code is rewritten in the
// directory's spelling. With the note's "nakl" given, a layer that keeps the code it has in the note
// is taken as it is, known or not (a note from elsewhere may carry a code the directory lacks).
QString CheckLayerList(DBStreamer* db, DBAlias* list, QString* code = nullptr, DBAlias* nakl = nullptr);

} // namespace qm
