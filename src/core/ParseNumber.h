#pragma once

#include <QStringView>
#include <string_view>

namespace qm {

// Reads a number the way people type it: blanks around are ignored, the decimal separator is "," or
// "." (one of them, once), a sign and an exponent ("1,5e3") are allowed. Thousands separators and
// anything else make the text not a number. Returns false, leaving *value untouched, when the text
// is not a number.
bool ParseNumber(QStringView text, double* value);
// The same over UTF-8 or Latin-1 bytes (cells as the database gives them).
bool ParseNumber(std::string_view text, double* value);

// A number as a clerk types it into a field: "24 000,5", "24000.5", "24 000", "-5". Besides what
// ParseNumber reads, the whole part may be grouped by thousands with blanks (ordinary or no-break
// ones); an exponent is not a clerk's number. Returns false, leaving *value untouched, otherwise.
bool ParseTypedNumber(QStringView text, double* value);
// Whether a text may still become such a number as more is typed: it holds only digits, blanks,
// one sign and the separators.
bool MayBecomeTypedNumber(QStringView text);

} // namespace qm
