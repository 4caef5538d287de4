// The database version upgrade on real embedded databases delivered at "1.0".
#include "DBStreamer.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "Upgrade.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;

namespace {

// Every information_schema query below is filtered by this schema name, so a column or table with
// the same name in another schema is never counted. Delivered drops it at the start of each test.
const QString kDatabase = QStringLiteral("gr_up");

// Each test opens its own connections to kDatabase through Start; only the drop of the schema goes
// through the shared admin connection.
class UpgradeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        admin_ = test::EmbeddedDb();
        ASSERT_TRUE(admin_->Connected()) << admin_->ErrorDetail().toStdString();
    }

    // A database just as it is delivered, at "1.0" (made anew by the connection).
    static std::unique_ptr<DBStreamer> Delivered() {
        // The drop goes first so that each test begins from the delivered contents whatever an
        // earlier test left in the schema, such as a trigger, a renamed table or a lowered
        // version.
        admin_->Execute("DROP DATABASE IF EXISTS " + kDatabase);
        return Start();
    }
    // A start of the program on the same database: a new connection.
    static std::unique_ptr<DBStreamer> Start() {
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void.
        // The pointer is returned even when the connection failed, and the caller's own checks
        // then fail.
        auto db = std::make_unique<DBStreamer>(nullptr, kDatabase, false, test::EmbeddedFolder(),
                                               DBCredentials{}, test::TestOptions());
        EXPECT_TRUE(db->Connected()) << db->ErrorDetail().toStdString();
        return db;
    }

    // The upgrade reads and raises only this one row. The tests overwrite it to replay steps or to
    // make the database unrecognisable.
    static QString Version(DBStreamer* db) {
        return db->ExecuteScalar("SELECT VERSION FROM VERSION WHERE NAME='database'").toString();
    }
    // Also used to read a single non-count value, such as a HID.
    static qlonglong Count(DBStreamer* db, const QString& sql) { return db->ExecuteScalar(sql).toLongLong(); }
    static bool HasColumn(DBStreamer* db, const QString& table, const QString& column) {
        return Count(db, "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='" + kDatabase +
                             "' AND TABLE_NAME='" + table + "' AND COLUMN_NAME='" + column + "'") > 0;
    }
    static bool HasTable(DBStreamer* db, const QString& table) {
        return Count(db, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + kDatabase +
                             "' AND TABLE_NAME='" + table + "'") > 0;
    }
    // Gathers the first field of every row as text. The alias must go back through FreeAlias:
    // SecondStartChangesNothing checks that AliasNames is empty after Fingerprint has run this.
    static QStringList Column(DBStreamer* db, const QString& sql) {
        QStringList out;
        DBAlias* rows = db->LoadQuery(sql, "probe");
        EXPECT_NE(rows, nullptr) << sql.toStdString();
        if (!rows) return out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->FieldByIndex(0)->AsString();
        db->FreeAlias(rows);
        return out;
    }
    // Everything an upgrade could touch: the columns of every table and the contents of the tables
    // it writes.
    static QStringList Fingerprint(DBStreamer* db) {
        // Every query is ordered, so two fingerprints compare element by element. Column type,
        // collation, key and extra catch any changed definition. Index rows catch an index added
        // twice or altered. Checksums cover the contents of the four tables the upgrade writes.
        QStringList out = Column(db, "SELECT CONCAT(TABLE_NAME,'.',COLUMN_NAME,':',COLUMN_TYPE,':',"
                                     "IFNULL(COLLATION_NAME,''),':',COLUMN_KEY,':',EXTRA) FROM "
                                     "information_schema.COLUMNS WHERE TABLE_SCHEMA='" +
                                         kDatabase + "' ORDER BY TABLE_NAME, ORDINAL_POSITION");
        out << Column(db, "SELECT CONCAT(TABLE_NAME,'.',INDEX_NAME,':',SEQ_IN_INDEX,':',COLUMN_NAME) FROM "
                          "information_schema.STATISTICS WHERE TABLE_SCHEMA='" +
                              kDatabase + "' ORDER BY 1");
        // CHECKSUM TABLE returns the table name in field 0 and its checksum in field 1. A changed,
        // added or duplicated row changes the checksum.
        DBAlias* sums =
            db->LoadQuery("CHECKSUM TABLE NSI_PRINT_ITEMS, NSI_PEREVOZ, PNSI_CARRIER, VERSION", "sums");
        EXPECT_NE(sums, nullptr);
        if (sums) {
            for (sums->First(); !sums->Eof(); sums->Next())
                out << sums->FieldByIndex(0)->AsString() + "=" + sums->FieldByIndex(1)->AsString();
            db->FreeAlias(sums);
        }
        return out;
    }

    // Set once for the whole suite and used only by Delivered.
    static DBStreamer* admin_;
};

