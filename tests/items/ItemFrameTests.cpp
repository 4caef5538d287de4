// What every item dialog shares: layer buttons, language-neutral values spread over the layers,
// view mode, confirming, and the links between items across layers.
#include "ItemTestDb.h"
#include "TGruzEditForm.h"
#include "TKontEditForm.h"
#include "TMDLang.h"
#include "TMarEditForm.h"
#include "TPlombEditForm.h"
#include "TSimpleItemForms.h"
#include "TVagEditForm.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <memory>

namespace qm {
namespace {

using test::ItemTest;

// One dialog over an item of the given layers; the links' lists are in the layers too.
struct DialogCase {
    // Also the kind that Open switches on; a name Open does not test for falls through to the
    // attached-document dialog, which is how "document" is built.
    const char* name;
    const char* neutral; // a language-neutral control and a value it takes
    const char* neutralValue;
    const char* perLayer; // a control of the shown layer only
};

// Eight cases, one for each kind Open builds; "seal" and "document" both test NUM as the neutral
// field, each on its own table.
const DialogCase kDialogs[] = {
    {"cargo", "GNGC", "27139090", "GNGN"},           {"wagon", "NWAG", "61234563", "PRIM"},
    {"container", "NKON", "3054383", "VED_CARGO"},   {"seal", "NUM", "A1", "STATIONN"},
    {"crossing", "STATIONC", "130007", "STATIONN"},  {"payer", "EXPEDOC", "12", "PAYTYPE"},
    {"carrier", "STATIONBC", "130007", "STATIONBN"}, {"document", "NUM", "42", "NAME"},
};

// Builds each kind of item dialog over items from the ItemTest helpers, and keeps the linked lists
// in fields so that a test can change them after the dialog is open.
class ItemFrame : public ItemTest {
protected:
    // Each branch builds the item with the fixture's Item helper from the layers, the shown layer
    // and the key, then hands it, with db() and the editable flag, to that kind's dialog; key 0
    // stands for a new item, as the tests below use it.
    std::unique_ptr<TItemDialog> Open(const QString& kind, const QStringList& layers, const QString& shown,
                                      int editable, qlonglong key = 0) {
        // Fills `wagons` with one wagon row in every layer, numbered 61234563; the container and
        // seal dialogs take this as their wagon lookup, and the tests below expect the links to
        // these rows to be -1 in RUS and -2 in ENG.
        const auto lists = [&] {
            wagons = Item("NAKL_VAG", layers, layers.front(), -1, "_vag_nsi");
            for (const QString& l : layers)
                Put(wagons, l, "NWAG", "61234563");
        };
        if (kind == "cargo")
            return std::make_unique<TGruzEditForm>(nullptr, Item("NAKL_GRUZ", layers, shown, key), db(),
                                                   editable);
        if (kind == "wagon")
            return std::make_unique<TVagEditForm>(nullptr, Item("NAKL_VAG", layers, shown, key), db(),
                                                  editable);
        if (kind == "container") {
            // The container dialog takes the wagon list in its constructor, so the list must exist
            // before the dialog is made.
            lists();
            return std::make_unique<TKontEditForm>(nullptr, wagons, Item("NAKL_KONT", layers, shown, key),
                                                   db(), editable);
        }
        if (kind == "seal") {
            lists();
            // The seal dialog also looks up containers; the tests expect its links as -5 in RUS
            // and -6 in ENG, and the lookup shows PRIN and NKON joined, as CSQU3054383.
            containers = Item("NAKL_KONT", layers, layers.front(), -5, "_kont_nsi");
            for (const QString& l : layers) {
                Put(containers, l, "PRIN", "CSQU");
                Put(containers, l, "NKON", "3054383");
            }
            return std::make_unique<TPlombEditForm>(nullptr, containers, wagons,
                                                    Item("NAKL_PLOMB", layers, shown, key), db(), editable);
        }
        if (kind == "crossing") {
            // A crossing is two NAKL_MAR items; a stored key gives the entry its own key ten
            // lower, e.g. -7 gives -17, and the constructor takes the entry before the exit.
            DBAlias* exit = Item("NAKL_MAR", layers, shown, key, "_item1", 1);
            entry = Item("NAKL_MAR", layers, shown, key ? key - 10 : 0, "_item2", 2);
            return std::make_unique<TMarEditForm>(nullptr, entry, exit, db(), editable);
        }
        if (kind == "payer")
            return std::make_unique<TPlatEditForm>(nullptr, Item("NAKL_PLAT", layers, shown, key), db(),
                                                   editable);
        if (kind == "carrier")
            return std::make_unique<TPerEditForm>(nullptr, Item("NAKL_PEREVOZ", layers, shown, key), db(),
                                                  editable);
        return std::make_unique<TPrilDocEditForm>(nullptr, Item("NAKL_PRIL_DOC", layers, shown, key), db(),
                                                  editable);
    }
    // Set only by the branches that need them, so a test reads them only after opening a container
    // or seal dialog.
    DBAlias* wagons = nullptr;
    DBAlias* containers = nullptr;
    // Kept for the crossing dialog; the exit item is held only by the dialog.
    DBAlias* entry = nullptr;
};

// Three layers with ENG shown: the buttons must follow the given layer order and only ENG may be
// pressed, while the item and the language list follow the same choice.
TEST_F(ItemFrame, LayerButtonsStandInRowOrderWithTheEditorsLayerPressed) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        auto dialog = Open(c.name, {"RUS", "ENG", "DEU"}, "ENG", 1);
        QStringList captions, pressed;
        for (QToolButton* b : dialog->LayerButtons()) {
            captions << b->text();
            if (b->isChecked()) pressed << b->text();
            // Layer codes must keep their text under any interface language; the English test
            // below checks that RUS stays RUS.
            EXPECT_TRUE(IsNoTranslate(b));
        }
        EXPECT_EQ(captions, (QStringList{"RUS", "ENG", "DEU"}));
        EXPECT_EQ(pressed, QStringList{"ENG"});
        EXPECT_EQ(dialog->Item()->FieldByName("LANGID")->AsString(), "ENG");
        // The language list joins the layers with ';' in the order given.
        EXPECT_EQ(dialog->LanguageList(), "RUS;ENG;DEU");
        // Each case closes what its dialog opened before the next case opens another.
        db()->CloseAll();
    }
}

