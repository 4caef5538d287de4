#include "ItemComposers.h"

#include "Statements.h"

namespace qm {

// The composers of the wagon, cargo, container, seal, border-station, carrier, payer and
// attached-document boxes, and the additional-sheet step.
void AddStandardComposers(ComposeDispatcher& dispatcher) {
    dispatcher.SetComposer(QStringLiteral("G6"), ComposeBorderStations);
    dispatcher.SetComposer(QStringLiteral("G7"), ComposeWagons);
    dispatcher.SetComposer(QStringLiteral("G15"), ComposeCargo);
    dispatcher.SetComposer(QStringLiteral("G15_3"), ComposeContainers);
    dispatcher.SetComposer(QStringLiteral("G19"), ComposeSeals);
    dispatcher.SetComposer(QStringLiteral("G22"), ComposeCarriers);
    dispatcher.SetComposer(QStringLiteral("G23"), ComposePayers);
    dispatcher.SetComposer(QStringLiteral("G24"), ComposeDocuments);
    dispatcher.SetSheetStep(ComposeAdditionalSheet);
}

} // namespace qm
