// Workstations on the three nodes of a MariaDB Galera cluster (QM_TEST_CLUSTER: the location of the
// three servers; QM_TEST_CLUSTER_DIR: the folder scripts/cluster.sh made it in, to kill and start
// node 1). Skipped when no cluster is given.

#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DatabaseLocation.h"
#include "DocumentList.h"
#include "ExchangeExport.h"
#include "ExchangeImport.h"
#include "Leases.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "TestDatabase.h"
#include "Upgrade.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {
namespace {

QString Env(const char* name) {
    return QProcessEnvironment::systemEnvironment().value(QLatin1String(name));
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Env("QM_TEST_CLUSTER").isEmpty()) GTEST_SKIP() << "no cluster given (QM_TEST_CLUSTER)";
        const DatabaseLocation all = ParseDatabaseLocation(Env("QM_TEST_CLUSTER"));
        ASSERT_EQ(all.servers.size(), 3u);
        for (const ServerAddress& s : all.servers)
            nodes_ << QStringLiteral("network=") + s.Text();
    }

    // A workstation on one node ("network=…" of that node), or on the whole cluster.
    std::unique_ptr<DBStreamer> Workstation(const QString& location) {
        auto db = std::make_unique<DBStreamer>(nullptr, QStringLiteral("gr"), false, location,
                                               DBCredentials{}, TestOptions());
        EXPECT_TRUE(db->Connected()) << db->LastError().toStdString() << db->ErrorDetail().toStdString();
        if (db->Connected()) {
            EXPECT_TRUE(UpgradeDatabase(db.get()).isEmpty());
        }
        return db;
    }

    // A saved note with a sender and two wagons; its key.
    static qlonglong MakeNote(DBStreamer* db, const QString& number) {
        NoteCounter counter;
        const NoteLoadResult r = LoadNewNote(db, counter);
        EXPECT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        DBAlias* nakl = db->FindAlias(r.prefix + "nakl");
        nakl->Edit();
        nakl->SetValue(QStringLiteral("SMGS"), number);
        nakl->SetValue(QStringLiteral("SNAME"), QStringLiteral("ООО «Альфа»"));
        nakl->Post();
        DBAlias* vag = db->FindAlias(r.prefix + "nakl_vag");
        int key = 0;
        for (const char* wagon : {"61234563", "52345670"}) {
            vag->Append();
            vag->SetValue(QStringLiteral("HID"), --key);
            vag->SetValue(QStringLiteral("PARENTID"), 0);
            vag->SetValue(QStringLiteral("NAKL"), -1);
            vag->SetValue(QStringLiteral("NWAG"), QLatin1String(wagon));
            vag->SetValue(QStringLiteral("PRIORITY"), -key);
            vag->Post();
        }
        const NoteSaveResult saved = SaveNote(db, r.prefix);
        EXPECT_EQ(saved.status, NoteSaveResult::Saved) << saved.error.toStdString();
        FreeNoteDatasets(db, r.prefix);
        return saved.hid;
    }

    static QString Scalar(DBStreamer* db, const QString& sql) { return db->ExecuteScalar(sql).toString(); }

    void Cluster(const char* command) {
        QProcess p;
        p.start(Env("QM_SOURCE_DIR") + "/scripts/cluster.sh",
                {QLatin1String(command), Env("QM_TEST_CLUSTER_DIR"), QStringLiteral("1")});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    bool CanKill() const { return !Env("QM_TEST_CLUSTER_DIR").isEmpty(); }

    QStringList nodes_;
};

// A note saved through node 1 is read whole through nodes 2 and 3 at once, and the list of every
// node shows the same cells.
TEST_F(ClusterTest, ANoteSavedThroughOneNodeIsReadOnTheOthers) {
    auto one = Workstation(nodes_[0]);
    const qlonglong hid = MakeNote(one.get(), "C-1");
    ASSERT_GT(hid, 0);
    for (int n = 1; n < 3; ++n) {
        auto other = Workstation(nodes_[n]);
        SCOPED_TRACE(nodes_[n].toStdString());
        EXPECT_EQ(Scalar(other.get(), QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(hid)),
                  "ООО «Альфа»");
        EXPECT_EQ(Scalar(other.get(), QStringLiteral("SELECT COUNT(*) FROM NAKL_VAG WHERE NAKL=%1").arg(hid)),
                  "2");
    }
    QStringList lists;
    for (const QString& node : nodes_) {
        auto db = Workstation(node);
        ListRange range;
        range.fromChecked = false;
        DBAlias* list = RefreshDocumentList(db.get(), range);
        ASSERT_TRUE(list);
        QStringList cells;
        for (list->First(); !list->Eof(); list->Next())
            for (int f = 0; f < list->FieldCount(); ++f)
                cells << list->FieldByIndex(f)->AsString();
        lists << cells.join('|');
        db->FreeAlias(list);
    }
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(lists[0], lists[2]);
}

