#include "DBAlias.h"
#include "DBControls.h"
#include "Fields.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

void LoseFocus(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

struct Wagons : ::testing::Test {
    DBAlias wagons{{test::Field("HID", FieldClass::Integer), test::Field("NWAG", FieldClass::Text, 20),
                    test::Field("OWN", FieldClass::Integer), test::Field("DAT", FieldClass::DateTime),
                    test::Field("KIND", FieldClass::Integer)}};
    DBAlias kinds{{test::Field("HID", FieldClass::Integer), test::Field("NAME", FieldClass::Text, 40)}};

    void SetUp() override {
        Add(1, "11111111", 1, QDateTime(QDate(2024, 5, 6), QTime(0, 0)), 20);
        Add(2, "22222222", 0, QVariant(), QVariant());
        for (auto [hid, name] : {std::pair{10, "Крытый"}, std::pair{20, "Платформа"}}) {
            kinds.Append();
            kinds.SetValue("HID", hid);
            kinds.SetValue("NAME", QString::fromUtf8(name));
            kinds.Post();
        }
        wagons.First();
    }
    void Add(int hid, const char* number, int own, const QVariant& date, const QVariant& kind) {
        wagons.Append();
        wagons.SetValue("HID", hid);
        wagons.SetValue("NWAG", number);
        wagons.SetValue("OWN", own);
        wagons.SetValue("DAT", date);
        wagons.SetValue("KIND", kind);
        wagons.Post();
    }
    QString Value(const char* column) const {
        return DisplayText(wagons.ValueAt(wagons.CurrentRow(), wagons.FieldIndex(column)));
    }
};

TEST_F(Wagons, EditFollowsTheRowAndWritesOnlyWhatTheUserTypes) {
    DBEdit edit;
    edit.SetDataField(&wagons, "NWAG");
    EXPECT_EQ(edit.text(), "11111111");
    wagons.Next();
    EXPECT_EQ(edit.text(), "22222222");

    edit.setText("program"); // not the user: nothing is written
    EXPECT_EQ(Value("NWAG"), "22222222");
    wagons.First();
    EXPECT_EQ(edit.text(), "11111111");

    QTest::keyClicks(&edit, "9");
    LoseFocus(&edit);
    EXPECT_EQ(Value("NWAG"), "111111119");
    EXPECT_FALSE(wagons.Editing());
    EXPECT_EQ(edit.text(), "111111119");

    edit.SetReadOnly(true);
    QTest::keyClicks(&edit, "7");
    EXPECT_EQ(Value("NWAG"), "111111119");

    // Quiet while the dataset is updated in bulk, up to date after.
    wagons.BeginUpdate();
    wagons.SetValue("NWAG", "33333333");
    EXPECT_EQ(edit.text(), "111111119");
    wagons.EndUpdate();
    EXPECT_EQ(edit.text(), "33333333");
}

// A decimal column padded with zeros shows the number without them; typed text is written as typed.
TEST(DecimalEdit, ShowsTheNumberWithoutPaddingZeros) {
    DBAlias masses{{test::Field("TARA", FieldClass::Decimal)}};
    DBEdit edit;
    edit.SetDataField(&masses, "TARA");
    for (const auto& [stored, shown] : {std::pair{"23900.000", "23900"},
                                        {"30.500", "30.5"},
                                        {"0.000", "0"},
                                        {"-0.000", "0"},
                                        {"12", "12"},
                                        {"1.2e3", "1.2e3"}}) {
        masses.Append();
        masses.SetValue("TARA", QString::fromLatin1(stored));
        masses.Post();
        EXPECT_EQ(edit.text(), QString::fromLatin1(shown)) << stored;
    }
    masses.First();
    edit.end(false);
    QTest::keyClicks(&edit, "1");
    LoseFocus(&edit);
    EXPECT_EQ(DisplayText(masses.ValueAt(0, 0)), "239001");
    EXPECT_EQ(edit.text(), "239001");
}

TEST_F(Wagons, MemoCheckBoxDateAndLookup) {
    DBMemo memo;
    memo.SetDataField(&wagons, "NWAG");
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, "0");
    EXPECT_EQ(Value("NWAG"), "11111111") << "typed text waits for the focus to leave";
    LoseFocus(&memo);
    EXPECT_EQ(Value("NWAG"), "111111110");

    DBCheckBox own;
    own.SetDataField(&wagons, "OWN");
    EXPECT_TRUE(own.isChecked());
    own.click();
    EXPECT_EQ(Value("OWN"), "0");
    own.SetReadOnly(true);
    own.click();
    EXPECT_FALSE(own.isChecked());
    EXPECT_EQ(Value("OWN"), "0");

    DBDateEdit date;
    date.SetDataField(&wagons, "DAT");
    EXPECT_TRUE(date.Checked());
    EXPECT_EQ(date.Editor()->date(), QDate(2024, 5, 6));
    date.CheckBox()->click(); // unchecked: null
    EXPECT_TRUE(wagons.ValueAt(0, wagons.FieldIndex("DAT")).isNull() ||
                !wagons.ValueAt(0, wagons.FieldIndex("DAT")).isValid());
    wagons.Next();
    EXPECT_FALSE(date.Checked());
    date.CheckBox()->click(); // checked: the shown date is written
    EXPECT_EQ(wagons.ValueAt(1, wagons.FieldIndex("DAT")).toDateTime().date(), date.Editor()->date());

    DBLookupComboBox kind;
    kind.SetLookup(&kinds, "HID", "NAME");
    kind.SetDataField(&wagons, "KIND");
    EXPECT_EQ(kind.count(), 2);
    EXPECT_EQ(kind.currentIndex(), -1); // the second wagon has no kind
    wagons.First();
    EXPECT_EQ(kind.currentText(), QString::fromUtf8("Платформа"));
    emit kind.activated(0); // the user picks "Крытый"
    EXPECT_EQ(Value("KIND"), "10");
    kinds.First();
    kinds.SetValue("NAME", QString::fromUtf8("Крытый вагон"));
    EXPECT_EQ(kind.currentText(), QString::fromUtf8("Крытый вагон"));
}

