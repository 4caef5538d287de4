// Named datasets: cursor, pending row, bulk changes, search, order, structure and copies.
#include "TestDb.h"

#include <QSignalSpy>

using qm::DBAlias;
using qm::DBError;
using qm::FieldClass;
using qm::FieldDef;
using qm::test::DbTest;

namespace {

FieldDef Col(const char* name, FieldClass cls) {
    FieldDef d;
    d.name = name;
    d.cls = cls;
    return d;
}

// Senders and recipients of a few notes; HID 1..n in natural order.
struct Notes {
    DBAlias a{{Col("HID", FieldClass::Integer), Col("PARENTID", FieldClass::Integer),
               Col("SNAME", FieldClass::Text), Col("RNAME", FieldClass::Text),
               Col("SMGS", FieldClass::Text)}};
    Notes() {
        const char* rows[][4] = {{"0", "ООО Стройгруз", "Ромашка", "300"},
                                 {"-3", "грузовик", "АО Восток", "100"},
                                 {"-3", "Запад", "грузы и ко", "200"},
                                 {"0", "Альфа", "Бета", "100"}};
        int hid = 1;
        for (auto& r : rows) {
            a.Append();
            a.SetValue("HID", hid++);
            a.SetValue("PARENTID", r[0]);
            a.SetValue("SNAME", r[1]);
            a.SetValue("RNAME", r[2]);
            a.SetValue("SMGS", r[3]);
            a.Post();
        }
        a.First();
    }
    qlonglong Hid() { return a.FieldByName("HID")->AsInteger(); }
    std::vector<qlonglong> Walk() {
        std::vector<qlonglong> out;
        a.First();
        while (!a.Eof()) {
            out.push_back(Hid());
            a.Next();
        }
        return out;
    }
};

} // namespace

TEST(Alias, CursorFlagsFollowTheUsualLoop) {
    Notes n;
    EXPECT_EQ(n.a.RecordCount(), 4);
    EXPECT_EQ(n.a.First(), 1);
    EXPECT_TRUE(n.a.Bof());
    EXPECT_FALSE(n.a.Eof());
    EXPECT_EQ(n.a.Prior(), 0); // at the beginning already
    EXPECT_TRUE(n.a.Bof());
    EXPECT_EQ(n.a.Next(), 2);
    EXPECT_FALSE(n.a.Bof());
    EXPECT_EQ(n.a.Last(), 4);
    EXPECT_TRUE(n.a.Eof());
    EXPECT_EQ(n.a.Next(), 0);
    EXPECT_EQ(n.Hid(), 4);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{1, 2, 3, 4}));

    DBAlias empty({Col("HID", FieldClass::Integer)});
    EXPECT_EQ(empty.First(), 0);
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(empty.FieldByName("HID")->Value(), QVariant());
    EXPECT_EQ(empty.FieldByName("NOPE"), nullptr);
    EXPECT_EQ(empty.FieldByIndex(1), nullptr);
    EXPECT_THROW(empty.SetValue("HID", 1), DBError); // no row to edit
    EXPECT_THROW(n.a.SetValue("NOPE", 1), DBError);
    EXPECT_THROW(n.a.Post(), DBError); // nothing pending
}

TEST(Alias, PendingRowIsPostedByTheNextMove) {
    Notes n;
    n.a.Edit();
    n.a.SetValue("SNAME", "changed");
    EXPECT_TRUE(n.a.Editing());
    EXPECT_EQ(n.a.ValueAt(0, 2).toString(), "changed"); // views see the pending value
    n.a.Next();
    EXPECT_FALSE(n.a.Editing());
    n.a.First();
    EXPECT_EQ(n.a.FieldByName("SNAME")->AsString(), "changed");
    n.a.Edit();
    n.a.SetValue("SNAME", "dropped");
    n.a.Cancel();
    EXPECT_EQ(n.a.FieldByName("SNAME")->AsString(), "changed");
}

