#pragma once

#include "TItemDialog.h"

class QCheckBox;

namespace qm {

// "Груз": one cargo line in every layer: the GNG and ETSNG codes with their names, packages,
// counts, the four masses and the dangerous-goods data.
class TGruzEditForm : public TItemDialog {
    Q_OBJECT
public:
    TGruzEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable);

    // The dangerous-goods box: its value into the shown row, the danger fields (the packing group
    // among them) enabled with it, and cleared in every layer when the clerk clears it.
    void CheckBox1Click();
    // After a confirmed GNG choice: the ETSNG codes the correspondence table maps to it.
    void ChooseEtsngByGng();

    QCheckBox* CheckBox1 = nullptr; // "Опасный груз"

protected:
    void RefreshLayer() override;

private:
    void MassExit(const QString& column); // net, packing or devices left: the gross follows
    void MBRTexit();                      // the gross left: the net follows
    void PACKETExit();
    // The danger fields open exactly when the box is ticked; showing a layer changes no value.
    void EnableDangerFields();
    QList<QWidget*> danger_;
};

} // namespace qm
