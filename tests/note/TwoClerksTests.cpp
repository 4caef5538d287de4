// Two workstations on one network server working on the same note: each is a connection of its own.
// Skipped when no server is given (QM_TEST_NETWORK).

#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "Leases.h"
#include "NoteDatasets.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "TestDatabase.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {
namespace {

// One workstation: its own connection and the note it has open.
struct Clerk {
    std::unique_ptr<DBStreamer> db;
    QString prefix;

    DBAlias* A(const char* suffix) const { return db->FindAlias(prefix + QLatin1String(suffix)); }
    // Sets a column of the row at the position (the main layer's row is the first of "nakl").
    void Set(const char* suffix, int row, const char* column, const QVariant& value) const {
        DBAlias* a = A(suffix);
        a->MoveTo(row);
        a->Edit();
        a->SetValue(QLatin1String(column), value);
        a->Post();
    }
    NoteSaveResult Save(bool overwrite = false) const {
        SaveNoteOptions options;
        options.overwrite = overwrite;
        return SaveNote(db.get(), prefix, options);
    }
    void Close() {
        FreeNoteDatasets(db.get(), prefix);
        prefix.clear();
    }
};

class TwoClerksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Server().isEmpty()) GTEST_SKIP() << "no network server given (QM_TEST_NETWORK)";
        a = Connect();
        b = Connect();
        ASSERT_TRUE(a.db->Connected() && b.db->Connected()) << a.db->ErrorDetail().toStdString();
        MakeNote();
    }
    void TearDown() override { SetNoteReadHook({}); }

    static QString Server() {
        return QProcessEnvironment::systemEnvironment().value(QStringLiteral("QM_TEST_NETWORK"));
    }
    static Clerk Connect() {
        Clerk c;
        c.db = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), false, "network=" + Server(),
                                            DBCredentials{}, TestOptions());
        return c;
    }

    // A saved note with two wagons, each on its own row of the wagon list.
    void MakeNote() {
        NoteCounter counter;
        NoteLoadResult r = LoadNewNote(a.db.get(), counter);
        ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        a.prefix = r.prefix;
        for (int i = 1; i <= 2; ++i) {
            DBAlias* vag = a.A("nakl_vag");
            vag->Append();
            vag->SetValue(QStringLiteral("HID"), -i);
            vag->SetValue(QStringLiteral("PARENTID"), 0);
            vag->SetValue(QStringLiteral("NAKL"), -1);
            vag->SetValue(QStringLiteral("NWAG"), QString::number(i).repeated(8));
            vag->SetValue(QStringLiteral("PRIORITY"), i);
            vag->Post();
        }
        const NoteSaveResult saved = a.Save();
        ASSERT_EQ(saved.status, NoteSaveResult::Saved) << saved.error.toStdString();
        hid = saved.hid;
        wagon2 = Scalar("SELECT HID FROM NAKL_VAG WHERE NAKL=%1 AND NWAG='22222222'").toLongLong();
        a.Close();
    }
    void Open(Clerk& c) {
        const NoteLoadResult r = LoadNoteForEdit(c.db.get(), hid);
        ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        c.prefix = r.prefix;
    }
    // Both clerks edit the note at once, as on two nodes of a cluster, where the mark of one node is
    // not seen on the other: the save alone must keep their work.
    void OpenBoth() {
        Open(a);
        ReleaseEditMark(a.db.get(), hid);
        Open(b);
    }
    // Waits until the server has ended the connection.
    void WaitGone(qlonglong id) {
        for (int i = 0;
             i < 50 && b.db->ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM "
                                                          "information_schema.PROCESSLIST WHERE ID=%1")
                                               .arg(id))
                               .toInt() > 0;
             ++i)
            QThread::msleep(20);
    }
    QVariant Scalar(const char* sql) { return a.db->ExecuteScalar(QString::fromLatin1(sql).arg(hid)); }
    QString Text(const char* sql) { return Scalar(sql).toString(); }

    Clerk a, b;
    qlonglong hid = 0;
    qlonglong wagon2 = 0;
};

// Edits of different boxes and of different items by two clerks both stay, whichever saves first.
TEST_F(TwoClerksTest, EditsOfDifferentBoxesAndItemsBothStayInEitherOrder) {
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A saves first" : "B saves first");
        OpenBoth();
        a.Set("nakl", 0, "SNAME", aFirst ? "Отправитель А" : "Отправитель А2");
        a.Set("nakl_vag", 0, "NWAG", aFirst ? "10000001" : "10000002");
        b.Set("nakl", 0, "RNAME", aFirst ? "Получатель Б" : "Получатель Б2");
        b.Set("nakl_vag", 1, "NWAG", aFirst ? "20000001" : "20000002");
        Clerk& first = aFirst ? a : b;
        Clerk& second = aFirst ? b : a;
        EXPECT_EQ(first.Save().status, NoteSaveResult::Saved);
        EXPECT_EQ(second.Save().status, NoteSaveResult::Saved);
        EXPECT_EQ(Text("SELECT SNAME FROM NAKL WHERE HID=%1"), aFirst ? "Отправитель А" : "Отправитель А2");
        EXPECT_EQ(Text("SELECT RNAME FROM NAKL WHERE HID=%1"), aFirst ? "Получатель Б" : "Получатель Б2");
        EXPECT_EQ(Text("SELECT GROUP_CONCAT(NWAG ORDER BY PRIORITY) FROM NAKL_VAG WHERE NAKL=%1"),
                  aFirst ? "10000001,20000001" : "10000002,20000002");
        a.Close();
        b.Close();
    }
}

