#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qm {

// The tables a note is made of. NAKL holds one row per language layer: the main layer (PARENTID 0)
// and the further layers hanging under it. Every item table but NAKL_PRN_PARAM holds one row per
// item and layer: NAKL names the layer's row, PARENTID the item's row in the main layer (0 in the
// main layer itself). NAKL_PRN_PARAM holds the box print parameters of the whole note under its main
// row. This is the one place that lists them: loading, saving, deleting, the layer operations, the
// exchange file and the editor all read it.
enum class NoteTable { Nakl, Mar, Gruz, Vag, Kont, Plomb, Plat, Doc, PrilDoc, Sbor, Prov, Perevoz, PrnParam };

struct NoteTableInfo {
    NoteTable id;
    QString table;      // "NAKL_GRUZ"
    QString suffix;     // "nakl_gruz": the working dataset is the note's prefix followed by it
    QString view;       // the grid dataset of the items ("nakl_gruz_view"); empty when none
    QString copyMarker; // "::GRUZ": the marker of the copy dialog that keeps the table's rows
    bool perLayer;      // an item table with one row per layer, tied to its layer by NAKL
    bool byPriority;    // rows are read in the order the clerk gave them (PRIORITY) first
    // The columns that a new layer takes over from the main layer, comma separated.
    QString newLayerColumns;
};

// Every table of a note in the order it is read, written, deleted and exchanged: NAKL first, the
// tables whose keys others point at before those (wagons before containers, containers before seals).
const std::vector<NoteTableInfo>& NoteTables();
const NoteTableInfo& NoteTableOf(NoteTable table);
// The table whose name ("NAKL_GRUZ") or dataset suffix ("nakl_gruz") this is, any case; none when
// the name is not a note table.
const NoteTableInfo* FindNoteTable(const QString& tableOrSuffix);
// The item tables with one row per layer (all but NAKL and NAKL_PRN_PARAM), in table order.
std::vector<const NoteTableInfo*> PerLayerTables();

// A link from one item to another of the same layer: a container on a wagon, a seal on a wagon or on
// a container. The column holds the key of the target's row (0: no link).
struct NoteLink {
    NoteTable from;
    QString column;
    NoteTable to;
};
const std::vector<NoteLink>& NoteLinks();

// The columns of NAKL that the editor writes into every layer when the clerk leaves their control:
// the codes, numbers and addresses a box shows the same in every language.
const QStringList& EditorSharedColumns();

} // namespace qm