TEST(Alias, SetValueWhereRewritesRowsThatLeaveTheFilter) {
    Notes n;
    ASSERT_TRUE(n.a.SetFilter("SMGS='100'"));
    n.a.Last();
    const qlonglong current = n.Hid();
    n.a.SetValueWhere("PARENTID", "PARENTID=-3", 42);
    // Every row of the expression changed, the filter in force before is back, the cursor too.
    EXPECT_EQ(n.a.Filter(), "SMGS='100'");
    EXPECT_EQ(n.a.RecordCount(), 2);
    EXPECT_EQ(n.Hid(), current);
    n.a.SetFilter("");
    EXPECT_EQ(n.Walk().size(), 4u);
    n.a.SetFilter("PARENTID=42");
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{2, 3}));

    // Setting the filtered column in every row empties the filter's view, and keeps every row.
    n.a.SetFilter("PARENTID=42");
    n.a.SetValueAll("PARENTID", 7);
    EXPECT_EQ(n.a.RecordCount(), 0);
    n.a.SetFilter("PARENTID=7");
    EXPECT_EQ(n.a.RecordCount(), 2);
}

TEST(Alias, SearchBeginsWithOrContains) {
    Notes n;
    struct Case {
        const char* columns;
        const char* text;
        bool found;
        qlonglong hid; // where the cursor stands afterwards
    };
    const std::vector<Case> cases = {
        {";SNAME;;RNAME", "%ГРУЗ", true, 1}, // Стройгруз contains it
        {";SNAME;;RNAME", "ГРУЗ", true, 2},  // begins-with: грузовик, any letter case
        {"RNAME", "ГРУЗ", true, 3},          // грузы и ко
        {"SNAME;NOPE", "альф", true, 4},     // unknown names are skipped
        {"SNAME", "%", false, 1},            // a lone % finds nothing and stays
        {"SNAME", "", false, 1},
        {"SNAME", "Омега", false, 1},
    };
    for (const Case& c : cases) {
        n.a.First();
        EXPECT_EQ(n.a.Search(c.columns, c.text), c.found) << c.columns << " " << c.text;
        EXPECT_EQ(n.Hid(), c.hid) << c.columns << " " << c.text;
    }
    // The search starts with the current row: the caller steps on for the next match.
    n.a.First();
    ASSERT_TRUE(n.a.Search("SNAME;RNAME", "%ГРУЗ"));
    n.a.Next();
    ASSERT_TRUE(n.a.Search("SNAME;RNAME", "%ГРУЗ"));
    EXPECT_EQ(n.Hid(), 2);
}

TEST(Alias, IndexDirectionToggles) {
    Notes n;
    n.a.AddIndex("SMGS", "SMGS;SNAME");
    n.a.AddIndex("HID", "HID");
    n.a.AddIndex("SMGS", "RNAME"); // an existing name keeps its columns
    n.a.SetIndex("SMGS", 0);       // not in use: ascending
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{4, 2, 3, 1}));
    n.a.SetIndex("SMGS", 0); // in use: reverses
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{1, 3, 2, 4}));
    n.a.SetIndex("SMGS", 0);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{4, 2, 3, 1}));
    n.a.SetIndex("SMGS", 2);
    EXPECT_TRUE(n.a.IndexDescending());
    n.a.SetIndex("HID", 0); // another index starts ascending
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{1, 2, 3, 4}));
    n.a.SetIndex("NOPE", 1); // unknown: nothing changes
    EXPECT_EQ(n.a.IndexName(), "HID");
    // A posted change moves the row to its place in the order.
    n.a.SetIndex("SMGS", 1);
    n.a.First();
    n.a.SetValue("SMGS", "999");
    EXPECT_EQ(n.Hid(), 4);
    EXPECT_EQ(n.a.RecNo(), 4);
}

TEST(Alias, AddFieldKeepsRowsOrderAndFilter) {
    Notes n;
    n.a.AddIndex("SNAME", "SNAME");
    n.a.SetIndex("SNAME", 2);
    n.a.SetFilter("PARENTID=-3");
    qm::DBField* f = n.a.AddField("WAG", qm::FieldType::WideMemo, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(n.a.FieldCount(), 6);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{3, 2}));
    n.a.First();
    n.a.SetValue("WAG", "61234563");
    EXPECT_EQ(f->AsString(), "61234563");
    n.a.RemoveField("SNAME");
    EXPECT_EQ(n.a.FieldByName("SNAME"), nullptr);
    EXPECT_EQ(f->AsString(), "61234563"); // other fields stay usable
}

