/*
 * Fills the view row of a note's print form box by box. ComposeBoxes copies the note's rows, reads
 * each into RowTexts and finds the main layer by PARENTID. It then calls composeMainLayer once and
 * appendLayer for each further layer, all writing through ViewRow, which wraps the view in Edit
 * and Post pairs. Item boxes go to the dispatcher between those pairs, because the composers edit
 * the same view row themselves. The additional-sheet step runs last, after every layer is in
 * place.
 */
#include "ComposeBoxes.h"

#include "BoxTexts.h"
#include "DBError.h"
#include "DBGuards.h"
#include "DBStreamer.h"

#include <vector>

namespace qm {

namespace {

bool isMainRow(const RowTexts& row) {
    // ReadRow leaves out empty values, so a null or missing PARENTID reads as 0 and marks a main
    // row.
    return row.value(QStringLiteral("PARENTID")).toLongLong() == 0;
}

// Sets columns of the one view row in one edit; a box that the run does not select is not touched.
class ViewRow {
public:
    explicit ViewRow(DBAlias* view) : view_(view) {}

    QString Text(const QString& column) const {
        // A column the view lacks reads as empty, and the row read is the current one, or row 0
        // when none is current.
        const int c = view_->FieldIndex(column);
        return c < 0 ? QString() : ValueText(view_->ValueAt(Current(), c), view_->Fields()[size_t(c)].cls);
    }
    void Begin() {
        if (view_->CurrentRow() < 0) view_->First();
        // Begin and End bracket one edit of the row; every Set between them is posted together by
        // End.
        view_->Edit();
    }
    void Set(const QString& column, const QString& text) {
        // Columns the view lacks are skipped, so a box whose column is absent is left out without
        // an error.
        if (view_->FieldIndex(column) >= 0) view_->SetValue(column, text);
    }
    void Append(const QString& column, const QString& part, const QString& separator) {
        Set(column, AppendPart(Text(column), part, separator));
    }
    void End() { view_->Post(); }

private:
    int Current() const { return view_->CurrentRow() < 0 ? 0 : view_->CurrentRow(); }
    DBAlias* view_;
};

// Step 1: every selected box from the main layer, the item boxes through the dispatcher.
void composeMainLayer(ComposeContext& ctx, ViewRow& v, const RowTexts& m, const QString& list, int layers) {
    auto sel = [&](const char* box) { return BoxSelected(list, QLatin1String(box)); };
    auto col = [&](const char* column) { return m.value(QLatin1String(column)); };
    const ComposeDispatcher& dispatcher = ctx.Dispatcher();

    v.Begin();
    if (sel("G1")) {
        v.Set("G1_1", col("SCODE"));
        v.Set("G1_2", PartyText(layers, SenderFields(m)));
        v.Set("G1_3", col("SMGSFIO"));
    }
    if (sel("G2")) {
        v.Set("G2_1", col("STATIONOC"));
        v.Set("G2_2", StationText(layers, col("STATIONON"), col("ADMON"), QString()));
    }
    if (sel("G3")) v.Set("G3", AppendPart(col("DECLARE"), col("PRICETXT"), QStringLiteral("\n")));
    if (sel("G4")) {
        v.Set("G4_1", col("RCODE"));
        v.Set("G4_2", PartyText(layers, RecipientFields(m)));
    }
    if (sel("G5")) {
        v.Set("G5_1", col("STATIONNC"));
        v.Set("G5_2", StationText(layers, col("STATIONNN"), col("ADMNN"), col("PUT_VIGR")));
    }
    // The edit is posted before the dispatcher runs, because the item composers open their own
    // edit on the same row.
    v.End();

    for (const char* box : {"G6", "G7", "G15"})
        if (sel(box)) dispatcher.ComposeItems(QLatin1String(box), ctx, layers);
    if (sel("G15_3")) {
        dispatcher.ComposeItems(QStringLiteral("G15_3"), ctx, layers);
        v.Begin();
        // DOPINFO is joined directly after the composer's text, with no separator.
        v.Set("G15_3", v.Text("G15_3") + col("DOPINFO"));
        v.End();
    }

    if (sel("G18")) {
        v.Begin();
        // This must follow the G15 composer: the gross mass goes into G18_B only when that
        // composer left text in G15_1.
        v.Set("G18_B", v.Text("G15_1").isEmpty() ? QString() : col("MBRT"));
        v.End();
    }

    if (sel("G19")) dispatcher.ComposeItems(QStringLiteral("G19"), ctx, layers);

    v.Begin();
    if (sel("G20")) v.Set("G20", LoadingText(col("LOADING")));
    if (sel("G21")) v.Set("G21", MassMethodText(layers, col("WDEFN"), col("POGR_VES")));
    v.End();

    for (const char* box : {"G22", "G23", "G24"})
        if (sel(box)) dispatcher.ComposeItems(QLatin1String(box), ctx, layers);

    v.Begin();
    if (sel("G25")) v.Set("G25", ContractText(col("NDOG"), col("RAILMARKS")));
    if (sel("G26")) v.Set("G26", col("DATO"));
    if (sel("G27")) v.Set("G27", col("DATN"));
    if (sel("G28")) v.Set("G28", col("TAMMARKS"));
    if (sel("G29")) v.Set("G29", col("SMGS"));
    if (sel("G30")) v.Set("G30", col("RM"));
    if (sel("G64")) v.Set("G64", col("G91"));
    v.End();
}

// Step 2: one further language layer appended to the selected head boxes.
void appendLayer(ViewRow& v, const RowTexts& r, const QString& list, int layers) {
    auto sel = [&](const char* box) { return BoxSelected(list, QLatin1String(box)); };
    auto col = [&](const char* column) { return r.value(QLatin1String(column)); };
    const QString lineBreak = QStringLiteral("\n");

    v.Begin();
    if (sel("G1")) {
        v.Append("G1_2", PartyText(layers, SenderFields(r)), lineBreak);
        const QString signature = col("SMGSFIO");
        if (!signature.isEmpty())
            v.Set("G1_3", v.Text("G1_3").isEmpty() ? signature : v.Text("G1_3") + " (" + signature + ")");
    }
    if (sel("G2")) {
        // When the station text already spans two lines, the next layer follows after three blanks
        // instead of on a new line.
        const QString separator = v.Text("G2_2").contains('\n') ? QStringLiteral("   ") : lineBreak;
        v.Append("G2_2", StationText(layers, col("STATIONON"), col("ADMON"), QString()), separator);
    }
    // Unlike in the main layer, the price text is not repeated for further layers.
    if (sel("G3")) v.Append("G3", col("DECLARE"), lineBreak);
    if (sel("G4")) v.Append("G4_2", PartyText(layers, RecipientFields(r)), lineBreak);
    if (sel("G5")) {
        const QString separator =
            v.Text("G5_2").contains('\n') && layers > 3 ? QStringLiteral("     ") : lineBreak;
        v.Append("G5_2", StationText(layers, col("STATIONNN"), col("ADMNN"), col("PUT_VIGR")), separator);
    }
    if (sel("G21")) v.Append("G21", MassMethodText(layers, col("WDEFN"), col("POGR_VES")), lineBreak);
    if (sel("G15_3")) v.Append("G15_3", col("DOPINFO"), lineBreak);
    if (sel("G25")) v.Append("G25", col("RAILMARKS"), lineBreak);
    if (sel("G28")) v.Append("G28", col("TAMMARKS"), lineBreak);
    if (sel("G30")) v.Append("G30", col("RM"), lineBreak);
    if (sel("G64")) v.Append("G64", col("G91"), lineBreak);
    v.End();
}

} // namespace

bool ComposeBoxes(ComposeContext& ctx, const QString& boxList, QString* error) {
    // The error text is cleared first, so a false result with an empty error means a missing
    // dataset or main row.
    if (error) error->clear();
    DBStreamer* db = ctx.streamer;
    DBAlias* view = ctx.Alias(QStringLiteral("nakl_view"));
    DBAlias* nakl = ctx.Alias(QStringLiteral("nakl"));
    if (!db || !view || !nakl || !ctx.Alias(QStringLiteral("nakl_gruz"))) return false;

    // The note's rows as they stand, the row being edited included.
    const QString copyName = ctx.prefix + QStringLiteral("_tmp");
    // Closing the copy name first keeps CopyTo from meeting an alias of the same name.
    db->CloseAlias(copyName); // left over from a run that did not end
    DBAlias* copy = nakl->CopyTo(copyName, QString(), QString());
    if (!copy) return false;
    FreedAtEnd freed(db, copy);

    std::vector<RowTexts> rows;
    int mainRow = -1;
    for (int r = 0; r < copy->RecordCount(); ++r) {
        rows.push_back(ReadRow(copy, r));
        // The first row with PARENTID 0 is the main layer; any later such rows are also skipped by
        // the loop below, which takes only rows that are not main.
        if (mainRow < 0 && isMainRow(rows.back())) mainRow = r;
    }
    // Without its main layer the note has nothing to compose; the boxes keep their texts rather
    // than gather the further layers once more on each run.
    if (mainRow < 0) return false;

    const int layers = ctx.Layers();
    UpdatesSuspended still(view);
    ViewRow v(view);
    try {
        // The view gets one row keyed by the main row's HID, so that the composition has a row to
        // edit.
        if (view->RecordCount() == 0) { // made again by the composition after the view was rebuilt
            view->Append();
            view->SetValue(QStringLiteral("HID"), rows[size_t(mainRow)].value(QStringLiteral("HID")));
            view->Post();
        }
        view->First();
        composeMainLayer(ctx, v, rows[size_t(mainRow)], boxList, layers);
        // Further layers are appended in the order their rows stand in the copy.
        for (size_t r = 0; r < rows.size(); ++r)
            if (!isMainRow(rows[r])) appendLayer(v, rows[r], boxList, layers);
        // Only boxes that are both in SheetBoxes and selected reach the sheet step.
        for (const QString& box : ComposeDispatcher::SheetBoxes())
            if (BoxSelected(boxList, box)) ctx.Dispatcher().ComposeSheet(box, ctx);
    } catch (const DBError& e) {
        // Cancelling drops only the unposted edit; steps already posted stay in the view.
        if (view->Editing()) view->Cancel();
        if (error) *error = e.Message();
        return false;
    }
    return true;
}

} // namespace qm
