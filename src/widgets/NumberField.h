#pragma once

#include <QString>
#include <QValidator>
#include <QVariant>

class QLineEdit;
class QWidget;

namespace qm {

// Fields that take a number (masses, places, counts, sizes) take it as a clerk writes it:
// "24 000,5", "24000.5", "24 000". A keystroke that cannot make a number is refused as it is
// typed; a text that is not a number when the field is left is refused with a word to the clerk.

// Reads the text of a number field: an empty text gives a null value, a number its value (an
// integer when `whole`). Returns the clerk's words for what is wrong, empty when all is well.
QString ReadFieldNumber(const QString& text, bool whole, QVariant* value);

// Tells the clerk (a warning from `owner`) what ReadFieldNumber found wrong.
void WarnFieldNumber(QWidget* owner, const QString& problem);

// Lets through the keystrokes that may still make a number.
class TypedNumberValidator : public QValidator {
    Q_OBJECT
public:
    TypedNumberValidator(bool whole, QObject* parent);
    bool Whole() const { return whole_; }
    State validate(QString& input, int& pos) const override;

private:
    bool whole_;
};

// Makes a line edit a number field (its keystrokes checked).
void MakeNumberField(QLineEdit* edit, bool whole);
// Reads an unbound number field when its window takes it: false, with the warning given and the
// field focused, when its text is not a number.
bool TakeNumberField(QLineEdit* edit, bool whole, double* value);

} // namespace qm