TEST(Alias, DeletingKeepsRemovedRowsUnlessTold) {
    Notes n;
    n.a.Delete();
    ASSERT_NE(n.a.DeletedRows(), nullptr);
    EXPECT_EQ(n.a.DeletedRows()->RecordCount(), 1);
    EXPECT_EQ(n.Hid(), 2); // the next row moves up
    n.a.NoDeletedRows = true;
    n.a.Delete();
    EXPECT_EQ(n.a.DeletedRows()->RecordCount(), 1);
    n.a.NoDeletedRows = false;
    n.a.SetFilter("SMGS='100'");
    n.a.DeleteAll(); // only what the filter lets through
    EXPECT_EQ(n.a.RecordCount(), 0);
    n.a.SetFilter("");
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{3}));
    EXPECT_EQ(n.a.DeletedRows()->RecordCount(), 2);
}

TEST(Alias, LocateIsExactAndStaysWhenNotFound) {
    Notes n;
    n.a.Next();
    EXPECT_FALSE(n.a.Locate("SNAME", "альфа")); // case matters
    EXPECT_EQ(n.Hid(), 2);
    EXPECT_TRUE(n.a.Locate("SNAME;SMGS", {"Альфа", 100}));
    EXPECT_EQ(n.Hid(), 4);
    EXPECT_TRUE(n.a.Locate("HID", "3")); // a text key finds the integer
    EXPECT_EQ(n.Hid(), 3);
}

TEST(Alias, ViewsHearNothingDuringAnUpdate) {
    Notes n;
    QSignalSpy reset(&n.a, &DBAlias::Reset);
    QSignalSpy changed(&n.a, &DBAlias::RowChanged);
    n.a.BeginUpdate();
    n.a.BeginUpdate();
    n.a.SetValue("SNAME", "x");
    n.a.SetValueAll("RNAME", "y");
    n.a.EndUpdate();
    EXPECT_EQ(reset.count() + changed.count(), 0);
    n.a.EndUpdate();
    EXPECT_EQ(reset.count(), 1);
    n.a.EndUpdate(); // not below zero
    EXPECT_EQ(n.a.UpdateLock(), 0);
    n.a.SetValue("SNAME", "z");
    EXPECT_GE(changed.count(), 1); // views hear about the row (also while it is pending)
}

// Rows appended in batches while the dataset is shown: the cursor stays on its row, views hear of
// rows put at the end as such, and rows the order in use puts elsewhere (or the filter hides) too.
TEST(Alias, AppendedBatchesKeepTheCursorOnItsRow) {
    Notes n;
    n.a.Locate("HID", 3);
    QSignalSpy appended(&n.a, &DBAlias::RowsAppended);
    QSignalSpy reset(&n.a, &DBAlias::Reset);
    auto batch = [](std::initializer_list<std::pair<int, const char*>> rows) {
        std::vector<std::vector<QVariant>> out;
        for (const auto& [hid, smgs] : rows)
            out.push_back({hid, 0, "S", "R", smgs});
        return out;
    };
    auto rows = batch({{5, "050"}, {6, "400"}});
    n.a.AppendValues(rows);
    EXPECT_EQ(n.Hid(), 3);
    ASSERT_EQ(appended.count(), 1);
    EXPECT_EQ(appended[0], (QList<QVariant>{4, 5}));
    EXPECT_EQ(reset.count(), 0);

    n.a.AddIndex("SMGS", "SMGS");
    n.a.SetIndex("SMGS", 1);
    n.a.Locate("HID", 1); // "300"
    reset.clear();
    rows = batch({{7, "000"}, {8, "999"}});
    n.a.AppendValues(rows); // "000" goes in front of the cursor's row
    EXPECT_EQ(n.Hid(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{7, 5, 2, 4, 3, 1, 6, 8}));

    n.a.SetFilter("PARENTID=-3");
    rows = batch({{9, "500"}});
    n.a.AppendValues(rows);
    EXPECT_EQ(n.a.RecordCount(), 2);

    DBAlias empty{{Col("HID", FieldClass::Integer)}};
    std::vector<std::vector<QVariant>> one{{QVariant(1)}};
    empty.AppendValues(one);
    EXPECT_EQ(empty.CurrentRow(), 0) << "the first rows bring the cursor";
    EXPECT_FALSE(empty.Bof() && empty.Eof());
}

