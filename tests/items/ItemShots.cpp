// Pictures of the item dialogs for a look by eye: with QM_ITEM_SHOTS=FOLDER the dialogs are shown
// over two-layer items (a wrong wagon number and a wrong container number among them) and saved
// as PNG files there; without it the test does nothing.
#include "ItemTestDb.h"
#include "TGruzEditForm.h"
#include "TKontEditForm.h"
#include "TMDLang.h"
#include "TMarEditForm.h"
#include "TPlombEditForm.h"
#include "TSimpleItemForms.h"
#include "TVagEditForm.h"
#include "TurnWheel.h"

#include <QApplication>
#include <QDir>

namespace qm {
namespace {

using ItemShots = test::ItemTest;

// Shows the widget and lets queued paint and layout events run. It then waits 150 ms so delayed
// work settles before the window's pixels are saved as folder/name.png. Hiding it afterwards
// leaves the widget as it was for any checks that follow.
void Shot(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    QTest::qWait(150);
    w.grab().save(folder + "/" + name + ".png");
    w.hide();
}

// Each block builds an item dataset, opens one dialog on it and saves its picture. It then closes
// every named dataset with CloseAll, so the next block's Item call can reuse the names _item and
// s_<table>.
TEST_F(ItemShots, Pictures) {
    const QString folder = qEnvironmentVariable("QM_ITEM_SHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "QM_ITEM_SHOTS not set";
    // mkpath creates missing parent folders and also succeeds when the folder already exists.
    QDir().mkpath(folder);
    const QStringList layers{"RUS", "ENG"};
    {
        // Key 0 makes a new item: every layer row has HID 0 and PARENTID 0, and the RUS row is
        // current.
        DBAlias* item = Item("NAKL_GRUZ", layers, "RUS");
        for (const QString& l : layers) {
            Put(item, l, "GNGC", "27139090");
            Put(item, l, "ETSNGC", "225230");
            Put(item, l, "MNET", 1000);
            Put(item, l, "TARA", 50);
            Put(item, l, "TOOLS", 0);
            Put(item, l, "MBRT", 1000);
        }
        Put(item, "RUS", "GNGN", "Остатки прочие от переработки нефти или нефтепродуктов для прочих целей");
        Put(item, "ENG", "GNGN", "Other residues of petroleum oils, for other purposes");
        Put(item, "RUS", "ETSNGN", "Смеси отработанных нефтепродуктов (группа СНО)");
        TGruzEditForm d(nullptr, item, db(), 1);
        Shot(d, folder, "cargo");
        db()->CloseAll();
    }
    {
        // The ENG row is current here, so the dialog opens on the English layer.
        DBAlias* item = Item("NAKL_VAG", layers, "ENG");
        for (const QString& l : layers) {
            Put(item, l, "NWAG", "61234564");
            Put(item, l, "BULKDOWN", 1);
            Put(item, l, "BULKUP", 2);
        }
        TVagEditForm d(nullptr, item, db(), 1);
        Shot(d, folder, "wagon_wrong_number");
        db()->CloseAll();
    }
    {
        // With key −1, the wagon rows get HID −1 for RUS and −2 for ENG (key − i). The container's
        // WAG values below point each layer at its matching wagon row.
        DBAlias* wagons = Item("NAKL_VAG", layers, "RUS", -1, "_vag_nsi");
        for (const QString& l : layers)
            Put(wagons, l, "NWAG", "61234563");
        DBAlias* item = Item("NAKL_KONT", layers, "RUS");
        for (const QString& l : layers) {
            Put(item, l, "PRIN", "CSQU");
            Put(item, l, "NKON", "3054384");
            Put(item, l, "WAG", l == "RUS" ? -1 : -2);
        }
        TKontEditForm d(nullptr, wagons, item, db(), 1);
        Shot(d, folder, "container_wrong_number");
        // A turn of the wheel over the wagon and the ownership lookups changes neither.
        d.show();
        QApplication::processEvents();
        // Wheel events over the two lookups must leave the stored wagon key and the empty
        // ownership untouched. The checks read the RUS row whatever the dataset's filter or
        // cursor.
        for (const char* lookup : {"DBLookupComboBox1", "OWNTYPE"})
            test::TurnWheel(d.findChild<QWidget*>(lookup));
        EXPECT_EQ(At(item, "RUS", "WAG"), "-1");
        EXPECT_EQ(At(item, "RUS", "OWNTYPE"), "<null>");
        Shot(d, folder, "container_after_wheel");
        db()->CloseAll();
    }
    {
        DBAlias* wagons = Item("NAKL_VAG", layers, "RUS", -1, "_vag_nsi");
        // With key −5, the container rows get HID −5 for RUS and −6 for ENG, which are the values
        // the seal's KONT column uses per layer.
        DBAlias* containers = Item("NAKL_KONT", layers, "RUS", -5, "_kont_nsi");
        for (const QString& l : layers) {
            Put(wagons, l, "NWAG", "61234563");
            Put(containers, l, "PRIN", "CSQU");
            Put(containers, l, "NKON", "3054383");
        }
        DBAlias* item = Item("NAKL_PLOMB", layers, "RUS");
        for (const QString& l : layers) {
            Put(item, l, "KOL", 2);
            Put(item, l, "KONT", l == "RUS" ? -5 : -6);
            Put(item, l, "STATIONC", "130007");
        }
        Put(item, "RUS", "STATIONN", "Брест-Центральный");
        TPlombEditForm d(nullptr, containers, wagons, item, db(), 1);
        Shot(d, folder, "seal");
        db()->CloseAll();
    }
    {
        // Two NAKL_MAR datasets with different names, keys and TYPE values (1 and 2). Only their
        // RUS rows get stations. The form takes the entry dataset before the exit one.
        DBAlias* exit = Item("NAKL_MAR", layers, "RUS", -30, "_item1", 1);
        DBAlias* entry = Item("NAKL_MAR", layers, "RUS", -40, "_item2", 2);
        Put(exit, "RUS", "STATIONC", "130007");
        Put(exit, "RUS", "STATIONN", "Брест-Центральный");
        Put(entry, "RUS", "STATIONC", "130008");
        TMarEditForm d(nullptr, entry, exit, db(), 1);
        Shot(d, folder, "crossing");
        db()->CloseAll();
    }
    {
        TPlatEditForm d(nullptr, Item("NAKL_PLAT", layers, "RUS"), db(), 1);
        Shot(d, folder, "payer");
        db()->CloseAll();
    }
    {
        TPerEditForm d(nullptr, Item("NAKL_PEREVOZ", layers, "RUS"), db(), 1);
        Shot(d, folder, "carrier");
        db()->CloseAll();
    }
    {
        // This form and "payer_english_view" are opened with 0 as the last argument, where every
        // other form gets 1.
        TPrilDocEditForm d(nullptr, Item("NAKL_PRIL_DOC", layers, "RUS"), db(), 0);
        Shot(d, folder, "document_view");
        db()->CloseAll();
    }
    {
        // A fixed date keeps the calendar picture the same on every run.
        TCalendarDialog calendar(nullptr, QDate(2026, 3, 14));
        Shot(calendar, folder, "calendar");
    }
    // The same windows in English.
    const QString source = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
    QWidget mainWindow; // the translation lists live while a window of the program does
    (new TMDLang(&mainWindow))->Apply();
    // The language folder is taken from QM_SOURCE_DIR, or from the compiled fallback when that
    // variable is unset.
    ASSERT_TRUE(SwitchLanguage("English", source + "/resources/Languages"));
    {
        DBAlias* item = Item("NAKL_GRUZ", layers, "ENG");
        for (const QString& l : layers) {
            Put(item, l, "ETSNGC", "554044");
            Put(item, l, "DANGSIGN", 1);
        }
        TGruzEditForm d(nullptr, item, db(), 1);
        Shot(d, folder, "cargo_english");
        db()->CloseAll();
    }
    {
        TPlatEditForm d(nullptr, Item("NAKL_PLAT", layers, "RUS"), db(), 0);
        Shot(d, folder, "payer_english_view");
        db()->CloseAll();
    }
    // Switches back to Russian so that tests run afterwards see Russian texts; the result is not
    // checked.
    SwitchLanguage(kRussianLanguage);
}

} // namespace
} // namespace qm
