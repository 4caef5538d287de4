// Finding a note anywhere in the database: what the search finds is set against a plain reference
// (every row of the tables read whole and matched by hand), and every branch of its query must go
// through an index (EXPLAIN shows no full scan) once the tables are large enough for it to matter.
#include "NoteSearch.h"
#include "TestDb.h"
#include "Upgrade.h"

#include <QRegularExpression>
#include <map>
#include <set>
#include <tuple>

using namespace qm;

namespace {

using Hit = std::tuple<qlonglong, int, QString>; // main note, kind, value

class NoteSearchTest : public test::DbTest {
protected:
    static constexpr const char* kTables[] = {"NAKL", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB"};

    void SetUp() override {
        test::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UpgradeDatabase(db()); // as every start of the program does: the indexes the search needs
        for (const char* t : kTables)
            db()->Execute(QString("DELETE FROM %1").arg(t));
    }

    qlonglong Note(const QString& date, const QString& number, const QString& sender, const QString& code,
                   qlonglong parent = 0, const QString& lang = "RUS") {
        db()->Execute(QString("INSERT INTO NAKL (PARENTID, LANGID, SMGSDAT, SMGS, SNAME, SCODE) VALUES "
                              "(%1, %2, %3, %4, %5, %6)")
                          .arg(parent)
                          .arg(db()->Quote(lang), db()->Quote(date), db()->Quote(number), db()->Quote(sender),
                               db()->Quote(code)));
        return db()->LastInsertId();
    }
    qlonglong Item(const QString& table, qlonglong nakl, qlonglong parent, const QString& columns,
                   const QStringList& values) {
        QStringList quoted;
        for (const QString& v : values)
            quoted << db()->Quote(v);
        db()->Execute(QString("INSERT INTO %1 (NAKL, PARENTID, %2) VALUES (%3, %4, %5)")
                          .arg(table, columns)
                          .arg(nakl)
                          .arg(parent)
                          .arg(quoted.join(',')));
        return db()->LastInsertId();
    }

    // A note of two layers with its wagon, container and seal in both (the ENG layer's items copy
    // the main ones), and the notes that only look alike.
    void MakeNotes() {
        const qlonglong a = Note("2025-03-01 10:00:00", "40417", "ООО «Стройгруз»", "12345678");
        const qlonglong aEng = Note("2025-03-01 10:00:00", "40417", "Stroygruz LLC", "12345678", a, "ENG");
        const qlonglong wagon = Item("NAKL_VAG", a, 0, "NWAG", {"61234563"});
        Item("NAKL_VAG", aEng, wagon, "NWAG", {"61234563"});
        const qlonglong box = Item("NAKL_KONT", a, 0, "PRIN, NKON", {"CSQU", "3054383"});
        Item("NAKL_KONT", aEng, box, "PRIN, NKON", {"CSQU", "3054383"});
        const qlonglong seal = Item("NAKL_PLOMB", a, 0, "NUM", {"ЗПУ 771200, ЗПУ 771201"});
        Item("NAKL_PLOMB", aEng, seal, "NUM", {"ЗПУ 771200, ЗПУ 771201"});

        const qlonglong b = Note("2026-11-20 08:30:00", "61234", "АО «Северный лес»", "23456789");
        Item("NAKL_VAG", b, 0, "NWAG", {"61234571"});
        Item("NAKL_VAG", b, 0, "NWAG", {"73910572"});
        Item("NAKL_KONT", b, 0, "PRIN, NKON", {"TGHU", "8812340"});
        Item("NAKL_PLOMB", b, 0, "NUM", {"12/1"});
        const qlonglong c = Note("2024-01-05 12:00:00", "50%_1", "Строй-Сервис", "34567890");
        Item("NAKL_VAG", c, 0, "NWAG", {"52345673"});
        Item("NAKL_PLOMB", c, 0, "NUM", {"СК-5521"});
    }

    // The reference: every row of the four tables read whole and matched here.
    std::set<Hit> Reference(const QString& typed) {
        const QString text = typed.trimmed();
        std::set<Hit> hits;
        if (text.isEmpty()) return hits;
        auto begins = [&](const QString& value) { return value.startsWith(text, Qt::CaseInsensitive); };
        QStringList words;
        for (const QString& w :
             text.split(QRegularExpression("[^\\w]+", QRegularExpression::UseUnicodePropertiesOption),
                        Qt::SkipEmptyParts))
            if (w.size() >= 3) words << w;
        auto wordsBegin = [&](const QString& value) {
            if (words.isEmpty()) return false;
            const QStringList own =
                value.split(QRegularExpression("[^\\w]+", QRegularExpression::UseUnicodePropertiesOption),
                            Qt::SkipEmptyParts);
            for (const QString& w : words)
                if (std::none_of(own.begin(), own.end(),
                                 [&](const QString& o) { return o.startsWith(w, Qt::CaseInsensitive); }))
                    return false;
            return true;
        };
        std::map<qlonglong, qlonglong> mainOf; // any layer's note row to its main row
        {
            DBReader r(db(), "SELECT HID, PARENTID, SMGS, SNAME, SCODE FROM NAKL");
            while (r.Next()) {
                const qlonglong hid = r.Integer(0), main = r.Integer(1) == 0 ? hid : r.Integer(1);
                mainOf[hid] = main;
                if (begins(r.Text(2))) hits.insert({main, int(NoteMatchKind::Number), r.Text(2)});
                if (begins(r.Text(3)) || wordsBegin(r.Text(3)))
                    hits.insert({main, int(NoteMatchKind::Sender), r.Text(3)});
                if (begins(r.Text(4))) hits.insert({main, int(NoteMatchKind::Sender), r.Text(4)});
            }
        }
        auto items = [&](const QString& sql, NoteMatchKind kind, auto matches) {
            DBReader r(db(), sql);
            while (r.Next())
                if (r.Integer(1) == 0 && matches(r))
                    hits.insert({mainOf.at(r.Integer(0)), int(kind), r.Text(2) + r.Text(3)});
        };
        items("SELECT NAKL, PARENTID, NWAG FROM NAKL_VAG", NoteMatchKind::Wagon,
              [&](DBReader& r) { return begins(r.Text(2)); });
        items("SELECT NAKL, PARENTID, PRIN, NKON FROM NAKL_KONT", NoteMatchKind::Container, [&](DBReader& r) {
            // the owner's prefix and the number typed together, with or without a blank
            return begins(r.Text(3)) ||
                   (r.Text(2) + r.Text(3)).startsWith(QString(text).remove(' '), Qt::CaseInsensitive);
        });
        items("SELECT NAKL, PARENTID, NUM FROM NAKL_PLOMB", NoteMatchKind::Seal,
              [&](DBReader& r) { return begins(r.Text(2)) || wordsBegin(r.Text(2)); });
        return hits;
    }

    std::set<Hit> Found(const QString& text, std::vector<FoundNote>* notes = nullptr) {
        std::vector<FoundNote> found;
        QString error;
        EXPECT_TRUE(FindNotes(db(), text, &found, &error)) << error.toStdString();
        std::set<Hit> hits;
        for (const FoundNote& n : found)
            for (const NoteMatch& m : n.matches)
                hits.insert({n.hid, int(m.kind), m.value});
        if (notes) *notes = found;
        return hits;
    }
};

TEST_F(NoteSearchTest, FindsWhatAPlainReadOfEveryRowFinds) {
    MakeNotes();
    const char* texts[] = {"40417",      "6123",      "61234563",   "csqu3054383", "CSQU 3054383",
                           "3054",       "771201",    "ЗПУ 771200", "12/1",        "ск-55",
                           "строй",      "Stroygruz", "северный",   "2345",        "50%_",
                           "50_",        "%",         "_1",         "  7391  ",    "",
                           "нет такого", "LLC",       "TGHU8812340"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Found(QString::fromUtf8(text)), Reference(QString::fromUtf8(text)));
    }
    // A few answers spelled out, so that the reference itself is checked.
    EXPECT_EQ(Found("6123").size(), 3u); // two notes' wagons and the second note's number
    EXPECT_EQ(Found("%"), std::set<Hit>());
    EXPECT_EQ(Found("50%").size(), 1u);
    EXPECT_EQ(Found("771201").size(), 1u); // a later word of the seal's signs
}

TEST_F(NoteSearchTest, OneRowPerNoteNewestFirstWithItsDateAndEveryMatch) {
    MakeNotes();
    std::vector<FoundNote> notes;
    Found("строй", &notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].number, "40417");
    EXPECT_EQ(notes[0].date.toString("yyyy-MM-dd HH:mm"), "2025-03-01 10:00");
    EXPECT_EQ(notes[0].sender, "ООО «Стройгруз»");
    EXPECT_EQ(notes[1].number, "50%_1");

