/*
 * Chooses where a window opens. The saved bounds are used when they are plausible, and otherwise
 * the designed ones. FitWindowBounds finds the screen that overlaps those bounds the most, and
 * Inside shrinks the bounds to fit that screen and moves them onto it.
 */
#include "WindowBounds.h"

#include <algorithm>
#include <cstdlib>

namespace qm {

namespace {

constexpr int kMinimumSide = 200;    // smaller is no usable window
constexpr int kLargestSide = 100000; // larger is no screen of this world

qint64 Area(const QRect& r) {
    return r.isValid() ? qint64(r.width()) * r.height() : 0;
}

bool Plausible(const QRect& r) {
    return r.width() >= kMinimumSide && r.height() >= kMinimumSide && r.width() <= kLargestSide &&
           r.height() <= kLargestSide && std::abs(qint64(r.x())) <= kLargestSide &&
           std::abs(qint64(r.y())) <= kLargestSide;
}

// Moves `r` into `screen`, shrinking it first when it is larger.
QRect Inside(QRect r, const QRect& screen) {
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    // right() is inclusive, hence the +1. Width was shrunk first, so the upper limit is never
    // below the lower one. On screen 0–1919, a window 800 wide at left 1500 moves to 1120.
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() - r.height() + 1));
    return r;
}

} // namespace

QRect FitWindowBounds(const QRect& saved, const QList<QRect>& screens, const QRect& designed) {
    QRect bounds = Plausible(saved) ? saved : designed;
    if (screens.isEmpty()) return bounds;
    // When no screen overlaps the bounds, the first screen is used.
    const QRect* best = &screens.first();
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 area = Area(bounds.intersected(screen));
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (bestArea == 0 && !Plausible(saved)) bounds = designed;
    return Inside(bounds, *best);
}

} // namespace qm
