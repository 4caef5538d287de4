#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace qm {

namespace {

// Controls whose value the wheel steps; scroll bars scroll and keep the wheel.
bool StepsWithWheel(const QObject* o) {
    if (qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o)) return true;
    return qobject_cast<const QAbstractSlider*>(o) && !qobject_cast<const QScrollBar*>(o);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!StepsWithWheel(watched)) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish && w->focusPolicy() == Qt::WheelFocus) {
            w->setFocusPolicy(Qt::StrongFocus); // the wheel gives no focus
        } else if (event->type() == QEvent::Wheel && !TakesWheel(w)) {
            // Not taken here: the application hands the wheel on to the widgets behind, up to the
            // scroll area of the page.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

bool TakesWheel(const QWidget* w) {
    return !w || !StepsWithWheel(w) || w->hasFocus();
}

void InstallWheelGuard() {
    auto* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qm_wheel_guard");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* guard = new WheelGuard(app);
    guard->setObjectName(name);
    app->installEventFilter(guard);
}

} // namespace qm
