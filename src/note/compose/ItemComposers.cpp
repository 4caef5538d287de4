#include "ComposeContext.h"

namespace qm {

// The composers of the wagon, cargo, container, seal, border-station, carrier, payer and
// attached-document boxes and the additional-sheet step register here as they come; until then those
// boxes keep their columns empty.
void AddStandardComposers(ComposeDispatcher& dispatcher) {
    Q_UNUSED(dispatcher);
}

} // namespace qm