    Found("6123", &notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].number, "61234"); // 2026 before 2025
    ASSERT_EQ(notes[0].matches.size(), 2u);
    EXPECT_EQ(notes[0].matches[0].kind, NoteMatchKind::Number);
    EXPECT_EQ(notes[0].matches[1].kind, NoteMatchKind::Wagon);
    EXPECT_EQ(notes[0].matches[1].value, "61234571");
    EXPECT_EQ(notes[1].matches.size(), 1u); // the ENG layer's copy of the wagon adds nothing
}

// Enough notes for the server to weigh an index against a scan: every branch then reads through an
// index, and the join reaches the note rows by their keys.
TEST_F(NoteSearchTest, EveryBranchGoesThroughAnIndex) {
    QStringList notes, wagons, containers, seals;
    const qlonglong first = db()->ExecuteScalar("SELECT IFNULL(MAX(HID),0)+1 FROM NAKL").toLongLong();
    for (int i = 0; i < 4000; ++i) {
        const qlonglong hid = first + i;
        notes << QString("(%1, 0, 'RUS', '2025-01-01', '%2', 'Отправитель номер %2', '%3')")
                     .arg(hid)
                     .arg(100000 + i)
                     .arg(20000000 + i);
        wagons << QString("(%1, 0, '%2')").arg(hid).arg(60000000 + i);
        containers << QString("(%1, 0, 'CSQU', '%2')").arg(hid).arg(3000000 + i);
        seals << QString("(%1, 0, 'ЗПУ %2')").arg(hid).arg(500000 + i);
    }
    db()->Execute("INSERT INTO NAKL (HID, PARENTID, LANGID, SMGSDAT, SMGS, SNAME, SCODE) VALUES " +
                  notes.join(','));
    db()->Execute("INSERT INTO NAKL_VAG (NAKL, PARENTID, NWAG) VALUES " + wagons.join(','));
    db()->Execute("INSERT INTO NAKL_KONT (NAKL, PARENTID, PRIN, NKON) VALUES " + containers.join(','));
    db()->Execute("INSERT INTO NAKL_PLOMB (NAKL, PARENTID, NUM) VALUES " + seals.join(','));
    for (const char* t : kTables)
        db()->Execute(QString("ANALYZE TABLE %1").arg(t));

    for (const char* text : {"60001234", "CSQU3001234", "Отправитель", "501234", "101"}) {
        SCOPED_TRACE(text);
        DBAlias* plan = db()->LoadQuery("EXPLAIN " + FindNotesQuery(db(), QString::fromUtf8(text)), "plan");
        ASSERT_NE(plan, nullptr) << db()->ErrorDetail().toStdString();
        for (plan->First(); !plan->Eof(); plan->Next()) {
            const QString table = plan->FieldByName("table")->AsString();
            const QString type = plan->FieldByName("type")->AsString();
            if (table.startsWith('<')) continue; // the gathered matches themselves
            EXPECT_TRUE(type != "ALL" && type != "index")
                << table.toStdString() << " read by " << type.toStdString() << " ("
                << plan->FieldByName("Extra")->AsString().toStdString() << ")";
        }
        db()->FreeAlias(plan);
    }
    EXPECT_EQ(Found("60001234"), Reference("60001234"));
}

