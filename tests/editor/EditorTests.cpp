// The note editor over a note's working datasets on the embedded database.
#include "AppPaths.h"
#include "AppSettings.h"
#include "BoxMeasure.h"
#include "DBControls.h"
#include "EditorFixture.h"
#include "Prompts.h"
#include "TBoxView.h"
#include "TSmgsBaseForm.h"
#include "TSmgsEditForm.h"

#include "NoteLoad.h"
#include "NoteSave.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSmgsPrnParamForm.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;
using qm::test::EditorTest;

namespace {

// Reads one cell of a working dataset as the text it would display, looking the column up by name
// on each call, so the checks compare strings rather than variants of differing types.
QString Value(DBAlias* alias, int row, const char* column) {
    return DisplayText(alias->ValueAt(row, alias->FieldIndex(QLatin1String(column))));
}

// Leaving a control as the clerk does: the focus goes elsewhere.
void Leave(QWidget* control) {
    // The focus-out event is delivered at once through sendEvent rather than by moving focus, so a
    // control runs its leave handling even when the window is not shown or no other widget could
    // take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &out);
}

void Type(DBEdit* edit, const QString& text) {
    // Selecting everything first makes the typed keys replace the control's current text instead
    // of being inserted at the cursor.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(EditorTest, NewNoteStartsWithEveryDefaultPrintRowASavedNoteWithNone) {
    // Three default print rows are seeded, and the new-note editor is expected to copy each of
    // them, in this order, into its nakl_prn working dataset.
    for (const char* name : {"G1_2", "G4_2", "G29"})
        db()->Execute(QStringLiteral("INSERT INTO NSI_PRN_PARAM (NAME, PARAMTP, FSIZE, WIDTH, HEIGHT) "
                                     "VALUES ('%1', 0, 10, 100, 100)")
                          .arg(QLatin1String(name)));
    NewNote();
    {
        // The form is scoped so it is gone before the saved note is set up and a second editor is
        // opened on it.
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::New);
        DBAlias* prn = alias("nakl_prn");
        ASSERT_EQ(prn->RecordCount(), 3);
        QStringList names;
        for (int r = 0; r < 3; ++r) {
            names << Value(prn, r, "NAME");
            // A copied default row must not carry the key of its NSI_PRN_PARAM source, so that
            // saving the note inserts fresh rows for it.
            EXPECT_TRUE(Value(prn, r, "HID").isEmpty()) << "a copied default keeps no key";
        }
        EXPECT_EQ(names, (QStringList{"G1_2", "G4_2", "G29"}));
        // The copy must leave no temporary print dataset behind in the database's aliases.
        EXPECT_EQ(alias("nakl_prn_temp"), nullptr);
        // The FSIZE of 10 given to the seeded G1_2 row reaches that box's view as its font point
        // size.
        EXPECT_EQ(form.BoxView("G1_2")->BoxFont().pointSize(), 10);
    }
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // An edited note takes no defaults: its print rows come only from the note's own saved rows,
    // and this note has none.
    EXPECT_EQ(alias("nakl_prn")->RecordCount(), 0);
}

TEST_F(EditorTest, CaptionNamesNumberLayerAndMode) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"}, {{"SMGS", QStringLiteral("12345")}});
    // The number is also set on the last layer row, so it is present on the ENG row that the
    // caption is read from after the switch below.
    alias("nakl")->Last();
    alias("nakl")->Edit();
    alias("nakl")->SetValue(QStringLiteral("SMGS"), QStringLiteral("12345"));
    alias("nakl")->Post();
    {
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
        form.SelectLangClick(form.LayerItems().at(1));
        // The caption is built from the number, the selected layer in brackets and the mode word,
        // and it ends with a space.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("СМГС - №12345 [ENG] - редактирование "));
    }
    SavedNote(QStringLiteral("view100_"), {"RUS"}, {{"SMGS", QStringLiteral("7")}});
    // View mode swaps only the mode word in the caption.
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::View);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("СМГС - №7 [RUS] - просмотр "));
}

TEST_F(EditorTest, LangClickGoesRoundTheLayersInMenuOrder) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG", "DEU"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // The language list keeps the order the layers were saved in, joined by semicolons.
    EXPECT_EQ(form.LanguageList(), QStringLiteral("RUS;ENG;DEU"));
    EXPECT_EQ(form.LayerCount(), 3);
    QStringList seen;
    // Four clicks over three layers check that the cycle wraps: after DEU it returns to RUS.
    for (int i = 0; i < 4; ++i) {
        // The checked menu item and the LANGID of nakl's current row are recorded before each
        // click, so every entry shows that both moved together.
        seen << form.CheckedLayer()->text() + '/' + alias("nakl")->FieldByName("LANGID")->AsString();
        form.LangClick();
    }
    EXPECT_EQ(seen, (QStringList{"RUS/RUS", "ENG/ENG", "DEU/DEU", "RUS/RUS"}));
}

