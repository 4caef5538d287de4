// The item lists of the editor: creating, changing and deleting items in every layer through their
// dialogs, the grid rows, the cargo sums and the places and masses offered to wagons and containers.

#include "AppPaths.h"
#include "AppSettings.h"
#include "DBAlias.h"
#include "EditorFixture.h"
#include "NoteLoad.h"
#include "TDBGrid.h"
#include "TItemDialog.h"
#include "TSmgsEditForm.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace qm::test {
namespace {

// Fixture for the item-list tests: each test scripts the item dialog through TestPrompts::onExec
// and then reads the working and view aliases cell by cell, with no cursor needed.
class ItemListTest : public EditorTest {
protected:
    // Runs after every test, and WagonsAndContainersAreOfferedWhatIsLeft also calls it between its
    // cases. The hook is cleared first because Confirm's lambdas capture test locals by reference,
    // and a later dialog must not call into a finished scope. The settings go back to wagons on
    // and containers off before the base fixture closes down.
    void TearDown() override {
        TestPrompts::Get().onExec = nullptr;
        Settings(true, false);
        EditorTest::TearDown();
    }
    // Writes the default settings with just the two auto-cargo flags changed, so every case starts
    // from the same file. A failed save fails the test, but ASSERT_TRUE only returns from this
    // helper.
    static void Settings(bool wagons, bool containers) {
        AppSettings s = AppSettings::Defaults();
        s.autoCargoWagons = wagons;
        s.autoCargoContainers = containers;
        ASSERT_TRUE(SaveAppSettings(s, SettingsFilePath()));
    }
    // The clerk fills every layer's row of the item and presses "Ок"; `seen` gets the dialog first.
    static void Confirm(Values values, std::function<void(TItemDialog&)> seen = {}) {
        // The columns are copied into owned QStrings because the hook outlives this call and runs
        // only when the editor opens its dialog.
        std::vector<std::pair<QString, QVariant>> v;
        for (const auto& [c, value] : values)
            v.emplace_back(QLatin1String(c), value);
        // Any dialog that is not a TItemDialog is rejected, so a confirmation box or another
        // dialog on the way never gets these values.
        TestPrompts::Get().onExec = [v, seen](QDialog& d) {
            auto* dialog = qobject_cast<TItemDialog*>(&d);
            if (!dialog) return int(QDialog::Rejected);
            if (seen) seen(*dialog);
            // The item alias holds one record per layer, so the loop writes the same values into
            // the item of every layer before the dialog is accepted.
            DBAlias* item = dialog->Item();
            for (int r = 0; r < item->RecordCount(); ++r) {
                item->MoveTo(r);
                for (const auto& [c, value] : v)
                    item->SetValue(c, value);
            }
            // The hook reports Accepted whatever the click did. Tests therefore check the aliases
            // and do not rely on the return code.
            dialog->BitBtn2->click();
            return int(QDialog::Accepted);
        };
    }
    // Reads one cell by row index and column name, so helpers can scan a whole alias without
    // depending on where its cursor is.
    static QVariant At(DBAlias* a, int row, const char* column) {
        return a->ValueAt(row, a->FieldIndex(column));
    }
    // Returns one integer per record, in record order. An empty cell reads as 0, which is how
    // main-layer rows show up with PARENTID 0.
    static QList<qlonglong> Keys(DBAlias* a, const char* column = "HID") {
        QList<qlonglong> keys;
        for (int r = 0; r < a->RecordCount(); ++r)
            keys << At(a, r, column).toLongLong();
        return keys;
    }
    // MNET and PLACES of every layer row of "nakl".
    QList<QPair<double, qlonglong>> Totals() {
        DBAlias* nakl = alias("nakl");
        QList<QPair<double, qlonglong>> t;
        for (int r = 0; r < nakl->RecordCount(); ++r)
            t << qMakePair(At(nakl, r, "MNET").toDouble(), At(nakl, r, "PLACES").toLongLong());
        return t;
    }
    // Builds a saved note under the prefix "items_" with RUS and ENG layers. The tests below find
    // their nakl keys as 100 and 101.
    void TwoLayers(Values mainValues = {}) {
        SavedNote(QStringLiteral("items_"), {QStringLiteral("RUS"), QStringLiteral("ENG")}, mainValues);
    }
};

TEST_F(ItemListTest, CargoInEveryLayerWithLinkedKeysAndTotals) {
    TwoLayers();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    QStringList langs;
    // The hook records the LANGID of each item row as the dialog sees it, which shows the dialog
    // holds one row per layer, main layer first.
    Confirm({{"MNET", 1000}, {"PLACES", 2}, {"ETSNGN", "Уголь"}}, [&](TItemDialog& d) {
        for (int r = 0; r < d.Item()->RecordCount(); ++r)
            langs << At(d.Item(), r, "LANGID").toString();
    });
    editor.GruzNewClick();
    DBAlias* cargo = alias("nakl_gruz");
    EXPECT_EQ(langs, (QStringList{"RUS", "ENG"}));
    // New rows take negative temporary keys counting down, -1 for the RUS row and -2 for ENG. The
    // ENG row points at its RUS row through PARENTID -1, while the main row has 0.
    EXPECT_EQ(Keys(cargo), (QList<qlonglong>{-1, -2}));
    EXPECT_EQ(Keys(cargo, "PARENTID"), (QList<qlonglong>{0, -1}));
    EXPECT_EQ(Keys(cargo, "NAKL"), (QList<qlonglong>{100, 101}));
    // The view is filtered to the shown layer, so one cargo gives one grid row even though the
    // working alias has two.
    EXPECT_EQ(alias("nakl_gruz_view")->RecordCount(), 1) << "the grid shows the shown layer";
    EXPECT_EQ(Totals(), (QList<QPair<double, qlonglong>>{{1000, 2}, {1000, 2}}));

    // The second cargo goes on from -3: RUS -3 with parent 0 and ENG -4 with parent -3. The sums
    // become 1000+500 = 1500 kg and 2+1 = 3 places in both layers.
    Confirm({{"MNET", 500}, {"PLACES", 1}});
    editor.GruzNewClick();
    EXPECT_EQ(Keys(cargo), (QList<qlonglong>{-1, -2, -3, -4}));
    EXPECT_EQ(Keys(cargo, "PARENTID"), (QList<qlonglong>{0, -1, 0, -3}));
    EXPECT_EQ(Totals(), (QList<QPair<double, qlonglong>>{{1500, 3}, {1500, 3}}));

    DBAlias* view = alias("nakl_gruz_view");
    // The grid cursor is placed on the RUS row of the first cargo, and "Изменить" acts on that
    // item in every layer.
    ASSERT_TRUE(view->Locate("HID", -1));
    Confirm({{"MNET", 2000}});
    editor.GruzEditClick();
    // Row 1 is the ENG row (-2) of the first cargo. It took 2000 as well, so the edit reached
    // every layer. The new totals are 2000+500 = 2500 kg, with places unchanged at 3.
    EXPECT_EQ(At(cargo, 1, "MNET").toDouble(), 2000);
    EXPECT_EQ(At(view, view->CurrentRow(), "HID").toLongLong(), -1) << "the edited row stays selected";
    // G18 is a display column of the view row. It is rebuilt after the edit, so the new mass shows
    // in the grid text.
    EXPECT_TRUE(At(view, view->CurrentRow(), "G18").toString().contains("2000"));
    EXPECT_EQ(Totals(), (QList<QPair<double, qlonglong>>{{2500, 3}, {2500, 3}}));

    // The dialog is cancelled this time, so no value is written and MNET stays 2000.
    TestPrompts::Get().onExec = [](QDialog&) { return int(QDialog::Rejected); };
    editor.GruzEditClick();
    EXPECT_EQ(At(cargo, 1, "MNET").toDouble(), 2000) << "a cancelled dialog changes nothing";

    // answer is what the stub gives to the delete question; false stands for the clerk pressing
    // No.
    TestPrompts::Get().answer = false;
    editor.GruzDelClick();
    EXPECT_EQ(cargo->RecordCount(), 4) << "No keeps the row";
    TestPrompts::Get().answer = true;
    // The cursor is still on -1, so both its layer rows go. They move to DeletedRows, two of them,
    // and only the second cargo (-3, -4) stays, with totals of 500 kg and 1 place.
    editor.GruzDelClick();
    EXPECT_EQ(Keys(cargo), (QList<qlonglong>{-3, -4}));
    EXPECT_EQ(cargo->DeletedRows()->RecordCount(), 2);
    EXPECT_EQ(Totals(), (QList<QPair<double, qlonglong>>{{500, 1}, {500, 1}}));
}

// One text of each item list and the table it goes to.
struct ListText {
    // Which item list of the editor the row is about.
    TSmgsEditForm::ItemList list;
    // Suffix of the working alias that holds the rows of every layer.
    const char* working;
    // Suffix of the view alias behind the grid, filtered to the shown layer.
    const char* view;
    // The text column that ConfirmText writes and that pointAt searches.
    const char* column;
    // Database table checked after the reload.
    const char* table;
};
// One row per item list, eight in all. Only the Mar list has two station rows per item in each
// layer, which doubles its expected counts below.
const ListText kListTexts[] = {
    {TSmgsEditForm::Gruz, "nakl_gruz", "nakl_gruz_view", "GNGN", "NAKL_GRUZ"},
    {TSmgsEditForm::Kont, "nakl_kont", "nakl_kont_view", "PRIM", "NAKL_KONT"},
    {TSmgsEditForm::Vag, "nakl_vag", "nakl_vag_view", "PRIM", "NAKL_VAG"},
    {TSmgsEditForm::Plomb, "nakl_plomb", "nakl_plomb_view", "NUM", "NAKL_PLOMB"},
    {TSmgsEditForm::Mar, "nakl_mar", "nakl_mar_view", "STATIONN", "NAKL_MAR"},
    {TSmgsEditForm::Plat, "nakl_plat", "nakl_plat_view", "PEREVOZS", "NAKL_PLAT"},
    {TSmgsEditForm::PrilDoc, "nakl_pril_doc", "nakl_pril_doc_view", "NAME", "NAKL_PRIL_DOC"},
    {TSmgsEditForm::Per, "nakl_perevoz", "nakl_per_view", "PEREVOZN", "NAKL_PEREVOZ"},
};

// The clerk writes a text into the item in every layer (both stations of a crossing) and presses
// "Ок"; `opened` gets what the dialog opened with.
void ConfirmText(const QString& prefix, const char* column, const QString& text,
                 QStringList* opened = nullptr) {
    // Everything is captured by value, so `opened` is a copied pointer. The list it points to must
    // outlive the hook, as the test's local list does.
    TestPrompts::Get().onExec = [=](QDialog& d) {
        auto* dialog = qobject_cast<TItemDialog*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        // A plain item uses "_item". A crossing uses "_item1" and "_item2" for its two stations,
        // and the aliases a dialog lacks are skipped.
        for (const char* name : {"_item", "_item1", "_item2"}) {
            DBAlias* item = EmbeddedDb()->FindAlias(prefix + QLatin1String(name));
            if (!item) continue;
            // The filter is cleared so that rows of every layer are reached, not only those of the
            // layer shown in the dialog.
            item->SetFilter(QString());
            for (int r = 0; r < item->RecordCount(); ++r) {
                item->MoveTo(r);
                // The old value is recorded before it is overwritten, so `opened` shows what the
                // dialog was opened with.
                if (opened) *opened << DisplayText(item->FieldByName(QLatin1String(column))->Value());
                item->SetValue(QLatin1String(column), text);
            }
        }
        dialog->BitBtn2->click();
        return int(QDialog::Accepted);
    };
}

// After a save the grid rows name the saved keys: "Изменить" and "Удалить" in a further layer act on
// the row the clerk points at, also once new items have taken temporary keys again, and the next
// save writes exactly that.
TEST_F(ItemListTest, AfterASaveEveryListActsOnTheRowPointedAtInAFurtherLayer) {
    // A new note with a second ENG layer. Nothing is saved yet, so every key is temporary until
    // the first SaveClick.
    NewNote();
    Layer(-2, -1, QStringLiteral("ENG"));
    alias("nakl")->First();
    qlonglong note = 0, eng = 0;
    {
        TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
        // Two items are added to each of the eight lists, "Уголь" and "Кокс", and each one is
        // written into every layer.
        for (const ListText& l : kListTexts)
            for (const char* text : {"Уголь", "Кокс"}) {
                ConfirmText(P, l.column, QString::fromUtf8(text));
                editor.ItemNewClick(l.list);
            }
        editor.SaveClick();
        // The first save reports one info. From here on the rows carry saved, positive keys.
        ASSERT_EQ(TestPrompts::Get().infos, QStringList{"Сохранение. | Документ сохранен."});
        ASSERT_EQ(editor.LayerItems().size(), 2);
        editor.SelectLangClick(editor.LayerItems()[1]);
        // Once ENG is shown the current nakl row is the ENG layer, and its saved key is kept to
        // filter rows by NAKL.
        eng = alias("nakl")->FieldByName("HID")->AsInteger();
        // The ENG row of the item with the text (the exit station of a crossing) in the grid.
        const auto pointAt = [&](const ListText& l, const QString& text) {
            DBAlias* working = alias(QLatin1String(l.working));
            for (int r = 0; r < working->RecordCount(); ++r)
                if (At(working, r, "NAKL").toLongLong() == eng &&
                    At(working, r, l.column).toString() == text &&
                    (l.list != TSmgsEditForm::Mar || At(working, r, "TYPE").toLongLong() == 1))
                    return alias(QLatin1String(l.view))->Locate("HID", At(working, r, "HID"));
            return false;
        };
        for (const ListText& l : kListTexts) {
            SCOPED_TRACE(l.table);
            ConfirmText(P, l.column, "Руда");
            // Adding "Руда" first gives temporary keys again next to the saved ones, so the edit
            // and delete that follow must still hit the saved row that is pointed at.
            editor.ItemNewClick(l.list); // its rows take temporary keys once more
            ASSERT_TRUE(pointAt(l, "Уголь"));
            QStringList opened;
            ConfirmText(P, l.column, "Антрацит", &opened);
            editor.ItemEditClick(l.list);
            // The dialog opens the pointed item in every layer: 2 rows (RUS and ENG), or 4 for a
            // crossing with two stations per layer. All of them must hold "Уголь", not the newly
            // added "Руда".
            EXPECT_EQ(opened.size(), l.list == TSmgsEditForm::Mar ? 4 : 2);
            EXPECT_EQ(opened.count("Уголь"), opened.size()) << opened.join(',').toStdString();
            ASSERT_TRUE(pointAt(l, "Кокс"));
            editor.ItemDelClick(l.list);
        }
        // Box 15 of the main row is built from the cargo list, which now holds "Антрацит" (the
        // edited "Уголь") and "Руда". "Кокс" was deleted.
        const QString box15 = DisplayText(At(alias("nakl_view"), 0, "G15_1"));
        EXPECT_TRUE(box15.contains("Антрацит") && box15.contains("Руда") && !box15.contains("Уголь") &&
                    !box15.contains("Кокс"))
            << "box 15 prints what the cargo list holds: " << box15.toStdString();
        editor.SaveClick();
        // A second info means the second save succeeded. Any warnings are printed on failure.
        EXPECT_EQ(TestPrompts::Get().infos.size(), 2) << TestPrompts::Get().warnings.join('\n').toStdString();
        // The main row's key is read while the editor still exists. The block then ends, so the
        // editor is destroyed before the reload.
        note = alias("nakl")->ValueAt(0, alias("nakl")->FieldIndex("HID")).toLongLong();
    }
    ASSERT_GT(note, 0);
    // Every alias is closed so that the reload reads the note back from the database rather than
    // from aliases left over in memory.
    for (const QString& name : db()->AliasNames())
        db()->CloseAlias(name);
    const NoteLoadResult reopened = LoadNoteForEdit(db(), note);
    ASSERT_EQ(reopened.status, NoteLoadResult::Done) << reopened.error.toStdString();
    // The reloaded note lives under a new alias prefix, and `alias()` uses P.
    P = reopened.prefix;
    for (const ListText& l : kListTexts) {
        SCOPED_TRACE(l.table);
        QStringList texts;
        DBAlias* working = alias(QLatin1String(l.working));
        for (int r = 0; r < working->RecordCount(); ++r)
            texts << DisplayText(At(working, r, l.column));
        std::sort(texts.begin(), texts.end());
        // Each list keeps two items ("Антрацит" and "Руда") in two layers, so 4 rows. A crossing
        // keeps two stations per item, so 8 rows.
        QStringList expected = {"Антрацит", "Антрацит", "Руда", "Руда"};
        if (l.list == TSmgsEditForm::Mar) expected = expected + expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
        // The database count across both layer keys must equal the in-memory count, so no deleted
        // "Кокс" row and no row with an old temporary key stays in the table.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NAKL IN (%2,%3)")
                            .arg(QLatin1String(l.table))
                            .arg(note)
                            .arg(eng)),
                  expected.size())
            << "no row left behind";
    }
}

