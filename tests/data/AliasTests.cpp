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
