#include "TDatePicker.h"

#include "DateTyping.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace qm {

TDatePicker::TDatePicker(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    check_ = new QCheckBox(this);
    edit_ = new QDateEdit(this);
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    new DateTyping(edit_); // a date typed over the shown one replaces it
    row->addWidget(check_);
    row->addWidget(edit_);
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        edit_->setEnabled(on);
        emit Changed();
    });
    connect(edit_, &QDateEdit::dateChanged, this, &TDatePicker::Changed);
}

bool TDatePicker::Checked() const {
    return check_->isChecked();
}

void TDatePicker::SetChecked(bool checked) {
    check_->setChecked(checked);
    edit_->setEnabled(checked);
}

QDate TDatePicker::Date() const {
    return edit_->date();
}

void TDatePicker::SetDate(const QDate& date) {
    edit_->setDate(date);
}

} // namespace qm
