// The border crossings of a note: each crossing is an exit and an entry station in every layer.
#include "ItemCommands.h"
#include "Prompts.h"
#include "TMarEditForm.h"
#include "TSmgsEditForm.h"

#include <algorithm>
#include <memory>

namespace qm {

using namespace itemcmd;

// A border crossing is two items, the exit station (TYPE 1) and the entry station (TYPE 2), each
// with its rows in every layer; the grid shows one row per crossing.
void TSmgsEditForm::NewCrossing() {
    // Creates and edits the border crossings kept in the "nakl_mar" working dataset. A crossing is
    // two item chains, the exit (TYPE 1) and the entry (TYPE 2). Each chain has a main row with
    // PARENTID 0 and rows for the other layers that point to it, and the "nakl_mar_view" grid rows
    // carry the exit and entry texts side by side. Both commands copy the chains into temporary
    // datasets and run TMarEditForm over them. Only on confirmation do they write back, then
    // recompose box 6 and return focus to the crossing grid.
    DBAlias* nakl = Alias("nakl");
    DBAlias* working = Alias("nakl_mar");
    if (mode_ == View || !nakl || !working || !db_) return FocusItemGrid(Mar);
    DBAlias* view = Alias("nakl_mar_view");
    // p is one above the highest PRIORITY so far. If priorities 1 to 4 exist, the new exit gets 5
    // and the entry gets 6.
    qlonglong p = 1;
    for (int i = 0; i < working->RecordCount(); ++i)
        p = std::max(p, keyAt(working, i, "PRIORITY") + 1);
    // Each temporary is a copy of the working dataset narrowed by HID=0, and it receives the new
    // rows below.
    Temporary exits(db_, itemDataset(working, prefix_ + "_item1", QStringLiteral("HID=0")));
    Temporary entries(db_, itemDataset(working, prefix_ + "_item2", QStringLiteral("HID=0")));
    if (!exits.get() || !entries.get()) return FocusItemGrid(Mar);
    // Each note row is one layer, and each layer gets one exit row and one entry row. HID stays 0
    // until the keys are handed out on confirmation.
    for (int i = 0; i < nakl->RecordCount(); ++i)
        for (DBAlias* it : {exits.get(), entries.get()}) {
            const bool exit = it == exits.get();
            it->Append();
            it->SetValue(QStringLiteral("HID"), 0);
            it->SetValue(QStringLiteral("NAKL"), keyAt(nakl, i));
            it->SetValue(QStringLiteral("PARENTID"), 0);
            it->SetValue(QStringLiteral("LANGID"), cell(nakl, i, "LANGID"));
            it->SetValue(QStringLiteral("TYPE"), exit ? 1 : 2);
            it->SetValue(QStringLiteral("PRIORITY"), exit ? p : p + 1);
            it->Post();
        }
    const QVariant lang = cell(nakl, nakl->CurrentRow(), "LANGID");
    // The dialog opens on the layer of the note's current row.
    positionOnLayer(exits.get(), lang);
    positionOnLayer(entries.get(), lang);
    auto dialog = std::make_unique<TMarEditForm>(this, entries.get(), exits.get(), db_, 1);
    Prompts::Exec(*dialog);
    const bool confirmed = dialog->Confirmed();
    // The dialog is destroyed before the rows are written back, while the temporaries still hold
    // its edits.
    dialog.reset();
    if (!confirmed) return FocusItemGrid(Mar);
    exits.get()->SetFilter(QString()); // the dialog shows one layer at a time
    entries.get()->SetFilter(QString());
    // Keys are handed out downward in pairs. With newKey 10, layer 0 gets exit 10 and entry 9, and
    // layer 1 gets exit 8 and entry 7 with PARENTID 10 and 9.
    qlonglong key = newKey(working);
    qlonglong exitMain = 0, entryMain = 0;
    {
        // The grid's filter is lifted so appended view rows are kept, and Refilter puts it back
        // afterwards.
        ViewUnfiltered unfiltered(view);
        DBAlias* x = exits.get();
        DBAlias* e = entries.get();
        // Looping to the longer chain writes every row, and take skips an index past the end of
        // its own chain.
        const int pairs = std::max(x->RecordCount(), e->RecordCount());
        for (int i = 0; i < pairs; ++i) {
            RowTexts exitRow, entryRow;
            auto take = [&](DBAlias* it, qlonglong hid, qlonglong& main, RowTexts& row) {
                if (i >= it->RecordCount()) return;
                it->MoveTo(i);
                if (i == 0) main = hid;
                const qlonglong parent = i == 0 ? 0 : main;
                working->Append();
                working->UpdateFrom(it);
                working->SetValue(QStringLiteral("HID"), hid);
                working->SetValue(QStringLiteral("PARENTID"), parent);
                working->Post();
                row = rowWithKeys(it, hid, parent);
            };
            take(x, key, exitMain, exitRow);
            take(e, key - 1, entryMain, entryRow);
            // A view row is added only when there is an exit row at that index.
            if (view && !exitRow.isEmpty()) {
                view->Append();
                writeViewTexts(view, QStringLiteral("nakl_mar_view"), exitRow, entryRow);
                view->Post();
            }
            key -= 2;
        }
        unfiltered.Refilter();
        // Last moves the grid onto the new crossing.
        if (view) view->Last();
    }
    ComposeItemBoxes(QStringLiteral("G6"));
    FocusItemGrid(Mar);
}

void TSmgsEditForm::EditCrossing() {
    DBAlias* nakl = Alias("nakl");
    DBAlias* working = Alias("nakl_mar");
    DBAlias* view = Alias("nakl_mar_view");
    if (!nakl || !working || !view || !db_ || working->RecordCount() == 0 || view->CurrentRow() < 0)
        return FocusItemGrid(Mar);
    const qlonglong selected = keyAt(view, view->CurrentRow());
    // The selected view row carries both chains: its HID/PARENTID lead to the exit's main row, and
    // HID2/PARENTID2 lead to the entry's.
    const qlonglong exitRoot = rootOf(view), entryRoot = rootOf(view, "HID2", "PARENTID2");
    const QString filter = QStringLiteral("HID=%1 OR PARENTID=%1");
    Temporary exits(db_, itemDataset(working, prefix_ + "_item1", filter.arg(exitRoot)));
    Temporary entries(db_, itemDataset(working, prefix_ + "_item2", filter.arg(entryRoot)));
    if (!exits.get() || !entries.get()) return FocusItemGrid(Mar);
    const QVariant lang = cell(nakl, nakl->CurrentRow(), "LANGID");
    for (DBAlias* it : {exits.get(), entries.get()}) {
        fillLanguages(it, nakl);
        positionOnLayer(it, lang);
    }
    auto dialog =
        std::make_unique<TMarEditForm>(this, entries.get(), exits.get(), db_, mode_ == View ? 0 : 1);
    Prompts::Exec(*dialog);
    const bool confirmed = mode_ != View && dialog->Confirmed();
    dialog.reset();
    if (!confirmed) return FocusItemGrid(Mar);
    exits.get()->SetFilter(QString()); // the dialog shows one layer at a time
    entries.get()->SetFilter(QString());
    {
        ViewUnfiltered unfiltered(view);
        DBAlias* x = exits.get();
        DBAlias* e = entries.get();
        for (DBAlias* it : {x, e})
            for (int i = 0; i < it->RecordCount(); ++i) {
                it->MoveTo(i);
                // Rows are matched to the working dataset by HID, and a row with no match there is
                // skipped.
                if (working->Locate(QStringLiteral("HID"), keyAt(it, i))) working->UpdateFrom(it);
            }
        for (int i = 0; i < x->RecordCount(); ++i) {
            if (!view->Locate(QStringLiteral("HID"), keyAt(x, i))) continue;
            RowTexts entry;
            // The entry row of the same layer is found by its NAKL key. When none exists, the
            // entry texts stay empty.
            if (e->Locate(QStringLiteral("NAKL"), cell(x, i, "NAKL"))) entry = ReadRow(e, e->CurrentRow());
            view->Edit();
            writeViewTexts(view, QStringLiteral("nakl_mar_view"), ReadRow(x, i), entry, false);
            view->Post();
        }
        unfiltered.Refilter();
        // The previously selected row is chosen again if it still exists, and otherwise the first
        // row.
        if (!view->Locate(QStringLiteral("HID"), selected)) view->First();
    }
    ComposeItemBoxes(QStringLiteral("G6"));
    FocusItemGrid(Mar);
}

} // namespace qm
