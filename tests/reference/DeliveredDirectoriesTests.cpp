// The stations and cargo codes a new database brings, and the same lists loaded from their CSV
// files into an older database.
#include "NsiCatalogue.h"
#include "NsiCsv.h"
#include "NsiTestDb.h"
#include "TNsiEditForm.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>

namespace qm {
namespace {

using test::NsiTest;

class Delivered : public NsiTest {
protected:
    // The list files that lie in the project for older databases.
    static QString ListFile(const QString& name) {
        const QString root = qEnvironmentVariable("QM_SOURCE_DIR", QStringLiteral(QM_SOURCE_FALLBACK));
        return QDir(root).filePath("resources/directories/" + name);
    }
};

// Every delivered code passing its check digit is checked with the other directory codes (items).
TEST_F(Delivered, ANewDatabaseOffersTheStationsAndCargoCodesOfTheLists) {
    EXPECT_GE(Count("SELECT COUNT(*) FROM PNSI_STA"), 600);
    EXPECT_GE(Count("SELECT COUNT(*) FROM PNSI_CARGO"), 50);
    EXPECT_GE(Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG"), 10);
    // Every station's administration is in the directory, and a road it names too.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA A LEFT JOIN PNSI_MANAGEMENT B ON (A.ADMC=B.CODE) "
                    "WHERE B.HID IS NULL"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA A LEFT JOIN PNSI_ROAD C ON (A.RAILC=C.CODE) "
                    "WHERE A.RAILC IS NOT NULL AND C.HID IS NULL"),
              0);
    // Each correspondence joins two delivered codes.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG M LEFT JOIN PNSI_CARGO A ON (A.CODE=M.ETSNG) "
                    "LEFT JOIN PNSI_CARGO_GNG B ON (B.CODE=M.GNG) WHERE A.HID IS NULL OR B.HID IS NULL"),
              0);
}

TEST_F(Delivered, BorderStationsOfTheDeliveredAdministrationsArePresent) {
    const struct {
        const char* code;
        const char* name;
        const char* admc;
    } crossings[] = {
        // China, Mongolia and the DPRK
        {"946801", "Забайкальск", "20"},
        {"989205", "Гродеково", "20"},
        {"979608", "Камышовая", "20"},
        {"936903", "Наушки", "20"},
        {"944907", "Соловьёвск", "20"},
        {"987002", "Хасан", "20"},
        // Kazakhstan
        {"708507", "Достык", "27"},
        {"617007", "Аксарайская II", "20"},
        {"628406", "Озинки", "20"},
        {"826402", "Петухово", "20"},
        {"832009", "Исилькуль", "20"},
        {"835609", "Карасук I", "20"},
        // Azerbaijan, Ukraine, Belarus
        {"544802", "Самур", "20"},
        {"580404", "Гуково", "20"},
        {"510907", "Успенская", "20"},
        {"586203", "Чертково", "20"},
        {"438302", "Валуйки", "20"},
        {"209609", "Теткино", "20"},
        {"204200", "Суземка", "20"},
        {"328808", "Зёрново", "22"}, // its Ukrainian side
        {"202309", "Злынка", "20"},
        {"171346", "Красное", "20"},
        {"171902", "Рудня", "20"},
        {"130007", "Брест-Центральный", "21"},
        {"163000", "Гудогай", "21"}, // towards Lithuania
        // the Baltic states and Finland
        {"070709", "Печоры-Псковские", "20"},
        {"073302", "Ивангород-Нарвский", "20"},
        {"077905", "Пыталово", "20"},
        {"104801", "Советск", "20"},
        {"100500", "Нестеров", "20"},
        {"028504", "Бусловская", "20"},
        {"024109", "Вяртсиля", "20"},
        // the foreign side of the crossings
        {"169007", "Осиновка", "21"},
        {"135104", "Брузги", "21"},
        {"161700", "Бигосово", "21"},
        {"112901", "Зилупе", "25"},
        {"084006", "Нарва", "26"},
        {"124307", "Кибартай", "24"},
        {"432306", "Казачья Лопань", "22"},
        {"504909", "Изварино", "22"},
        {"665000", "Семиглавый Мар", "27"},
        {"707608", "Алтынколь", "27"},
        {"708403", "Достык", "27"}, // both codes of Достык are sourced
        {"720104", "Келес", "29"},
        {"562603", "Гардабани", "28"},
    };
    // Besides the crossings, the main stations of the neighbouring railways.
    EXPECT_GE(Count("SELECT COUNT(*) FROM PNSI_STA WHERE ADMC<>'20'"), 150);
    for (const auto& c : crossings) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT NAME_RUS FROM PNSI_STA WHERE CODE='%1'").arg(c.code)),
                  QString::fromUtf8(c.name));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT ADMC FROM PNSI_STA WHERE CODE='%1'").arg(c.code)), c.admc);
    }
}

TEST_F(Delivered, TheListFilesLoadIntoANewDatabaseWithoutAnyChange) {
    const struct {
        const char* file;
        const char* table;
    } lists[] = {{"stations.csv", "PNSI_STA"},
                 {"etsng.csv", "PNSI_CARGO"},
                 {"gng.csv", "PNSI_CARGO_GNG"},
                 {"etsng_gng.csv", "PNSI_CARGO_ETSNG_GNG"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.file);
        NsiImportPlan plan;
        QString error;
        ASSERT_TRUE(ReadNsiCsvFile(ListFile(l.file), db(), l.table, &plan, &error)) << error.toStdString();
        EXPECT_EQ(plan.additions.size(), 0);
        EXPECT_EQ(plan.changes.size(), 0);
        EXPECT_GT(plan.unchanged, 0);
    }
}