DBStreamer* UpgradeTest::admin_ = nullptr;

// Twenty-eight codes in the order the upgrade inserts them (by HID). They are also in ascending
// order, so the same list serves for a query ordered by CODE.
const QStringList kCarrierCodes = {"0020", "0021", "0022", "0023", "0024", "0027", "0028",
                                   "0029", "0031", "0057", "0059", "0066", "2126", "2151",
                                   "2152", "2155", "2156", "2251", "3005", "3006", "3024",
                                   "3056", "3085", "3124", "3133", "3228", "3231", "3289"};

TEST_F(UpgradeTest, DeliveredDatabaseReachesTheLastVersionInOneStart) {
    auto db = Delivered();
    ASSERT_EQ(Version(db.get()), "1.0");
    // Counted before the upgrade, so the check below proves exactly ten items were added.
    const qlonglong items = Count(db.get(), "SELECT COUNT(*) FROM NSI_PRINT_ITEMS");

    UpgradeDatabase(db.get());

    EXPECT_EQ(Version(db.get()), kDatabaseVersion);
    // The upgrade must free every alias it loaded.
    EXPECT_TRUE(db->AliasNames().isEmpty()) << db->AliasNames().join(',').toStdString();

    // The print items: the order key on every delivered item, the ten new ones after them.
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PRINT_ITEMS"), items + 10);
    // Delivered items keep IDX = HID*1000. The ten listed values are the added items. For example,
    // 35500 sorts between the items with HID 35 (35000) and HID 36 (36000).
    EXPECT_EQ(Count(db.get(),
                    "SELECT COUNT(*) FROM NSI_PRINT_ITEMS WHERE IDX IS NULL OR (IDX<>HID*1000 AND IDX "
                    "NOT IN (35500,70500,147500,182500,3500,38500,73500,115500,150500,185500))"),
              0);
    // IDX%1000<>0 selects just the added items. For each one, PARENTID is shown next to the IDX
    // slot it received.
    EXPECT_EQ(Column(db.get(), "SELECT CONCAT_WS('|',IDX,BASIC,DOCNAME,GNAME,GFIELDS,PARENTID) FROM "
                               "NSI_PRINT_ITEMS WHERE IDX%1000<>0 ORDER BY HID"),
              QStringList(
                  {"35500|1|SMGS|64. Отметки для исчисления и взимания провозных платежей|SMGS0102_G64|34",
                   "70500|1|SMGS|64. Отметки для исчисления и взимания провозных платежей|SMGS0202_G64|69",
                   "147500|1|SMGS|64. Отметки для исчисления и взимания провозных платежей|SMGS0402_G64|146",
                   "182500|1|SMGS|64. Отметки для исчисления и взимания провозных платежей|SMGS0502_G64|181",
                   "3500|1|SMGS|Бланк как дополнительный образец|SMGS0101_DOP1,SMGS0101_DOP2|2",
                   "38500|1|SMGS|Бланк как дополнительный образец|SMGS0201_DOP1,SMGS0201_DOP2|37",
                   "73500|1|SMGS|Бланк как дополнительный образец|SMGS0301_DOP1,SMGS0301_DOP2|72",
                   "115500|1|SMGS|Бланк как дополнительный образец|SMGS0401_DOP1,SMGS0401_DOP2|114",
                   "150500|1|SMGS|Бланк как дополнительный образец|SMGS0501_DOP1,SMGS0501_DOP2|149",
                   "185500|1|SMGS|Бланк как дополнительный образец|SMGS0601_DOP1,SMGS0601_DOP2|184"}));

    // The carriers, in order, in both tables, with the texts exactly as the carriers write them.
    for (const QString table : {"NSI_PEREVOZ", "PNSI_CARRIER"}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(Column(db.get(), "SELECT CODE FROM " + table + " ORDER BY HID"), kCarrierCodes);
        // All 28 rows must be marked basic and carry a country.
        EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM " + table + " WHERE BASIC=1 AND COUNTRY IS NOT NULL"),
                  28);
        // The texts are compared exactly, character for character, for two codes in each table.
        EXPECT_EQ(
            Column(db.get(), "SELECT CONCAT_WS('|',COUNTRY,NAME_RUS,FNAME) FROM " + table +
                                 " WHERE CODE IN ('0020','3228') ORDER BY CODE"),
            QStringList({QString::fromUtf8("643|ОАО «РЖД»|Открытое акционерное общество «Российские железные "
                                           "дороги»»"),
                         QString::fromUtf8("348|MV\xD0\x90|Magyar Vasuti Aruszallitas Kft. (ООО «Венгерские "
                                           "железнодорожные грузовые перевозки»)")}));
    }

    // Carriers added to the new directory later get keys of their own.
    db->Execute("INSERT INTO PNSI_CARRIER (CODE, NAME_RUS) VALUES ('9001', 'Первый'), ('9002', 'Второй')");
    // A COUNT(DISTINCT) of 2 fails if the two rows share a key or get a key that is not positive.
    EXPECT_EQ(Count(db.get(),
                    "SELECT COUNT(DISTINCT HID) FROM PNSI_CARRIER WHERE CODE IN ('9001','9002') AND HID>0"),
              2);

    // The wider carrier names and the containers' cargo statement.
    for (const auto& [table, column] : {std::pair{"NAKL_PEREVOZ", "PEREVOZS"},
                                        {"NAKL_PLAT", "PEREVOZS"},
                                        {"PNSI_CARRIER", "NAME_RUS"},
                                        {"PNSI_CARRIER", "NAME_ENG"},
                                        {"PNSI_CARRIER", "NAME_POL"}}) {
        // %1, %2 and %3 take the schema, the table and the column in that order.
        EXPECT_EQ(
            Count(db.get(), QString("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                    "TABLE_SCHEMA='%1' AND TABLE_NAME='%2' AND COLUMN_NAME='%3'")
                                .arg(kDatabase, table, column)),
            50)
            << table << "." << column;
    }
    EXPECT_TRUE(HasColumn(db.get(), "NAKL_KONT", "VED_CARGO"));

    // A note is found from anywhere by its number, sender, wagons, containers and seals.
    EXPECT_EQ(
        Column(db.get(), "SELECT CONCAT(TABLE_NAME,'.',COLUMN_NAME) FROM information_schema.STATISTICS "
                         "WHERE TABLE_SCHEMA='" +
                             kDatabase +
                             "' AND INDEX_NAME IN ('IDX_NAKL_SMGS','IDX_NAKL_SNAME','IDX_NAKL_SCODE',"
                             "'IDX_NAKL_VAG_NWAG','IDX_NAKL_KONT_NKON','IDX_NAKL_PLOMB_NUM','FT_NAKL_SNAME',"
                             "'FT_NAKL_PLOMB_NUM') AND SEQ_IN_INDEX=1 ORDER BY 1"),
        QStringList({"NAKL.SCODE", "NAKL.SMGS", "NAKL.SNAME", "NAKL.SNAME", "NAKL_KONT.NKON",
                     "NAKL_PLOMB.NUM", "NAKL_PLOMB.NUM", "NAKL_VAG.NWAG"}));
}