TEST_F(ItemListTest, DialogOpensOnTheShownLayerAndTheMainRowStaysFirst) {
    TwoLayers();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    ASSERT_EQ(editor.LayerItems().size(), 2);
    // ENG is shown before "Добавить", so the dialog opens with its cursor on the ENG row.
    editor.SelectLangClick(editor.LayerItems()[1]);
    QString shown;
    Confirm({{"MNET", 10}},
            [&](TItemDialog& d) { shown = At(d.Item(), d.Item()->CurrentRow(), "LANGID").toString(); });
    editor.GruzNewClick();
    EXPECT_EQ(shown, "ENG");
    // Even when ENG is shown, the new rows are stored main layer first: NAKL 100 (RUS), then 101
    // (ENG).
    EXPECT_EQ(Keys(alias("nakl_gruz"), "NAKL"), (QList<qlonglong>{100, 101}));
    DBAlias* view = alias("nakl_gruz_view");
    ASSERT_EQ(view->RecordCount(), 1);
    // The grid shows only the ENG row. Its PARENTID of -1 ties it to the RUS row made in the same
    // call.
    EXPECT_EQ(At(view, 0, "NAKL").toLongLong(), 101) << "the grid lists the ENG rows";
    EXPECT_EQ(At(view, 0, "PARENTID").toLongLong(), -1);
}