// Text pasted from another program may carry control characters no note may hold (and no exchange
// file can carry): the fields leave them out as they are pasted, tab and line breaks of a memo stay.
TEST_F(Wagons, PastedControlCharactersNeverReachTheRow) {
    const QString pasted = QString("a\vb\fc") + QChar(0x1F) + QChar(0xFFFE) + "d";
    DBEdit edit;
    edit.SetDataField(&wagons, "NWAG");
    edit.setFocus();
    edit.selectAll();
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    EXPECT_EQ(edit.text(), "abcd");
    EXPECT_EQ(edit.cursorPosition(), 4);
    LoseFocus(&edit);
    EXPECT_EQ(Value("NWAG"), "abcd");

    DBMemo memo;
    memo.SetDataField(&wagons, "NWAG");
    memo.setFocus();
    memo.selectAll();
    QApplication::clipboard()->setText(pasted + "\te\nf");
    memo.paste();
    EXPECT_EQ(memo.toPlainText(), "abcd\te\nf");
    LoseFocus(&memo);
    EXPECT_EQ(Value("NWAG"), "abcd\te\nf");

    // Whatever a control is handed, the row gets only what a note may hold.
    edit.Link()->Hold(QString("x\x01y"));
    edit.Link()->Commit();
    EXPECT_EQ(Value("NWAG"), "xy");
}

// A control never starts an edit of the row by itself: typed text waits in the control and is one
// change when the focus leaves; in a row the window has put into editing it goes into the pending
// row, which is posted when the row is left.
TEST_F(Wagons, TypingChangesThePendingRowOnly) {
    int posted = 0;
    QObject::connect(&wagons, &DBAlias::RowChanged, [&](int) { posted += wagons.Editing() ? 0 : 1; });
    DBEdit edit;
    edit.SetDataField(&wagons, "NWAG");
    QTest::keyClicks(&edit, "ABC");
    EXPECT_FALSE(wagons.Editing());
    EXPECT_TRUE(edit.Link()->Holding());
    EXPECT_EQ(Value("NWAG"), "11111111");
    EXPECT_EQ(posted, 0);
    LoseFocus(&edit);
    EXPECT_EQ(Value("NWAG"), "11111111ABC");
    EXPECT_FALSE(wagons.Editing());
    EXPECT_EQ(posted, 1) << "one change for the word";

    // Esc takes typed text back.
    QTest::keyClicks(&edit, "X");
    QTest::keyClick(&edit, Qt::Key_Escape);
    LoseFocus(&edit);
    EXPECT_EQ(edit.text(), "11111111ABC");
    EXPECT_EQ(Value("NWAG"), "11111111ABC");

    // A row the window put into editing takes every key and stays pending until it is left.
    wagons.Edit();
    edit.selectAll();
    QTest::keyClicks(&edit, "777");
    EXPECT_TRUE(wagons.Editing());
    LoseFocus(&edit);
    EXPECT_TRUE(wagons.Editing()) << "the window's pending row is not posted by a control";
    wagons.Next();
    EXPECT_FALSE(wagons.Editing());
    EXPECT_EQ(DisplayText(wagons.ValueAt(0, wagons.FieldIndex("NWAG"))), "777");

    // Windows write what controls hold before they act on the rows.
    QWidget window;
    auto* inner = new DBEdit(&window);
    inner->SetDataField(&wagons, "NWAG");
    QTest::keyClicks(inner, "5");
    CommitBoundControls(&window);
    EXPECT_EQ(Value("NWAG"), "222222225");
}

// An edit takes no more letters than its column holds.
TEST_F(Wagons, EditsAreLimitedToTheColumnLength) {
    DBEdit edit;
    edit.SetDataField(&wagons, "NWAG");
    EXPECT_EQ(edit.maxLength(), 20);
    edit.selectAll();
    QTest::keyClicks(&edit, "1234567890123456789012345");
    LoseFocus(&edit);
    EXPECT_EQ(Value("NWAG"), "12345678901234567890");
    DBEdit number;
    number.SetDataField(&wagons, "OWN");
    EXPECT_EQ(number.maxLength(), 32767);
}

} // namespace
} // namespace qm