// The same box changed by both: the later save writes nothing and names the box; overwriting then
// writes the later clerk's value, and a further save of the first clerk's other box still stays.
TEST_F(TwoClerksTest, TheSameBoxChangedByBothIsAConflictThatOverwritingSettles) {
    OpenBoth();
    a.Set("nakl", 0, "SNAME", "Отправитель А");
    b.Set("nakl", 0, "SNAME", "Отправитель Б");
    b.Set("nakl", 0, "RNAME", "Получатель Б");
    ASSERT_EQ(a.Save().status, NoteSaveResult::Saved);
    const NoteSaveResult r = b.Save();
    ASSERT_EQ(r.status, NoteSaveResult::Conflict);
    ASSERT_EQ(r.conflicts.size(), 1);
    EXPECT_EQ(r.conflicts[0].table, "NAKL");
    EXPECT_EQ(r.conflicts[0].column, "SNAME");
    EXPECT_FALSE(r.conflicts[0].deleted);
    EXPECT_EQ(Text("SELECT SNAME FROM NAKL WHERE HID=%1"), "Отправитель А");
    EXPECT_TRUE(Scalar("SELECT RNAME FROM NAKL WHERE HID=%1").isNull() ||
                Text("SELECT RNAME FROM NAKL WHERE HID=%1").isEmpty());
    // Cancelled, b keeps its edits: asked again, the same conflict.
    EXPECT_EQ(b.A("nakl")->FieldByName(QStringLiteral("SNAME"))->AsString(), "Отправитель Б");
    EXPECT_EQ(b.Save().status, NoteSaveResult::Conflict);

    ASSERT_EQ(b.Save(true).status, NoteSaveResult::Saved);
    EXPECT_EQ(Text("SELECT SNAME FROM NAKL WHERE HID=%1"), "Отправитель Б");
    EXPECT_EQ(Text("SELECT RNAME FROM NAKL WHERE HID=%1"), "Получатель Б");
    // b's later saves compare with what b saved: no conflict for b, one for a's stale sender.
    b.Set("nakl", 0, "RNAME", "Получатель Б3");
    EXPECT_EQ(b.Save().status, NoteSaveResult::Saved);
    a.Set("nakl", 0, "SNAME", "Отправитель А3");
    EXPECT_EQ(a.Save().status, NoteSaveResult::Conflict);
}

// A wagon deleted by one clerk while the other puts a seal on it and renames it: the seal is not
// saved pointing at no wagon; overwriting brings the wagon back under its key with the seal on it.
TEST_F(TwoClerksTest, ASealOnAWagonDeletedElsewhereIsAConflict) {
    OpenBoth();
    DBAlias* bVag = b.A("nakl_vag");
    bVag->MoveTo(1);
    ASSERT_EQ(bVag->FieldByName(QStringLiteral("HID"))->AsInteger(), wagon2);
    bVag->Delete();
    ASSERT_EQ(b.Save().status, NoteSaveResult::Saved);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM NAKL_VAG WHERE NAKL=%1").toInt(), 1);

    DBAlias* seal = a.A("nakl_plomb");
    seal->Append();
    seal->SetValue(QStringLiteral("HID"), -1);
    seal->SetValue(QStringLiteral("PARENTID"), 0);
    seal->SetValue(QStringLiteral("NAKL"), hid);
    seal->SetValue(QStringLiteral("WAG"), wagon2);
    seal->SetValue(QStringLiteral("KONT"), 0);
    seal->SetValue(QStringLiteral("KOL"), 2);
    seal->Post();
    a.Set("nakl_vag", 1, "NWAG", "22220000");
    const NoteSaveResult r = a.Save();
    ASSERT_EQ(r.status, NoteSaveResult::Conflict);
    ASSERT_EQ(r.conflicts.size(), 1);
    EXPECT_EQ(r.conflicts[0].table, "NAKL_VAG");
    EXPECT_EQ(r.conflicts[0].hid, wagon2);
    EXPECT_TRUE(r.conflicts[0].deleted);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NAKL_PLOMB WHERE NAKL=%1").toInt(), 0);
    EXPECT_EQ(seal->FieldByName(QStringLiteral("HID"))->AsInteger(), -1); // the datasets as they were

    ASSERT_EQ(a.Save(true).status, NoteSaveResult::Saved);
    EXPECT_EQ(
        a.db->ExecuteScalar(QStringLiteral("SELECT NWAG FROM NAKL_VAG WHERE HID=%1").arg(wagon2)).toString(),
        "22220000");
    EXPECT_EQ(Scalar("SELECT WAG FROM NAKL_PLOMB WHERE NAKL=%1").toLongLong(), wagon2);
}