TEST_F(ItemFrame, ACodeTypedInOneLayerShowsInEveryLayerANameStaysInItsLayer) {
    for (const DialogCase& c : kDialogs) {
        // Both a new and a stored item must spread a neutral value the same way.
        for (const qlonglong key : {0LL, -7LL}) { // a new item and a stored one
            SCOPED_TRACE(std::string(c.name) + (key ? " stored" : " new"));
            auto dialog = Open(c.name, {"RUS", "ENG", "DEU"}, "ENG", 1, key);
            Type(*dialog, c.neutral, c.neutralValue);
            Type(*dialog, c.perLayer, "english text");
            EXPECT_EQ(At(dialog->Item(), "ENG", c.perLayer), "english text");
            dialog->SelectLang("DEU");
            EXPECT_EQ(Text(*dialog, c.neutral), c.neutralValue);
            // DEU was never typed into, so its per-layer field shows empty while the neutral one
            // carries the value.
            EXPECT_EQ(Text(*dialog, c.perLayer), "");
            for (const char* layer : {"RUS", "ENG", "DEU"})
                EXPECT_EQ(At(dialog->Item(), layer, c.neutral), c.neutralValue) << layer;
            // The RUS per-layer value stays null, not an empty string: typing in ENG touched no
            // other layer's name.
            EXPECT_EQ(At(dialog->Item(), "RUS", c.perLayer), "<null>");
            dialog->SelectLang("ENG");
            // Going back to ENG shows the text typed there, so switching layers loses nothing.
            EXPECT_EQ(Text(*dialog, c.perLayer), "english text");
            db()->CloseAll();
        }
    }
}

