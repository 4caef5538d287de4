// The connection, the registry of named datasets and the writing of rows, on a real database.
#include "DatabaseLocation.h"
#include "Leases.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <sys/stat.h>
#include <vector>

using qm::DBAlias;
using qm::DBError;
using qm::DBStreamer;
using qm::test::DbTest;

namespace {

// A scratch table of the shape the note tables have: an auto-increment key, everything else nullable.
void MakeTable(DBStreamer* db, const QString& name) {
    db->Execute("DROP TABLE IF EXISTS " + name);
    db->Execute("CREATE TABLE " + name +
                " (HID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, PARENTID INT, NAME VARCHAR(100), "
                "MNET DECIMAL(15,3), SMGSDAT DATETIME, NOTE TEXT) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
}

qlonglong Count(DBStreamer* db, const QString& sql) {
    return db->ExecuteScalar(sql).toLongLong();
}

} // namespace

TEST_F(DbTest, DeliveredDatabaseStandsAtFirstVersion) {
    EXPECT_TRUE(db()->LastError().isEmpty());
    DBAlias* v = db()->LoadQuery("SELECT * FROM VERSION WHERE NAME='database'", "version");
    ASSERT_NE(v, nullptr) << db()->LastError().toStdString();
    ASSERT_EQ(v->RecordCount(), 1);
    EXPECT_EQ(v->FieldByName("VERSION")->AsString(), "1.0");
    // What the upgrade adds is not there yet.
    DBAlias* items = db()->LoadQuery("SELECT * FROM NSI_PRINT_ITEMS WHERE HID=-1", "items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->FieldByName("IDX"), nullptr);
    DBAlias* kont = db()->LoadQuery("SELECT * FROM NAKL_KONT WHERE HID=-1", "kont");
    ASSERT_NE(kont, nullptr);
    EXPECT_EQ(kont->FieldByName("VED_CARGO"), nullptr);
    EXPECT_EQ(db()->LoadQuery("SELECT * FROM PNSI_CARRIER", "carrier"), nullptr);
    // Sample rows for the first day.
    EXPECT_GT(Count(db(), "SELECT COUNT(*) FROM PNSI_COUNTRYS"), 200);
    EXPECT_EQ(db()->ExecuteScalar("SELECT NAME_RUS FROM NSI_OWNTYPE WHERE CODE='3'").toString(),
              "Парк перевозчика");
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM NSI_LANGS"), 6);
}

TEST_F(DbTest, OpeningFailuresLeaveTheirTexts) {
    MakeTable(db(), "QT_OPEN");
    struct Case {
        const char* what;
        std::function<DBAlias*()> open;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no table name", [&] { return db()->OpenTable(""); }, "Не указано имя таблицы."},
        {"missing table", [&] { return db()->OpenTable("QT_NO_SUCH_TABLE"); },
         "Отсутствует или не доступна указанная таблица."},
        {"empty query", [&] { return db()->OpenQuery("  ", "q"); }, "SQL запрос пуст."},
        {"empty load", [&] { return db()->LoadQuery("", "q"); }, "SQL запрос пуст."},
        {"bad query", [&] { return db()->OpenQuery("SELEC * FROM QT_OPEN", "q"); },
         "SQL запрос выполнен с ошибкой."},
        {"bad load", [&] { return db()->LoadQuery("SELECT NOPE FROM QT_OPEN", "q"); },
         "SQL запрос выполнен с ошибкой."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open(), nullptr) << c.what;
        EXPECT_EQ(db()->LastError().toStdString(), c.error) << c.what;
    }
    // Alias names are compared without regard to case; a success clears the text.
    ASSERT_NE(db()->OpenTable("QT_OPEN", "nakl"), nullptr);
    EXPECT_EQ(db()->OpenQuery("SELECT * FROM QT_OPEN", "NAKL"), nullptr);
    EXPECT_EQ(db()->LastError(), "Указанное имя алиаса уже используется.");
    EXPECT_EQ(db()->LoadQuery("SELECT * FROM QT_OPEN", "Nakl"), nullptr);
    EXPECT_NE(db()->LoadQuery("SELECT * FROM QT_OPEN", "other"), nullptr);
    EXPECT_TRUE(db()->LastError().isEmpty());
    // Without an alias name the table name is the alias.
    EXPECT_NE(db()->OpenTable("QT_OPEN"), nullptr);
    EXPECT_NE(db()->FindAlias("qt_open"), nullptr);
}

TEST_F(DbTest, RegistryFreesByNameAndByPointer) {
    MakeTable(db(), "QT_REG");
    DBAlias* a = db()->LoadQuery("SELECT * FROM QT_REG", "a");
    DBAlias* b = db()->LoadQuery("SELECT * FROM QT_REG", "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(db()->FindAlias(""), nullptr);
    EXPECT_EQ(db()->FindAlias("A"), a);
    db()->CloseAlias("unknown");
    db()->CloseAlias("A");
    EXPECT_EQ(db()->FindAlias("a"), nullptr);
    DBAlias loose({});
    db()->FreeAlias(&loose); // not registered: not touched
    EXPECT_EQ(db()->AliasNames(), QStringList{"b"});
    db()->FreeAlias(b);
    EXPECT_TRUE(db()->AliasNames().isEmpty());
}

TEST_F(DbTest, TableRowsAreWrittenAtOnce) {
    MakeTable(db(), "QT_WRITE");
    DBAlias* t = db()->OpenTable("QT_WRITE", "w");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Kind(), DBAlias::Table);
    EXPECT_EQ(t->TableName(), "QT_WRITE");

    // An empty row appended from nothing is inserted at once and gets its key from the database.
    t->AppendFrom(nullptr);
    const qlonglong key = t->FieldByName("HID")->AsInteger();
    EXPECT_GT(key, 0);
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_WRITE"), 1);

    // A pending row stays pending while values are set, and goes to the database when posted.
    t->Append();
    t->SetValue("NAME", "Стройгруз 中文 «кавычки» it's");
    t->SetValue("MNET", "12345.678");
    t->SetValue("HID", -5); // a temporary key never reaches the database
    EXPECT_TRUE(t->Editing());
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_WRITE"), 1);
    t->First(); // moving posts it
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_WRITE"), 2);
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_WRITE WHERE HID<=0"), 0);
    EXPECT_EQ(db()->ExecuteScalar("SELECT NAME FROM QT_WRITE WHERE MNET=12345.678").toString(),
              "Стройгруз 中文 «кавычки» it's");

    // Changing and deleting.
    ASSERT_TRUE(t->Locate("HID", key));
    t->SetValue("NOTE", "x'); DROP TABLE QT_WRITE; --");
    EXPECT_EQ(db()->ExecuteScalar(QString("SELECT NOTE FROM QT_WRITE WHERE HID=%1").arg(key)).toString(),
              "x'); DROP TABLE QT_WRITE; --");
    t->Delete();
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_WRITE"), 1);
    ASSERT_NE(t->DeletedRows(), nullptr);
    EXPECT_EQ(t->DeletedRows()->RecordCount(), 1);
    t->DeletedRows()->First();
    EXPECT_EQ(t->DeletedRows()->FieldByName("HID")->AsInteger(), key);

    // Values come back in their classes.
    DBAlias* back = db()->LoadQuery("SELECT * FROM QT_WRITE", "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FieldByName("MNET")->Class(), qm::FieldClass::Decimal);
    EXPECT_EQ(back->FieldByName("MNET")->AsString(), "12345.678");
    EXPECT_EQ(back->FieldByName("HID")->Class(), qm::FieldClass::Integer);
    EXPECT_EQ(back->FieldByName("SMGSDAT")->Class(), qm::FieldClass::DateTime);
    EXPECT_TRUE(back->FieldByName("SMGSDAT")->IsNull());
}

TEST_F(DbTest, PendingRowIsPostedWhenTheDatasetCloses) {
    MakeTable(db(), "QT_CLOSE");
    DBAlias* t = db()->OpenTable("QT_CLOSE", "c");
    t->Append();
    t->SetValue("NAME", "pending");
    db()->CloseAlias("c");
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_CLOSE WHERE NAME='pending'"), 1);
}

TEST_F(DbTest, LiveQueryWritesToItsOneTable) {
    MakeTable(db(), "QT_LIVE");
    db()->Execute("INSERT INTO QT_LIVE (NAME, PARENTID) VALUES ('a', 0), ('b', 0)");
    DBAlias* q = db()->OpenQuery("SELECT * FROM QT_LIVE WHERE NAME='a'", "live");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Kind(), DBAlias::Query);
    EXPECT_TRUE(q->TableName().isEmpty());
    q->SetValue("PARENTID", 7);
    EXPECT_EQ(Count(db(), "SELECT PARENTID FROM QT_LIVE WHERE NAME='a'"), 7);
    EXPECT_EQ(Count(db(), "SELECT PARENTID FROM QT_LIVE WHERE NAME='b'"), 0);

    // A query over two tables has no single table to write to: posting raises.
    DBAlias* join =
        db()->OpenQuery("SELECT A.*, B.NAME AS OTHER FROM QT_LIVE A JOIN QT_LIVE B ON A.HID<>B.HID", "join");
    ASSERT_NE(join, nullptr);
    EXPECT_THROW(join->SetValue("NAME", "z"), DBError);

    // An in-memory copy keeps its changes to itself.
    DBAlias* mem = db()->LoadQuery("SELECT * FROM QT_LIVE", "mem");
    mem->SetValueAll("NAME", "changed");
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_LIVE WHERE NAME='changed'"), 0);
}

TEST_F(DbTest, TransactionRollsBackEveryStatement) {
    MakeTable(db(), "QT_TX");
    {
        qm::DBTransaction tx(db());
        db()->Execute("INSERT INTO QT_TX (NAME) VALUES ('one')");
        DBAlias* t = db()->OpenTable("QT_TX", "tx");
        t->AppendFrom(nullptr);
        db()->CloseAlias("tx");
        // no Commit: the guard rolls back
    }
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_TX"), 0);
    {
        qm::DBTransaction tx(db());
        db()->Execute("INSERT INTO QT_TX (NAME) VALUES ('two')");
        tx.Commit();
    }
    EXPECT_EQ(Count(db(), "SELECT COUNT(*) FROM QT_TX"), 1);
    EXPECT_THROW(db()->Execute("INSERT INTO QT_NO_SUCH VALUES (1)"), DBError);
}

// A lease held by a program of this machine that no longer runs (killed while it held it) is free at
// once; one held by a running program stays, however it is reached.
TEST_F(DbTest, ALeaseOfAProgramThatNoLongerRunsIsFree) {
    DBStreamer* db = this->db();
    qm::EnsureLeaseTable(db);
    const auto hold = [db](const QString& holder) {
        db->Execute("DELETE FROM WORKSTATION_LEASE WHERE NAME='test.lease'");
        db->Execute(
            QString("INSERT INTO WORKSTATION_LEASE (NAME, HOLDER, SERVER, CONNECTION, EXPIRES) VALUES "
                    "('test.lease', %1, 'another-node:3306', 1, UTC_TIMESTAMP() + INTERVAL 1 HOUR)")
                .arg(db->Quote(holder)));
    };
    QString holder;
    hold(qm::ThisWorkstation() + " #999999999.gone");
    EXPECT_TRUE(qm::TakeLease(db, "test.lease", &holder));
    hold(qm::ThisWorkstation() + QString(" #%1.other").arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(qm::TakeLease(db, "test.lease", &holder));
    EXPECT_EQ(holder, qm::ThisWorkstation());
    hold("clerk@another-machine #999999999.x");
    EXPECT_FALSE(qm::TakeLease(db, "test.lease", &holder))
        << "a program of another machine is not looked for here";
    db->Execute("DELETE FROM WORKSTATION_LEASE WHERE NAME='test.lease'");
}

TEST_F(DbTest, UnreachableServerFailsInSeconds) {
    QElapsedTimer timer;
    timer.start();
    DBStreamer dead(nullptr, "gr", false, "network=127.0.0.1:9");
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(dead.Connected());
    EXPECT_EQ(dead.LastError(), "Ошибка соединения с БД.");
    // Every later open reports the missing connection.
    EXPECT_EQ(dead.OpenTable("NAKL"), nullptr);
    EXPECT_EQ(dead.LastError(), "Нет соединения с БД.");
    EXPECT_EQ(dead.LoadQuery("SELECT 1", "x"), nullptr);
    EXPECT_EQ(dead.LastError(), "Нет соединения с БД.");
    EXPECT_THROW(dead.Execute("SELECT 1"), DBError);
}

// The server keeps reading the folders it was started with; after the process has used its heap
// hard they still name the database folder.
TEST_F(DbTest, EmbeddedServerKeepsItsFoldersAfterHeavyHeapUse) {
    if (qm::test::NetworkMode()) GTEST_SKIP() << "the embedded server's own options";
    {
        std::vector<QByteArray> churn;
        for (int round = 0; round < 4; ++round) {
            churn.clear();
            for (int i = 0; i < 200000; ++i)
                churn.emplace_back(16 + i % 240, char('a' + i % 26));
        }
    }
    const QString data = QDir(qm::test::EmbeddedFolder()).absolutePath() + "/data";
    const struct {
        const char* variable;
        QString folder;
    } cases[] = {{"@@basedir", QDir(qm::test::EmbeddedFolder()).absolutePath()},
                 {"@@datadir", data},
                 {"@@innodb_data_home_dir", data}};
    for (const auto& c : cases) {
        const QString said = db()->ExecuteScalar(QStringLiteral("SELECT %1").arg(c.variable)).toString();
        EXPECT_EQ(QDir::cleanPath(said).toStdString(), QDir::cleanPath(c.folder).toStdString()) << c.variable;
    }
}

// Every note's text is in the database folder (tables, query log): whatever the clerk's file mask,
// nothing there is open to the group or to others, also files the server makes while it runs.
TEST_F(DbTest, DatabaseFolderIsTheClerksOnly) {
    if (qm::test::NetworkMode()) GTEST_SKIP() << "the embedded server's own files";
    const mode_t mask = ::umask(0);
    MakeTable(db(), "QT_PRIVATE");
    db()->Execute("INSERT INTO QT_PRIVATE (NAME) VALUES ('тайна')");
    db()->Execute("FLUSH GENERAL LOGS");
    ::umask(mask);
    const QString folder = qm::test::EmbeddedFolder();
    QStringList open;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        struct stat st {};
        if (!f.isSymLink() && ::stat(QFile::encodeName(f.filePath()).constData(), &st) == 0 &&
            (st.st_mode & 0077) != 0)
            open << QStringLiteral("%1 %2").arg(f.filePath()).arg(st.st_mode & 0777, 0, 8);
    }
    EXPECT_TRUE(open.isEmpty()) << open.join('\n').toStdString();
}

TEST(DbLocation, ParsedWithoutAConnection) {
    struct Case {
        const char* location;
        bool network;
        const char* hostOrFolder;
        int port;
        bool valid;
    };
    const Case cases[] = {
        {"network=127.0.0.1:3", true, "127.0.0.1", 3, true},
        {"NETWORK=127.0.0.2", true, "127.0.0.2", 3306, true},
        {"Network=localhost:7", true, "localhost", 7, true},
        {"network= office-db : 3307 ", true, "office-db", 3307, true},
        {"network=", true, "", 3306, false},
        {"network=host:", true, "host", 3306, false},
        {"network=host:70000", true, "host", 70000, false},
        {"network=host:abc", true, "host", 0, false},
        {"/srv/quillmark/DB", false, "/srv/quillmark/DB", 3306, true},
        {"", false, "", 3306, false},
        {"/srv/a;b", false, "/srv/a;b", 3306, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const qm::DatabaseLocation parsed = qm::ParseDatabaseLocation(c.location);
        EXPECT_EQ(parsed.network, c.network);
        EXPECT_EQ((c.network ? parsed.host : parsed.folder).toStdString(), c.hostOrFolder);
        if (c.valid) {
            EXPECT_EQ(parsed.port, c.port);
        }
        EXPECT_EQ(parsed.Valid(), c.valid);
        EXPECT_EQ(parsed.reason.isEmpty(), c.valid) << "the clerk is told why";
    }
    EXPECT_EQ(qm::ParseDatabaseLocation("/srv/a;b").reason,
              "Путь к базе данных не может содержать знак «;».");
}

// The nodes of a cluster: servers in the clerk's order, each with its own port; an empty place or a bad
// port anywhere in the list makes the whole location unusable.
TEST(DbLocation, SeveralServersAreTriedInTheirOrder) {
    const qm::DatabaseLocation three = qm::ParseDatabaseLocation("network=db1:3421, db2 ,10.0.0.3:3423");
    ASSERT_TRUE(three.Valid()) << three.reason.toStdString();
    QStringList servers;
    for (const qm::ServerAddress& s : three.servers)
        servers << s.Text();
    EXPECT_EQ(servers.join(' '), "db1:3421 db2:3306 10.0.0.3:3423");
    EXPECT_EQ(three.host, "db1");
    EXPECT_EQ(three.port, 3421);
    EXPECT_EQ(qm::ParseDatabaseLocation("network=db1").servers.size(), 1u);
    for (const char* bad : {"network=db1,,db2", "network=db1,", "network=db1,db2:0", "network=,db2"})
        EXPECT_FALSE(qm::ParseDatabaseLocation(bad).Valid()) << bad;
}