// A note open for editing at one workstation is offered to another for viewing only; the mark goes
// when the first closes it, and with its connection when the workstation dies.
TEST_F(TwoClerksTest, ANoteOpenForEditingElsewhereIsOfferedForViewing) {
    Open(a);
    NoteLoadResult r = LoadNoteForEdit(b.db.get(), hid);
    EXPECT_EQ(r.status, NoteLoadResult::OpenElsewhere);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Документ открыт для изменения на другом рабочем месте "
                                                  "\\([^()]+\\)\\.$"))
                    .match(r.error)
                    .hasMatch())
        << r.error.toStdString();
    EXPECT_FALSE(b.db->FindAlias(NotePrefix(NoteMode::Edit, hid) + "nakl"));
    r = LoadNoteForView(b.db.get(), hid);
    EXPECT_EQ(r.status, NoteLoadResult::Done);
    FreeNoteDatasets(b.db.get(), r.prefix);
    a.Close();
    Open(b);
    b.Close();

    // A workstation that dies holding the mark: its connection ends and the mark with it.
    Clerk c = Connect();
    Open(c);
    EXPECT_EQ(LoadNoteForEdit(b.db.get(), hid).status, NoteLoadResult::OpenElsewhere);
    const qlonglong id = c.db->ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    b.db->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    WaitGone(id);
    Open(b);
}

// The mark outlives a lost connection: the workstation opened again still holds it, until another
// workstation finds the holder's connection gone and takes it; the first is then told. A mark held
// through another server (a node of a cluster, where the holder's connection cannot be seen) stays
// until it expires unless renewed. A new note's mark kept by its handle goes with the handle.
TEST_F(TwoClerksTest, AMarkOutlivesALostConnectionUntilAnotherTakesIt) {
    Open(a);
    EXPECT_EQ(CheckEditMark(a.db.get(), hid, nullptr), EditMarkState::Held);
    const qlonglong id = a.db->ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    b.db->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    WaitGone(id);
    EXPECT_EQ(CheckEditMark(a.db.get(), hid, nullptr), EditMarkState::Held)
        << "read again on a new connection";
    Open(b);
    QString holder;
    EXPECT_EQ(CheckEditMark(a.db.get(), hid, &holder), EditMarkState::Elsewhere);
    EXPECT_EQ(holder, ThisWorkstation());
    a.Close();
    b.Close();

    // Held through another node: not taken while it lasts, free once it has expired.
    Open(a);
    a.db->Execute(
        QStringLiteral("UPDATE WORKSTATION_LEASE SET SERVER='another-node:3306' WHERE NAME='note.%1'")
            .arg(hid));
    EXPECT_EQ(LoadNoteForEdit(b.db.get(), hid).status, NoteLoadResult::OpenElsewhere);
    RenewLeases(a.db.get());
    a.db->Execute(QStringLiteral("UPDATE WORKSTATION_LEASE SET SERVER='another-node:3306', "
                                 "EXPIRES=UTC_TIMESTAMP() - INTERVAL 1 SECOND WHERE NAME='note.%1'")
                      .arg(hid));
    Open(b);
    EXPECT_EQ(CheckEditMark(a.db.get(), hid, nullptr), EditMarkState::Elsewhere);
    a.Close();
    b.Close();

    {
        NoteDatasets note(b.db.get(), QString());
        NoteLoadResult refusal;
        ASSERT_TRUE(TakeEditMark(b.db.get(), hid, &refusal)) << refusal.error.toStdString();
        note.HoldEditMark(hid);
        EXPECT_EQ(LoadNoteForEdit(a.db.get(), hid).status, NoteLoadResult::OpenElsewhere);
    }
    EXPECT_EQ(CheckEditMark(b.db.get(), hid, nullptr), EditMarkState::Free);
}

// A note read while another workstation deletes its wagons between the reads is read whole as it was.
TEST_F(TwoClerksTest, ANoteIsReadAtOneMoment) {
    SetNoteReadHook([this](NoteTable table) {
        if (table == NoteTable::Nakl)
            b.db->Execute(QStringLiteral("DELETE FROM NAKL_VAG WHERE NAKL=%1").arg(hid));
    });
    const NoteLoadResult r = LoadNoteForView(a.db.get(), hid);
    ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NAKL_VAG WHERE NAKL=%1").toInt(), 0);
    EXPECT_EQ(a.db->FindAlias(r.prefix + "nakl_vag")->RecordCount(), 2);
}

} // namespace
} // namespace qm::test
