#pragma once

#include "TItemDialog.h"

namespace qm {

// "Плательщик": who pays the carriage charges to which carrier, under which code, how, and under
// which contract date.
class TPlatEditForm : public TItemDialog {
    Q_OBJECT
public:
    TPlatEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable);
};

// "Перевозчик": a carrier of the route and the stretch it carries, from one station to another.
class TPerEditForm : public TItemDialog {
    Q_OBJECT
public:
    TPerEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable);
};

// "Документ": a document the sender attaches: code, name, number and date, copies.
class TPrilDocEditForm : public TItemDialog {
    Q_OBJECT
public:
    TPrilDocEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable);
};

// The carriers with their country's Russian name, as the payer and carrier dialogs offer them.
NsiChoice CarrierChoice();

} // namespace qm
