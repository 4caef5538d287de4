#pragma once

#include <QObject>
#include <functional>

class QDateTimeEdit;

namespace qm {

// A date typed over the whole shown date replaces it: typing starts a new date at its first part
// (from 1 January of a leap year, so no day typed first is cut to fit the month shown before), and
// a separator typed after a part the field completed by itself is not taken as a jump over the
// next part. "20.06.2027" typed over "05.06.2027" gives 20.06.2027. Installed on a date field,
// owned by it.
class DateTyping : public QObject {
public:
    explicit DateTyping(QDateTimeEdit* edit);
    // Whether the field shows no date (a digit then starts a new one too); none: never.
    std::function<bool()> Empty;
    // Runs when a new date is begun, before the first digit goes in.
    std::function<void()> Starting;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateTimeEdit* edit_;
    bool afterDigit_ = false;
    int sectionAtDigit_ = -1;
};

// Whether the whole text of a date field is selected.
bool WholeDateSelected(const QDateTimeEdit* edit);

} // namespace qm
