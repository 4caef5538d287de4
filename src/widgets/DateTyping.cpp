/*
 * Filters key presses on a date field. A digit typed over an empty or wholly selected date resets
 * the field to 1 January 2000, runs Starting and selects the first section. It then records the
 * section the digit landed in. A separator right after a digit is swallowed when the section has
 * already moved on by itself.
 */
#include "DateTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace qm {

DateTyping::DateTyping(QDateTimeEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

bool WholeDateSelected(const QDateTimeEdit* edit) {
    const auto* line = edit->findChild<QLineEdit*>();
    return line && line->hasSelectedText() && line->selectedText() == line->text();
}

bool DateTyping::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the field handle the key as usual; read-only fields and other events
    // are never touched.
    if (watched != edit_ || event->type() != QEvent::KeyPress || edit_->isReadOnly()) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const bool digit = text.size() == 1 && text[0].isDigit();
    const bool separator = text.size() == 1 && QStringLiteral(".,/-: ").contains(text[0]);
    // Read before clearing, so any key other than a digit breaks the digit-then-separator pairing.
    const bool followsDigit = afterDigit_;
    afterDigit_ = false;
    if (digit) {
        if ((Empty && Empty()) || WholeDateSelected(edit_)) {
            edit_->setDate(QDate(2000, 1, 1));
            if (Starting) Starting();
            edit_->setCurrentSectionIndex(0);
            edit_->setSelectedSection(edit_->sectionAt(0));
        }
        afterDigit_ = true;
        sectionAtDigit_ = edit_->currentSectionIndex();
        return false;
    }
    // The part just typed moved the field on by itself: the separator is already behind.
    return separator && followsDigit && edit_->currentSectionIndex() != sectionAtDigit_;
}

} // namespace qm