TEST(Alias, AppendFromCopiesColumnsOfTheSameName) {
    Notes n;
    DBAlias target(
        {Col("hid", FieldClass::Integer), Col("SNAME", FieldClass::Text), Col("EXTRA", FieldClass::Text)});
    n.a.Locate("HID", 3);
    target.AppendFrom(&n.a);
    EXPECT_EQ(target.RecordCount(), 1);
    EXPECT_EQ(target.FieldByName("HID")->AsInteger(), 3);
    EXPECT_EQ(target.FieldByName("SNAME")->AsString(), "Запад");
    // With a pending row only the values are copied.
    target.Append();
    n.a.Locate("HID", 4);
    target.AppendFrom(&n.a);
    EXPECT_TRUE(target.Editing());
    target.Post();
    EXPECT_EQ(target.RecordCount(), 2);
    target.UpdateFrom(nullptr); // nothing to copy from
    n.a.Locate("HID", 1);
    target.UpdateFrom(&n.a);
    EXPECT_EQ(target.FieldByName("SNAME")->AsString(), "ООО Стройгруз");
}

TEST_F(DbTest, CopyToTakesColumnsByExactList) {
    DBAlias* src =
        db()->LoadQuery("SELECT 1 AS HID, 0 AS PARENTID, 'x' AS NAME UNION ALL SELECT 2, 1, 'y'", "src");
    ASSERT_NE(src, nullptr);
    DBAlias* a = src->CopyTo("c1", "", "hid,Parentid");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FieldCount(), 2);
    EXPECT_EQ(a->RecordCount(), 2);
    EXPECT_EQ(a->Kind(), DBAlias::Memory);
    DBAlias* b = src->CopyTo("c2", "", "HID, PARENTID"); // the blank spoils the second name
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FieldCount(), 1);
    EXPECT_EQ(b->Fields()[0].name, "HID");
    DBAlias* c = src->CopyTo("c3", "PARENTID=1", "*");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FieldCount(), 3);
    ASSERT_EQ(c->RecordCount(), 1);
    EXPECT_EQ(c->FieldByName("NAME")->AsString(), "y");
    // An empty structure, then the caller's own columns.
    DBAlias* v = src->CopyTo("view", "HID=0", "HID");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->RecordCount(), 0);
    v->AddField("NAKL", qm::FieldType::Integer, 0, 0);
    v->Append();
    v->SetValue("NAKL", 5);
    v->Post();
    EXPECT_EQ(v->FieldByName("NAKL")->AsInteger(), 5);
    EXPECT_EQ(src->CopyTo("C1", "", ""), nullptr); // name in use
    EXPECT_EQ(db()->FindAlias("view"), v);
}

// ---------------------------------------------------------------- the typed cells

