#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace qm {

// A date picker with a check box in front: unchecked, its end of the range is open.
class TDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);
    bool Checked() const;
    void SetChecked(bool checked);
    QDate Date() const;
    void SetDate(const QDate& date);
    QCheckBox* CheckBox() const { return check_; }
    QDateEdit* Editor() const { return edit_; }

signals:
    void Changed();

private:
    QCheckBox* check_;
    QDateEdit* edit_;
};

} // namespace qm
