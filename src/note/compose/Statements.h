#pragma once

#include "ComposeContext.h"

#include <QString>
#include <QStringList>

namespace qm {

// The wagon statement "nakl_vedvag": one row per main wagon in PRIORITY order with every column of
// the wagon, its seals, its remarks of every layer and the note's totals. Needs "nakl", "nakl_vag"
// and "nakl_plomb"; made at the first run, rebuilt by every run.
void ComposeWagonStatement(ComposeContext& ctx, int layerCount = 0);
// The container statement "nakl_vedkont": one row per main container, ordered by the PRIORITY of the
// wagon that carries it (containers without a wagon last), then by key. Needs "nakl", "nakl_vag",
// "nakl_kont" and "nakl_plomb".
void ComposeContainerStatement(ComposeContext& ctx, int layerCount = 0);

// The additional-sheet step of one box ("G1", "G3" … "G64"): a box flagged in "nakl_prn" gets its row
// in "nakl_doplist" with its current text and shows "См. доп. лист."; a box without the flag loses
// its row. Needs "nakl", "nakl_view" and "nakl_prn".
void ComposeAdditionalSheet(ComposeContext& ctx, const QString& box);

// The title of a box on the additional sheet ("Графа 3. Заявления отправителя."); empty for a box
// that cannot move there.
QString SheetTitle(const QString& box);
// Box 19 and box 22 as the additional sheet lists them: every main seal ("2 x БЧ ЗПУ 123"), every
// main carrier with its layers' names and its section.
QString SheetSealLines(const ComposeContext& ctx);
QString SheetCarrierLines(const ComposeContext& ctx);

// The flag of a check box "CheckDOP_G4": "DOP_G4".
QString SheetFlagName(const QString& checkBoxName);
// The boxes flagged for the additional sheet in "nakl_prn" ("G4", "G22"), in box order: the editor
// ticks their check boxes when it opens the note.
QStringList SheetFlags(const ComposeContext& ctx);
// The check box of a box ticked or cleared: the flag row of "nakl_prn" made or removed (a removed
// row is kept so that saving deletes it), then the box composed again. False with the reason when
// the datasets fail; without "nakl_prn" nothing happens.
bool SetSheetFlag(ComposeContext& ctx, const QString& box, bool ticked, QString* error = nullptr);

} // namespace qm
