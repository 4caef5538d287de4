#pragma once

#include <QString>

namespace qm {

// The checks a clerk expects of the numbers typed into a note: the control digit of a wagon
// number, of a container number, of a station code and of an ETSNG cargo code, and the masses of a
// cargo line. They only say what is wrong; the fields keep what was typed (an office sometimes
// must write what stands on the wagon).
enum class CheckResult {
    Ok,       // well formed, the control digit agrees
    Empty,    // nothing typed: nothing to say
    BadForm,  // not the shape of such a number
    BadDigit, // the shape is right, the control digit is not
};

// Blanks and hyphens are left out before a number is checked ("21-81-2471217-3").
QString CompactNumber(const QString& text);

// The control digit (0-9) that the numbers end with, or -1 when `body` is not all digits / letters
// of the right kind.
int WagonCheckDigit(const QString& body);     // the digits before the control digit (7 or 11)
int ContainerCheckDigit(const QString& body); // owner code, category letter and six digits (10)
int EsrCheckDigit(const QString& body);       // the five digits of a station or ETSNG code

// Wagon numbers: 8 digits, or the 12-digit international form.
CheckResult CheckWagonNumber(const QString& text);
// Container numbers (ISO 6346): three owner letters, the category U, J or Z, six digits and the
// control digit; the owner prefix and the number may be typed in two fields, joined here.
CheckResult CheckContainerNumber(const QString& text);
// Station codes of the 1520 mm railways (ESR): five digits and the control digit.
CheckResult CheckStationCode(const QString& text);
// ETSNG cargo codes: six digits by the same rule as station codes.
CheckResult CheckEtsngCode(const QString& text);
// A cargo line: net + packing + devices = gross, none of them below zero (a difference below half a
// gram is taken as none).
bool MassesAddUp(double net, double packing, double devices, double gross);

// The warning for a result, in Russian (empty for Ok and Empty); windows translate it.
QString WagonNumberWarning(CheckResult result);
QString ContainerNumberWarning(CheckResult result);
QString StationCodeWarning(CheckResult result);
QString EtsngCodeWarning(CheckResult result);
QString MassBalanceWarning();

} // namespace qm