TEST_F(ItemFrame, ViewModeShowsOnlyCloseAndChangesNothing) {
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        // Editable 0 opens the dialog for viewing.
        auto dialog = Open(c.name, {"RUS", "ENG"}, "RUS", 0);
        // BitBtn2 is "Ок" and BitBtn1 is the cancel button, which in view mode reads "Закрыть".
        EXPECT_TRUE(dialog->BitBtn2->isHidden());
        EXPECT_EQ(dialog->BitBtn1->text(), "Закрыть");
        int choices = 0;
        for (QToolButton* b : dialog->findChildren<QToolButton*>())
            if (b->objectName().startsWith("nsiButton")) {
                ++choices;
                EXPECT_FALSE(b->isEnabled())
                    << b->objectName().toStdString() << " " << b->toolTip().toStdString();
            }
        // At least one choice button must be found, so that the check above cannot pass on an
        // empty set.
        EXPECT_GT(choices, 0);
        for (DBEdit* e : dialog->findChildren<DBEdit*>())
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        for (QComboBox* b : dialog->findChildren<QComboBox*>()) {
            // Lookup combos stay enabled but report ReadOnly; every other combo must be disabled.
            if (auto* lookup = qobject_cast<DBLookupComboBox*>(b))
                EXPECT_TRUE(lookup->ReadOnly());
            else
                EXPECT_FALSE(b->isEnabled());
        }
        // Typing in view mode reaches no layer: both stay null.
        Type(*dialog, c.neutral, c.neutralValue);
        EXPECT_EQ(At(dialog->Item(), "RUS", c.neutral), "<null>");
        EXPECT_EQ(At(dialog->Item(), "ENG", c.neutral), "<null>");
        dialog->BitBtn1->click();
        // Closing a viewed item never counts as confirmed.
        EXPECT_FALSE(dialog->Confirmed());
        db()->CloseAll();
    }
}