TEST(RangeShowing, MovesTheListsRangeOnlyWhenTheNoteIsOutsideIt) {
    const QDate today(2026, 12, 13);
    auto range = [](bool fromOn, QDate from, bool toOn, QDate to) {
        ListRange r;
        r.fromChecked = fromOn;
        r.from = from;
        r.toChecked = toOn;
        r.to = to;
        return r;
    };
    auto text = [](const ListRange& r) {
        return (r.fromChecked ? r.from.toString("dd.MM.yyyy") : QString("-")) + ".." +
               (r.toChecked ? r.to.toString("dd.MM.yyyy") : QString("-"));
    };
    const struct {
        ListRange range;
        QDate note;
        const char* moved;
    } cases[] = {
        // a week up to today: a note inside stays; an older one moves the week to start on its day
        {range(true, QDate(2026, 12, 6), false, today), QDate(2026, 12, 10), "06.12.2026..-"},
        {range(true, QDate(2026, 12, 6), false, today), QDate(2025, 3, 1), "01.03.2025..08.03.2025"},
        // the moved range ends before today: it gets its end
        {range(true, QDate(2026, 12, 6), false, today), QDate(2026, 12, 1), "01.12.2026..08.12.2026"},
        // a closed range keeps its length; a note after its end moves it forward
        {range(true, QDate(2026, 1, 1), true, QDate(2026, 1, 31)), QDate(2026, 3, 5),
         "05.03.2026..04.04.2026"},
        // everything up to a date: a later note gets a range of its own day
        {range(false, QDate(), true, QDate(2026, 1, 31)), QDate(2026, 3, 5), "05.03.2026..05.03.2026"},
        {range(false, QDate(), false, QDate()), QDate(2020, 1, 1), "-..-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(RangeShowing(c.range, c.note, today)), c.moved) << c.note.toString().toStdString();
}

} // namespace