namespace {

// One column of every class; row 1 all values, row 2 all nulls, row 3 values again.
struct Typed {
    DBAlias a{{Col("HID", FieldClass::Integer), Col("MNET", FieldClass::Decimal),
               Col("RATE", FieldClass::Float), Col("DAT", FieldClass::DateTime),
               Col("NAME", FieldClass::Text), Col("BLOB", FieldClass::Other)}};
    Typed() {
        Add({1, "10.50", 1.5, QDateTime(QDate(2026, 1, 5), QTime(10, 0)), "Ёлка", QByteArray("\x01\x02")});
        Add({2, {}, {}, {}, {}, {}});
        Add({3, "7", -2.0, QDate(2026, 1, 5), "ёж", QByteArray("x")});
    }
    void Add(const QVariantList& values) {
        a.Append();
        for (int c = 0; c < values.size(); ++c)
            a.FieldByIndex(c)->SetValue(values[c]);
        a.Post();
    }
    std::vector<qlonglong> Hids() {
        std::vector<qlonglong> out;
        for (a.First(); !a.Eof(); a.Next())
            out.push_back(a.FieldByName("HID")->AsInteger());
        return out;
    }
    std::vector<qlonglong> SortedHids() {
        std::vector<qlonglong> out = Hids();
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST(AliasCells, NullIsOneRuleInEveryClass) {
    Typed t;
    ASSERT_TRUE(t.a.Locate("HID", 2));
    for (int c = 1; c < t.a.FieldCount(); ++c) {
        qm::DBField* f = t.a.FieldByIndex(c);
        EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
        EXPECT_FALSE(f->Value().isValid()) << f->FieldName().toStdString();
        EXPECT_EQ(f->AsString(), "") << f->FieldName().toStdString();
        EXPECT_EQ(f->AsInteger(), 0);
        // Every class finds its null row, and a comparison never does.
        ASSERT_TRUE(t.a.SetFilter(f->FieldName() + " IS NULL"));
        EXPECT_EQ(t.Hids(), (std::vector<qlonglong>{2})) << f->FieldName().toStdString();
        ASSERT_TRUE(t.a.SetFilter(f->FieldName() + " IS NOT NULL"));
        EXPECT_EQ(t.SortedHids(), (std::vector<qlonglong>{1, 3})) << f->FieldName().toStdString();
        t.a.SetFilter("");
        // Nulls sort first.
        t.a.AddIndex(f->FieldName(), f->FieldName());
        t.a.SetIndex(f->FieldName(), 1);
        EXPECT_EQ(t.Hids().front(), 2) << f->FieldName().toStdString();
        // A null is found by a null, and is copied as a null.
        EXPECT_TRUE(t.a.Locate(f->FieldName(), QVariant()));
        EXPECT_EQ(t.a.FieldByName("HID")->AsInteger(), 2);
    }
    // An empty text is a value, not a null; setting a null clears a cell.
    t.a.Locate("HID", 1);
    t.a.SetValue("NAME", "");
    EXPECT_FALSE(t.a.FieldByName("NAME")->IsNull());
    t.a.SetValue("RATE", QVariant());
    EXPECT_TRUE(t.a.FieldByName("RATE")->IsNull());
    t.a.SetValue("DAT", QDateTime()); // an invalid moment is no moment
    EXPECT_TRUE(t.a.FieldByName("DAT")->IsNull());
}

TEST(AliasCells, ValuesComeBackInTheirClass) {
    Typed t;
    t.a.Locate("HID", 1);
    EXPECT_EQ(t.a.FieldByName("MNET")->Value(), QVariant("10.50")); // decimals keep their digits
    EXPECT_EQ(t.a.FieldByName("RATE")->AsFloat(), 1.5);
    EXPECT_EQ(t.a.FieldByName("DAT")->Value().toDateTime(),
              QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(t.a.FieldByName("NAME")->AsString(), "Ёлка");
    EXPECT_EQ(t.a.FieldByName("BLOB")->Value().toByteArray(), QByteArray("\x01\x02"));
    t.a.Locate("HID", 3);
    EXPECT_EQ(t.a.FieldByName("DAT")->Value().typeId(), QMetaType::QDate); // a date stays a date
    // A date equals the same day at midnight, and sorts with it.
    EXPECT_TRUE(t.a.Locate("DAT", QDateTime(QDate(2026, 1, 5), QTime(0, 0))));
    EXPECT_EQ(t.a.FieldByName("HID")->AsInteger(), 3);
    ASSERT_TRUE(t.a.SetFilter("DAT < '05.01.2026 10:00:00'"));
    EXPECT_EQ(t.Hids(), (std::vector<qlonglong>{3}));
    // Numbers typed with a comma.
    ASSERT_TRUE(t.a.SetFilter("MNET > '8,5' AND RATE >= '1,5'"));
    EXPECT_EQ(t.Hids(), (std::vector<qlonglong>{1}));
    // A value that does not fit its column is kept as given (the database judges it on writing).
    t.a.SetFilter("");
    t.a.Locate("HID", 3);
    t.a.SetValue("HID", "тридцать");
    EXPECT_EQ(t.a.FieldByName("HID")->AsString(), "тридцать");
    ASSERT_TRUE(t.a.SetFilter("HID <= 2"));
    EXPECT_EQ(t.Hids(), (std::vector<qlonglong>{1, 2}));
    t.a.SetFilter("");
    t.a.AddIndex("HID", "HID");
    t.a.SetIndex("HID", 2);
    EXPECT_EQ(t.Hids(), (std::vector<qlonglong>{2, 1, 0}));
}

TEST(AliasCells, TextsBeyondAsciiFilterSortAndLocate) {
    DBAlias a({Col("HID", FieldClass::Integer), Col("NAME", FieldClass::Text)});
    const char* names[] = {"Стройгруз-2", "стройгруз-1", "Апельсин", "ёж",
                           "Ёлка",        "Zeta",        "alpha",    "Стройгруз"};
    int hid = 1;
    for (const char* n : names) {
        a.Append();
        a.SetValue("HID", hid++);
        a.SetValue("NAME", QString::fromUtf8(n));
        a.Post();
    }
    auto names_ = [&] {
        QStringList out;
        for (a.First(); !a.Eof(); a.Next())
            out << a.FieldByName("NAME")->AsString();
        return out;
    };
    a.AddIndex("NAME", "NAME");
    a.SetIndex("NAME", 1);
    // Letter case aside, by code point: Latin, then Cyrillic (ё after я as in Unicode).
    EXPECT_EQ(names_(), QStringList({"alpha", "Zeta", "Апельсин", "Стройгруз", "стройгруз-1", "Стройгруз-2",
                                     "ёж", "Ёлка"}));
    a.SetIndex("NAME", 2);
    EXPECT_EQ(names_().front(), "Ёлка");
    // The order in use finds by halving, in both directions, and Locate stays exact.
    EXPECT_TRUE(a.Locate("NAME", "стройгруз-1"));
    EXPECT_EQ(a.FieldByName("HID")->AsInteger(), 2);
    EXPECT_FALSE(a.Locate("NAME", "СТРОЙГРУЗ-1"));
    EXPECT_EQ(a.FieldByName("HID")->AsInteger(), 2);
    a.SetIndex("NAME", 1);
    EXPECT_TRUE(a.Locate("NAME", "Ёлка"));
    EXPECT_EQ(a.FieldByName("HID")->AsInteger(), 5);
    struct Case {
        const char* expr;
        int count;
    };
    for (const Case& c : std::vector<Case>{{"NAME = 'СТРОЙГРУЗ'", 1},
                                           {"NAME LIKE 'строй%'", 3},
                                           {"NAME LIKE '%ГРУЗ-_'", 2},
                                           {"NAME LIKE '%ЛК%'", 1},
                                           {"NAME > 'Ю'", 2},
                                           {"NAME IN ('ЁЖ', 'zeta')", 2},
                                           {"NAME <> 'ёж'", 7}}) {
        ASSERT_TRUE(a.SetFilter(c.expr)) << c.expr;
        EXPECT_EQ(a.RecordCount(), c.count) << c.expr;
    }
}

TEST(AliasCells, ChangedCellsFilterSortAndCopy) {
    Notes n;
    // One text set in many rows, then one of them changed again: the others keep theirs.
    n.a.SetValueAll("RNAME", "Общий получатель");
    n.a.Locate("HID", 2);
    n.a.SetValue("RNAME", "Свой");
    ASSERT_TRUE(n.a.SetFilter("RNAME = 'общий получатель'"));
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{1, 3, 4}));
    n.a.SetFilter("");
    // Many rewrites of a growing cell keep every other cell as it was.
    n.a.Locate("HID", 1);
    QString grown;
    for (int i = 0; i < 3000; ++i) {
        grown += "строка ";
        n.a.SetValue("SNAME", grown);
    }
    EXPECT_EQ(n.a.FieldByName("SNAME")->AsString(), grown);
    n.a.Locate("HID", 3);
    EXPECT_EQ(n.a.FieldByName("SNAME")->AsString(), "Запад");
    EXPECT_EQ(n.a.FieldByName("RNAME")->AsString(), "Общий получатель");
    // The order sees the changed cells, and a posted edit moves its row.
    n.a.AddIndex("R", "RNAME;HID");
    n.a.SetIndex("R", 1);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{1, 3, 4, 2}));
    n.a.Locate("HID", 4);
    n.a.SetValue("RNAME", "Альфа");
    EXPECT_EQ(n.a.RecNo(), 1);
    n.a.Append();
    n.a.SetValue("HID", 5);
    n.a.SetValue("RNAME", "Я");
    n.a.Post();
    EXPECT_EQ(n.a.RecNo(), 5);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{4, 1, 3, 2, 5}));
    EXPECT_TRUE(n.a.Locate("RNAME;HID", {"Общий получатель", 3}));
    EXPECT_EQ(n.a.RecNo(), 3);
    // A pending edit is seen by views and posted before an order is set.
    n.a.Edit();
    n.a.SetValue("RNAME", "Ящик");
    EXPECT_EQ(n.a.ValueAt(2, n.a.FieldIndex("RNAME")).toString(), "Ящик");
    n.a.SetIndex("R", 2);
    EXPECT_EQ(n.Walk(), (std::vector<qlonglong>{3, 5, 2, 1, 4}));
}

