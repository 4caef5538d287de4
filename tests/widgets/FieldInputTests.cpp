// What a clerk types into number and date fields, and the wheel over controls that step a value.
#include "DBAlias.h"
#include "DBControls.h"
#include "Fields.h"
#include "NumberField.h"
#include "ParseNumber.h"
#include "TDatePicker.h"
#include "TestPrompts.h"
#include "TurnWheel.h"
#include "WheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace qm {
namespace {

void LoseFocus(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

TEST(ParseTypedNumber, ReadsANumberAsAClerkWritesIt) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"24 000,5", true, 24000.5},
        {"24000.5", true, 24000.5},
        {"24 000", true, 24000},
        {"1 234 567,25", true, 1234567.25},
        {"\u00a024\u00a0000,5 ", true, 24000.5}, // no-break blanks a spreadsheet copies
        {"-5", true, -5},
        {"0,75", true, 0.75},
        {"abc", false, 0},
        {"24 00", false, 0}, // a group after a blank has three digits
        {"2 4000", false, 0},
        {"24 000,5 0", false, 0}, // no blanks in the fraction
        {"1,2,3", false, 0},
        {"24.000,5", false, 0}, // two separators
        {"1e3", false, 0},      // no exponent in a clerk's number
        {"", false, 0},
        {"- 5", false, 0},
    };
    for (const auto& c : cases) {
        double d = -1;
        EXPECT_EQ(ParseTypedNumber(QString::fromUtf8(c.text), &d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
        }
    }
}

// A number column takes a number as a clerk writes it and refuses anything else at the field: the
// keys of a word do not get in, a malformed number is refused with a word when the field is left,
// and the column keeps its value.
TEST(NumberField, TakesANumberAsTypedAndRefusesAnythingElse) {
    test::TestPrompts& prompts = test::TestPrompts::Get();
    DBAlias rows{{test::Field("MASS", FieldClass::Decimal), test::Field("PLACES", FieldClass::Integer)}};
    rows.Append();
    rows.SetValue("MASS", "100.000");
    rows.SetValue("PLACES", 7);
    rows.Post();
    const struct {
        const char* column;
        const char* typed;
        const char* stored; // nullptr: refused, the column keeps its value
        const char* field;  // what the field shows afterwards
        bool warned;
    } cases[] = {
        {"MASS", "24 000,5", "24000.5", "24000.5", false},
        {"MASS", "24000.5", "24000.5", "24000.5", false},
        {"MASS", "24 000", "24000", "24000", false},
        {"MASS", "-3,25", "-3.25", "-3.25", false},
        {"MASS", "abc", nullptr, "100", false}, // the keys are refused as they are typed
        {"MASS", "1,2,3", nullptr, "100", true},
        {"MASS", "24 00", nullptr, "100", true},
        {"MASS", "", "<null>", "", false},
        {"PLACES", "1 200", "1200", "1200", false},
        {"PLACES", "2,5", nullptr, "7", true},
        {"PLACES", "x", nullptr, "7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        rows.First();
        rows.SetValue("MASS", "100.000");
        rows.SetValue("PLACES", 7);
        prompts.Clear();
        DBEdit edit;
        edit.SetDataField(&rows, c.column);
        edit.selectAll();
        if (*c.typed)
            QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        else
            QTest::keyClick(&edit, Qt::Key_Delete);
        LoseFocus(&edit);
        const QVariant v = rows.ValueAt(0, rows.FieldIndex(c.column));
        const QString stored = v.isNull() || !v.isValid() ? QString("<null>") : DisplayText(v);
        if (c.stored) {
            double want = 0, got = 0;
            if (ParseNumber(QString::fromUtf8(c.stored), &want) && ParseNumber(stored, &got))
                EXPECT_EQ(got, want);
            else
                EXPECT_EQ(stored, c.stored);
        } else {
            EXPECT_EQ(stored, QString(c.column) == "MASS" ? "100.000" : "7");
        }
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.field));
        EXPECT_EQ(prompts.warnings.size(), c.warned ? 1 : 0) << prompts.warnings.join("; ").toStdString();
        if (c.warned) {
            EXPECT_TRUE(prompts.warnings.value(0).contains(QString::fromUtf8(c.typed)));
        }
    }
    // A window that writes what its controls hold learns of the refusal.
    QWidget window;
    auto* edit = new DBEdit(&window);
    edit->SetDataField(&rows, "MASS");
    edit->selectAll();
    QTest::keyClicks(edit, "1,2,3");
    EXPECT_FALSE(CommitBoundControls(&window));
    prompts.Clear();
}

