#pragma once

#include "ComposeContext.h"

namespace qm {

// The composers of the item boxes. Each needs its datasets under the context's prefix ("nakl",
// "nakl_view", the item dataset and its item view) and does nothing without them; each writes its
// columns of the view row in one edit, refills its item view dataset when that has no display
// columns yet, decides its attachment page and records in the context's losses what it could not
// put on the form. They are called by ComposeBoxes through the dispatcher.

// Boxes 7 to 12 and "СЦЕП" above them; the wagon statement page.
void ComposeWagons(ComposeContext& ctx, int layerCount);
// Boxes 15 to 18, the cargo list "nakl_vedgruz" and the cargo information at the foot of box 15.
void ComposeCargo(ComposeContext& ctx, int layerCount);
// The container line of box 15; the container statement page.
void ComposeContainers(ComposeContext& ctx, int layerCount);
// Box 19.
void ComposeSeals(ComposeContext& ctx, int layerCount);
// Box 6, box 22 (with G22_1_0), box 23, box 24.
void ComposeBorderStations(ComposeContext& ctx, int layerCount);
void ComposeCarriers(ComposeContext& ctx, int layerCount);
void ComposePayers(ComposeContext& ctx, int layerCount);
void ComposeDocuments(ComposeContext& ctx, int layerCount);

// The check box "СЦЕП" ticked or cleared: LINKTYPE of the "nakl" row shown becomes 1 or 0, then boxes
// 7 and 19 are composed again (the editor copies the shared column into every layer when the check
// box loses the focus). False with the reason when the datasets fail; without "nakl" nothing happens.
bool SetCoupled(ComposeContext& ctx, bool coupled, QString* error = nullptr);

// The texts of the box markers.
extern const QString kStatementMarker; // "Смотри прилагаемую ведомость."
extern const QString kCargoListMarker; // "Перечень грузов прилагается."
extern const QString kSheetMarker;     // "См. доп. лист."

} // namespace qm