// The mark of a note open for editing holds across the nodes; two workstations that edit one box
// through two nodes meet as a conflict in either order, and edits of different boxes both stay.
TEST_F(ClusterTest, TwoWorkstationsOnTwoNodesSavingOneNote) {
    auto a = Workstation(nodes_[0]);
    auto b = Workstation(nodes_[1]);
    const qlonglong hid = MakeNote(a.get(), "C-2");
    const NoteLoadResult ra = LoadNoteForEdit(a.get(), hid);
    ASSERT_EQ(ra.status, NoteLoadResult::Done) << ra.error.toStdString();
    const NoteLoadResult refused = LoadNoteForEdit(b.get(), hid);
    EXPECT_EQ(refused.status, NoteLoadResult::OpenElsewhere) << "the mark is seen on the other node";
    EXPECT_TRUE(refused.error.contains(ThisWorkstation())) << refused.error.toStdString();

    // Both open it anyway (the mark let go, as after a lease ran out): the save alone keeps their work.
    ReleaseEditMark(a.get(), hid);
    const NoteLoadResult rb = LoadNoteForEdit(b.get(), hid);
    ASSERT_EQ(rb.status, NoteLoadResult::Done) << rb.error.toStdString();
    const auto set = [](DBStreamer* db, const QString& prefix, const char* column, const QString& value) {
        DBAlias* nakl = db->FindAlias(prefix + "nakl");
        nakl->First();
        nakl->Edit();
        nakl->SetValue(QLatin1String(column), value);
        nakl->Post();
    };
    set(a.get(), ra.prefix, "SNAME", "Отправитель A");
    set(b.get(), rb.prefix, "RNAME", "Получатель B");
    EXPECT_EQ(SaveNote(a.get(), ra.prefix).status, NoteSaveResult::Saved);
    EXPECT_EQ(SaveNote(b.get(), rb.prefix).status, NoteSaveResult::Saved);
    EXPECT_EQ(
        Scalar(a.get(), QStringLiteral("SELECT CONCAT(SNAME,'/',RNAME) FROM NAKL WHERE HID=%1").arg(hid)),
        "Отправитель A/Получатель B");

    // The same box, first A then B, then B then A: the later save is a conflict, nothing is written.
    for (int order = 0; order < 2; ++order) {
        DBStreamer* first = order == 0 ? a.get() : b.get();
        DBStreamer* second = order == 0 ? b.get() : a.get();
        const QString firstPrefix = order == 0 ? ra.prefix : rb.prefix;
        const QString secondPrefix = order == 0 ? rb.prefix : ra.prefix;
        SCOPED_TRACE(order);
        set(first, firstPrefix, "SNAME", QStringLiteral("первый %1").arg(order));
        set(second, secondPrefix, "SNAME", QStringLiteral("второй %1").arg(order));
        EXPECT_EQ(SaveNote(first, firstPrefix).status, NoteSaveResult::Saved);
        const NoteSaveResult late = SaveNote(second, secondPrefix);
        EXPECT_EQ(late.status, NoteSaveResult::Conflict) << late.error.toStdString();
        EXPECT_EQ(Scalar(second, QStringLiteral("SELECT SNAME FROM NAKL WHERE HID=%1").arg(hid)),
                  QStringLiteral("первый %1").arg(order));
        SaveNoteOptions overwrite;
        overwrite.overwrite = true;
        EXPECT_EQ(SaveNote(second, secondPrefix, overwrite).status, NoteSaveResult::Saved);
        // Both start the next round from what is in the database now.
        EXPECT_EQ(SaveNote(first, firstPrefix, overwrite).status, NoteSaveResult::Saved);
        set(second, secondPrefix, "SNAME", QStringLiteral("первый %1").arg(order));
        EXPECT_EQ(SaveNote(second, secondPrefix, overwrite).status, NoteSaveResult::Saved);
    }
    FreeNoteDatasets(a.get(), ra.prefix);
    FreeNoteDatasets(b.get(), rb.prefix);
}

