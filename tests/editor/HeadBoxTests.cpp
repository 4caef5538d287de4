// The head boxes' controls: filling from the directories, the calendars, the additional-sheet flags,
// and a note as the note library loads it.
#include "DBControls.h"
#include "EditorFixture.h"
#include "NoteLoad.h"
#include "TBoxView.h"
#include "TNsiSelectForm.h"
#include "TSmgsEditForm.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qm;
using qm::test::EditorTest;

namespace {

// Looks the column up by name on each call, so the tests do not depend on column order. The row is
// the layer's position in the alias: with layers {"RUS", "ENG"} the assertions treat row 0 as RUS
// and row 1 as ENG.
QString Value(DBAlias* alias, int row, const char* column) {
    return DisplayText(alias->ValueAt(row, alias->FieldIndex(QLatin1String(column))));
}

// Leaving a control as the clerk does: the focus goes elsewhere.
void Leave(QWidget* control) {
    // sendEvent delivers the FocusOut synchronously, so the control's leave handling has finished
    // when Leave returns. Keyboard focus itself is not moved; only the event is delivered.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &out);
}

// selectAll makes the typed keys replace the current text instead of appending to it, so each case
// starts clean. An empty text types nothing and leaves the old text selected, which is why the
// check-digit test presses Delete for its empty case.
void Type(DBEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Answers the next selection dialog with the row whose CODE is `code`.
void ChooseCode(const QString& code) {
    // The hook lives in the shared TestPrompts singleton and answers every dialog exec until it is
    // reset, so each caller sets onExec back to nullptr after its click. The code is captured by
    // value, so it outlives this call.
    test::TestPrompts::Get().onExec = [code](QDialog& d) {
        auto* form = qobject_cast<TNsiSelectForm*>(&d);
        // A dialog that is not a selection form is rejected, and so is a directory without the
        // code. A wrong code therefore leaves the note as it was instead of taking whatever row
        // happens to be current.
        if (!form) return int(QDialog::Rejected);
        DBAlias* rows = form->Rows();
        if (!rows || !rows->Locate(QStringLiteral("CODE"), code)) return int(QDialog::Rejected);
        // Locate has made the matching row current and Confirm acts on that row. Returning
        // Accepted then reports the dialog as confirmed.
        form->Confirm();
        return int(QDialog::Accepted);
    };
}

} // namespace

// Emptying NSI_CLIENTS first makes C1 the only client the dialog can offer. G1_2 then holds one
// line per layer, RUS first: name, index, country code, city and OKPO, joined as in the expected
// text.
TEST_F(EditorTest, SenderFromTheClientDirectoryFillsEveryLayerAndComposesBoxOne) {
    db()->Execute("DELETE FROM NSI_CLIENTS");
    db()->Execute(
        "INSERT INTO NSI_CLIENTS (CODE, COUNTRYC, `INDEX`, OKPO, NAME_RUS, NAME_ENG, CITY_RUS, CITY_ENG) "
        "VALUES ('C1', '112', '220000', '555', 'Альфа', 'Alfa', 'Минск', 'Minsk')");
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    ChooseCode("C1");
    form.findChild<QPushButton*>("nsiButton1")->click();
    test::TestPrompts::Get().onExec = nullptr;
    DBAlias* nakl = alias("nakl");
    EXPECT_EQ(Value(nakl, 0, "SCODE"), "C1");
    EXPECT_EQ(Value(nakl, 1, "SCODE"), "C1");
    EXPECT_EQ(Value(nakl, 0, "SNAME"), QStringLiteral("Альфа"));
    EXPECT_EQ(Value(nakl, 1, "SNAME"), "Alfa");
    EXPECT_EQ(Value(nakl, 1, "SADDRCITY"), "Minsk");
    EXPECT_EQ(form.BoxView("G1_1")->Text(), "C1");
    EXPECT_EQ(form.BoxView("G1_2")->Text(),
              QStringLiteral("Альфа, 220000 112 Минск, ОКПО - 555\nAlfa, 220000 112 Minsk, OKPO - 555"));
}

// Takes the first station by HID from the delivered directory rather than inserting one, so
// PNSI_STA must hold at least one row. The query alias is freed before the editor opens.
TEST_F(EditorTest, StationFromTheDirectoryFillsCodesAndNames) {
    DBAlias* stations =
        db()->LoadQuery("SELECT CODE, NAME_RUS FROM PNSI_STA ORDER BY HID LIMIT 1", "test_sta");
    ASSERT_TRUE(stations && stations->RecordCount() == 1);
    const QString code = stations->FieldByName("CODE")->AsString();
    const QString name = stations->FieldByName("NAME_RUS")->AsString();
    db()->FreeAlias(stations);
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    ChooseCode(code);
    // NsiClick(5) opens the same selection as the box's button; the chosen row lands in STATIONNC
    // and STATIONNN. G5_2 is only checked to start with the name.
    form.NsiClick(5);
    test::TestPrompts::Get().onExec = nullptr;
    EXPECT_EQ(Value(alias("nakl"), 0, "STATIONNC"), code);
    EXPECT_EQ(Value(alias("nakl"), 0, "STATIONNN"), name);
    EXPECT_EQ(form.BoxView("G5_1")->Text(), code);
    EXPECT_TRUE(form.BoxView("G5_2")->Text().startsWith(name));
}

// Codes typed by hand into boxes 2 and 5: a code the directory knows fills the names of every
// layer as the selection dialog does (the delivered directories: Осиновка of the Belarusian railway,
// Достык with its English name, the administrations and roads); an unknown code leaves the names.
TEST_F(EditorTest, ATypedCodeTheDirectoryKnowsFillsTheNamesOfEveryLayer) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    const struct {
        const char* edit;
        const char* code;
        const char* column;  // a name the code fills
        const char* russian; // in the RUS layer
        const char* english; // in the ENG layer
    } cases[] = {
        {"DBEdit28", "169007", "STATIONON", "Осиновка", ""},
        {"DBEdit28", "169007", "ADMON", "БЧ", "BCh"},
        {"DBEdit23", "010002", "RAILNN", "Октябрьская", "Oktyabrskaya"},
        {"DBEdit23", "708507", "STATIONNN", "Достык", "Dostyk"},
        {"DBEdit23", "708507", "RAILNN", "", ""}, // a station without a road empties it
        {"DBEdit23", "708507", "ADMNN", "КЗХ", "KZH"},
        {"DBEdit34", "22", "ADMNN", "УЗ", "UZ"},
        {"DBEdit33", "94", "RAILON", "Забайкальская", "Zabaikalskaya"},
        {"DBEdit28", "999999", "STATIONON", "Осиновка", ""}, // unknown: as it was
    };
    // The cases run in order on one note, so each starts from what the previous one left. The
    // 999999 case expects Осиновка because the first 169007 case filled it. The 708507 road case
    // expects RAILNN empty even though 010002 had filled it with Октябрьская.
    DBAlias* nakl = alias("nakl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto* edit = form.findChild<DBEdit*>(QLatin1String(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        Type(edit, QLatin1String(c.code));
        Leave(edit);
        EXPECT_EQ(Value(nakl, 0, c.column), QString::fromUtf8(c.russian));
        EXPECT_EQ(Value(nakl, 1, c.column), QString::fromUtf8(c.english));
    }
    // The ENG row receives the codes as well as the names. The values checked here are the ones
    // left by the earlier cases.
    EXPECT_EQ(Value(nakl, 1, "ADMOC"), "21"); // the codes go into every layer
    EXPECT_EQ(Value(nakl, 1, "STATIONNC"), "708507");
    EXPECT_EQ(form.BoxView("G5_1")->Text(), "708507");
    EXPECT_TRUE(form.BoxView("G5_2")->Text().startsWith(QStringLiteral("Достык")));

