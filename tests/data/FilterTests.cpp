// The filter language the windows use, over a small set of rows.
#include "DBAlias.h"
#include "DBError.h"
#include "ParseNumber.h"

#include <gtest/gtest.h>

using qm::DBAlias;
using qm::FieldClass;
using qm::FieldDef;

namespace {

// Only the name and class are set; every other FieldDef member keeps its default.
FieldDef Col(const char* name, FieldClass cls) {
    FieldDef d;
    d.name = name;
    d.cls = cls;
    return d;
}

// Four rows with HID 1, 2, 3 and 5. Row 3 has a null NAME and SMGSDAT, row 5 has a null MNET and a
// lower-case "rus". The number texts such as "10.5" go into the Decimal column.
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
        // Append opens a row, the SetValue calls fill it, and Post stores it; the filter cases see
        // only posted rows.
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
    // Walks from First to Eof, so only the rows passing the current filter appear, in row order.
    // It moves the cursor and leaves it past the last row.
    std::vector<int> Hids() {
        std::vector<int> out;
        for (a.First(); !a.Eof(); a.Next())
            out.push_back(int(a.FieldByName("HID")->AsInteger()));
        return out;
    }
};

} // namespace

// One Rows serves every case, so each SetFilter replaces the previous filter. For example "HID=-1"
// gives nothing, yet the following "LANGID='rus'" gives {1, 5}.
TEST(Filter, Expressions) {
    struct Case {
        const char* expr;
        std::vector<int> hids;
    };
    // Worked case: "MNET < '8'" compares the values 10.5, 200 and 7 as numbers, so only HID 3
    // matches; as texts, "10.5" would sort before "8". "SMGSDAT<'…-02-01'" excludes row 2, whose
    // time is exactly midnight of that day, so a date without a time reads as midnight.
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
        // ASSERT stops at the first rejected expression and prints FilterError, so later cases are
        // not run against a stale filter.
        ASSERT_TRUE(r.a.SetFilter(c.expr)) << c.expr << ": " << r.a.FilterError().toStdString();
        EXPECT_EQ(r.Hids(), c.hids) << c.expr;
    }
}

// HID<5 leaves {1, 2, 3}. Each bad expression must return false, set FilterError and keep both the
// old filter text and that row set.
TEST(Filter, MalformedExpressionIsRejectedAndTheOldFilterStays) {
    Rows r;
    ASSERT_TRUE(r.a.SetFilter("HID<5"));
    // In the first text the apostrophe after O ends the string, leaving "Brien%'" unparsed.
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
    // Unlike SetFilter, which returns false, SetValueWhere throws DBError on a malformed
    // condition.
    EXPECT_THROW(r.a.SetValueWhere("NAME", "HID=", "x"), qm::DBError);
}

// FilterLikeQuote makes % and _ literal: "_" matches nothing because no name holds an underscore,
// and a lone backslash matches nothing either.
TEST(Filter, PercentAndUnderscoreMatchThemselvesWhenQuoted) {
    Rows r;
    struct Case {
        QString typed;
        std::vector<int> hids;
    };
    for (const Case& c : std::vector<Case>{{"100%", {5}}, // the sign itself, not "anything"
                                           {"0%", {5}},
                                           {"%", {5}},
                                           {"_", {}},
                                           {"O'B", {2}},
                                           {"\\", {}}}) {
        ASSERT_TRUE(r.a.SetFilter("NAME LIKE '%" + qm::FilterLikeQuote(c.typed) + "%'"))
            << c.typed.toStdString();
        EXPECT_EQ(r.Hids(), c.hids) << c.typed.toStdString();
    }
    // Unquoted, they stay wildcards.
    ASSERT_TRUE(r.a.SetFilter("NAME LIKE '_0%'"));
    EXPECT_EQ(r.Hids(), (std::vector<int>{5}));
}

TEST(Filter, ChangedCellsAreSeenByTheNextFilter) {
    Rows r;
    // Rows 1 and 5 match 'rus' regardless of case, so both become ENG.
    r.a.SetValueWhere("LANGID", "LANGID='rus'", "ENG");
    ASSERT_TRUE(r.a.SetFilter("LANGID='eng'"));
    EXPECT_EQ(r.Hids(), (std::vector<int>{1, 2, 5}));
    r.a.First();
    // Row 1 is current after First; the new value drops it out of the 'eng' filter.
    r.a.SetValue("LANGID", "DEU"); // leaves the filter: the next row becomes current
    EXPECT_EQ(r.Hids(), (std::vector<int>{2, 5}));
    // Row 3 has a null NAME and row 5 a null MNET.
    ASSERT_TRUE(r.a.SetFilter("MNET IS NULL OR NAME IS NULL"));
    EXPECT_EQ(r.Hids(), (std::vector<int>{3, 5}));
}

// Comma or dot as decimal mark, surrounding spaces including the no-break space, a sign and an
// exponent are accepted; a second mark, digit groups and an empty or sign-only text are refused.
TEST(ParseNumber, ReadsWhatPeopleType) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const std::vector<Case> cases = {
        {"12", true, 12},      {" 12,5 ", true, 12.5}, {"-0.25", true, -0.25}, {"+3", true, 3},
        {"1,5e3", true, 1500}, {".5", true, 0.5},      {"5.", true, 5},        {"", false, 0},
        {" ", false, 0},       {"1.2.3", false, 0},    {"1,2,3", false, 0},    {"12 345", false, 0},
        {"abc", false, 0},     {"1e", false, 0},       {"-", false, 0},        {"\u00a012\u00a0", true, 12},
    };
    for (const Case& c : cases) {
        // The value is checked only when parsing succeeds; what a failure leaves in d is not
        // tested.
        double d = -1;
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(qm::ParseNumber(text, &d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
        }
        double u = -1;
        // The same cases through the byte overload: U+00A0 is two UTF-8 bytes there, so that
        // overload must decode UTF-8 to accept it.
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(qm::ParseNumber(std::string_view(utf8.constData(), size_t(utf8.size())), &u), c.ok)
            << c.text;
        if (c.ok) {
            EXPECT_EQ(u, c.value) << c.text;
        }
    }
}