// A shared value typed in a further layer reaches every layer whatever its control (a line or a
// memo), so the box that prints the main layer prints it; a name stays in its layer.
TEST_F(EditorTest, SharedColumnReachesEveryLayerANameStaysInItsLayer) {
    const struct {
        const char* control;
        const char* column;
        const char* box;
    } cases[] = {{"DBEdit47", "SMGS", "G29"}, {"DBMemo2", "PRICETXT", "G3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Each case starts from a fresh three-layer note. The TearDown at the end of the loop
        // clears the fixture between cases, because the test body runs SetUp only once.
        SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG", "DEU"});
        {
            TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
            // The ENG layer is selected so typing goes to row 1 rather than to the main row 0.
            form.SelectLangClick(form.LayerItems().at(1)); // ENG
            auto* control = form.findChild<QWidget*>(QLatin1String(c.control));
            ASSERT_TRUE(control);
            control->setFocus();
            QTest::keyClicks(control, "555");
            // Leaving the control is what writes the typed text and spreads a shared column to the
            // other rows.
            Leave(control);
            DBAlias* nakl = alias("nakl");
            // All three layer rows, the main one included, must hold the value typed in the ENG
            // layer.
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(Value(nakl, r, c.column), "555") << r;
            // Composing just the named box refreshes its text in nakl_view, where the check reads
            // it.
            form.ComposeBoxes(QLatin1String(c.box));
            EXPECT_TRUE(Value(alias("nakl_view"), 0, c.box).contains("555")) << "the box prints it";
            auto* name = form.findChild<DBEdit*>("DBEdit10");
            // DBEdit10 edits SNAME, which is not shared. Typed in the ENG layer, it lands only on
            // row 1, and rows 0 and 2 keep their empty name.
            Type(name, "Alfa Ltd");
            Leave(name);
            EXPECT_EQ(Value(nakl, 0, "SNAME"), "");
            EXPECT_EQ(Value(nakl, 1, "SNAME"), "Alfa Ltd");
            EXPECT_EQ(Value(nakl, 2, "SNAME"), "");
        }
        // The form's scope has already closed it, so the manual TearDown only resets the fixture
        // for the next case.
        TearDown();
    }
}

// The columns a box shows the same in every language (codes, numbers, addresses, the price, the
// dates of boxes 26 and 27) reach every layer when their control is left in a
// further layer; every other column of the boxes' controls stays in the layer it was written in.
TEST_F(EditorTest, EveryControlSpreadsExactlyTheColumnsSharedByEveryLayer) {
    // The expected list is sorted before the comparison, so its order here does not matter.
    const QStringList shared = {
        "SMGS",      "TRAIN",    "SMGSPLANN", "SCODE",     "SOKPO", "SUNPN",  "SUNP",      "SMFO",  "SRS",
        "SCOUNTRYC", "SADDRIND", "SADDRDOM",  "RCODE",     "ROKPO", "RUNPN",  "RUNP",      "RMFO",  "RRS",
        "RCOUNTRYC", "RADDRIND", "RADDRDOM",  "STATIONOC", "ADMOC", "RAILOC", "STATIONNC", "ADMNC", "RAILNC",
        "PRICETXT",  "NDOG",     "WDEFNC",    "LOADING",   "DATO",  "DATN"};
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG", "DEU"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    form.SelectLangClick(form.LayerItems().at(1)); // ENG
    DBAlias* nakl = alias("nakl");
    QStringList spread, kept;
    // Every child widget is probed. The ones that are not bound to a column of nakl are skipped.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        FieldLink* link = BoundLink(control);
        if (!link || link->DataSet() != nakl || link->DataField().isEmpty()) continue;
        const QString column = link->DataField();
        const int c = nakl->FieldIndex(column);
        // Columns of FieldClass::Other are skipped, since no test value is chosen for them.
        if (c < 0 || nakl->Fields()[size_t(c)].cls == FieldClass::Other) continue;
        // Date-time columns get a date-time value and every other column gets the text "7", so the
        // link's Write accepts it.
        const QVariant value = nakl->Fields()[size_t(c)].cls == FieldClass::DateTime
                                   ? QVariant(QDateTime(QDate(2027, 6, 20), QTime(0, 0)))
                                   : QVariant(QStringLiteral("7"));
        // Write stores the value on the current row, which is the ENG row selected above.
        ASSERT_TRUE(link->Write(value)) << column.toStdString();
        // ApplySingleValue is called directly for the control, instead of sending it a focus-out,
        // to run the spreading step for exactly that control.
        form.ApplySingleValue(control);
        const QVariant rus = nakl->ValueAt(0, c), deu = nakl->ValueAt(2, c);
        // A column counts as spread only when the RUS row holds a non-null value equal to the ENG
        // one and the DEU row matches it. An empty RUS cell puts the column in the kept list.
        if (!rus.isNull() && rus.isValid() && DisplayText(rus) == DisplayText(nakl->ValueAt(1, c)) &&
            DisplayText(deu) == DisplayText(rus))
            spread << column;
        else
            kept << column;
    }
    // A column can be bound by more than one control, so duplicates are dropped before the list is
    // compared.
    spread.removeDuplicates();
    spread.sort();
    QStringList expected = shared;
    expected.sort();
    EXPECT_EQ(spread, expected);
    // Only the two name columns are required in the kept list; the other columns in it are not
    // checked.
    EXPECT_TRUE(kept.contains("SNAME") && kept.contains("RNAME")) << kept.join(',').toStdString();
}

// The cargo information printed at the foot of box 15 is typed on the panel of box 15, per layer.
TEST_F(EditorTest, CargoInformationIsTypedOnTheBox15Panel) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto* memo = form.findChild<DBMemo*>("DBMemo8");
    ASSERT_TRUE(memo);
    // The memo must sit directly on the box 15 panel, not on some other container.
    EXPECT_EQ(memo->parentWidget(), form.Panel("Panel_G15"));
    memo->setFocus();
    QTest::keyClicks(memo, "Safe cargo");
    Leave(memo);
    // After the switch the same memo edits row 1, the ENG layer, so each layer keeps its own cargo
    // text.
    form.SelectLangClick(form.LayerItems().at(1));
    memo->setFocus();
    QTest::keyClicks(memo, "Not dangerous");
    Leave(memo);
    // Leaving the panel recomposes box 15. Its first view column then ends with the RUS text and
    // the ENG text, on separate lines and in layer order.
    form.DBPanelExit(form.Panel("Panel_G15"));
    EXPECT_EQ(Value(alias("nakl"), 0, "CARGOINFO"), "Safe cargo");
    EXPECT_EQ(Value(alias("nakl"), 1, "CARGOINFO"), "Not dangerous");
    EXPECT_TRUE(Value(alias("nakl_view"), 0, "G15_1").endsWith("Safe cargo\nNot dangerous"))
        << Value(alias("nakl_view"), 0, "G15_1").toStdString();
}

