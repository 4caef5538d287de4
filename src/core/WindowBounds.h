#pragma once

#include <QList>
#include <QRect>

namespace qm {

// Where a window kept in the settings file may open: the saved bounds when they are plausible and
// lie on one of the screens, otherwise moved (and shrunk when needed) onto the screen they overlap
// most, or the first screen when they overlap none. Bounds narrower or lower than a usable window,
// or larger than any screen could show (a hand-edited 2147483647), give way to `designed`.
// `screens` are the screens' available areas, the primary one first; with none the saved bounds
// stand when plausible.
QRect FitWindowBounds(const QRect& saved, const QList<QRect>& screens, const QRect& designed);

} // namespace qm