// Node 1 dies in the middle of an import and of a save through it: nothing is half written, the
// failure is told, and the next command works through another node; node 1 comes back and catches up.
TEST_F(ClusterTest, ANodeThatDiesMidWayLeavesNothingHalfWritten) {
    if (!CanKill()) GTEST_SKIP() << "the cluster's folder is not given (QM_TEST_CLUSTER_DIR)";
    auto source = Workstation(nodes_[1]);
    QTemporaryDir files;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const qlonglong hid = MakeNote(source.get(), QStringLiteral("C-IMP-%1").arg(i));
        paths << files.filePath(QStringLiteral("n%1.xml").arg(i));
        ASSERT_EQ(ExportNote(source.get(), hid, paths.last()).status, ExportResult::Done);
    }
    const QString all = Env("QM_TEST_CLUSTER");
    auto clerk = Workstation(all);
    ASSERT_EQ(clerk->ServerInUse(), nodes_[0].mid(8));
    const QString notes = QStringLiteral("SELECT COUNT(*) FROM NAKL");
    const QString before = Scalar(source.get(), notes);

    // The import: node 1 dies after some of its statements.
    int statements = 0;
    clerk->SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT")) && ++statements == 3) Cluster("kill");
    });
    const ImportResult imported =
        ImportFiles(clerk.get(), paths, [](const RepeatedNote&) { return RepeatChoice::Again; });
    clerk->SetStatementHook({});
    EXPECT_FALSE(imported.ok);
    EXPECT_TRUE(imported.error.contains("Ни один документ не импортирован")) << imported.error.toStdString();
    EXPECT_EQ(Scalar(source.get(), notes), before) << "all or nothing";

    // The next command works through another node, at once.
    QElapsedTimer moved;
    moved.start();
    EXPECT_EQ(Scalar(clerk.get(), notes), before);
    EXPECT_NE(clerk->ServerInUse(), nodes_[0].mid(8));
    EXPECT_LT(moved.elapsed(), 5000);
    const ImportResult again =
        ImportFiles(clerk.get(), paths, [](const RepeatedNote&) { return RepeatChoice::Again; });
    EXPECT_TRUE(again.ok) << again.error.toStdString();

    // Node 1 back: it catches up with what was written meanwhile.
    Cluster("node");
    auto back = Workstation(nodes_[0]);
    EXPECT_EQ(Scalar(back.get(), notes), Scalar(source.get(), notes));

    // A save through node 1 when it dies: not written, told, and saved through another node after.
    auto saver = Workstation(all);
    ASSERT_EQ(saver->ServerInUse(), nodes_[0].mid(8));
    NoteCounter counter;
    const NoteLoadResult r = LoadNewNote(saver.get(), counter);
    ASSERT_EQ(r.status, NoteLoadResult::Done);
    DBAlias* nakl = saver->FindAlias(r.prefix + "nakl");
    nakl->Edit();
    const QString number = QStringLiteral("K%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    nakl->SetValue(QStringLiteral("SMGS"), number);
    nakl->Post();
    statements = 0;
    saver->SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT")) && ++statements == 1) Cluster("kill");
    });
    const NoteSaveResult lost = SaveNote(saver.get(), r.prefix);
    saver->SetStatementHook({});
    EXPECT_EQ(lost.status, NoteSaveResult::Failed);
    EXPECT_FALSE(lost.error.isEmpty());
    const QString killed = QStringLiteral("SELECT COUNT(*) FROM NAKL WHERE SMGS='%1'").arg(number);
    EXPECT_EQ(Scalar(source.get(), killed), "0");
    const NoteSaveResult saved = SaveNote(saver.get(), r.prefix);
    EXPECT_EQ(saved.status, NoteSaveResult::Saved) << saved.error.toStdString();
    EXPECT_EQ(Scalar(source.get(), killed), "1");
    FreeNoteDatasets(saver.get(), r.prefix);
    Cluster("node");
}

} // namespace
} // namespace qm::test
