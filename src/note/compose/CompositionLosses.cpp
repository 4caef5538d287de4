#include "CompositionLosses.h"

#include <algorithm>

namespace qm {

void CompositionLosses::Clear(const QString& box) {
    losses_.erase(std::remove_if(losses_.begin(), losses_.end(),
                                 [&](const CompositionLoss& l) { return l.box == box; }),
                  losses_.end());
}

void CompositionLosses::Add(CompositionLoss loss) {
    losses_.append(std::move(loss));
}

const CompositionLoss* CompositionLosses::Of(const QString& box) const {
    for (const CompositionLoss& l : losses_)
        if (l.box == box) return &l;
    return nullptr;
}

QStringList CompositionLosses::Messages() const {
    QStringList messages;
    for (const CompositionLoss& l : losses_)
        messages << (l.where.isEmpty() ? l.what : l.what + ' ' + l.where);
    return messages;
}

} // namespace qm
