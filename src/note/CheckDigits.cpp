/*
 * Computes the control digits of wagon numbers, container numbers and five-digit station and ETSNG
 * codes, and sorts typed text into empty, badly formed, wrong digit or correct. Each check strips
 * blanks and hyphens with CompactNumber, tests the shape, then compares the last character with
 * the digit computed from the characters before it. The Warning functions turn a result into a
 * Russian message. No state is kept between calls.
 */
#include "CheckDigits.h"

#include <cmath>

namespace qm {

namespace {

// An empty string counts as not all digits, so every check-digit function returns -1 for an empty
// body.
bool AllDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The value of a letter in a container number: A is 10 and the values skip 11, 22 and 33.
int LetterValue(QChar letter) {
    int value = 10;
    for (QChar c = QLatin1Char('A'); c < letter; c = QChar(c.unicode() + 1)) {
        ++value;
        if (value % 11 == 0) ++value;
    }
    return value;
}

bool IsLatinUpper(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Station and ETSNG codes share this rule: exactly six digits, the sixth being the control digit
// of the first five.
CheckResult EsrCode(const QString& text) {
    const QString code = CompactNumber(text);
    if (code.isEmpty()) return CheckResult::Empty;
    if (code.size() != 6 || !AllDigits(code)) return CheckResult::BadForm;
    return EsrCheckDigit(code.left(5)) == code.at(5).digitValue() ? CheckResult::Ok : CheckResult::BadDigit;
}

} // namespace

QString CompactNumber(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('-')) out += c;
    return out;
}

// Digits at even positions are doubled and a two-digit product counts as the sum of its digits.
// For the body "1234567" the sum is 2+2+6+4+1+6+5 = 26, so the digit is (10-6)%10 = 4. The length
// is not checked here.
int WagonCheckDigit(const QString& body) {
    if (!AllDigits(body)) return -1;
    int sum = 0;
    for (int i = 0; i < body.size(); ++i) {
        const int product = body.at(i).digitValue() * (i % 2 == 0 ? 2 : 1);
        sum += product / 10 + product % 10;
    }
    return (10 - sum % 10) % 10;
}

// Each value is weighted by 2 to the power of its position; a remainder of 10 after dividing by 11
// becomes 0. The category letter is not checked here; CheckContainerNumber does that.
int ContainerCheckDigit(const QString& body) {
    if (body.size() != 10) return -1;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = body.at(i);
        int value = 0;
        if (i < 4) {
            if (!IsLatinUpper(c)) return -1;
            value = LetterValue(c);
        } else {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
            value = c.digitValue();
        }
        sum += value << i;
    }
    return sum % 11 % 10;
}

// Weights 1 to 5 are tried first. A remainder of 10 means a second try with weights 3 to 7, and if
// that also gives 10 the digit is 0. For "12345" the first try gives 55 % 11 = 0.
int EsrCheckDigit(const QString& body) {
    if (body.size() != 5 || !AllDigits(body)) return -1;
    for (const int first : {1, 3}) {
        int sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += body.at(i).digitValue() * (first + i);
        const int rest = sum % 11;
        if (rest < 10) return rest;
    }
    return 0;
}

CheckResult CheckWagonNumber(const QString& text) {
    const QString number = CompactNumber(text);
    if (number.isEmpty()) return CheckResult::Empty;
    if ((number.size() != 8 && number.size() != 12) || !AllDigits(number)) return CheckResult::BadForm;
    return WagonCheckDigit(number.left(number.size() - 1)) == number.back().digitValue()
               ? CheckResult::Ok
               : CheckResult::BadDigit;
}

CheckResult CheckContainerNumber(const QString& text) {
    // toUpper lets lower-case owner letters pass, and CompactNumber joins a prefix and number
    // typed apart with a blank or hyphen.
    const QString number = CompactNumber(text).toUpper();
    if (number.isEmpty()) return CheckResult::Empty;
    if (number.size() != 11) return CheckResult::BadForm;
    for (int i = 0; i < 3; ++i)
        if (!IsLatinUpper(number.at(i))) return CheckResult::BadForm;
    const QChar category = number.at(3);
    if (category != QLatin1Char('U') && category != QLatin1Char('J') && category != QLatin1Char('Z'))
        return CheckResult::BadForm;
    if (!AllDigits(number.mid(4))) return CheckResult::BadForm;
    return ContainerCheckDigit(number.left(10)) == number.at(10).digitValue() ? CheckResult::Ok
                                                                              : CheckResult::BadDigit;
}

CheckResult CheckStationCode(const QString& text) {
    return EsrCode(text);
}

CheckResult CheckEtsngCode(const QString& text) {
    return EsrCode(text);
}

// A negative mass fails even when the sum agrees; differences below 0.0005 are taken as none.
bool MassesAddUp(double net, double packing, double devices, double gross) {
    if (net < 0 || packing < 0 || devices < 0 || gross < 0) return false;
    return std::fabs(net + packing + devices - gross) < 0.0005;
}

// Ok, Empty and any other result give an empty string, so there is nothing to show.
QString WagonNumberWarning(CheckResult result) {
    switch (result) {
    case CheckResult::BadForm:
        return QStringLiteral("Номер вагона: 8 цифр (или 12).");
    case CheckResult::BadDigit:
        return QStringLiteral("Контрольная цифра номера вагона не сходится.");
    default:
        return QString();
    }
}

QString ContainerNumberWarning(CheckResult result) {
    switch (result) {
    case CheckResult::BadForm:
        return QStringLiteral("Номер контейнера: три буквы владельца, U, J или Z и семь цифр.");
    case CheckResult::BadDigit:
        return QStringLiteral("Контрольная цифра номера контейнера не сходится.");
    default:
        return QString();
    }
}

QString StationCodeWarning(CheckResult result) {
    switch (result) {
    case CheckResult::BadForm:
        return QStringLiteral("Код станции: 6 цифр.");
    case CheckResult::BadDigit:
        return QStringLiteral("Контрольная цифра кода станции не сходится.");
    default:
        return QString();
    }
}

QString EtsngCodeWarning(CheckResult result) {
    switch (result) {
    case CheckResult::BadForm:
        return QStringLiteral("Код ЕТСНГ: 6 цифр.");
    case CheckResult::BadDigit:
        return QStringLiteral("Контрольная цифра кода ЕТСНГ не сходится.");
    default:
        return QString();
    }
}

QString MassBalanceWarning() {
    return QStringLiteral("Нетто, упаковка и приспособления не дают массу брутто.");
}

} // namespace qm