    // A code typed with a hyphen is stored as the directory has it.
    auto* code = form.findChild<DBEdit*>("DBEdit28");
    // Typing 169-007 must store 169007 in both rows, the form the directory holds.
    code->setFocus();
    Type(code, QStringLiteral("169-007"));
    Leave(code);
    EXPECT_EQ(Value(nakl, 0, "STATIONOC"), "169007");
    EXPECT_EQ(Value(nakl, 1, "STATIONOC"), "169007");

    // A name the clerk wrote stays when the code field is only passed through.
    auto* name = form.findChild<DBEdit*>("DBEdit29");
    name->setFocus();
    Type(name, QStringLiteral("Osinovka export"));
    Leave(name);
    // Focusing and leaving the code field without typing must not run the lookup again. If it did,
    // the name typed into DBEdit29 would be overwritten. STATIONOC still holds 169007 from the
    // hyphen case.
    code->setFocus();
    Leave(code);
    EXPECT_EQ(Value(nakl, 0, "STATIONON"), QStringLiteral("Osinovka export"));
}

// A station code that is not one warns beside the field (the panel makes room for the line) and is
// kept as typed; a good one takes the warning away.
TEST_F(EditorTest, AStationCodeWithAWrongCheckDigitWarnsBesideTheField) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    for (const char* box : {"2", "5"}) {
        SCOPED_TRACE(box);
        // Box 2 uses DBEdit28 and WarnSTATIONOC; box 5 uses DBEdit23 and WarnSTATIONNC.
        const bool from = QLatin1String(box) == QLatin1String("2");
        auto* edit = form.findChild<DBEdit*>(from ? "DBEdit28" : "DBEdit23");
        auto* warning = form.findChild<QLabel*>(from ? "WarnSTATIONOC" : "WarnSTATIONNC");
        QFrame* panel = form.Panel(QStringLiteral("Panel_G%1").arg(QLatin1String(box)));
        ASSERT_TRUE(edit && warning && panel);
        EXPECT_TRUE(warning->isHidden());
        const struct {
            const char* code;
            const char* says;
        } cases[] = {{"169008", "Контрольная цифра кода станции не сходится."},
                     {"16900", "Код станции: 6 цифр."},
                     {"169007", ""},
                     {"", ""}};
        // The cases run in order: a wrong check digit, then a five-digit code, then a valid code
        // that clears the warning, then an empty field that must show none. Each case checks the
        // label's text and its hidden state together.
        for (const auto& c : cases) {
            edit->setFocus();
            Type(edit, QLatin1String(c.code));
            // An empty string sends no keys, so Delete removes the text that selectAll left
            // selected.
            if (!*c.code) QTest::keyClick(edit, Qt::Key_Delete);
            Leave(edit);
            EXPECT_EQ(warning->text(), QString::fromUtf8(c.says)) << c.code;
            EXPECT_EQ(warning->isHidden(), !*c.says) << c.code;
            // The panel has room for its rows with the warning.
            EXPECT_GE(panel->height(), panel->layout()->minimumSize().height()) << c.code;
        }
    }
    // Box 2 ran first and ended on its empty case, so the stored code is empty. The warned codes
    // were kept only until the next one replaced them.
    EXPECT_EQ(Value(alias("nakl"), 0, "STATIONOC"), "");
}

