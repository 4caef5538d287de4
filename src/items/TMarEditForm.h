#pragma once

#include "TItemDialog.h"

namespace qm {

// "Пограничные станции (выходная - входная)": one border crossing, the exit station (upper panel)
// and the entry station (lower panel), each its own item in every layer. Unlike the other item
// dialogs this one shows a layer by filtering both datasets to it.
class TMarEditForm : public TItemDialog {
    Q_OBJECT
public:
    TMarEditForm(QWidget* owner, DBAlias* entry, DBAlias* exit, DBStreamer* db, int editable);

    DBAlias* Entry() const { return entry_; }
    DBAlias* Exit() const { return Item(); }

protected:
    bool ShowLayer(const QString& code) override;

private:
    void Panel(DBAlias* data, const QString& suffix, int firstButton);
    DBAlias* entry_;
};

} // namespace qm
