#pragma once

#include "TItemDialog.h"

class QLineEdit;

namespace qm {

// "Вагон": one wagon in every layer: number and order, ownership, administration, owner, kind,
// capacity, axles, places, masses, tank data, refrigerator section and the out-of-gauge code.
class TVagEditForm : public TItemDialog {
    Q_OBJECT
public:
    TVagEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable);

    // The out-of-gauge code as typed ("Н1203") into the four degrees of every layer.
    void Edit1Exit();

    QLineEdit* Edit1 = nullptr; // "Негабаритность"

protected:
    void RefreshLayer() override;

private:
};

} // namespace qm
