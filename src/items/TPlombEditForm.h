#pragma once

#include "TItemDialog.h"

namespace qm {

// "Пломбы": one group of seals in every layer: count, type, marks, where and when they were put on,
// and the wagon or the container that carries them (never both). The container list and the wagon
// list are copies of the note's rows of every layer.
class TPlombEditForm : public TItemDialog {
    Q_OBJECT
public:
    TPlombEditForm(QWidget* owner, DBAlias* containers, DBAlias* wagons, DBAlias* item, DBStreamer* db,
                   int editable);

    void DBLookupComboBox1Click();                 // the wagon picked
    void DBLookupComboBox2Click();                 // the container picked
    DBLookupComboBox* DBLookupComboBox1 = nullptr; // "Вагон"
    DBLookupComboBox* DBLookupComboBox2 = nullptr; // "Контейнер"

protected:
    void RefreshLayer() override;

private:
    DBAlias* containers_;
    DBAlias* wagons_;
};

} // namespace qm
