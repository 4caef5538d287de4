// Loading official lists from CSV files into a directory, and writing the shown rows to one.
#include "DBAlias.h"
#include "Encodings.h"
#include "Leases.h"
#include "NsiCatalogue.h"
#include "NsiCsv.h"
#include "NsiTestDb.h"
#include "TCsvPreviewDialog.h"
#include "TNsiEditForm.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <memory>

namespace qm {
namespace {

QByteArray Koi8R(const QString& text) {
    return test::EncodeWith(DecodeKoi8R, text);
}

QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = test::FreshFolder("csv") + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

using CsvLoad = test::NsiTest;

std::unique_ptr<TNsiEditForm> Stations(DBStreamer* db) {
    const NsiDefinition* d = FindNsi("PNSI_STA");
    auto form = std::make_unique<TNsiEditForm>(nullptr, d->Query(), d->Table(), d->Title(), db);
    form->SetColumns(d->Captions(), d->Fields(), "RUS;ENG");
    return form;
}

TEST_F(CsvLoad, AddsAndChangesStationsInOneGoAfterTheClerkAgrees) {
    const qlonglong before = Count("SELECT COUNT(*) FROM PNSI_STA");
    // Windows-1251, semicolons: two new stations, one renamed, one as it stands.
    const QString path = WriteFile("stations.csv", test::Cp1251("ADMC;RAILC;CODE;NAME_RUS;NAME_ENG\r\n"
                                                                "20;17;900001;Квырь первая;New One\r\n"
                                                                "20;17;900002;Квырь вторая;\r\n"
                                                                "20;;204200;Суземка-Центральная;Suzemka\r\n"
                                                                "20;94;944702;Борзя;\r\n"));
    auto form = Stations(db());
    form->Edit1->setText("Квырь");
    EXPECT_EQ(form->Rows()->RecordCount(), 0);
    onExec = [](QDialog&) { return int(QDialog::Accepted); }; // the encoding guessed is right

    answer = false;
    EXPECT_FALSE(form->LoadFile(path));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Будет добавлено записей: 2, изменено: 1, без изменений: 1. Загрузить?");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), before);

    answer = true;
    fileToOpen = path;
    form->LoadFromFileClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), before + 2);
    EXPECT_EQ(Scalar("SELECT NAME_RUS FROM PNSI_STA WHERE CODE='204200'"), "Суземка-Центральная");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA WHERE CODE='900002' AND NAME_ENG IS NULL"), 1);
    // The window shows the new rows under the filter still in force.
    EXPECT_EQ(form->Edit1->text(), "Квырь");
    EXPECT_EQ(form->Rows()->RecordCount(), 2);

    // The same file again changes nothing.
    messages.clear();
    EXPECT_FALSE(form->LoadFile(path));
    EXPECT_EQ(messages.size(), 1);

    // The shown rows written out and read back: nothing new.
    fileToSave = test::FreshFolder("csv-out") + "/shown";
    form->SaveToFileClick();
    QFile out(fileToSave + ".csv");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              "ADMC;RAILC;CODE;PARAGRAPH;NAME_RUS;NAME_ENG\r\n20;17;900001;;Квырь первая;New One\r\n"
              "20;17;900002;;Квырь вторая;\r\n");
    NsiImportPlan plan;
    QString error;
    ASSERT_TRUE(ReadNsiCsvFile(fileToSave + ".csv", db(), "PNSI_STA", &plan, &error)) << error.toStdString();
    EXPECT_EQ(plan.additions.size() + plan.changes.size(), 0);
    EXPECT_EQ(plan.unchanged, 2);

    db()->Execute("DELETE FROM PNSI_STA WHERE CODE IN ('900001', '900002')");
    db()->Execute("UPDATE PNSI_STA SET NAME_RUS='Суземка', NAME_ENG=NULL WHERE CODE='204200'");
}

TEST_F(CsvLoad, BadFilesWriteNothingAndSayWhichLine) {
    const qlonglong before = Count("SELECT COUNT(*) FROM PNSI_STA");
    const QString good = "20;17;900011;Первая;\n";
    const struct {
        const char* name;
        QString text;
        const char* says;
    } cases[] = {
        {"middle.csv", "CODE;NAME_RUS;NAME_ENG\n900010;А;\n900011;Б\n900012;В;\n", "Строка 3:"},
        {"column.csv", "CODE;NAME_RUS;NAME_XX\n900010;А;x\n",
         "Строка 1: в таблице PNSI_STA нет столбца «NAME_XX»."},
        {"nocode.csv", "NAME_RUS\nА\n", "Строка 1: в файле нет столбца CODE."},
        // Notes stand before the header only, and the lines are counted with them.
        {"notes.csv", "# источник\n# лицензия\nCODE;NAME_RUS;NAME_ENG\n900010;А\n", "Строка 4:"},
        {"latenote.csv", "CODE;NAME_RUS;NAME_ENG\n900010;А;\n# примечание\n", "Строка 3:"},
        {"twice.csv", "CODE;NAME_RUS\n900010;А\n900010;Б\n",
         "Строка 3: код 900010 уже встречался в строке 2."},
        // Values too long for their columns, or not numbers where numbers go, are found before
        // anything is written, by the file's line and the column's caption.
        {"long.csv",
         "ADMC;RAILC;CODE;NAME_RUS;NAME_ENG\n" + good + "20;17;123456789012345678901234;Длинный;\n",
         "Строка 3: значение в столбце «Код» длиннее 10 знаков."},
        {"longname.csv",
         "CODE;NAME_RUS;NAME_ENG\n\"900013\";\"Две\nстроки\";\n900014;Б;" + QString(101, 'x') + "\n",
         "Строка 4: значение в столбце «Наименование (ENG)» длиннее 100 знаков."},
    };
    auto form = Stations(db());
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(form->LoadFile(WriteFile(c.name, c.text.toUtf8()))) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.says))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains("Ничего не записано.")) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), before) << c.name;
    }
}

