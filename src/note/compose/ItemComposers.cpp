#include "ItemComposers.h"

#include "ComposeBoxes.h"
#include "DBError.h"
#include "DBStreamer.h"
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

bool SetCoupled(ComposeContext& ctx, bool coupled, QString* error) {
    if (error) error->clear();
    DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    if (!nakl || nakl->RecordCount() == 0) return true;
    try {
        if (nakl->CurrentRow() < 0) nakl->First();
        nakl->SetValue(QStringLiteral("LINKTYPE"), coupled ? 1 : 0);
    } catch (const DBError& e) {
        if (nakl->Editing()) nakl->Cancel();
        if (error) *error = e.Message();
        return false;
    }
    return ComposeBoxes(ctx, QStringLiteral("G7,G19"), error);
}

} // namespace qm