// Closing a changed note asks whether to save it: "Да" saves and closes (not when the save fails),
// "Нет" closes without saving, "Отмена" stays. An unchanged note, a saved one and view mode close
// without a question.
TEST_F(EditorTest, ClosingAChangedNoteAsksWhetherToSaveIt) {
    using Choice = Prompts::Choice;
    // Each case gives the mode, whether the name is changed, whether the note is saved before
    // closing, and the scripted answer. It also gives the expected question, close result and
    // saved state.
    const struct {
        const char* name;
        NoteMode mode;
        bool change;
        bool saveFirst;
        Choice choice;
        bool asked;
        bool closed;
        bool saved;
    } cases[] = {
        {"unchanged", TSmgsEditForm::Edit, false, false, Choice::Cancel, false, true, false},
        {"view mode", TSmgsEditForm::View, true, false, Choice::Cancel, false, true, false},
        {"changed, Да", TSmgsEditForm::Edit, true, false, Choice::Yes, true, true, true},
        {"changed, Нет", TSmgsEditForm::Edit, true, false, Choice::No, true, true, false},
        {"changed, Отмена", TSmgsEditForm::Edit, true, false, Choice::Cancel, true, false, false},
        {"changed and saved", TSmgsEditForm::Edit, true, true, Choice::Cancel, false, true, true},
    };
    // The test prompts record every question and message and return the scripted answers set on
    // them.
    auto& prompts = test::TestPrompts::Get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The database row with HID 100 backs the saved note, so a save updates it and the count
        // of 'Beta' rows reflects whether a save took place.
        db()->Execute("INSERT INTO NAKL (HID, PARENTID, LANGID, SNAME) VALUES (100, 0, 'RUS', 'Alfa')");
        SavedNote(QStringLiteral("edit100_"), {"RUS"}, {{"SNAME", QStringLiteral("Alfa")}});
        {
            TSmgsEditForm form(nullptr, db(), P, c.mode);
            // The form is shown so that setFocus on its controls takes effect.
            form.show();
            if (c.change) {
                auto* name = form.findChild<DBEdit*>("DBEdit10");
                name->setFocus();
                // No focus-out follows the typing, so the typed text must already count as a
                // change when close decides whether to ask.
                Type(name, "Beta");
            }
            // Saving first leaves nothing unsaved, so the close that follows must not ask.
            if (c.saveFirst) form.SaveClick();
            // The prompts are cleared after the save, so only the question asked by close is
            // recorded.
            prompts.Clear();
            prompts.yesNoCancel = c.choice;
            // close returns false when "Отмена" keeps the window open, and the form's Closed flag
            // must agree with that result.
            EXPECT_EQ(form.close(), c.closed);
            EXPECT_EQ(prompts.questions,
                      c.asked ? QStringList{"Сохранить изменения в документе?"} : QStringList{});
            EXPECT_EQ(form.Closed, c.closed);
            EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL WHERE SNAME='Beta'"), c.saved ? 1 : 0);
            if (!c.closed) {
                EXPECT_EQ(Value(alias("nakl"), 0, "SNAME"), "Beta") << "the note stays as typed";
                prompts.yesNoCancel = Choice::No;
                // reject goes through the same close path: it asks again, and answering "Нет" now
                // closes the form.
                form.reject();
                EXPECT_TRUE(form.Closed) << "closing again asks again";
            }
        }
        TearDown();
        // The NAKL rows are removed so that the next case can insert HID 100 again.
        db()->Execute("DELETE FROM NAKL");
    }
}