TEST_F(CsvLoad, TableWithoutCodesMatchesWholeRows) {
    const QString path =
        WriteFile("etsng_gng.csv", "ETSNG,GNG\n081005,44011000\n081005,44011000\n999999,99999999\n");
    NsiImportPlan plan;
    QString error;
    ASSERT_TRUE(ReadNsiCsvFile(path, db(), "PNSI_CARGO_ETSNG_GNG", &plan, &error)) << error.toStdString();
    const qlonglong before = Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG");
    ASSERT_TRUE(ApplyNsiImport(db(), plan, &error)) << error.toStdString();
    const qlonglong after = Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG");
    EXPECT_EQ(after - before, plan.additions.size());
    ASSERT_TRUE(ReadNsiCsvFile(path, db(), "PNSI_CARGO_ETSNG_GNG", &plan, &error));
    EXPECT_EQ(plan.additions.size(), 0); // loading the same list twice does not double it
    EXPECT_EQ(plan.unchanged, 3);
    db()->Execute("DELETE FROM PNSI_CARGO_ETSNG_GNG WHERE ETSNG IN ('081005', '999999')");
}

// Another workstation stores the same list between this one's plan and its write: the write
// finds the rows under the server lock and changes them instead of storing them twice.
TEST_F(CsvLoad, RowsStoredElsewhereSinceThePlanAreNotStoredTwice) {
    const struct {
        const char* table;
        const char* file;
        const char* meanwhile; // what the other workstation stores after the plan
        const char* count;     // how many rows the load's key has afterwards
        const char* check;     // a row the load must leave behind
        const char* cleanup;
    } cases[] = {
        {"PNSI_STA", "CODE;NAME_RUS\n900050;Из файла\n900051;Вторая\n",
         "INSERT INTO PNSI_STA (CODE, NAME_RUS) VALUES ('900050', 'С другого места')",
         "SELECT COUNT(*) FROM PNSI_STA WHERE CODE='900050'",
         "SELECT COUNT(*) FROM PNSI_STA WHERE CODE='900050' AND NAME_RUS='Из файла'",
         "DELETE FROM PNSI_STA WHERE CODE IN ('900050', '900051')"},
        {"PNSI_CARGO_ETSNG_GNG", "ETSNG;GNG\n999998;99999998\n",
         "INSERT INTO PNSI_CARGO_ETSNG_GNG (ETSNG, GNG) VALUES ('999998', '99999998')",
         "SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG WHERE ETSNG='999998'",
         "SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG WHERE ETSNG='999998' AND GNG='99999998'",
         "DELETE FROM PNSI_CARGO_ETSNG_GNG WHERE ETSNG='999998'"},
    };
    for (const auto& c : cases) {
        NsiImportPlan plan;
        QString error;
        ASSERT_TRUE(ReadNsiCsvFile(WriteFile("race.csv", QByteArray(c.file)), db(), c.table, &plan, &error))
            << error.toStdString();
        ASSERT_EQ(plan.changes.size(), 0) << c.table;
        db()->Execute(QString::fromUtf8(c.meanwhile));
        EXPECT_TRUE(ApplyNsiImport(db(), plan, &error)) << error.toStdString();
        EXPECT_EQ(Count(QString::fromUtf8(c.count)), 1) << c.table;
        EXPECT_EQ(Count(QString::fromUtf8(c.check)), 1) << c.table;
        // The lock is given back: a second load of the same directory is not kept waiting.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM WORKSTATION_LEASE WHERE NAME='csv." +
                        QString(c.table).toLower() + "'"),
                  0);
        db()->Execute(QString::fromUtf8(c.cleanup));
    }
}