TEST_F(UpgradeTest, CarriersAUserEnteredAreOverwrittenUnlessBasic) {
    auto db = Delivered();
    // Three pre-existing rows: 0020 marked not basic, 0022 with BASIC NULL, and 0021 marked basic.
    db->Execute("INSERT INTO NSI_PEREVOZ (CODE, NAME_RUS, FNAME, BASIC) VALUES "
                "('0020', 'РЖД', 'Российские дороги', 0), "
                "('0022', 'Укр', NULL, NULL), "
                "('0021', 'Моя БЧ', 'Моя Белорусская', 1)");
    // The HID of 0020 is kept to prove the upgrade updates that row in place instead of adding a
    // new one.
    const qlonglong rzd = Count(db.get(), "SELECT HID FROM NSI_PEREVOZ WHERE CODE='0020'");

    UpgradeDatabase(db.get());

    ASSERT_EQ(Version(db.get()), kDatabaseVersion);
    // Still 28 rows, so the codes already present were not inserted a second time.
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PEREVOZ"), 28);
    EXPECT_EQ(Column(db.get(), "SELECT CONCAT_WS('|',HID,BASIC,COUNTRY,NAME_RUS) FROM NSI_PEREVOZ WHERE "
                               "CODE='0020'"),
              QStringList{QString::number(rzd) + "|1|643|ОАО «РЖД»"});
    // A NULL BASIC is treated like 0: the row is overwritten with the delivered text and marked
    // basic.
    EXPECT_EQ(
        Column(db.get(), "SELECT CONCAT_WS('|',BASIC,COUNTRY,NAME_RUS) FROM NSI_PEREVOZ WHERE CODE='0022'"),
        QStringList{"1|804|УЗ"});
    // The row marked basic keeps the user's texts, and its COUNTRY stays NULL (shown as '-').
    EXPECT_EQ(Column(db.get(),
                     "SELECT CONCAT_WS('|',BASIC,IFNULL(COUNTRY,'-'),NAME_RUS,FNAME) FROM NSI_PEREVOZ "
                     "WHERE CODE='0021'"),
              QStringList{"1|-|Моя БЧ|Моя Белорусская"});
}

