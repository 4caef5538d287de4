#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qm::test {

// One notch of the mouse wheel towards the clerk over the middle of `w`, delivered as the window
// system delivers it: the application hands it on from `w` to the widgets behind until one takes it.
inline void TurnWheel(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(w, &event);
}

} // namespace qm::test