TEST_F(EditorTest, CalendarDateGoesIntoEveryLayerCancelChangesNothing) {
    SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG"});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto& prompts = test::TestPrompts::Get();
    // Any dialog holding a calendar gets 8 March 2026 selected and is accepted. A dialog without a
    // calendar is accepted unchanged.
    prompts.onExec = [](QDialog& d) {
        auto* calendar = d.findChild<QCalendarWidget*>();
        if (calendar) calendar->setSelectedDate(QDate(2026, 3, 8));
        return int(QDialog::Accepted);
    };
    // The date is picked while the second layer is shown. The assertions then check that it
    // reached both rows.
    form.SelectLangClick(form.LayerItems().at(1));
    form.findChild<QPushButton*>("nsiButton26")->click();
    EXPECT_EQ(Value(alias("nakl"), 0, "DATO"), Value(alias("nakl"), 1, "DATO"));
    EXPECT_EQ(alias("nakl")->ValueAt(0, alias("nakl")->FieldIndex("DATO")).toDate(), QDate(2026, 3, 8));
    // A rejected calendar for field 27 must leave DATN empty.
    prompts.onExec = [](QDialog&) { return int(QDialog::Rejected); };
    form.CalendarClick(27);
    EXPECT_EQ(Value(alias("nakl"), 0, "DATN"), "");
    prompts.onExec = nullptr;
    // G26 is read only after leaving its panel, and the test expects it in dd.MM.yyyy form:
    // 08.03.2026.
    form.DBPanelExit(form.Panel("Panel_G26"));
    EXPECT_EQ(form.BoxView("G26")->Text(), "08.03.2026");
}