// "Да" on a note that cannot be saved keeps the editor open with the note as typed.
TEST_F(EditorTest, ClosingWithASaveThatFailsStaysOpen) {
    NewNote();
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::New);
    form.show();
    DBAlias* nakl = alias("nakl");
    nakl->Edit();
    // Thirty characters exceed the width of the TRAIN column, so the database rejects the save.
    nakl->SetValue("TRAIN", QString(30, QChar('7'))); // longer than the table takes
    nakl->Post();
    auto& prompts = test::TestPrompts::Get();
    prompts.Clear();
    prompts.yesNoCancel = Prompts::Choice::Yes;
    // "Да" is answered, the save fails, and close is refused. A single warning is shown, no row is
    // written, and the long value stays in the working dataset.
    EXPECT_FALSE(form.close());
    ASSERT_FALSE(form.Closed);
    EXPECT_EQ(prompts.warnings.size(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL"), 0);
    EXPECT_EQ(Value(alias("nakl"), 0, "TRAIN").size(), 30);
}

TEST_F(EditorTest, ViewModeRefusesInputButSwitchesLayersAndSavesDefaults) {
    SavedNote(QStringLiteral("view100_"), {"RUS", "ENG"}, {{"SNAME", QStringLiteral("Alfa")}});
    // The appended print row is what ToolButton4 must store as a default below, even though the
    // note itself is read-only.
    Append(alias("nakl_prn"),
           {{"NAME", "G3"}, {"PARAMTP", 0}, {"FSIZE", 12}, {"WIDTH", 100}, {"HEIGHT", 100}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::View);
    auto* name = form.findChild<DBEdit*>("DBEdit10");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isReadOnly());
    // Keys typed into the read-only control must leave SNAME unchanged.
    QTest::keyClicks(name, "X");
    EXPECT_EQ(Value(alias("nakl"), 0, "SNAME"), "Alfa");
    // ToolButton3, which saves the note, is disabled in view mode along with the two other buttons
    // listed.
    for (const char* off : {"ToolButton3", "ToolButton7", "ToolButton8"})
        EXPECT_FALSE(form.findChild<QToolButton*>(off)->isEnabled()) << off;
    for (const char* on : {"ToolButton1", "ToolButton2", "ToolButton5", "ToolButton6", "ToolButton10"})
        EXPECT_TRUE(form.findChild<QToolButton*>(on)->isEnabled()) << on;
    for (const char* off : {"BitBtn1", "BitBtn5", "nsiButton1", "nsiButton26", "CheckDOP_G3", "CheckBox1"})
        EXPECT_FALSE(form.findChild<QWidget*>(off)->isEnabled()) << off;
    EXPECT_TRUE(form.findChild<DBMemo*>("DBMemo1")->isReadOnly());

    // Layer switching still works in view mode and moves nakl's current row to ENG.
    form.LangClick();
    EXPECT_EQ(alias("nakl")->FieldByName("LANGID")->AsString(), "ENG");
    // ToolButton4 writes the note's print rows to NSI_PRN_PARAM as defaults and confirms with an
    // info message, made of title and text joined by " | ".
    form.ToolButton4Click();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NSI_PRN_PARAM WHERE NAME='G3' AND FSIZE=12"), 1);
    EXPECT_EQ(test::TestPrompts::Get().infos,
              QStringList{"Параметры печати. | Параметры печати граф сохранены успешно!"});
}

TEST_F(EditorTest, BoxViewsShowTheComposedTextWithTheFormsLineBreaks) {
    SavedNote(
        QStringLiteral("edit100_"), {"RUS"},
        {{"SNAME", QStringLiteral("Открытое акционерное общество «Белорусский металлургический завод»")},
         {"SADDRIND", "247210"},
         {"SADDRCITY", QStringLiteral("Жлобин")},
         {"SADDRUL", QStringLiteral("ул. Промышленная")},
         {"SADDRDOM", "37"},
         {"SMGS", "4711"}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TBoxView* sender = form.BoxView("G1_2");
    ASSERT_TRUE(sender);
    // A box view is placed exactly at the rectangle that FormGeometry gives for its part of the
    // form.
    EXPECT_EQ(sender->geometry(), FormGeometry::instance().part("G1_2")->rect);
    EXPECT_TRUE(sender->Text().startsWith(QStringLiteral("Открытое")));
    BoxMeasure measure(*FormGeometry::instance().part("G1_2"));
    // The view's lines must equal what BoxMeasure gives for the same text on the same part, so the
    // screen breaks lines as the printed form does.
    EXPECT_EQ(sender->Lines(), measure.lines(sender->Text()));
    EXPECT_EQ(form.BoxView("G29")->Text(), "4711");
    EXPECT_EQ(sender->Zoom(), 150);
    // A box view's tooltip names the panel and the control that edit it. A box with no editing
    // control, such as G22_1_0, gets an empty tooltip.
    EXPECT_EQ(sender->toolTip(), "Panel_G1,DBEdit10");
    EXPECT_EQ(form.BoxView("G8_3")->toolTip(), "Panel_G7,DBGrid3");
    EXPECT_EQ(form.BoxView("G22_1_0")->toolTip(), "");
    // A panel's title lists the boxes it edits, separated by commas.
    EXPECT_EQ(form.Panel("Panel_G15")->windowTitle(), "G15,G18");
    EXPECT_EQ(form.Panel("Panel_G0_1")->windowTitle(), "G0");
    // Every attachment page is left out of the editor.
    EXPECT_EQ(form.PagesLeftOut(), "smgs07vag,smgs07kont,smgs07gruz,smgs07dop")
        << "no attachment page is shown";
}

TEST_F(EditorTest, FinalViewHidesPanelsAndAClickOpensOne) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"}, {{"RNAME", QStringLiteral("Beta")}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    form.show();
    QFrame* recipient = form.Panel("Panel_G4");
    EXPECT_TRUE(recipient->isVisible());
    // ToolButton2 switches to the final view, which hides the editing panels.
    form.findChild<QToolButton*>("ToolButton2")->click();
    EXPECT_FALSE(recipient->isVisible());
    EXPECT_TRUE(form.Panel("Panel_G0_1")->isVisible()) << "the train stays in the editable modes";
    // Entering a box view opens the panel named first in its tooltip, Panel_G4 for box G4_2.
    form.DBRichEnter(form.BoxView("G4_2"));
    EXPECT_TRUE(recipient->isVisible());
    // Leaving the panel hides it again and recomposes its box.
    alias("nakl")->Edit();
    alias("nakl")->SetValue("RNAME", QStringLiteral("Gamma"));
    alias("nakl")->Post();
    form.DBPanelExit(recipient);
    EXPECT_FALSE(recipient->isVisible());
    EXPECT_EQ(form.BoxView("G4_2")->Text(), "Gamma");
}

TEST_F(EditorTest, SimplifyingBoxOneAsksAndClearsEveryLayer) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"},
              {{"SADDRCITY", QStringLiteral("Минск")}, {"SOKPO", "1"}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto& prompts = test::TestPrompts::Get();
    auto* memo = form.findChild<DBMemo*>("DBMemo18");
    auto* city = form.findChild<DBEdit*>("DBEdit15");
    ASSERT_TRUE(memo && city);
    // The free-text memo of box 1 starts hidden while the structured controls are in use.
    EXPECT_TRUE(memo->isHidden());
    // A refused confirmation leaves the box unchanged: the memo stays hidden and the city keeps
    // its value.
    prompts.answer = false;
    form.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_TRUE(memo->isHidden());
    EXPECT_EQ(Value(alias("nakl"), 0, "SADDRCITY"), QStringLiteral("Минск"));
    // Confirming swaps the controls and clears the structured columns of box 1 on both layer rows.
    // Each click asks once, which makes two questions in all.
    prompts.answer = true;
    form.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_FALSE(memo->isHidden());
    EXPECT_TRUE(city->isHidden());
    EXPECT_EQ(prompts.questions.size(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Value(alias("nakl"), r, "SADDRCITY"), "");
        EXPECT_EQ(Value(alias("nakl"), r, "SOKPO"), "");
    }
}

TEST_F(EditorTest, AFreeTextBoxOpensSimplifiedAndAFlagTicksItsBoxQuietly) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"}, {{"RADDR", QStringLiteral("Somewhere 1")}});
    // A DOP_G4 print row with PARAMTP 1 marks box 4 as free text for this note.
    Append(alias("nakl_prn"), {{"NAME", "DOP_G4"}, {"PARAMTP", 1}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // On load the box opens with its memo shown and its structured edit hidden. The flag is
    // ticked, and the RADDR text is not cleared by the ticking.
    EXPECT_FALSE(form.findChild<DBMemo*>("DBMemo19")->isHidden());
    EXPECT_TRUE(form.findChild<DBEdit*>("DBEdit61")->isHidden());
    EXPECT_TRUE(form.findChild<QCheckBox*>("CheckDOP_G4")->isChecked());
    EXPECT_EQ(Value(alias("nakl"), 0, "RADDR"), "Somewhere 1");
}

TEST_F(EditorTest, CloseFreesEveryDatasetOfTheNoteAndKeepsTheWindowState) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // The vagon view dataset exists while the editor is open, which shows that the later check has
    // something to free.
    EXPECT_TRUE(alias("nakl_vag_view"));
    form.close();
    EXPECT_TRUE(form.Closed);
    for (const QString& name : db()->AliasNames())
        EXPECT_FALSE(name.startsWith(P)) << name.toStdString();
    // The "x" default shows that close wrote the editor state to the settings file.
    EXPECT_EQ(ReadSetting(ini::kGeneral, ini::kEditorState, "x", SettingsFilePath()), "0");
}

TEST_F(EditorTest, BoxChoiceTicksTheSavedGroupsAndSplitsColumnsFromMarkers) {
    // The table is emptied so that only the four rows below are offered.
    db()->Execute("DELETE FROM NSI_COPY_ITEMS");
    db()->Execute("INSERT INTO NSI_COPY_ITEMS (DOCNAME, GNAME, GFIELDS) VALUES "
                  "('SMGS', 'Отправитель', 'SNAME,SCODE'), ('SMGS', 'Языки', '::LANGS'), "
                  "('SMGS', 'Вагоны', '::VAG,SNAME'), ('OTHER', 'Чужое', 'X')");
    // The saved choice text decides which groups start ticked. Groups 0 and 2 have every field
    // listed in it; the languages group does not.
    TSmgsBaseForm form(nullptr, "SNAME,SCODE,::VAG,SNAME", db());
    // Only the three SMGS groups are listed; the OTHER row belongs to another document.
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(form.TreeView1->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(form.TreeView1->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(form.TreeView1->topLevelItem(2)->checkState(0), Qt::Checked);
    form.TreeView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
    form.BitBtn3Click();
    EXPECT_TRUE(form.Confirmed());
    // The confirmed text joins the GFIELDS of the ticked groups in tree order. For example,
    // "SNAME,SCODE" + "::LANGS" + "::VAG,SNAME" gives the expected string.
    EXPECT_EQ(form.Choice().text, "SNAME,SCODE,::LANGS,::VAG,SNAME");
    // Entries starting with "::" go to the markers and the rest go to the columns. SNAME appears
    // twice in the text but is listed once among the columns.
    EXPECT_EQ(form.Choice().columns, (QStringList{"SNAME", "SCODE"}));
    EXPECT_EQ(form.Choice().markers, (QStringList{"::LANGS", "::VAG"}));
    // The dialog frees the copy_items dataset it loaded.
    EXPECT_EQ(db()->FindAlias("copy_items"), nullptr);
}

// Every text the editor's windows show, and every message they give, has its English line.
// The item grids get their columns after the window translated itself: their titles follow the
// interface language all the same.
TEST_F(EditorTest, ItemGridTitlesShowInTheInterfaceLanguage) {
    QWidget mainWindow; // the translation lists live while a window of the program does
    (new TMDLang(&mainWindow))->Apply();
    ASSERT_TRUE(SwitchLanguage("English", qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages"));
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    {
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
        QStringList titles;
        // Each pair names an item list and the column of its grid whose title is checked.
        for (const auto& [list, column] : {std::pair{TSmgsEditForm::Gruz, 0},
                                           {TSmgsEditForm::Vag, 0},
                                           {TSmgsEditForm::Plomb, 1},
                                           {TSmgsEditForm::Per, 1}})
            titles << form.ItemGrid(list)->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{"15 Name of goods", "7 Wagon", "marks", "(Sections from/to)"}));
    }
    // Russian is restored so that later tests see the untranslated texts.
    SwitchLanguage(kRussianLanguage);
}

TEST_F(EditorTest, EnglishTranslationCoversTheEditorsTexts) {
    QFile file(qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The byte order mark is removed so that it does not become part of the first source text.
    QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split('\n');
    QSet<QString> listed;
    // The file alternates source and translation lines. Only even lines are collected, and i + 1 <
    // size drops a final source line that has no translation.
    for (int i = 0; i + 1 < lines.size(); i += 2)
        listed.insert(lines[i].remove(QLatin1Char(0x0d)).toCaseFolded()); // looked up whatever the case

    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TSmgsPrnParamForm dialog(&form, form.BoxView("G3"), nullptr);
    TSmgsBaseForm choice(nullptr, QString(), nullptr);
    // CollectTexts gathers the texts shown by the editor, its print parameter dialog and the copy
    // choice dialog.
    QStringList texts =
        TMDLang::CollectTexts(&form) + TMDLang::CollectTexts(&dialog) + TMDLang::CollectTexts(&choice);
    // These texts are built or shown at run time, so CollectTexts cannot find them on the widgets.
    texts << "просмотр"
          << "редактирование"
          << "Параметры печати графы"
          << "Параметры печати."
          << "Параметры печати граф сохранены успешно!"
          << "Параметры печати граф сброшены!"
          << "Изменение размера графы."
          << "Ширина графы не должна быть меньше 10% от оригинала."
          << "Высота графы не должна быть меньше 10% от оригинала."
          << "При переключении данные в графе будут очищены."
          << "Подтверждаете переключение?"
          << "Упрощение/усложнение графы."
          << "Клиенты"
          << "Способы определения массы"
          << "Сохранение."
          << "Подтверждаете удаление записи?"
          << "Удаление."
          << "Не всё поместилось на бланке"
          << "Документ сохранен."
          << "Документ сохранить не удалось."
          << "Параметры печати граф сохранить не удалось."
          << "Сохранить изменения в документе?"
          << "Да"
          << "Нет"
          << "Отмена"
          << "Графа"
          << "поле"
          << "Параметры печати граф"
          << "груз"
          << "контейнеры"
          << "вагоны"
          << "пломбы"
          << "пограничные станции"
          << "платежи"
          << "документы"
          << "перевозчики"
          << "На вагоне"
          << "и"
          << "контейнер"
          << "пломба"
          << "они останутся без вагона."
          << "она останется без вагона."
          << "он останется без вагона.";
    QStringList missing;
    for (const QString& t : texts) {
        // Only texts containing a Cyrillic letter need an English line.
        if (!t.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]")))) continue;
        if (t == form.windowTitle() || t == dialog.windowTitle()) continue; // built from translated parts
        // Each missing text is reported once, even when several widgets show it.
        if (!listed.contains(t.toCaseFolded()) && !missing.contains(t)) missing << t;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

TEST_F(EditorTest, SaveWritesTheNewNoteAndTheViewFollowsItsKey) {
    // One print default is seeded, so the save must write exactly one NAKL_PRN_PARAM row for the
    // new note.
    db()->Execute("INSERT INTO NSI_PRN_PARAM (NAME, PARAMTP, FSIZE) VALUES ('G29', 0, 10)");
    NewNote();
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::New);
    auto* number = form.findChild<DBEdit*>("DBEdit47");
    Type(number, "9001");
    Leave(number);
    // ToolButton3 saves the note. Success is reported as information, with no warning.
    form.findChild<QToolButton*>("ToolButton3")->click();
    EXPECT_EQ(test::TestPrompts::Get().infos, QStringList{"Сохранение. | Документ сохранен."})
        << "told as information";
    EXPECT_TRUE(test::TestPrompts::Get().warnings.isEmpty());
    // Count returns the query's single value, here the key of the saved main row.
    const qlonglong hid = Count("SELECT HID FROM NAKL WHERE SMGS='9001' AND PARENTID=0");
    ASSERT_GT(hid, 0);
    EXPECT_EQ(Value(alias("nakl"), 0, "HID").toLongLong(), hid);
    // Both the working dataset and the view take the key given by the database in place of the new
    // note's empty one.
    EXPECT_EQ(Value(alias("nakl_view"), 0, "HID").toLongLong(), hid);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM NAKL_PRN_PARAM WHERE NAKL=%1").arg(hid)), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("СМГС - №9001 [RUS] - редактирование "));
    // The second save updates the same row, so NAKL still holds one row.
    form.findChild<QToolButton*>("ToolButton3")->click();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL"), 1) << "a second save inserts nothing";
    // From its first save on the new note is marked as edited here, and the mark goes with the editor.
    EXPECT_EQ(CheckEditMark(db(), hid, nullptr), EditMarkState::Held);
    form.close();
    // Closing the editor releases the edit mark it held on the note.
    EXPECT_EQ(CheckEditMark(db(), hid, nullptr), EditMarkState::Free);
    // The print rows are removed so that later tests start with an empty table.
    db()->Execute("DELETE FROM NAKL_PRN_PARAM");
}

// A save the database refuses says where and why: the box and field, or the item list and column,
// and the database's own reason; nothing is written and the note stays as typed.
TEST_F(EditorTest, AFailedSaveNamesTheBoxOrListTheFieldAndTheReason) {
    const struct {
        const char* working;
        const char* column;
        const char* place;
    } cases[] = {
        {"nakl", "SNAME", "Графа 1, «1 Отправитель»: "},
        {"nakl", "TRAIN", "«Поезд»: "},
        {"nakl_kont", "PRIN", "Графа 15, контейнеры, поле PRIN: "},
        {"nakl_vag", "NWAG", "Графа 7, вагоны, поле NWAG: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        NewNote();
        if (QLatin1String(c.working) != QLatin1String("nakl"))
            Append(alias(QLatin1String(c.working)), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}});
        DBAlias* working = alias(QLatin1String(c.working));
        working->First();
        working->Edit();
        // Three hundred characters exceed each tested column, so the database refuses the save.
        working->SetValue(QLatin1String(c.column), QString(300, QChar('X')));
        working->Post();
        {
            TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::New);
            test::TestPrompts::Get().Clear();
            EXPECT_FALSE(form.SaveClick());
            EXPECT_TRUE(test::TestPrompts::Get().infos.isEmpty());
            ASSERT_EQ(test::TestPrompts::Get().warnings.size(), 1);
            const QString told = test::TestPrompts::Get().warnings[0];
            // The warning begins with the title, the failure text and a newline, followed by the
            // place: a box and its label, a box with an item list and field, or a label alone.
            EXPECT_TRUE(told.startsWith(QStringLiteral("Сохранение. | Документ сохранить не удалось.\n") +
                                        QString::fromUtf8(c.place)))
                << told.toStdString();
            // The database's own reason follows the place and names the column.
            EXPECT_TRUE(told.contains(QLatin1String(c.column)) && told.contains("too long"))
                << told.toStdString();
            EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL"), 0);
            EXPECT_EQ(Value(working, 0, c.column).size(), 300) << "the note stays as typed";
        }
        TearDown();
    }
}

TEST_F(EditorTest, ABoxShowsWholeLinesAndMarksATextTallerThanItself) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"},
              {{"STATIONNN", QStringLiteral("Череповец I")},
               {"ADMNN", QStringLiteral("РЖД")},
               {"PUT_VIGR", "5"},
               {"STATIONON", QStringLiteral("Жлобин")}});
    // The ENG row gets its own destination station, so the two layers differ in box 5.
    alias("nakl")->Last();
    alias("nakl")->Edit();
    alias("nakl")->SetValue("STATIONNN", QStringLiteral("Cherepovets I"));
    alias("nakl")->Post();
    // One wagon: its number on the first line cell of box 7.
    Append(alias("nakl_vag"), {{"HID", 1}, {"PARENTID", 0}, {"NAKL", 100}, {"NWAG", "73910572"}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TBoxView* destination = form.BoxView("G5_2");
    TBoxView* departure = form.BoxView("G2_2");
    TBoxView* wagonLine = form.BoxView("G7_1");
    // Each view is rendered once with grab before its lines and overflow are read.
    destination->grab();
    departure->grab();
    wagonLine->grab();
    // The destination text needs three lines, which is more than box G5_2 can hold, so the view
    // marks an overflow.
    EXPECT_EQ(destination->Lines().size(), 3);
    EXPECT_TRUE(destination->Overflows());
    EXPECT_FALSE(departure->Overflows());
    EXPECT_EQ(wagonLine->Lines(), QStringList{"73910572"});
    EXPECT_FALSE(wagonLine->Overflows()) << "a line cell holds its one line";

    // A line of the wagon table is a little lower than a line of its font: one line still fits it,
    // two do not. The carrier in the margin runs along the box, from its foot upwards.
    DBAlias* view = alias("nakl_view");
    TBoxView* wagon = form.BoxView("G7_1");
    TBoxView* margin = form.BoxView("G22_1_0");
    // The short wagon text fits on one line of the cell, while the long one needs two and
    // overflows.
    for (const auto& [text, overflows] : {std::pair<QString, bool>{"61234563 БМЗ БЧ", false},
                                          {"61234563 ОАО Белорусский металлургический завод", true}}) {
        // The texts are written straight into nakl_view, which the box views display.
        view->Edit();
        view->SetValue("G7_1", text);
        view->SetValue("G22_1_0", QStringLiteral("БЧ, BCh"));
        view->Post();
        wagon->grab();
        EXPECT_EQ(wagon->Overflows(), overflows) << text.toStdString();
    }
    // The margin box is turned by 90 degrees, and its text stays a single line.
    EXPECT_EQ(margin->Turn(), 90);
    EXPECT_EQ(margin->Lines(), QStringList{QStringLiteral("БЧ, BCh")});
}

TEST_F(EditorTest, CopyChoiceIsKeptInTheSettingsFileAndTickedNextTime) {
    db()->Execute("DELETE FROM NSI_COPY_ITEMS");
    db()->Execute("INSERT INTO NSI_COPY_ITEMS (DOCNAME, GNAME, GFIELDS) VALUES "
                  "('SMGS', 'Отправитель', 'SNAME,SCODE'), ('SMGS', 'Вагоны', '::VAG')");
    const QString path = SettingsFilePath();
    auto& prompts = test::TestPrompts::Get();
    QStringList ticked;
    // onExec stands in for running the dialog. It records which groups were ticked on opening,
    // ticks group 1 (the wagons) and confirms.
    prompts.onExec = [&](QDialog& d) {
        auto* form = qobject_cast<TSmgsBaseForm*>(&d);
        ticked.clear();
        for (int i = 0; i < form->TreeView1->topLevelItemCount(); ++i)
            if (form->TreeView1->topLevelItem(i)->checkState(0) == Qt::Checked) ticked << QString::number(i);
        form->TreeView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
        form->BitBtn3Click();
        return int(QDialog::Accepted);
    };
    CopyChoice choice;
    // The first choice is confirmed, and only its marker is written to the settings file.
    ASSERT_TRUE(ChooseCopyFields(nullptr, db(), path, &choice));
    EXPECT_EQ(choice.markers, QStringList{"::VAG"});
    EXPECT_EQ(ReadSetting(ini::kNote, ini::kCopiedFields, QString(), path), "::VAG");
    ASSERT_TRUE(ChooseCopyFields(nullptr, db(), path, &choice));
    // ticked is cleared on every exec, so it shows the second opening only: just the group chosen
    // last time.
    EXPECT_EQ(ticked, QStringList{"1"}) << "the last choice is ticked again";
    prompts.onExec = [](QDialog&) { return int(QDialog::Rejected); };
    // A rejected dialog makes ChooseCopyFields return false.
    EXPECT_FALSE(ChooseCopyFields(nullptr, db(), path, &choice));
    // The hook is removed so that later tests run their dialogs as usual.
    prompts.onExec = nullptr;
}

// The program's database may go before a window that is still open (the main window closing).
TEST(EditorWithoutDatabase, AWindowOutlivingItsDatabaseClosesQuietly) {
    // This test opens its own embedded database, without the fixture, so it can destroy the
    // database while the form is still alive.
    auto db = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), false, test::EmbeddedFolder());
    ASSERT_TRUE(db->Connected());
    // The form is given a minimal set of datasets under the new5_ prefix: the note, its cargo list
    // and its view.
    ASSERT_TRUE(db->LoadQuery("SELECT * FROM NAKL WHERE (HID=0)", "new5_nakl"));
    ASSERT_TRUE(db->LoadQuery("SELECT * FROM NAKL_GRUZ WHERE (HID=0)", "new5_nakl_gruz"));
    ASSERT_TRUE(db->LoadQuery("SELECT HID FROM NAKL WHERE (HID=0)", "new5_nakl_view"));
    auto form = std::make_unique<TSmgsEditForm>(nullptr, db.get(), "new5_", TSmgsEditForm::New);
    // The database is destroyed before the form. Composing and closing must still complete and
    // mark the form closed.
    db.reset();
    form->ComposeBoxes(QString());
    form->close();
    EXPECT_TRUE(form->Closed);
}

TEST_F(EditorTest, EnterAndEscapeNeitherPressAButtonNorCloseTheWindow) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    form.show();
    auto* name = form.findChild<DBEdit*>("DBEdit10");
    name->setFocus();
    // Return and Escape pressed in a field must neither run a dialog nor ask to close, and the
    // window stays open.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Escape);
    auto& prompts = test::TestPrompts::Get();
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(prompts.execs, 0);
    EXPECT_FALSE(form.Closed);
    EXPECT_TRUE(form.isVisible());
}

namespace qm::test {
namespace {

// A save that meets a box changed elsewhere since the note was opened asks the clerk: "Отмена" goes
// on editing with nothing written, "Перезаписать" writes the clerk's value, "Открыть заново" closes
// the editor and asks for the note to be opened again. Another workstation is played by statements
// on the same database.
TEST_F(EditorTest, ASaveThatMeetsAChangeMadeElsewhereAsksTheClerk) {
    NoteCounter counter;
    // A new note is created and saved through the load and save functions directly, then its
    // datasets are freed. This gives a saved note with a real HID to open for editing.
    NoteLoadResult r = LoadNewNote(db(), counter);
    ASSERT_EQ(r.status, NoteLoadResult::Done);
    const NoteSaveResult created = SaveNote(db(), r.prefix);
    ASSERT_EQ(created.status, NoteSaveResult::Saved);
    FreeNoteDatasets(db(), r.prefix);
    const qlonglong hid = created.hid;
    const auto sender = [&] {
        return db()->ExecuteScalar(QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(hid)).toString();
    };
    // The update stands for another workstation changing box 1 after the note was opened.
    const auto elsewhere = [&](const char* name) {
        db()->Execute(
            QStringLiteral("UPDATE NAKL SET SNAME='%1' WHERE HID=%2").arg(QLatin1String(name)).arg(hid));
    };
    r = LoadNoteForEdit(db(), hid);
    ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
    // P is set to the prefix of the loaded note so that the fixture's alias lookups find its
    // datasets.
    P = r.prefix;
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    TestPrompts& prompts = TestPrompts::Get();
    form.show();
    auto* name = form.findChild<DBEdit*>("DBEdit10");
    ASSERT_TRUE(name);
    const auto type = [&](const QString& text) {
        name->setFocus();
        Type(name, text);
    };
    type(QStringLiteral("My sender"));
    // The database changes after the editor opened the note, so the next save detects a change
    // made elsewhere.
    elsewhere("Other");

    prompts.Clear();
    // The choice index picks a button in the order they are offered, so 2 is "Отмена".
    prompts.choice = 2; // "Отмена"
    EXPECT_FALSE(form.SaveClick());
    // Exactly one choice is asked. The message names the changed box and its label, and nothing is
    // written: the database keeps the other value and the note keeps the typed one.
    ASSERT_EQ(prompts.choices.size(), 1) << prompts.warnings.join('|').toStdString();
    EXPECT_EQ(prompts.choiceButtons, (QStringList{"Перезаписать|Открыть заново|Отмена"}));
    EXPECT_TRUE(prompts.choices[0].startsWith(
        "Сохранение. | Документ изменен на другом рабочем месте после того, как был открыт.\n"
        "Графа 1, «1 Отправитель» — изменено на другом рабочем месте\n"))
        << prompts.choices[0].toStdString();
    EXPECT_TRUE(prompts.infos.isEmpty() && prompts.warnings.isEmpty());
    EXPECT_EQ(sender(), "Other");
    EXPECT_EQ(Value(alias("nakl"), 0, "SNAME"), "My sender");

    prompts.Clear();
    // Choosing "Перезаписать" writes the clerk's value over the other one and reports the save as
    // information.
    prompts.choice = 0; // "Перезаписать"
    EXPECT_TRUE(form.SaveClick());
    EXPECT_EQ(prompts.infos, QStringList{"Сохранение. | Документ сохранен."});
    EXPECT_EQ(sender(), "My sender");

    // A second conflict is set up after the overwrite, which shows that each save checks again.
    type(QStringLiteral("Again"));
    elsewhere("Other again");
    prompts.Clear();
    prompts.choice = 1; // "Открыть заново"
    EXPECT_FALSE(form.SaveClick());
    // Choosing "Открыть заново" closes the editor, reports the note's key as asked to reopen and
    // frees the note's datasets, with the database left as the other workstation wrote it.
    EXPECT_EQ(form.ReopenAsked(), hid);
    EXPECT_TRUE(form.Closed);
    EXPECT_EQ(sender(), "Other again");
    EXPECT_FALSE(alias("nakl"));
}

} // namespace
} // namespace qm::test
