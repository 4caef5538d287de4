// The filter language the windows use, over a small set of rows.
#include "DBAlias.h"
#include "DBError.h"

#include <gtest/gtest.h>

using qm::DBAlias;
using qm::FieldClass;
using qm::FieldDef;

namespace {

FieldDef Col(const char* name, FieldClass cls) {
    FieldDef d;
    d.name = name;
    d.cls = cls;
    return d;
}

struct Rows {
    DBAlias a{{Col("HID", FieldClass::Integer), Col("NAME", FieldClass::Text),
               Col("MNET", FieldClass::Decimal), Col("SMGSDAT", FieldClass::DateTime),
               Col("LANGID", FieldClass::Text)}};
    Rows() {
        struct R {
            int hid;
            QVariant name, mnet, dat, lang;
        };
        const std::vector<R> rows = {
            {1, "Стройгруз", "10.5", QDateTime(QDate(2026, 1, 5), QTime(10, 0)), "RUS"},
            {2, "O'Brien & Co", "200", QDateTime(QDate(2026, 2, 1), QTime(0, 0)), "ENG"},
            {3, QVariant(), "7", QVariant(), "DEU"},
            {5, "100% cotton", QVariant(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), "rus"},
        };
        for (const R& r : rows) {
            a.Append();
            a.SetValue("HID", r.hid);
            a.SetValue("NAME", r.name);
            a.SetValue("MNET", r.mnet);
            a.SetValue("SMGSDAT", r.dat);
            a.SetValue("LANGID", r.lang);
            a.Post();
        }
    }
    std::vector<int> Hids() {
        std::vector<int> out;
        for (a.First(); !a.Eof(); a.Next())
            out.push_back(int(a.FieldByName("HID")->AsInteger()));
        return out;
    }
};

} // namespace

TEST(Filter, Expressions) {
    struct Case {
        const char* expr;
        std::vector<int> hids;
    };
    const std::vector<Case> cases = {
        {"HID=5", {5}},
        {"HID='5'", {5}}, // a quoted number against an integer column compares as a number
        {"HID != 5", {1, 2, 3}},
        {"HID<>1 AND HID<5", {2, 3}},
        {"HID<=2 OR HID>=5", {1, 2, 5}},
        {"NOT (HID > 1)", {1}},
        {"HID=0", {}},
        {"HID=-1", {}},
        {"LANGID='rus'", {1, 5}}, // texts compare without regard to case
        {"NAME LIKE '%ГРУЗ%'", {1}},
        {"NAME LIKE 'o''b%'", {2}},
        {"NAME LIKE '_троЙ%'", {1}},
        {"NAME LIKE '100%'", {5}},
        {"NAME LIKE '100\\%'", {}},  // an escaped % is a letter: no name is "100%"
        {"NAME LIKE '%0\\%%'", {5}}, // ... but one holds it
        {"NAME LIKE '%\\_%'", {}},   // and _ likewise
        {"NAME LIKE '%' OR NAME IS NULL", {1, 2, 3, 5}},
        {"NAME NOT LIKE '%o%'", {1}}, // nulls satisfy no comparison
        {"NAME IS NULL", {3}},
        {"MNET IS NOT NULL AND MNET > 9", {1, 2}},
        {"MNET = 10.5", {1}},
        {"MNET < '8'", {3}},
        {"SMGSDAT>='2026-02-01 00:00:00' AND SMGSDAT<='2026-03-01 23:59:59'", {2, 5}},
        {"SMGSDAT<'2026-02-01'", {1}},
        {"LANGID IN ('ENG', 'deu')", {2, 3}},
        {"HID NOT IN (1,2)", {3, 5}},
        {"(HID=1 OR HID=2) AND LANGID='ENG'", {2}},
        {"hid = 1", {1}},
        {"A.HID=2", {2}},
        {"HID=NULL", {}},
    };
    Rows r;
    for (const Case& c : cases) {
        ASSERT_TRUE(r.a.SetFilter(c.expr)) << c.expr << ": " << r.a.FilterError().toStdString();
        EXPECT_EQ(r.Hids(), c.hids) << c.expr;
    }
}

TEST(Filter, MalformedExpressionIsRejectedAndTheOldFilterStays) {
    Rows r;
    ASSERT_TRUE(r.a.SetFilter("HID<5"));
    for (const char* bad : {"NAME LIKE 'O'Brien%'", "NAME = 'unclosed", "HID =", "(HID=1", "HID=1)", "NOPE=1",
                            "HID 1", "HID = 1 AND", "HID # 2", "HID IN (1,", "NAME IS 5"}) {
        EXPECT_FALSE(r.a.SetFilter(bad)) << bad;
        EXPECT_FALSE(r.a.FilterError().isEmpty()) << bad;
        EXPECT_EQ(r.a.Filter(), "HID<5") << bad;
        EXPECT_EQ(r.Hids(), (std::vector<int>{1, 2, 3})) << bad;
    }
    // A search text with an apostrophe, quoted the way the windows quote it, is fine.
    ASSERT_TRUE(r.a.SetFilter("NAME LIKE '%" + qm::FilterQuote("O'Brien") + "%'"));
    EXPECT_EQ(r.Hids(), (std::vector<int>{2}));
    EXPECT_THROW(r.a.SetValueWhere("NAME", "HID=", "x"), qm::DBError);
}