// Each case: the setting, the layer's places and masses, the items already there, what is offered.
struct Offer {
    // Label for SCOPED_TRACE.
    const char* name;
    TSmgsEditForm::ItemList list;
    // Whether the list's auto-cargo setting is on for this case.
    bool automatic;
    // Whether a RUS item with 4 places and 8000 kg is already there.
    bool existing;
    // Places the dialog is expected to offer; WEIGHT and WEIGHTB are both expected to equal
    // `weight`.
    qlonglong places;
    double weight;
};

TEST_F(ItemListTest, WagonsAndContainersAreOfferedWhatIsLeft) {
    // The main row has 10 places, 20000 kg gross (MBRT) and 15000 kg net (MNET). A wagon after one
    // item gets 10-4 = 6 places and 20000-8000 = 12000 kg. A container after one gets 6 places and
    // 15000-8000 = 7000 kg, taken from the net. First items get everything: 10 places and 20000
    // kg.
    const Offer cases[] = {
        {"wagon after one of 4 places and 8000 kg", TSmgsEditForm::Vag, true, true, 6, 12000},
        {"first wagon: everything", TSmgsEditForm::Vag, true, false, 10, 20000},
        {"wagon with the setting off", TSmgsEditForm::Vag, false, true, 0, 0},
        {"first container: places and gross", TSmgsEditForm::Kont, true, false, 10, 20000},
        {"container after one: from the net", TSmgsEditForm::Kont, true, true, 6, 7000},
        {"container with the setting off", TSmgsEditForm::Kont, false, false, 0, 0},
    };
    for (const Offer& c : cases) {
        SCOPED_TRACE(c.name);
        const bool wagons = c.list == TSmgsEditForm::Vag;
        // Only the setting of the list under test is turned on, so a case cannot pass through the
        // other list's setting.
        Settings(wagons && c.automatic, !wagons && c.automatic);
        TwoLayers({{"PLACES", 10}, {"MBRT", 20000}, {"MNET", 15000}});
        const char* working = wagons ? "nakl_vag" : "nakl_kont";
        // The existing item is added only in the RUS layer (NAKL 100), which is the layer the hook
        // reads.
        if (c.existing)
            Append(alias(working),
                   {{"HID", 5}, {"PARENTID", 0}, {"NAKL", 100}, {"PLACES", 4}, {"WEIGHT", 8000}});
        // SetValue acts on the row Append just added. An existing wagon with PRIORITY 3 makes the
        // offered priority 4, and a first wagon gets 1.
        if (c.existing && wagons) alias(working)->SetValue("PRIORITY", 3);
        {
            TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
            QVariantList offered;
            // The hook reads what the new item row was filled with in the RUS layer, then cancels.
            TestPrompts::Get().onExec = [&](QDialog& d) {
                DBAlias* item = qobject_cast<TItemDialog*>(&d)->Item();
                item->Locate("LANGID", "RUS");
                for (const char* col : {"PLACES", "WEIGHT", "WEIGHTB"})
                    offered << At(item, item->CurrentRow(), col).toDouble();
                if (wagons) offered << At(item, item->CurrentRow(), "PRIORITY").toLongLong();
                return int(QDialog::Rejected);
            };
            editor.ItemNewClick(c.list);
            QVariantList expected{double(c.places), c.weight, c.weight};
            if (wagons) expected << qlonglong(c.existing ? 4 : 1);
            EXPECT_EQ(offered, expected);
            EXPECT_EQ(alias(working)->RecordCount(), c.existing ? 1 : 0) << "a cancelled dialog adds nothing";
        }
        // TearDown resets the hook and the settings between cases. The editor's block has already
        // ended, and the next TwoLayers rebuilds the note.
        TearDown();
    }
}