// While another workstation loads the same directory, a load waits for it and then says why it
// wrote nothing.
TEST_F(CsvLoad, ALoadWaitsForAnotherWorkstationsLoadOfTheSameDirectory) {
    DBStreamer other(nullptr, "gr", false, test::EmbeddedFolder(), {}, test::TestOptions());
    if (!other.Connected()) GTEST_SKIP() << "no second connection to the embedded server";
    QString holder;
    ASSERT_TRUE(TakeLease(&other, "csv.pnsi_sta", &holder));
    NsiImportPlan plan;
    QString error;
    ASSERT_TRUE(ReadNsiCsvFile(WriteFile("busy.csv", "CODE;NAME_RUS\n900080;Занято\n"), db(), "PNSI_STA",
                               &plan, &error));
    plan.lockWaitSeconds = 1;
    EXPECT_FALSE(ApplyNsiImport(db(), plan, &error));
    EXPECT_EQ(error, "Этот справочник сейчас загружает другое рабочее место. Повторите загрузку позже.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA WHERE CODE='900080'"), 0);
    ReleaseLease(&other, "csv.pnsi_sta");
    EXPECT_TRUE(ApplyNsiImport(db(), plan, &error)) << error.toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA WHERE CODE='900080'"), 1);
    db()->Execute("DELETE FROM PNSI_STA WHERE CODE='900080'");
}

// A long load reports its progress batch by batch; stopping it part way rolls back every batch
// already written.
TEST_F(CsvLoad, LongLoadShowsProgressAndStoppingItWritesNothing) {
    QString text = "ETSNG;GNG\n";
    for (int i = 0; i < 1200; ++i)
        text += QString("8%1;8%1\n").arg(i, 5, 10, QChar('0'));
    CsvData data;
    NsiImportPlan plan;
    QString error;
    ASSERT_TRUE(ParseCsv(text, &data, &error));
    // Comparing the file with the table may be stopped too.
    EXPECT_FALSE(PlanNsiImport(db(), "PNSI_CARGO_ETSNG_GNG", data, &plan, &error, {}, [](int, int total) {
        EXPECT_EQ(total, 1200);
        return false;
    }));
    EXPECT_EQ(error, "Загрузка прервана.");
    ASSERT_TRUE(PlanNsiImport(db(), "PNSI_CARGO_ETSNG_GNG", data, &plan, &error)) << error.toStdString();
    ASSERT_EQ(plan.additions.size(), 1200);
    const qlonglong before = Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG");

    QList<int> seen;
    EXPECT_FALSE(ApplyNsiImport(db(), plan, &error, [&](int done, int total) {
        EXPECT_EQ(total, 1200);
        seen << done;
        return done < 1000; // the clerk presses "Отмена" after the second batch
    }));
    EXPECT_EQ(error, "Загрузка прервана.");
    EXPECT_EQ(seen, (QList<int>{0, 500, 1000}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG"), before);

    seen.clear();
    EXPECT_TRUE(ApplyNsiImport(db(), plan, &error, [&](int done, int) {
        seen << done;
        return true;
    })) << error.toStdString();
    EXPECT_EQ(seen, (QList<int>{0, 500, 1000, 1200}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_CARGO_ETSNG_GNG"), before + 1200);
    db()->Execute("DELETE FROM PNSI_CARGO_ETSNG_GNG WHERE ETSNG LIKE '8_____' AND GNG=ETSNG");
}

// A file the guess reads wrongly (capitals only, in KOI8-R) is shown first; the clerk picks the
// right encoding and the stations are stored as they read; cancelling the preview writes nothing.
TEST_F(CsvLoad, TheClerkSeesTheFileAndPicksItsEncodingBeforeAnythingIsWritten) {
    const QByteArray bytes = Koi8R("CODE;NAME_RUS\r\n900070;СМОЛЕНСК-СОРТИРОВОЧНЫЙ\r\n");
    ASSERT_EQ(GuessCsvEncoding(bytes), CsvEncoding::Windows1251);
    const QString path = WriteFile("koi8.csv", bytes);
    auto form = Stations(db());
    const qlonglong before = Count("SELECT COUNT(*) FROM PNSI_STA");

    QString shown;
    onExec = [&](QDialog& d) {
        shown = dynamic_cast<TCsvPreviewDialog&>(d).Preview->toPlainText();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(form->LoadFile(path));
    EXPECT_EQ(execs, 1);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(shown.startsWith("CODE;NAME_RUS\n900070;")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("СМОЛЕНСК")) << "the wrong guess shows as garbage";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PNSI_STA"), before);

    onExec = [&](QDialog& d) {
        auto& preview = dynamic_cast<TCsvPreviewDialog&>(d);
        preview.EncodingBox->setCurrentText("KOI8-R");
        shown = preview.Preview->toPlainText();
        return int(QDialog::Accepted);
    };
    answer = true;
    EXPECT_TRUE(form->LoadFile(path)) << messages.join('\n').toStdString();
    EXPECT_EQ(shown, "CODE;NAME_RUS\n900070;СМОЛЕНСК-СОРТИРОВОЧНЫЙ");
    EXPECT_EQ(Scalar("SELECT NAME_RUS FROM PNSI_STA WHERE CODE='900070'"), "СМОЛЕНСК-СОРТИРОВОЧНЫЙ");
    db()->Execute("DELETE FROM PNSI_STA WHERE CODE='900070'");
}

} // namespace
} // namespace qm