// Each click toggles one NAKL_PRN row named DOP_G3 with PARAMTP 1. The first click adds the row
// and the second removes it, leaving zero rows.
TEST_F(EditorTest, AdditionalSheetFlagIsAPrintRowOfTypeOne) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"}, {{"DECLARE", QStringLiteral("Заявление")}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    auto* flag = form.findChild<QCheckBox*>("CheckDOP_G3");
    flag->click();
    DBAlias* prn = alias("nakl_prn");
    ASSERT_EQ(prn->RecordCount(), 1);
    EXPECT_EQ(Value(prn, 0, "NAME"), "DOP_G3");
    EXPECT_EQ(Value(prn, 0, "PARAMTP"), "1");
    flag->click();
    EXPECT_EQ(prn->RecordCount(), 0);
}

TEST_F(EditorTest, SimplifiedBorderStationsAreEditedInTheirMemo) {
    SavedNote(QStringLiteral("edit100_"), {"RUS"}, {{"GR_6", QStringLiteral("Брест - Тересполь")}});
    TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
    // The form is shown because isVisible is true only for widgets whose window is shown.
    form.show();
    form.activateWindow();
    // After ToolButton2, DBGrid5 must be hidden. Entering G6 must open Panel_G6 and put the focus
    // in DBMemo20.
    form.findChild<QToolButton*>("ToolButton2")->click();
    EXPECT_FALSE(form.findChild<QWidget*>("DBGrid5")->isVisibleTo(&form));
    form.DBRichEnter(form.BoxView("G6"));
    EXPECT_TRUE(form.Panel("Panel_G6")->isVisible());
    EXPECT_EQ(form.focusWidget(), form.findChild<QWidget*>("DBMemo20"));
}

TEST_F(EditorTest, NotesLoadedByTheNoteLibraryOpenInEveryMode) {
    NoteCounter counter;
    const NoteLoadResult fresh = LoadNewNote(db(), counter);
    ASSERT_EQ(fresh.status, NoteLoadResult::Done) << fresh.error.toStdString();
    P = fresh.prefix;
    qlonglong hid = 0;
    {
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::New);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("СМГС - № [RUS] - редактирование "));
        auto* number = form.findChild<DBEdit*>("DBEdit47");
        // setText does not emit textEdited, so the signal is emitted by hand for the handlers that
        // react to user edits.
        number->setText("31");
        emit number->textEdited("31");
        form.SaveClick();
        // The query selects the saved note's key, which Count returns as a number.
        hid = Count("SELECT HID FROM NAKL WHERE SMGS='31'");
        form.close();
    }
    ASSERT_GT(hid, 0);
    // The saved note is opened first for viewing, then for editing. Each pass loads its own prefix
    // into P.
    for (const bool edit : {false, true}) {
        const NoteLoadResult opened = edit ? LoadNoteForEdit(db(), hid) : LoadNoteForView(db(), hid);
        ASSERT_EQ(opened.status, NoteLoadResult::Done) << opened.error.toStdString();
        P = opened.prefix;
        TSmgsEditForm form(nullptr, db(), P, edit ? TSmgsEditForm::Edit : TSmgsEditForm::View);
        EXPECT_EQ(form.BoxView("G29")->Text(), "31");
        EXPECT_EQ(alias("nakl_prn")->RecordCount(), 0) << "a saved note copies no defaults";
        form.close();
        // After the form closes, no alias may keep the note's prefix, in either mode.
        for (const QString& name : db()->AliasNames())
            EXPECT_FALSE(name.startsWith(P)) << name.toStdString();
    }
}