TEST_F(UpgradeTest, SecondStartChangesNothing) {
    auto db = Delivered();
    UpgradeDatabase(db.get());
    ASSERT_EQ(Version(db.get()), kDatabaseVersion);
    const QStringList before = Fingerprint(db.get());
    // Closing the connection before Start opens a new one imitates a program restart.
    db.reset();

    auto again = Start();
    UpgradeDatabase(again.get());
    EXPECT_EQ(Fingerprint(again.get()), before);
    EXPECT_TRUE(again->AliasNames().isEmpty());
}

TEST_F(UpgradeTest, DatabaseWithoutItsVersionIsLeftAlone) {
    // Three ways the version is unknown: no table, no row, or a version with no step. Each must
    // return an empty result and leave every step undone.
    const char* cases[] = {"DROP TABLE VERSION", "DELETE FROM VERSION", "UPDATE VERSION SET VERSION='2.0'"};
    for (const char* change : cases) {
        SCOPED_TRACE(change);
        auto db = Delivered();
        db->Execute(change);
        EXPECT_EQ(UpgradeDatabase(db.get()), "");
        EXPECT_FALSE(HasColumn(db.get(), "NSI_PRINT_ITEMS", "IDX"));
        EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PEREVOZ"), 0);
        EXPECT_FALSE(HasTable(db.get(), "PNSI_CARRIER"));
        EXPECT_FALSE(HasColumn(db.get(), "NAKL_KONT", "VED_CARGO"));
        EXPECT_TRUE(db->AliasNames().isEmpty());
    }
}

