/*
 * Checks number fields in three places. ReadFieldNumber turns text into a null, integer or double
 * value, or a message. The validator runs it on each keystroke, falling back to
 * MayBecomeTypedNumber to keep partial input. TakeNumberField runs it when the window takes the
 * field, warning through Prompts.
 */
#include "NumberField.h"

#include "ParseNumber.h"
#include "Prompts.h"

#include <QLineEdit>
#include <cmath>

namespace qm {

QString ReadFieldNumber(const QString& text, bool whole, QVariant* value) {
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return QString();
    }
    double d = 0;
    const bool number = ParseTypedNumber(text, &d) && std::isfinite(d);
    // A whole value must be finite, have no fraction and stay below 1e15 in magnitude, so the cast
    // to qlonglong keeps it exactly; 2.5 or 1e16 falls through to the message.
    if (whole && number && d == std::trunc(d) && std::abs(d) < 1e15) {
        *value = qlonglong(d);
        return QString();
    }
    if (!whole && number) {
        *value = d;
        return QString();
    }
    // The first line is fixed (and translated); the second names what was typed.
    const QString rule = whole ? QStringLiteral("Здесь пишется целое число, например 24 или 1 200.")
                               : QStringLiteral("Здесь пишется число, например 24 000,5 или 24000.5.");
    const QString what =
        whole ? QStringLiteral("«%1» — не целое число.") : QStringLiteral("«%1» — не число.");
    return rule + QLatin1Char('\n') + what.arg(text.trimmed());
}

void WarnFieldNumber(QWidget* owner, const QString& problem) {
    Prompts::Warn(owner, problem, QStringLiteral("Число набрано неверно"));
}

TypedNumberValidator::TypedNumberValidator(bool whole, QObject* parent) : QValidator(parent), whole_(whole) {}

QValidator::State TypedNumberValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    QVariant value;
    if (ReadFieldNumber(input, whole_, &value).isEmpty()) return Acceptable;
    return MayBecomeTypedNumber(input) ? Intermediate : Invalid;
}

void MakeNumberField(QLineEdit* edit, bool whole) {
    edit->setValidator(new TypedNumberValidator(whole, edit));
}

bool TakeNumberField(QLineEdit* edit, bool whole, double* value) {
    QVariant v;
    const QString problem = ReadFieldNumber(edit->text(), whole, &v);
    if (!problem.isEmpty()) {
        // The warning comes from the field's window; focus and selection go back to the field so
        // the clerk can retype at once.
        WarnFieldNumber(edit->window(), problem);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *value = v.isNull() ? 0 : v.toDouble();
    return true;
}

} // namespace qm
