#include "DBAlias.h"
#include "DBControls.h"
#include "Fields.h"

#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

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

TEST_F(Wagons, MemoCheckBoxDateAndLookup) {
    DBMemo memo;
    memo.SetDataField(&wagons, "NWAG");
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, "0");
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

} // namespace
} // namespace qm