TEST_F(UpgradeTest, StepThatFailsHalfWayIsTriedAgainAtTheNextStart) {
    auto db = Delivered();
    // The carriers' step stops after 25 of its 28 rows: none of them stays written.
    db->Execute("CREATE TRIGGER STOP_CARRIER BEFORE INSERT ON NSI_PEREVOZ FOR EACH ROW "
                "IF NEW.CODE='3228' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='stopped'; END IF");

    // The reason comes back in the clerk's words: the command-line tools refuse with it.
    const QString problem = UpgradeDatabase(db.get());
    // The message names the range from the version already reached (1.1) to the last one and
    // carries the server's MESSAGE_TEXT.
    EXPECT_TRUE(problem.startsWith("Не удалось обновить базу данных с версии 1.1 до версии " +
                                   kDatabaseVersion + ": ") &&
                problem.contains("stopped"))
        << problem.toStdString();

    // At 1.1 the print items step is committed and keeps its ten items. The carriers step is
    // rolled back to zero rows: code 3228 is the 26th code, so the 25 rows before it were undone
    // too. Later steps never ran.
    EXPECT_EQ(Version(db.get()), "1.1");
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PRINT_ITEMS WHERE IDX%1000<>0"), 10);
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PEREVOZ"), 0);
    EXPECT_FALSE(HasTable(db.get(), "PNSI_CARRIER"));
    EXPECT_FALSE(HasColumn(db.get(), "NAKL_KONT", "VED_CARGO"));
    EXPECT_TRUE(db->AliasNames().isEmpty());

    // Still failing at the next start: the version stays.
    db.reset();
    // The trigger is still there, so the same step fails again and the version does not move.
    db = Start();
    UpgradeDatabase(db.get());
    EXPECT_EQ(Version(db.get()), "1.1");

    // With the trigger gone, the next start finishes from 1.1, and the items from the first step
    // are not added again.
    db->Execute("DROP TRIGGER STOP_CARRIER");
    db.reset();
    db = Start();
    EXPECT_EQ(UpgradeDatabase(db.get()), "");
    EXPECT_EQ(Version(db.get()), kDatabaseVersion);
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PRINT_ITEMS WHERE IDX%1000<>0"), 10);
    EXPECT_EQ(Column(db.get(), "SELECT CODE FROM NSI_PEREVOZ ORDER BY CODE"), kCarrierCodes);
    EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM PNSI_CARRIER"), 28);
    EXPECT_TRUE(HasColumn(db.get(), "NAKL_KONT", "VED_CARGO"));
}

// Each step again over its own work, as after a start killed before the version was raised: the
// result is the same as one upgrade (no item renumbered and added twice, no carrier twice).
TEST_F(UpgradeTest, EveryStepRepeatedChangesNothing) {
    auto db = Delivered();
    UpgradeDatabase(db.get());
    ASSERT_EQ(Version(db.get()), kDatabaseVersion);
    const QStringList once = Fingerprint(db.get());
    // The database is already fully upgraded, and the version is lowered to each earlier step in
    // turn. UpgradeDatabase then reruns every step from there over work already done.
    for (const char* from : {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}) {
        SCOPED_TRACE(from);
        db->Execute(QString("UPDATE VERSION SET VERSION='%1' WHERE NAME='database'").arg(from));
        UpgradeDatabase(db.get());
        EXPECT_EQ(Version(db.get()), kDatabaseVersion);
        EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PRINT_ITEMS WHERE IDX%1000<>0"), 10);
        EXPECT_EQ(Count(db.get(), "SELECT COUNT(*) FROM NSI_PEREVOZ"), 28);
        EXPECT_EQ(Fingerprint(db.get()), once);
    }
}

TEST_F(UpgradeTest, MissingTableStopsItsStepUntilItIsBack) {
    auto db = Delivered();
    // With NAKL_KONT gone, the upgrade stops at 1.3. The steps before it still apply, as
    // PNSI_CARRIER shows.
    db->Execute("RENAME TABLE NAKL_KONT TO NAKL_KONT_AWAY");
    UpgradeDatabase(db.get());
    EXPECT_EQ(Version(db.get()), "1.3");
    EXPECT_TRUE(HasTable(db.get(), "PNSI_CARRIER"));

    // Once the table is back, the next start resumes from 1.3 and reaches the last version.
    db->Execute("RENAME TABLE NAKL_KONT_AWAY TO NAKL_KONT");
    db.reset();
    db = Start();
    UpgradeDatabase(db.get());
    EXPECT_EQ(Version(db.get()), kDatabaseVersion);
    EXPECT_TRUE(HasColumn(db.get(), "NAKL_KONT", "VED_CARGO"));
}

} // namespace