// The whole network: the delivered stations stay as they are, the others are added in one
// transaction with its progress heard to the end, and the clerk is shown the list's credit first.
TEST_F(Delivered, TheNetworkListAddsEveryOtherStationOfTheNetworkWithItsCreditShown) {
    const qlonglong delivered = Count("SELECT COUNT(*) FROM PNSI_STA");
    const qlonglong lastHid = Count("SELECT MAX(HID) FROM PNSI_STA");
    NsiImportPlan plan;
    QString error;
    ASSERT_TRUE(ReadNsiCsvFile(ListFile("stations_1520.csv"), db(), "PNSI_STA", &plan, &error))
        << error.toStdString();
    EXPECT_GT(plan.additions.size(), 16000);
    EXPECT_EQ(plan.changes.size(), 0);
    EXPECT_EQ(plan.unchanged, delivered);
    ASSERT_EQ(plan.notes.size(), 2);
    EXPECT_TRUE(plan.notes[1].contains(QStringLiteral("© OpenStreetMap contributors")));
    EXPECT_TRUE(plan.notes[1].contains(QStringLiteral("ODbL 1.0")));

    // The clerk is asked with the credit in front; refusing writes nothing.
    const NsiDefinition* d = FindNsi("PNSI_STA");
    ASSERT_NE(d, nullptr);
    auto form = std::make_unique<TNsiEditForm>(nullptr, d->Query(), d->Table(), d->Title(), db());
    form->SetColumns(d->Captions(), d->Fields(), "RUS;ENG");
    answer = false;
    EXPECT_FALSE(form->LoadFile(ListFile("stations_1520.csv")));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(plan.notes.join('\n') + "\n\n")) << questions[0].toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), delivered);

    QList<int> heard;
    int heardTotal = 0;
    ASSERT_TRUE(ApplyNsiImport(db(), plan, &error, [&](int done, int total) {
        heard << done;
        heardTotal = total;
        return true;
    })) << error.toStdString();
    ASSERT_GT(heard.size(), 10); // a batch at a time
    EXPECT_EQ(heard.front(), 0);
    EXPECT_EQ(heard.back(), plan.additions.size());
    EXPECT_EQ(heardTotal, plan.additions.size());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), delivered + plan.additions.size());
    // Every station's administration and road is in the directories.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA A LEFT JOIN PNSI_MANAGEMENT B ON (A.ADMC=B.CODE) "
                    "WHERE B.HID IS NULL"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA A LEFT JOIN PNSI_ROAD C ON (A.RAILC=C.CODE) "
                    "WHERE A.RAILC IS NOT NULL AND C.HID IS NULL"),
              0);
    EXPECT_EQ(Scalar("SELECT ADMC FROM PNSI_STA WHERE CODE='320204'"), "22"); // Киев-Товарный
    EXPECT_EQ(Scalar("SELECT RAILC FROM PNSI_STA WHERE CODE='010318'"), "01");
    db()->Execute(QStringLiteral("DELETE FROM PNSI_STA WHERE HID > %1").arg(lastHid));
}

// An older database: some delivered stations missing, one renamed by the clerk. Loading the list
// adds the missing ones and says first that one row would change; refusing writes nothing.
TEST_F(Delivered, AnOlderDatabaseGetsTheMissingStationsAndTheClerksChangeIsCountedFirst) {
    const qlonglong all = Count("SELECT COUNT(*) FROM PNSI_STA");
    db()->Execute("CREATE TEMPORARY TABLE OLD_STA AS SELECT * FROM PNSI_STA WHERE CODE LIKE '98%'");
    const qlonglong missing = Count("SELECT COUNT(*) FROM OLD_STA");
    ASSERT_GT(missing, 10);
    db()->Execute("DELETE FROM PNSI_STA WHERE CODE LIKE '98%'");
    db()->Execute("UPDATE PNSI_STA SET NAME_RUS='Наушки (погранпереход)' WHERE CODE='936903'");

    const NsiDefinition* d = FindNsi("PNSI_STA");
    ASSERT_NE(d, nullptr);
    auto form = std::make_unique<TNsiEditForm>(nullptr, d->Query(), d->Table(), d->Title(), db());
    form->SetColumns(d->Captions(), d->Fields(), "RUS;ENG");

    answer = false;
    EXPECT_FALSE(form->LoadFile(ListFile("stations.csv")));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Коды ЕСР"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(
        QStringLiteral("\n\nБудет добавлено записей: %1, изменено: 1, без изменений: %2. "
                       "Загрузить?")
            .arg(missing)
            .arg(all - missing - 1)))
        << questions[0].toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), all - missing);
    EXPECT_EQ(Scalar("SELECT NAME_RUS FROM PNSI_STA WHERE CODE='936903'"), "Наушки (погранпереход)");

    answer = true;
    EXPECT_TRUE(form->LoadFile(ListFile("stations.csv")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), all);
    EXPECT_EQ(Scalar("SELECT NAME_RUS FROM PNSI_STA WHERE CODE='936903'"), "Наушки");
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM PNSI_STA A JOIN OLD_STA B ON (A.CODE=B.CODE AND A.NAME_RUS=B.NAME_RUS "
              "AND A.RAILC=B.RAILC AND A.ADMC=B.ADMC)"),
        missing);
    db()->Execute("DROP TEMPORARY TABLE OLD_STA");
}

} // namespace
} // namespace qm