// Dates as the clerk types them: a whole date typed over the shown one replaces it, and a field
// without its check box (boxes 26 and 27) can be emptied again and filled again.
TEST(DateField, ADateTypedOverTheShownOneReplacesItAndCanBeEmptied) {
    DBAlias rows{{test::Field("DAT", FieldClass::DateTime)}};
    rows.Append();
    rows.Post();
    for (bool checkBox : {false, true}) {
        const struct {
            const char* typed;
            QDate want;
        } cases[] = {
            {"20.06.2027", QDate(2027, 6, 20)}, {"20062027", QDate(2027, 6, 20)},
            {"1.2.2027", QDate(2027, 2, 1)},    {"31.12.2026", QDate(2026, 12, 31)}, // a day June has not
            {"30.04.2027", QDate(2027, 4, 30)}, {"29.02.2028", QDate(2028, 2, 29)},  // a leap day
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (checkBox ? " with the check box" : ""));
            rows.First();
            rows.SetValue("DAT", QDateTime(QDate(2027, 6, 5), QTime(0, 0)));
            DBDateEdit date;
            date.SetShowCheckBox(checkBox);
            date.SetDataField(&rows, "DAT");
            date.show();
            date.Editor()->setFocus();
            date.Editor()->selectAll();
            QTest::keyClicks(date.Editor(), c.typed);
            LoseFocus(date.Editor());
            EXPECT_EQ(rows.ValueAt(0, 0).toDateTime().date(), c.want);
        }
        SCOPED_TRACE(checkBox ? "emptied with the check box" : "emptied");
        DBDateEdit date;
        date.SetShowCheckBox(checkBox);
        date.SetDataField(&rows, "DAT");
        date.show();
        date.Editor()->setFocus();
        date.Editor()->selectAll();
        QTest::keyClick(date.Editor(), Qt::Key_Delete);
        LoseFocus(date.Editor());
        EXPECT_TRUE(rows.ValueAt(0, 0).isNull() || !rows.ValueAt(0, 0).isValid());
        EXPECT_FALSE(date.Checked());
        if (!checkBox) {
            EXPECT_EQ(date.Editor()->text().trimmed(), "");
            EXPECT_TRUE(date.Editor()->isEnabled());
            // An empty field takes a typed date again.
            QTest::keyClicks(date.Editor(), "07.07.2027");
            LoseFocus(date.Editor());
            EXPECT_EQ(rows.ValueAt(0, 0).toDateTime().date(), QDate(2027, 7, 7));
        }
    }
}

// The list's date range takes a typed date the same way.
TEST(DateField, TheDateRangeTakesADateTypedOverTheShownOne) {
    TDatePicker picker;
    picker.SetChecked(true);
    picker.SetDate(QDate(2027, 6, 5));
    picker.show();
    picker.Editor()->setFocus();
    picker.Editor()->selectAll();
    QTest::keyClicks(picker.Editor(), "31.12.2026");
    EXPECT_EQ(picker.Date(), QDate(2026, 12, 31));
}

// Over a control that steps its value, the wheel scrolls the page; the control takes it only while
// it has the keyboard focus, and the wheel does not give it the focus.
TEST(WheelGuard, TheWheelScrollsThePageAndChangesOnlyAFocusedControl) {
    InstallWheelGuard();
    QScrollArea page;
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    auto* combo = new QComboBox;
    combo->addItems({"отправителем", "перевозчиком", "третьим"});
    auto* spin = new QSpinBox;
    spin->setValue(5);
    auto* date = new QDateEdit(QDate(2027, 6, 5));
    auto* other = new QLineEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{combo, spin, date, other})
        column->addWidget(w);
    column->addSpacing(3000);
    page.setWidget(inner);
    page.resize(300, 200);
    page.show();
    page.activateWindow();
    if (!QTest::qWaitForWindowActive(&page)) GTEST_SKIP() << "no active window on this platform";

    const struct {
        const char* name;
        QWidget* control;
        QWidget* under; // the widget under the pointer
        std::function<QString()> value;
    } cases[] = {
        {"combo", combo, combo, [combo] { return combo->currentText(); }},
        {"spin box", spin, spin, [spin] { return spin->text(); }},
        {"date", date, date->findChild<QLineEdit*>(), [date] { return date->text(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other->setFocus();
        page.verticalScrollBar()->setValue(0);
        const QString before = c.value();
        test::TurnWheel(c.under);
        EXPECT_EQ(c.value(), before);
        EXPECT_GT(page.verticalScrollBar()->value(), 0) << "the page scrolls";
        EXPECT_FALSE(c.control->hasFocus()) << "the wheel gives no focus";
        c.control->setFocus();
        page.verticalScrollBar()->setValue(0);
        test::TurnWheel(c.under);
        EXPECT_NE(c.value(), before) << "a focused control takes the wheel";
    }
}

} // namespace
} // namespace qm