// The Tab key goes through the fields as they stand on the form, each code before its choice button
// and its name, and on to "Ок" and "Отмена"; the cursor starts in the first field, so that an Enter
// pressed at once does not close the dialog.
TEST_F(ItemFrame, TabFollowsTheFormAndTheCursorStartsInTheFirstField) {
    // Each list is the expected focus order from the first field; only the carrier's list goes on
    // to "Ок" (BitBtn2) and "Отмена" (BitBtn1).
    const struct {
        const char* dialog;
        QStringList order; // from the first field
    } cases[] = {
        {"cargo", {"GNGC", "nsiButton1", "GNGN", "ETSNGC", "nsiButton2", "ETSNGN", "TOOLSN", "MARKS"}},
        {"wagon", {"NWAG", "PRIORITY", "OWNTYPE", "OWNERC", "nsiButton1", "OWNERN", "KLIENTC"}},
        {"crossing", {"STATIONC", "nsiButton4", "STATIONN", "RAILC", "nsiButton3", "RAILN"}},
        {"carrier",
         {"PEREVOZC", "nsiButton1", "PEREVOZS", "STATIONBC", "nsiButton2", "STATIONBN", "STATIONEC",
          "nsiButton3", "STATIONEN", "BitBtn2", "BitBtn1"}},
        {"document", {"EDI_CODE", "nsiButton1", "NAME", "NUM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        auto dialog = Open(c.dialog, {"RUS", "ENG"}, "RUS", 1);
        // The dialog must be shown and its events handled before it has a focus widget.
        dialog->show();
        QApplication::processEvents();
        // The first entry recorded is where the cursor starts, so the first name in each list
        // checks the starting field.
        QWidget* at = dialog->focusWidget();
        QStringList seen;
        // Walks the focus chain as Tab does, skipping widgets that are disabled or take no tab
        // focus, and stops after as many steps as the list names, so only that prefix is compared.
        for (int i = 0; at && i < c.order.size(); ++i) {
            seen << at->objectName();
            do
                at = at->nextInFocusChain();
            while (at && !(at->isEnabled() && (at->focusPolicy() & Qt::TabFocus)));
        }
        EXPECT_EQ(seen, c.order);
        dialog->hide();
        db()->CloseAll();
    }
}

// A multi-line field shows as many lines as it is made for without a scroll bar.
TEST_F(ItemFrame, AMultiLineFieldShowsItsLinesWhole) {
    const struct {
        const char* dialog;
        const char* field;
        QString text;
    } cases[] = {
        {"cargo", "GNGN", "Маргарин\nMargarine"},
        {"cargo", "ETSNGN", "Маргарин\nMargarine"},
        {"wagon", "PRIM", "1\n2\n3"},
        {"container", "VED_CARGO", "1\n2\n3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto dialog = Open(c.dialog, {"RUS", "ENG"}, "RUS", 1);
        // Each multi-line field is a QPlainTextEdit named after its field.
        auto* memo = dialog->findChild<QPlainTextEdit*>(c.field);
        ASSERT_TRUE(memo);
        dialog->show();
        // The text is set after show, so the field has its real size when the scroll range is
        // worked out.
        memo->setPlainText(c.text);
        QApplication::processEvents();
        // A maximum of 0 means every line fits without scrolling: two lines for the cargo names,
        // three for the others.
        EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
        dialog->hide();
        db()->CloseAll();
    }
}

TEST_F(ItemFrame, OkConfirmsAndSpreadsTheFieldInUseCancelDoesNotConfirm) {
    auto dialog = Open("document", {"RUS", "ENG"}, "RUS", 1);
    QLineEdit* num = dialog->findChild<QLineEdit*>("NUM");
    // "77" is typed into the RUS layer.
    QTest::keyClicks(num, "77");
    num->setFocus(); // still in the field when "Ок" is pressed
    // Clicking "Ок" while NUM still has the focus must spread its value, so ENG holds "77" even
    // though nobody typed there.
    dialog->BitBtn2->click();
    EXPECT_TRUE(dialog->Confirmed());
    EXPECT_EQ(At(dialog->Item(), "ENG", "NUM"), "77");
    db()->CloseAll();

    // A fresh dialog checks that cancelling does not confirm.
    auto other = Open("document", {"RUS", "ENG"}, "RUS", 1);
    other->BitBtn1->click();
    EXPECT_FALSE(other->Confirmed());
}

// On screen: the value typed into a field is spread when the focus leaves it for a layer button,
// and the field has the focus again on the other layer.
TEST_F(ItemFrame, LeavingAFieldForAnotherLayerSpreadsItsValue) {
    auto dialog = Open("wagon", {"RUS", "ENG"}, "RUS", 1);
    dialog->show();
    dialog->activateWindow();
    // The focus changes under test need an active window; without one the test is skipped.
    if (!QTest::qWaitForWindowActive(dialog.get())) GTEST_SKIP() << "no active window on this platform";
    auto* nwag = dialog->findChild<QLineEdit*>("NWAG");
    nwag->setFocus();
    QTest::keyClicks(nwag, "73910572");
    // The mouse click moves the focus from NWAG to the ENG layer button, and that focus change is
    // what spreads the typed number.
    QTest::mouseClick(dialog->LayerButton("ENG"), Qt::LeftButton);
    EXPECT_EQ(dialog->ShownLayer(), "ENG");
    EXPECT_EQ(At(dialog->Item(), "ENG", "NWAG"), "73910572");
    EXPECT_EQ(nwag->text(), "73910572");
    // After the switch the cursor goes back to the field it left.
    EXPECT_EQ(dialog->focusWidget(), nwag);
    QTest::keyClick(nwag, Qt::Key_Backspace);
    // On ENG the last digit is replaced: 73910572 becomes 73910571.
    QTest::keyClick(nwag, Qt::Key_1);
    // The value is spread on focus loss, so moving the focus to "Ок" writes 73910571 into RUS as
    // well.
    dialog->BitBtn2->setFocus(); // as a click on "Ок" does
    EXPECT_EQ(At(dialog->Item(), "RUS", "NWAG"), "73910571");
}

TEST_F(ItemFrame, AWagonLookupWithNoWagonsInTheShownLayerClearsTheLinkInEveryLayer) {
    for (const char* kind : {"container", "seal"}) {
        SCOPED_TRACE(kind);
        // A stored item, key -20.
        auto dialog = Open(kind, {"RUS", "ENG"}, "RUS", 1, -20);
        // The wagon is in the RUS layer only.
        wagons->SetFilter(QString());
        ASSERT_TRUE(wagons->Locate("LANGID", "ENG"));
        wagons->Delete();
        for (const char* layer : {"RUS", "ENG"})
            Put(dialog->Item(), layer, "WAG", -1);
        dialog->SelectLang("ENG");
        // The wagon list is filtered to the shown layer, so ENG now has no rows.
        EXPECT_EQ(wagons->RecordCount(), 0);
        auto* lookup = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox1");
        // Activating the lookup with nothing to pick must clear the link in both layers, not only
        // in ENG.
        emit lookup->activated(lookup->currentIndex());
        EXPECT_EQ(At(dialog->Item(), "RUS", "WAG"), "<null>");
        EXPECT_EQ(At(dialog->Item(), "ENG", "WAG"), "<null>");
        db()->CloseAll();
    }
}

TEST_F(ItemFrame, AWagonPickedInOneLayerLinksEachLayerToThatWagonsRowOfTheSameLayer) {
    auto dialog = Open("container", {"RUS", "ENG"}, "ENG", 1);
    // Both layers' rows get the new number, so the pick can be matched across the layers.
    Put(wagons, "RUS", "NWAG", "12345678");
    Put(wagons, "ENG", "NWAG", "12345678");
    dialog->SelectLang("RUS");
    auto* lookup = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox1");
    // After the switch to RUS, only the RUS row is visible.
    ASSERT_EQ(wagons->RecordCount(), 1); // the wagons of the shown layer only
    const int at = lookup->findText("12345678");
    ASSERT_GE(at, 0);
    lookup->setCurrentIndex(at);
    emit lookup->activated(at);
    EXPECT_EQ(At(dialog->Item(), "RUS", "WAG"), "-1");
    // One pick links each layer to the wagon row of its own layer: -1 in RUS, -2 in ENG.
    EXPECT_EQ(At(dialog->Item(), "ENG", "WAG"), "-2");
    dialog->SelectLang("ENG");
    // Back on ENG, the lookup shows the same number through that layer's own row.
    EXPECT_EQ(lookup->currentText(), "12345678");
}

TEST_F(ItemFrame, ASealIsOnAWagonOrOnAContainerNeverBoth) {
    auto dialog = Open("seal", {"RUS", "ENG"}, "RUS", 1);
    auto* wagon = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox1");
    auto* container = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox2");
    wagon->setCurrentIndex(wagon->findText("61234563"));
    emit wagon->activated(wagon->currentIndex());
    // A wagon picked on RUS links ENG to its own row, -2.
    EXPECT_EQ(At(dialog->Item(), "ENG", "WAG"), "-2");
    // The container lookup shows prefix and number joined.
    const int at = container->findText("CSQU3054383");
    ASSERT_GE(at, 0);
    container->setCurrentIndex(at);
    emit container->activated(at);
    // Picking a container clears the wagon link in every layer and links the container, -5 in RUS
    // and -6 in ENG.
    for (const char* layer : {"RUS", "ENG"})
        EXPECT_EQ(At(dialog->Item(), layer, "WAG"), "<null>") << layer;
    EXPECT_EQ(At(dialog->Item(), "RUS", "KONT"), "-5");
    EXPECT_EQ(At(dialog->Item(), "ENG", "KONT"), "-6");
    wagon->setCurrentIndex(wagon->findText("61234563"));
    emit wagon->activated(wagon->currentIndex());
    // Picking the wagon again clears the container link in turn.
    EXPECT_EQ(At(dialog->Item(), "ENG", "KONT"), "<null>");
    EXPECT_EQ(At(dialog->Item(), "ENG", "WAG"), "-2");
}

// A wrong wagon link is taken back: the lookup starts with an empty line, and Delete chooses it;
// the link goes in every layer.
TEST_F(ItemFrame, AWagonLinkIsTakenBackWithTheEmptyLineOrDelete) {
    for (const char* kind : {"container", "seal"}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (byKey ? " Delete" : " empty line"));
            auto dialog = Open(kind, {"RUS", "ENG"}, "ENG", 1);
            auto* lookup = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox1");
            // The lookup holds the empty line and the single wagon, in that order.
            ASSERT_EQ(lookup->count(), 2);
            EXPECT_EQ(lookup->itemText(0), "");
            const int at = lookup->findText("61234563");
            lookup->setCurrentIndex(at);
            emit lookup->activated(at);
            ASSERT_EQ(At(dialog->Item(), "RUS", "WAG"), "-1");
            ASSERT_EQ(At(dialog->Item(), "ENG", "WAG"), "-2");
            if (byKey) {
                // Delete on the lookup chooses the empty line.
                QTest::keyClick(lookup, Qt::Key_Delete);
            } else {
                lookup->setCurrentIndex(0);
                emit lookup->activated(0);
            }
            for (const char* layer : {"RUS", "ENG"})
                EXPECT_EQ(At(dialog->Item(), layer, "WAG"), "<null>") << layer;
            // Either way the lookup shows the empty line again.
            EXPECT_EQ(lookup->currentText(), "");
            db()->CloseAll();
        }
    }
    // Emptying the wagon line of a seal group on a container leaves the container.
    auto dialog = Open("seal", {"RUS", "ENG"}, "RUS", 1);
    auto* container = dialog->findChild<DBLookupComboBox*>("DBLookupComboBox2");
    const int at = container->findText("CSQU3054383");
    container->setCurrentIndex(at);
    emit container->activated(at);
    // Emptying the wagon lookup clears only the wagon link; the container link stays at -6.
    QTest::keyClick(dialog->findChild<DBLookupComboBox*>("DBLookupComboBox1"), Qt::Key_Delete);
    EXPECT_EQ(At(dialog->Item(), "ENG", "KONT"), "-6");
    // Backspace on the container lookup also clears its link in every layer.
    QTest::keyClick(container, Qt::Key_Backspace);
    for (const char* layer : {"RUS", "ENG"})
        EXPECT_EQ(At(dialog->Item(), layer, "KONT"), "<null>") << layer;
}

TEST_F(ItemFrame, OwnershipLookupNamesTheTypeInEveryLayer) {
    auto dialog = Open("wagon", {"RUS", "ENG"}, "ENG", 1);
    auto* own = dialog->findChild<DBLookupComboBox*>("OWNTYPE");
    // A new wagon comes as the carrier's own (the number column shows the directory's text code).
    for (const char* layer : {"RUS", "ENG"})
        Put(dialog->Item(), layer, "OWNTYPE", 3);
    EXPECT_EQ(own->currentText(), "Парк перевозчика");
    const int at = own->findText("Собственный");
    ASSERT_GE(at, 0);
    own->setCurrentIndex(at);
    emit own->activated(at);
    // Leave spreads the picked value as a focus change would.
    dialog->Leave(own);
    for (const char* layer : {"RUS", "ENG"}) {
        // "Собственный" is code 1, and both the code and the name field OWNTYPEN are written into
        // every layer.
        EXPECT_EQ(At(dialog->Item(), layer, "OWNTYPE"), "1") << layer;
        EXPECT_EQ(At(dialog->Item(), layer, "OWNTYPEN"), "Собственный") << layer;
    }
}

} // namespace
} // namespace qm