TEST_F(ItemListTest, ViewModeOnlyOpens) {
    TwoLayers();
    // One existing cargo row gives "Открыть" and "Изменить" something to act on.
    Append(alias("nakl_gruz"), {{"HID", 7}, {"PARENTID", 0}, {"NAKL", 100}, {"MNET", 10}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::View);
    QMenu* menu = editor.ItemMenu(TSmgsEditForm::Gruz);
    ASSERT_TRUE(menu);
    // Visibility of the menu entries is set when the menu pops up, so they are read after
    // ItemMenuPopup.
    editor.ItemMenuPopup(TSmgsEditForm::Gruz);
    QStringList shown;
    for (QAction* a : menu->actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_EQ(shown, QStringList{"Открыть"});
    int editable = -1;
    // The hook still writes 99 and clicks "Ок", but the dialog opens with Editable() 0 and MNET
    // stays 10.
    Confirm({{"MNET", 99}}, [&](TItemDialog& d) { editable = d.Editable(); });
    editor.GruzEditClick();
    EXPECT_EQ(editable, 0);
    EXPECT_EQ(At(alias("nakl_gruz"), 0, "MNET").toDouble(), 10);
    // Neither "Добавить" nor "Удалить" opens any dialog in view mode, so the exec count stays the
    // same and the row stays.
    const int execs = TestPrompts::Get().execs;
    editor.GruzNewClick();
    editor.GruzDelClick();
    EXPECT_EQ(TestPrompts::Get().execs, execs);
    EXPECT_EQ(alias("nakl_gruz")->RecordCount(), 1);
}

TEST_F(ItemListTest, DeletingKeepsTheGridOnTheFollowingOrLastRow) {
    NewNote();
    for (int k = 1; k <= 4; ++k)
        Append(alias("nakl_gruz"), {{"HID", k}, {"PARENTID", 0}, {"NAKL", -1}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    DBAlias* view = alias("nakl_gruz_view");
    view->Last();
    // Deleting the last row (4) leaves the cursor on the new last row, 3.
    editor.GruzDelClick();
    EXPECT_EQ(At(view, view->CurrentRow(), "HID").toLongLong(), 3) << "the new last row";
    ASSERT_TRUE(view->Locate("HID", 2));
    // Deleting 2 leaves the cursor on the row that followed it, 3, and the keys left are 1 and 3.
    editor.GruzDelClick();
    EXPECT_EQ(At(view, view->CurrentRow(), "HID").toLongLong(), 3) << "the row that followed";
    EXPECT_EQ(Keys(alias("nakl_gruz")), (QList<qlonglong>{1, 3}));
}

TEST_F(ItemListTest, CrossingIsTwoStationsInEveryLayer) {
    TwoLayers();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    Confirm({{"STATIONN", "Брест"}});
    editor.MarNewClick();
    DBAlias* mar = alias("nakl_mar");
    // One crossing makes four rows: two stations, TYPE 1 and TYPE 2, in each of the two layers.
    // RUS gets -1 and -2 with parent 0. ENG gets -3 and -4, pointing at -1 and -2 station by
    // station.
    EXPECT_EQ(Keys(mar), (QList<qlonglong>{-1, -2, -3, -4}));
    EXPECT_EQ(Keys(mar, "TYPE"), (QList<qlonglong>{1, 2, 1, 2}));
    EXPECT_EQ(Keys(mar, "PARENTID"), (QList<qlonglong>{0, 0, -1, -2}));
    // PRIORITY numbers the stations within a layer, so the second crossing goes on with 3 and 4 in
    // both layers.
    EXPECT_EQ(Keys(mar, "PRIORITY"), (QList<qlonglong>{1, 2, 1, 2}));
    DBAlias* view = alias("nakl_mar_view");
    ASSERT_EQ(view->RecordCount(), 1);
    // A crossing is a single grid row. Its HID2 names the TYPE 2 station of the same layer.
    EXPECT_EQ(At(view, 0, "HID2").toLongLong(), -2);

    Confirm({{"STATIONN", "Тересполь"}});
    editor.MarNewClick();
    EXPECT_EQ(Keys(mar, "PRIORITY").mid(4), (QList<qlonglong>{3, 4, 3, 4}));
    // Pointing at -1 and deleting removes all four rows of the first crossing, leaving -5 to -8.
    ASSERT_TRUE(view->Locate("HID", -1));
    editor.MarDelClick();
    EXPECT_EQ(Keys(mar), (QList<qlonglong>{-5, -6, -7, -8})) << "both stations gone in every layer";
    EXPECT_EQ(view->RecordCount(), 1);
    const QString filter = view->Filter();
    view->SetFilter(QString());
    // With the filter off, the view shows one row per layer, keyed by the TYPE 1 station (-5 in
    // RUS, -7 in ENG). The filter is then restored so that the grid goes on showing one layer.
    EXPECT_EQ(Keys(view), (QList<qlonglong>{-5, -7}));
    view->SetFilter(filter);
}

TEST_F(ItemListTest, WagonsThatDoNotFitAreToldOnce) {
    NewNote();
    alias("nakl")->SetValue("LINKTYPE", 1); // coupled wagons stay in box 7
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    // The same hook answers all nine dialogs, so every wagon gets the same number.
    Confirm({{"NWAG", "12345678"}});
    for (int k = 0; k < 9; ++k)
        editor.VagNewClick();
    auto told = [] {
        int n = 0;
        for (const QString& w : TestPrompts::Get().warnings)
            n += w.startsWith("Не всё поместилось на бланке");
        return n;
    };
    EXPECT_EQ(told(), 1) << TestPrompts::Get().warnings.join('\n').toStdString();
    editor.VagEditClick();
    EXPECT_EQ(told(), 1) << "the same loss is not told again";
    // Nine wagons are kept even though not all fit on the form, numbered 1 to 9.
    EXPECT_EQ(Keys(alias("nakl_vag"), "PRIORITY"), (QList<qlonglong>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Box 19 follows the wagons: with one wagon its seals stand in the box, with a second one they go
// to the wagon statement, and back when that wagon is deleted.
TEST_F(ItemListTest, SealsFollowTheWagonsIntoTheStatementAndBack) {
    NewNote();
    // One wagon and a seal on it (WAG 1), in the new note's layer -1.
    Append(alias("nakl_vag"),
           {{"HID", 1}, {"PARENTID", 0}, {"NAKL", -1}, {"NWAG", "73910572"}, {"PRIORITY", 1}});
    Append(alias("nakl_plomb"),
           {{"HID", 2}, {"PARENTID", 0}, {"NAKL", -1}, {"KOL", 1}, {"NUM", "ЗПУ 7"}, {"WAG", 1}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    const auto box = [this](const char* column) {
        DBAlias* view = alias("nakl_view");
        return DisplayText(view->ValueAt(0, view->FieldIndex(QLatin1String(column))));
    };
    EXPECT_TRUE(box("G19_2_1").contains("ЗПУ 7"));
    Confirm({{"NWAG", "41234568"}});
    // A second wagon moves the wagon list to the statement: box 7 points to it, and box 19 is
    // emptied.
    editor.VagNewClick();
    EXPECT_TRUE(box("G7_1").startsWith("Смотри прилагаемую"));
    EXPECT_EQ(box("G19_2_1"), "") << "the seals are on the wagon statement";
    DBAlias* wagons = alias("nakl_vag_view");
    // The last grid row is the wagon just added, so deleting it brings back box 7's single wagon
    // number and the seal in box 19.
    wagons->Last();
    editor.VagDelClick();
    EXPECT_EQ(box("G7_1"), "73910572");
    EXPECT_TRUE(box("G19_2_1").contains("ЗПУ 7"));
}

// A deleted wagon takes its links along: the container and the seals on it are on no wagon in any
// layer, and the question before names them; a deleted container likewise leaves its seals on nothing.
TEST_F(ItemListTest, DeletingAWagonOrAContainerEmptiesTheLinksToIt) {
    TwoLayers();
    // Each wagon, container and seal exists in RUS (NAKL 100) and in ENG (NAKL 101), and the ENG
    // row points at its RUS row. Wagon 1/2 carries container 5/6 and seal 7/8. Wagon 3/4 carries
    // seal 9/10. Seal 11/12 is on container 5/6 and on no wagon.
    Append(alias("nakl_vag"), {{"HID", 1}, {"PARENTID", 0}, {"NAKL", 100}, {"NWAG", "73910572"}});
    Append(alias("nakl_vag"), {{"HID", 2}, {"PARENTID", 1}, {"NAKL", 101}, {"NWAG", "73910572"}});
    Append(alias("nakl_vag"), {{"HID", 3}, {"PARENTID", 0}, {"NAKL", 100}, {"NWAG", "41234568"}});
    Append(alias("nakl_vag"), {{"HID", 4}, {"PARENTID", 3}, {"NAKL", 101}, {"NWAG", "41234568"}});
    Append(alias("nakl_kont"),
           {{"HID", 5}, {"PARENTID", 0}, {"NAKL", 100}, {"WAG", 1}, {"PRIN", "ABCU"}, {"NKON", "1234565"}});
    Append(alias("nakl_kont"),
           {{"HID", 6}, {"PARENTID", 5}, {"NAKL", 101}, {"WAG", 2}, {"PRIN", "ABCU"}, {"NKON", "1234565"}});
    Append(alias("nakl_plomb"), {{"HID", 7}, {"PARENTID", 0}, {"NAKL", 100}, {"WAG", 1}, {"NUM", "ЗПУ 7"}});
    Append(alias("nakl_plomb"), {{"HID", 8}, {"PARENTID", 7}, {"NAKL", 101}, {"WAG", 2}, {"NUM", "ЗПУ 7"}});
    Append(alias("nakl_plomb"), {{"HID", 9}, {"PARENTID", 0}, {"NAKL", 100}, {"WAG", 3}, {"NUM", "ЗПУ 9"}});
    Append(alias("nakl_plomb"), {{"HID", 10}, {"PARENTID", 9}, {"NAKL", 101}, {"WAG", 4}, {"NUM", "ЗПУ 9"}});
    Append(alias("nakl_plomb"), {{"HID", 11}, {"PARENTID", 0}, {"NAKL", 100}, {"KONT", 5}});
    Append(alias("nakl_plomb"), {{"HID", 12}, {"PARENTID", 11}, {"NAKL", 101}, {"KONT", 6}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    const auto links = [this](const char* suffix, const char* column) {
        QStringList out;
        DBAlias* a = alias(QLatin1String(suffix));
        for (int r = 0; r < a->RecordCount(); ++r)
            out << DisplayText(At(a, r, column));
        return out;
    };
    // The question names what rides on the wagon first; No keeps everything.
    auto& prompts = TestPrompts::Get();
    // The first deletion is answered No.
    prompts.answer = false;
    ASSERT_TRUE(alias("nakl_vag_view")->Locate("HID", 3));
    editor.VagDelClick();
    // The question is built from what rides on wagon 3 (seal "ЗПУ 9"). After No, every WAG link is
    // kept, and seals 11/12 show empty because they never had a wagon.
    EXPECT_EQ(prompts.questions.value(0), "На вагоне 41234568 пломба ЗПУ 9: она останется без вагона.\n"
                                          "Подтверждаете удаление записи?");
    EXPECT_EQ(links("nakl_plomb", "WAG"), (QStringList{"1", "2", "3", "4", "", ""}));
    prompts.answer = true;
    ASSERT_TRUE(alias("nakl_vag_view")->Locate("HID", 1));
    // Wagon 3 was kept, so this deletes wagon 1. Its container and seal are named together in one
    // question.
    editor.VagDelClick();
    EXPECT_EQ(prompts.questions.value(1), "На вагоне 73910572 контейнер ABCU1234565 и пломба ЗПУ 7: они "
                                          "останутся без вагона.\nПодтверждаете удаление записи?");
    // The container's wagon link is emptied in both layers, not only in the RUS layer that was
    // pointed at.
    EXPECT_EQ(links("nakl_kont", "WAG"), (QStringList{"", ""}));
    EXPECT_EQ(links("nakl_plomb", "WAG"), (QStringList{"", "", "3", "4", "", ""}))
        << "the other wagon keeps its seals";
    ASSERT_TRUE(alias("nakl_kont_view")->Locate("HID", 5));
    editor.KontDelClick();
    // Deleting a container asks the plain question even though seals 11/12 are on it. Afterwards
    // the KONT link of every seal is empty.
    EXPECT_EQ(prompts.questions.value(2), "Подтверждаете удаление записи?");
    EXPECT_EQ(links("nakl_plomb", "KONT"), (QStringList{"", "", "", "", "", ""}));
}

TEST_F(ItemListTest, LinkListsLiveForTheDialogAndSealsStartAtTheDeparture) {
    // The main row's departure administration and station are set; a new seal's item row is
    // expected to start with them.
    TwoLayers({{"ADMOC", "20"}, {"STATIONON", "Москва"}});
    Append(alias("nakl_vag"), {{"HID", 1}, {"PARENTID", 0}, {"NAKL", 100}, {"NWAG", "11111111"}});
    Append(alias("nakl_vag"), {{"HID", 2}, {"PARENTID", 1}, {"NAKL", 101}, {"NWAG", "11111111"}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    QStringList columns;
    int wagons = -1;
    // Set inside the hook, so it tells whether the container list existed while that dialog was
    // open.
    bool containers = false;
    QVariantList seal;
    TestPrompts::Get().onExec = [&](QDialog& d) {
        // The wagon list alias exists only while a container or seal dialog is open. Its filter is
        // cleared so that the rows of every layer are counted.
        DBAlias* vag = db()->FindAlias(P + "_vag_nsi");
        if (vag) {
            vag->SetFilter(QString()); // the dialog shows the wagons of its layer
            wagons = vag->RecordCount();
            columns.clear();
            for (const auto& f : vag->Fields())
                columns << f.name;
        }
        containers = db()->FindAlias(P + "_kont_nsi") != nullptr;
        DBAlias* item = qobject_cast<TItemDialog*>(&d)->Item();
        // Only the seal dialog's item has both KOL and ADMC, so the container dialog leaves `seal`
        // empty.
        if (item->FieldIndex("KOL") >= 0 && item->FieldIndex("ADMC") >= 0)
            seal = {At(item, 0, "KOL"), At(item, 0, "ADMC"), At(item, 0, "STATIONN")};
        return int(QDialog::Rejected);
    };
    editor.KontNewClick();
    // The wagon list carries only keys, parent, layer and wagon number, and holds both layers'
    // rows of wagon 11111111.
    EXPECT_EQ(columns, (QStringList{"HID", "PARENTID", "NAKL", "NWAG"}));
    EXPECT_EQ(wagons, 2) << "every layer's wagons";
    // A container dialog gets no container list; the seal dialog does.
    EXPECT_FALSE(containers);
    editor.PlombNewClick();
    EXPECT_TRUE(containers);
    // A new seal starts with 1 piece plus the departure administration and station taken from the
    // main row (ADMOC "20", STATIONON "Москва").
    EXPECT_EQ(seal, (QVariantList{1, "20", "Москва"}));
    // After the dialogs close, none of the temporary aliases remain.
    for (const char* name : {"_vag_nsi", "_kont_nsi", "_item", "_item1", "_item2"})
        EXPECT_EQ(db()->FindAlias(P + name), nullptr) << name;
}

TEST_F(ItemListTest, GridKeysAndMenuFollowTheRows) {
    NewNote();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    // Plat is the payments list, which starts empty in a new note.
    TDBGrid* grid = editor.ItemGrid(TSmgsEditForm::Plat);
    ASSERT_TRUE(grid);
    // Enabled states are set on popup, so the menu is shown before its actions are read. Entry 1
    // is "Изменить".
    editor.ItemMenuPopup(TSmgsEditForm::Plat);
    QList<QAction*> items = editor.ItemMenu(TSmgsEditForm::Plat)->actions();
    EXPECT_EQ(items[1]->text(), "Изменить");
    EXPECT_FALSE(items[1]->isEnabled()) << "nothing to change yet";
    Confirm({{"PEREVOZS", "РЖД"}});
    // Insert on the grid acts as "Добавить" through the dialog, and one payment row is added.
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(alias("nakl_plat")->RecordCount(), 1);
    editor.ItemMenuPopup(TSmgsEditForm::Plat);
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_TRUE(items[3]->isEnabled());
    Confirm({{"PEREVOZS", "БЧ"}});
    // Return opens the pointed row for change; Delete removes it.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(At(alias("nakl_plat"), 0, "PEREVOZS").toString(), "БЧ");
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(alias("nakl_plat")->RecordCount(), 0);

    TDBGrid* carriers = editor.ItemGrid(TSmgsEditForm::Per);
    QTest::keyClick(carriers, Qt::Key_Insert);
    const int execs = TestPrompts::Get().execs;
    // On the carriers grid Return opens no dialog, so the exec count stays the same.
    QTest::keyClick(carriers, Qt::Key_Return);
    EXPECT_EQ(TestPrompts::Get().execs, execs) << "a carrier is changed through its menu only";
    editor.PerEditClick();
    EXPECT_EQ(TestPrompts::Get().execs, execs + 1);
}

TEST_F(ItemListTest, ChangedCrossingRewritesBothStationsAndItsGridRow) {
    TwoLayers();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    Confirm({{"STATIONN", "Брест"}});
    editor.MarNewClick();
    // A crossing dialog has one item alias per station. Every layer's row of "_item1" gets the
    // first station and every row of "_item2" the second.
    TestPrompts::Get().onExec = [](QDialog& d) {
        auto* dialog = qobject_cast<TItemDialog*>(&d);
        for (const char* name : {"_item1", "_item2"}) {
            DBAlias* item = EmbeddedDb()->FindAlias(QStringLiteral("items_") + name);
            item->SetFilter(QString());
            for (int r = 0; r < item->RecordCount(); ++r) {
                item->MoveTo(r);
                item->SetValue("STATIONN", name == QLatin1String("_item1") ? "Брест" : "Тересполь");
            }
        }
        dialog->BitBtn2->click();
        return int(QDialog::Accepted);
    };
    editor.MarEditClick();
    DBAlias* mar = alias("nakl_mar");
    QStringList stations;
    for (int r = 0; r < mar->RecordCount(); ++r)
        stations << At(mar, r, "STATIONN").toString();
    // The four station rows are in RUS and then ENG order, each as TYPE 1 and then TYPE 2, so both
    // layers hold the changed pair.
    EXPECT_EQ(stations, (QStringList{"Брест", "Тересполь", "Брест", "Тересполь"}));
    DBAlias* view = alias("nakl_mar_view");
    EXPECT_TRUE(At(view, view->CurrentRow(), "G6").toString().contains("Тересполь"));
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// Every item grid has a "Добавить" button beside it that adds an item and opens the grid's menu
// by its arrow; a box switched to its free text hides the grid and its button together. The
// small box buttons say what they switch and clear.
TEST_F(ItemListTest, EveryItemGridHasAnAddButtonAndTheBoxButtonsSayWhatTheyClear) {
    NewNote();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    // The cast relies on the eight item lists being numbered 0 to 7 in ItemList.
    for (int n = 0; n < 8; ++n) {
        const auto list = TSmgsEditForm::ItemList(n);
        TDBGrid* grid = editor.ItemGrid(list);
        ASSERT_TRUE(grid) << n;
        // Each grid's button is found by the grid's object name followed by "Add".
        auto* add = editor.findChild<QToolButton*>(grid->objectName() + "Add");
        ASSERT_TRUE(add) << qPrintable(grid->objectName());
        EXPECT_EQ(add->text(), "Добавить");
        EXPECT_EQ(add->parentWidget(), grid->parentWidget()) << "beside the grid";
        EXPECT_EQ(add->menu(), editor.ItemMenu(list));
        EXPECT_FALSE(add->toolTip().isEmpty());
    }
    int dialogs = 0;
    TestPrompts::Get().onExec = [&](QDialog& d) {
        dialogs += qobject_cast<TItemDialog*>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    // DBGrid1Add is the button beside the cargo grid. Its click goes through the dialog, which the
    // hook here rejects.
    editor.findChild<QToolButton*>("DBGrid1Add")->click();
    EXPECT_EQ(dialogs, 1) << "the cargo dialog opens";

    const struct {
        const char* button;
        const char* box;
        const char* clears;
    } boxes[] = {{"BitBtn1", "Графа 1", "отправителя"},
                 {"BitBtn2", "Графа 4", "получателя"},
                 {"BitBtn3", "Графа 6", "Станции"},
                 {"BitBtn4", "Графа 23", "Платежи"},
                 {"BitBtn5", "Графа 24", "Документы"}};
    // Each of the five box buttons must have a tooltip that starts with the box name and a colon
    // and names what it clears.
    for (const auto& b : boxes) {
        auto* button = editor.findChild<QPushButton*>(b.button);
        ASSERT_TRUE(button) << b.button;
        EXPECT_TRUE(button->toolTip().startsWith(QString::fromUtf8(b.box) + ":"))
            << qPrintable(button->toolTip());
        EXPECT_TRUE(button->toolTip().contains(QString::fromUtf8(b.clears))) << qPrintable(button->toolTip());
        EXPECT_TRUE(button->toolTip().contains("очищен")) << qPrintable(button->toolTip());
    }

    // box 23 switched to its free text: the payments grid and its button go together
    TestPrompts::Get().answer = true;
    // DBGrid6Add belongs to the payments grid of box 23. Its parent widget holds both the grid and
    // the button.
    auto* payments = editor.findChild<QToolButton*>("DBGrid6Add");
    const bool shownBefore = !payments->parentWidget()->isHidden();
    // answer true confirms the switch to free text. The visibility of the parent flips, and grid
    // and button stay equally visible.
    editor.SimplifyClick(23);
    EXPECT_NE(!payments->parentWidget()->isHidden(), shownBefore);
    EXPECT_EQ(editor.ItemGrid(TSmgsEditForm::Plat)->isVisibleTo(&editor), payments->isVisibleTo(&editor));
}

} // namespace
} // namespace qm::test