TEST(AliasCells, ManyDeletedRowsLeaveTheCursorOnItsRow) {
    DBAlias a({Col("HID", FieldClass::Integer), Col("NAME", FieldClass::Text)});
    a.BeginUpdate();
    for (int i = 1; i <= 5000; ++i) {
        a.Append();
        a.SetValue("HID", i);
        a.SetValue("NAME", QString("имя %1").arg(i));
        a.Post();
    }
    a.NoDeletedRows = true;
    ASSERT_TRUE(a.Locate("HID", 1001));
    for (int i = 0; i < 4000; ++i)
        a.Delete();
    EXPECT_EQ(a.RecordCount(), 1000);
    a.Locate("HID", 777);
    a.AddIndex("N", "NAME");
    a.SetIndex("N", 2); // the rows are packed anew here; the cursor keeps its row
    EXPECT_EQ(a.FieldByName("HID")->AsInteger(), 777);
    EXPECT_EQ(a.FieldByName("NAME")->AsString(), "имя 777");
    a.Last();
    EXPECT_EQ(a.FieldByName("NAME")->AsString(), "имя 1");
    a.EndUpdate();
}

TEST_F(DbTest, LoadQueryReadsEveryColumnType) {
    db()->Execute("DROP TABLE IF EXISTS QT_TYPES");
    db()->Execute(
        "CREATE TABLE QT_TYPES (HID INT PRIMARY KEY, BIG BIGINT, MNET DECIMAL(15,3), R DOUBLE, "
        "D DATE, DT DATETIME, T TIME, NAME VARCHAR(50), NOTE TEXT, B BLOB) DEFAULT CHARSET=utf8mb4");
    db()->Execute("INSERT INTO QT_TYPES VALUES (1, -9007199254740993, 12.345, 0.25, '2026-03-01', "
                  "'2026-03-01 23:59:59', '12:30:00', 'Стройгруз', 'ёлка\\nвторая строка', X'00FF'), "
                  "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                  "(3, 0, -0.5, -1e300, '1999-12-31', '2000-01-01 00:00:00', '00:00:00', '', '', '')");
    DBAlias* a = db()->LoadQuery("SELECT * FROM QT_TYPES ORDER BY HID", "types");
    ASSERT_NE(a, nullptr) << db()->ErrorDetail().toStdString();
    ASSERT_EQ(a->RecordCount(), 3);
    a->First();
    EXPECT_EQ(a->FieldByName("BIG")->AsInteger(), -9007199254740993LL);
    EXPECT_EQ(a->FieldByName("MNET")->AsString(), "12.345");
    EXPECT_EQ(a->FieldByName("R")->AsFloat(), 0.25);
    EXPECT_EQ(a->FieldByName("D")->Value(), QVariant(QDate(2026, 3, 1)));
    EXPECT_EQ(a->FieldByName("DT")->AsDateTime(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(a->FieldByName("T")->AsString(), "12:30:00");
    EXPECT_EQ(a->FieldByName("NAME")->AsString(), "Стройгруз");
    EXPECT_EQ(a->FieldByName("NOTE")->AsString(), "ёлка\nвторая строка");
    EXPECT_EQ(a->FieldByName("B")->Value().toByteArray(), QByteArray("\x00\xFF", 2));
    a->Next();
    for (int c = 1; c < a->FieldCount(); ++c)
        EXPECT_TRUE(a->FieldByIndex(c)->IsNull()) << c;
    a->Next();
    EXPECT_FALSE(a->FieldByName("NAME")->IsNull());
    EXPECT_EQ(a->FieldByName("R")->AsFloat(), -1e300);
    // Copies carry every class, nulls included.
    DBAlias* c = a->CopyTo("types2", "MNET IS NULL OR MNET < 0", "");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->RecordCount(), 2);
    c->Last();
    EXPECT_EQ(c->FieldByName("D")->AsDateTime().date(), QDate(1999, 12, 31));
    EXPECT_EQ(c->FieldByName("MNET")->AsFloat(), -0.5);
}