#include "CheckDigits.h"

#include <QFile>
#include <QLabel>
#include <QSet>

namespace qm {
namespace {

// Every text the item dialogs show, the warnings and the titles of their choices, has its English
// line.
TEST_F(ItemFrame, EnglishTranslationCoversTheItemDialogs) {
    // The source directory comes from QM_SOURCE_DIR, or else from the path fixed at build time.
    const QString source = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
    QFile file(source + "/resources/Languages/English.lng");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is UTF-8 with CRLF line ends; the byte order mark is removed, or the first source
    // line would not match.
    QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    QSet<QString> sources;
    // Lines go in pairs, a Russian source and its translation; a trailing unpaired line is
    // skipped, and case folding makes the match ignore case.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        sources.insert(lines[i].toCaseFolded());

    QStringList texts;
    for (const DialogCase& c : kDialogs)
        for (const int editable : {1, 0}) {
            auto dialog = Open(c.name, {"RUS"}, "RUS", editable);
            texts += TMDLang::CollectTexts(dialog.get());
            texts << dialog->windowTitle();
            // The titles of the choices as the selection dialog gets them.
            onExec = [&](QDialog& d) {
                texts << d.windowTitle().section('"', 1, 1);
                return int(QDialog::Rejected);
            };
            // Only an editable dialog is clicked through, since its choice buttons are the enabled
            // ones.
            if (editable)
                for (QToolButton* b : dialog->findChildren<QToolButton*>())
                    if (b->objectName().startsWith("nsiButton") && b->isEnabled()) b->click();
            db()->CloseAll();
        }
    // The warnings are gathered for both kinds of check result.
    for (const CheckResult r : {CheckResult::BadForm, CheckResult::BadDigit})
        texts << WagonNumberWarning(r) << ContainerNumberWarning(r) << StationCodeWarning(r)
              << EtsngCodeWarning(r);
    texts << MassBalanceWarning() << "Закрыть"
          << "Наименование"
          << "Код"
          << "ИД"
          << "Мнемокод"
          << "Страна"
          << "Полное наименование"
          << "Администрация"
          << "Дорога";
    for (const QString& t : texts) {
        // Layer codes, empty texts and bare symbols need no translation.
        if (t.isEmpty() || t == "RUS" || t == "…" || t == "▦" || t == "(" || t == ")" || t == "/") continue;
        // Texts of several lines are translated line by line, so each line must have its own
        // entry.
        for (const QString& line : t.split('\n'))
            EXPECT_TRUE(sources.contains(line.toCaseFolded())) << line.toStdString();
    }
}

// In English every caption is translated, captions of two lines line by line, and the view mode's
// button reads "Close"; layer codes stay as they are.
TEST_F(ItemFrame, DialogsShowInTheInterfaceLanguage) {
    const QString source = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
    QWidget mainWindow; // the translation lists live while a window of the program does
    (new TMDLang(&mainWindow))->Apply();
    ASSERT_TRUE(SwitchLanguage("English", source + "/resources/Languages"));
    // The cargo dialog opens in view mode.
    auto dialog = Open("cargo", {"RUS", "ENG"}, "RUS", 0);
    QStringList labels;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        labels << l->text();
    // A caption of two lines must come out translated in both lines.
    EXPECT_TRUE(labels.contains("Transport\ndevices")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("NET mass, kg"));
    // The close button must show the English for "Закрыть" and no longer the Russian text.
    EXPECT_EQ(dialog->BitBtn1->text(), TranslateText("Закрыть"));
    EXPECT_NE(dialog->BitBtn1->text(), "Закрыть");
    // The layer code is not translated.
    EXPECT_EQ(dialog->LayerButtons().front()->text(), "RUS");
    Type(*dialog, "ETSNGC", "554044"); // read-only: the warning stays away
    EXPECT_EQ(dialog->WarningText("WarnETSNGC"), "");
    dialog.reset();
    db()->CloseAll();
    // The warning is checked on an editable wagon dialog, where typing reaches the item.
    auto wagon = Open("wagon", {"RUS"}, "RUS", 1);
    // 61234564 differs from the 61234563 used elsewhere only in its last digit, and the warning
    // must appear in English.
    Type(*wagon, "NWAG", "61234564");
    EXPECT_EQ(wagon->WarningText("WarnNWAG"), "The check digit of the wagon number does not match.");
    // Russian is switched back so that the other tests find their Russian texts, such as
    // "Закрыть".
    SwitchLanguage(kRussianLanguage);
}

} // namespace
} // namespace qm
