#pragma once

#include "TItemDialog.h"

namespace qm {

// "Контейнер": one container in every layer: number, the wagon that carries it, ownership,
// administration, size type, length, capacity, the statement's cargo text, places and masses.
// The wagon list is a copy of the note's wagon rows of every layer (HID, NAKL, NWAG, PARENTID).
class TKontEditForm : public TItemDialog {
    Q_OBJECT
public:
    TKontEditForm(QWidget* owner, DBAlias* wagons, DBAlias* item, DBStreamer* db, int editable);

    // The wagon picked in the lookup (none: its HID null) into every layer of the container.
    void ApplyWag();
    DBLookupComboBox* DBLookupComboBox1 = nullptr; // "Вагон"

protected:
    void RefreshLayer() override;

private:
    DBAlias* wagons_;
};

} // namespace qm
