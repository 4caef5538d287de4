#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qm {

class DBAlias;
class TBoxView;
class TMDLang;

// The print parameters of one box part of a note ("Параметры печати графы"): font size and style,
// a shift of the box on the printed form in centimetres and its size in percent of the designed
// size. OK stores them in the note's row of the part in "nakl_prn" and shows font and size on the
// box at once; the caller recomposes the box when `Accepted`.
class TSmgsPrnParamForm : public QDialog {
    Q_OBJECT
public:
    TSmgsPrnParamForm(QWidget* owner, TBoxView* control, DBAlias* dataSet);
    ~TSmgsPrnParamForm() override;

    QString BoxName;
    bool Accepted = false;

    void BitBtn2Click(); // Ок
    void BitBtn3Click(); // Отмена

    QLineEdit* Edit1 = nullptr; // shift across
    QLineEdit* Edit2 = nullptr; // shift down
    QLineEdit* Edit3 = nullptr; // font size
    QLineEdit* Edit4 = nullptr; // width %
    QLineEdit* Edit5 = nullptr; // height %
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

private:
    QPointer<TBoxView> control_;
    QPointer<DBAlias> dataSet_;
    TMDLang* lang_ = nullptr;
};

} // namespace qm
