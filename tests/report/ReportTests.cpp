// Printing a filled note into PDF and reading the words back with their boxes (pdftotext -bbox).
#include "BoxMeasure.h"
#include "ComposeBoxes.h"
#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "FormGeometry.h"
#include "NoteLoad.h"
#include "PdfWords.h"
#include "PrintItems.h"
#include "PrintNote.h"
#include "SampleNotes.h"
#include "TestDatabase.h"
#include "Upgrade.h"
#include "ViewDatasets.h"

#include <QDate>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

PrintChoice Choice(const QString& items, double right = 0, double down = 0) {
    PrintChoice choice;
    choice.items = QStringList{items};
    choice.shiftRightCm = right;
    choice.shiftDownCm = down;
    return choice;
}

class ReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DBStreamer* db = EmbeddedDb();
        ASSERT_TRUE(db && db->Connected());
        UpgradeDatabase(db); // the print items of the copy marks, as the program adds them at start
        InsertSampleNotes(db, 2, QDate(2024, 5, 20), 3);
        // A note with two layers: the main row and one further layer.
        hid_ =
            db->ExecuteScalar("SELECT n.HID FROM NAKL n WHERE n.PARENTID=0 AND "
                              "(SELECT COUNT(*) FROM NAKL l WHERE l.PARENTID=n.HID)=1 ORDER BY n.HID LIMIT 1")
                .toLongLong();
    }

    DBStreamer* db() { return EmbeddedDb(); }

    // The composed view row of the note, as printing composes it.
    QHash<QString, QString> Composed() {
        QHash<QString, QString> row;
        const NoteLoadResult loaded = LoadNoteForView(db(), hid_);
        EXPECT_EQ(loaded.status, NoteLoadResult::Done) << loaded.error.toStdString();
        EXPECT_TRUE(BuildViewDatasets(db(), loaded.prefix));
        ComposeContext context;
        context.streamer = db();
        context.prefix = loaded.prefix;
        EXPECT_TRUE(ComposeBoxes(context, QString()));
        DBAlias* view = db()->FindAlias(loaded.prefix + "nakl_view");
        view->First();
        for (int i = 0; i < view->FieldCount(); ++i)
            row.insert(view->Fields()[size_t(i)].name, view->FieldByIndex(i)->AsString());
        FreeNoteDatasets(db(), loaded.prefix);
        return row;
    }

    Pages Print(const PrintChoice& choice) {
        const QString pdf = dir_.filePath(QStringLiteral("note%1.pdf").arg(++printed_));
        QString error;
        EXPECT_TRUE(PrintNoteToPdf(db(), hid_, choice, pdf, &error)) << error.toStdString();
        return ReadWords(pdf);
    }

    static inline qlonglong hid_ = 0;
    QTemporaryDir dir_;
    int printed_ = 0;
};

TEST_F(ReportTest, PageShiftMovesEveryPage) {
    const Pages plain = Print(Choice("smgs0101,smgs0202"));
    const Pages shifted = Print(Choice("smgs0101,smgs0202", 1.5, -0.5));
    ASSERT_EQ(plain.size(), 2);
    ASSERT_EQ(shifted.size(), 2);
    // Every word that stays on the paper is found again exactly 15 mm right and 5 mm up.
    const QPointF expected(15 * kPointsPerMm, -5 * kPointsPerMm);
    for (int page = 0; page < 2; ++page) {
        int compared = 0;
        for (const Word& w : plain[page]) {
            if (w.box.left() < 1 || w.box.top() < 20 || w.box.right() > 540) continue; // cut at the edge
            bool found = false;
            for (const Word& s : shifted[page])
                if (s.text == w.text && qAbs(s.box.left() - w.box.left() - expected.x()) < 0.3 &&
                    qAbs(s.box.top() - w.box.top() - expected.y()) < 0.3)
                    found = true;
            EXPECT_TRUE(found) << page << ": " << w.text.toStdString();
            ++compared;
        }
        EXPECT_GT(compared, 5) << page;
    }
}

TEST_F(ReportTest, BoxPrintParametersApplyOnEverySheet) {
    const QHash<QString, QString> row = Composed();
    const QString first = row.value("G1_2").split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(first.isEmpty());
    const PrintChoice fronts = Choice("smgs0101,smgs0201,smgs0301,smgs0401,smgs0501,smgs0601");
    const Pages before = Print(fronts);
    db()->Execute(
        QStringLiteral("INSERT INTO NAKL_PRN_PARAM (NAKL, NAME, PARAMTP, FSIZE, `LEFT`, WIDTH, HEIGHT) "
                       "VALUES (%1, 'G1_2', 0, 10, 0.5, 100, 100)")
            .arg(hid_));
    const Pages after = Print(fronts);
    db()->Execute(QStringLiteral("DELETE FROM NAKL_PRN_PARAM WHERE NAKL=%1").arg(hid_));
    ASSERT_EQ(before.size(), 6);
    ASSERT_EQ(after.size(), 6);
    const QRectF frame = OnPage(FormGeometry::instance().part("G1_2")->rect);
    for (int page = 0; page < 6; ++page) {
        const Word* a = nullptr;
        const Word* b = nullptr;
        for (const Word& w : before[page])
            if (w.text == first && frame.contains(w.box.center())) a = &w;
        for (const Word& w : after[page])
            if (w.text == first && frame.adjusted(0, 0, 20, 0).contains(w.box.center())) b = &w;
        ASSERT_TRUE(a && b) << page;
        EXPECT_NEAR(b->box.left() - a->box.left(), 5 * PrintScale() * kPointsPerMm, 0.3) << page;
        EXPECT_NEAR(b->box.height() / a->box.height(), 10.0 / 8.0, 0.08) << page;
    }
}

TEST_F(ReportTest, CopyMarkPrintsOnlyWhenAsked) {
    const Pages plain = Print(Choice("smgs0101"));
    const Pages marked = Print(Choice("smgs0101,SMGS0101_DOP1,SMGS0101_DOP2"));
    EXPECT_FALSE(Contains(plain, 0, QStringLiteral("(дополнительный")));
    ASSERT_TRUE(Contains(marked, 0, QStringLiteral("(дополнительный")));
    const QRectF area = OnPage(FormGeometry::instance().copyMarkArea());
    EXPECT_TRUE(area.adjusted(-2, -2, 2, 2).contains(Find(marked[0], QStringLiteral("экземпляр)"))->box));
}

TEST(ReportLayout, CarriersLineTurnsInTheMarginAndBackBoxesPrintOnTheirBacks) {
    QTemporaryDir dir;
    Report report = Report::Smgs();
    ASSERT_TRUE(report.object("SMGS0101_G28") && report.object("SMGS0601_G22_1_0"));
    EXPECT_FALSE(report.object("SMGS0101_G64") || report.object("SMGS0101_G30") ||
                 report.object("SMGS0302_G64"));
    ASSERT_TRUE(report.object("SMGS0102_G64") && report.object("SMGS0302_G30") &&
                report.object("SMGS0602_G30"));
    report.hideAll("smgs07vag,smgs07kont,smgs07gruz,smgs07dop,smgs0201,smgs0301,smgs0401,smgs0402,smgs0501,"
                   "smgs0502,smgs0601,smgs0602,SMGS0101_DOP2,SMGS0102_BLANK,nothing");
    const QString pdf = dir.filePath("turned.pdf");
    QString error;
    ASSERT_TRUE(report.printPdf(
        pdf, {{{"G22_1_0", "Перевозчики"}, {"G64", "Сведения"}, {"G30", "Отметки"}}, {}}, &error))
        << error.toStdString();
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), 4);   // both sides of sheet 1, the backs of sheets 2 and 3
    const Word* turned = nullptr; // the form's own title of box 22 says "Перевозчики" too
    for (const Word& w : pages[0])
        if (w.text == "Перевозчики" && w.box.height() > 3 * w.box.width()) turned = &w;
    ASSERT_TRUE(turned);
    EXPECT_TRUE(
        OnPage(FormGeometry::instance().part("G22_1_0")->rect).adjusted(-2, -2, 2, 2).contains(turned->box));
    // The back of sheet 1 without its form picture (for paper with the form printed on it): the box text
    // alone.
    ASSERT_EQ(pages[1].size(), 1);
    EXPECT_EQ(pages[1][0].text, "Сведения");
    EXPECT_TRUE(Find(pages[3], "Отметки")); // back of sheet 3
    EXPECT_FALSE(Find(pages[0], "(дополнительный"));
}

// The statement marker is wider than column 7: it runs on over the empty columns 8 to 12 of its line;
// a line with something in column 8 keeps to column 7.
TEST(ReportLayout, StatementMarkerRunsOnOverTheEmptyWagonColumns) {
    QTemporaryDir dir;
    const QString marker = QStringLiteral("Смотри прилагаемую ведомость.");
    for (const bool columnEight : {false, true}) {
        SCOPED_TRACE(columnEight);
        Report report = Report::Smgs();
        report.hideAll(
            "smgs07vag,smgs07kont,smgs07gruz,smgs07dop,smgs0102,smgs0201,smgs0202,smgs0301,smgs0302,"
            "smgs0401,smgs0402,smgs0501,smgs0502,smgs0601,smgs0602");
        const QString pdf = dir.filePath(QStringLiteral("marker%1.pdf").arg(int(columnEight)));
        QString error;
        ASSERT_TRUE(report.printPdf(
            pdf, {{{"G7_1", marker}, {"G8_1", columnEight ? QStringLiteral("О") : QString()}}, {}}, &error))
            << error.toStdString();
        const Pages pages = ReadWords(pdf);
        ASSERT_FALSE(pages.isEmpty());
        const Word* first = Find(pages[0], QStringLiteral("Смотри"));
        const Word* last = Find(pages[0], QStringLiteral("ведомость."));
        ASSERT_TRUE(first);
        if (columnEight) {
            EXPECT_TRUE(!last || last->box.top() > first->box.bottom() - 1); // wrapped, not over column 8
            continue;
        }
        ASSERT_TRUE(last);
        EXPECT_NEAR(last->box.top(), first->box.top(), 0.5);
        const BoxPart* seven = FormGeometry::instance().part("G7_1");
        const QRectF line(seven->rect.topLeft(), QSizeF(FormGeometry::instance().runOn("G7_1").width, 18));
        EXPECT_TRUE(OnPage(line).adjusted(-2, -2, 2, 2).contains(last->box));
        EXPECT_GT(last->box.right(), OnPage(seven->rect).right());
    }
}

// A printer that cannot reach the outer 9 mm of its paper says so in its least margins: every page keeps
// out of them, the sheets and the landscape statements alike, by one scale.
TEST(ReportLayout, APrintersOwnReachIsKept) {
    QTemporaryDir dir;
    Report report = Report::Smgs();
    report.hideAll("smgs0102,smgs0201,smgs0202,smgs0301,smgs0302,smgs0401,smgs0402,smgs0501,smgs0502,"
                   "smgs0601,smgs0602,smgs07gruz,smgs07dop");
    const QString pdf = dir.filePath("reach.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        const QMarginsF reach(9, 9, 9, 9);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, reach,
                                         QPageLayout::Millimeter, reach));
        QString error;
        ASSERT_TRUE(report.print(writer, {{{"G29", "777001"}}, {}}, &error)) << error.toStdString();
    }
    const QVector<QMarginsF> margins = InkMarginsMm(pdf);
    ASSERT_EQ(margins.size(), 3); // the front of sheet 1, the wagon and the container statement
    for (const QMarginsF& m : margins)
        EXPECT_GE(qMin(qMin(m.left(), m.right()), qMin(m.top(), m.bottom())), 9.0 - InkPixelMm)
            << (&m - margins.data()) << ": " << m.left() << " " << m.top() << " " << m.right() << " "
            << m.bottom();
    EXPECT_LT(qMin(margins[0].left(), margins[0].right()), 9.6);
    EXPECT_LT(report.fitScale(9), report.fitScale(Report::SafeMarginMm));
}

TEST(ReportLayout, PrintParametersChangeTheBoxOnEverySide) {
    const QRectF designed = FormGeometry::instance().part("G4_2")->rect;
    Report report = Report::Smgs();
    // Rows that change nothing, and the additional-sheet flags, leave the report as it was.
    report.applyPrintParameters({{"NAME", "G4_2"}, {"FSIZE", "8"}, {"WIDTH", "100"}, {"HEIGHT", "100"}});
    report.applyPrintParameters({{"NAME", "DOP_G4"}, {"PARAMTP", "1"}, {"FSIZE", "12"}});
    EXPECT_EQ(report.object("SMGS0301_G4_2")->rect, designed);
    EXPECT_EQ(report.object("SMGS0301_G4_2")->font.pointSize(), 8);

    report.applyPrintParameters({{"NAME", "G4_2"},
                                 {"FSIZE", "0"},
                                 {"FITALIC", "1"},
                                 {"TOP", "-1"},
                                 {"WIDTH", "50"},
                                 {"HEIGHT", "5"}});
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const ReportObject* o = report.object(QStringLiteral("SMGS0%1").arg(sheet) + "01_G4_2");
        ASSERT_TRUE(o) << sheet;
        EXPECT_EQ(o->font.pointSize(), 8);
        EXPECT_TRUE(o->font.italic());
        EXPECT_FALSE(o->font.bold());
        EXPECT_NEAR(o->rect.top(), designed.top() - 56.7, 0.01); // one centimetre up
        EXPECT_EQ(o->rect.left(), designed.left());
        EXPECT_EQ(o->rect.width(), int(designed.width() / 2));
        EXPECT_EQ(o->rect.height(), int(designed.height() / 10)); // raised to 10 %
    }
    EXPECT_EQ(report.object("SMGS0101_G1_2")->rect, FormGeometry::instance().part("G1_2")->rect);
}

TEST(ReportLayout, StatementRowsRunOverSheetsWithTheNumberOnEach) {
    QTemporaryDir dir;
    Report report = Report::Smgs();
    for (const ReportPage& page : report.pages())
        if (page.name != "smgs07vag" && page.name != "smgs07dop") report.hide(page.name);
    ReportData data;
    ReportRows wagons;
    for (int i = 1; i <= 60; ++i)
        wagons.push_back({{"G29", "777001"},
                          {"PRIORITY", QString::number(i)},
                          {"NWAG_VED", QStringLiteral("W%1").arg(50000000 + i)},
                          {"PRIM", i == 7 ? QStringLiteral("очень длинная отметка перевозчика о вагоне, "
                                                           "которая займёт несколько строк в своей графе")
                                          : QString()},
                          {"G17s", "600"},
                          {"G18s", "1234,5"}});
    data.datasets.insert("frxDatasetVag", wagons);
    // A text of the additional sheet longer than a sheet.
    QStringList sheetLines;
    for (int i = 1; i <= 150; ++i)
        sheetLines << QStringLiteral("Продолжение%1").arg(i);
    data.datasets.insert("frxDatasetDop",
                         {{{"G29", "777001"}, {"DOPNAME", "Графа 4"}, {"DOPTEXT", sheetLines.join('\n')}}});
    const QString pdf = dir.filePath("statements.pdf");
    QString error;
    ASSERT_TRUE(report.printPdf(pdf, data, &error)) << error.toStdString();
    const Pages pages = ReadWords(pdf);
    int wagonSheets = 0;
    while (wagonSheets < pages.size() && Find(pages[wagonSheets], "Ведомость"))
        ++wagonSheets;
    ASSERT_GE(wagonSheets, 2); // the wagons run over at least two sheets
    QStringList printed;
    for (int i = 0; i < wagonSheets; ++i) {
        EXPECT_TRUE(Find(pages[i], "777001")) << i;
        for (const Word& w : pages[i])
            if (w.text.startsWith("W5")) printed << w.text;
    }
    EXPECT_EQ(printed.size(), 60);
    EXPECT_EQ(printed.first(), "W50000001");
    EXPECT_EQ(printed.last(), "W50000060");
    EXPECT_TRUE(Find(pages[wagonSheets - 1], "Итого:"));
    EXPECT_TRUE(Find(pages[wagonSheets - 1], "1234,5"));
    EXPECT_TRUE(Find(pages[wagonSheets - 1], "W50000060")); // the totals never stand alone
    EXPECT_FALSE(Find(pages[0], "Итого:"));
    // The long mark of wagon 7 wraps within its cell.
    EXPECT_TRUE(Find(pages[0], "графе"));
    // The additional sheet runs over sheets in whole lines, each under the header with the number.
    ASSERT_GE(pages.size() - wagonSheets, 2);
    QStringList lines;
    for (int i = wagonSheets; i < pages.size(); ++i) {
        EXPECT_TRUE(Find(pages[i], "Дополнительный") && Find(pages[i], "777001")) << i;
        for (const Word& w : pages[i])
            if (w.text.startsWith("Продолжение")) lines << w.text;
    }
    EXPECT_EQ(lines, sheetLines);
}

// Printed without the editor, the wagon and container statements list the note's own items.
TEST_F(ReportTest, StatementsPrintTheNotesWagonsAndContainers) {
    PrintChoice choice;
    choice.items = QStringList{QStringLiteral("smgs07vag"), QStringLiteral("smgs07kont")};
    const Pages pages = Print(choice);
    ASSERT_EQ(pages.size(), 2);
    const QString note = QString::number(hid_);
    for (const auto& [page, sql] : {std::pair{0, "SELECT NWAG FROM NAKL_VAG WHERE PARENTID=0 AND NAKL="},
                                    {1, "SELECT NKON FROM NAKL_KONT WHERE PARENTID=0 AND NAKL="}}) {
        DBAlias* items = db()->OpenQuery(QString::fromLatin1(sql) + note, QStringLiteral("printed_items"));
        ASSERT_TRUE(items);
        ASSERT_GT(items->RecordCount(), 0);
        for (items->First(); !items->Eof(); items->Next()) {
            const QString number = items->FieldByIndex(0)->AsString();
            bool found = false;
            for (const Word& w : pages[page])
                found = found || w.text.contains(number);
            EXPECT_TRUE(found) << page << " " << number.toStdString();
        }
        db()->FreeAlias(items);
    }
    // Masses and capacities print as the boxes show them, without the zeros of their columns.
    for (const auto& page : pages)
        for (const Word& w : page)
            EXPECT_FALSE(w.text.endsWith(".000")) << w.text.toStdString();
}

TEST_F(ReportTest, TemplateMarksChooseWhatPrints) {
    const QHash<QString, QString> row = Composed();
    const QString sender = row.value("G1_1");
    ASSERT_FALSE(sender.isEmpty());
    PrintTree tree;
    QString error;
    ASSERT_TRUE(tree.load(db(), "smgs", &error)) << error.toStdString();
    ASSERT_FALSE(tree.roots().isEmpty());
    // The dialog's first marks less sheets 2 to 6, with the copy mark of sheet 1 and without box 1 of
    // its front.
    const QString statements = "smgs07vag,smgs07kont,smgs07gruz,smgs07dop";
    tree.markInitially(statements, "SMGS0101_DOP1,SMGS0101_DOP2");
    QStringList items;
    for (const PrintItem& item : tree.items()) {
        const bool otherSheet = QRegularExpression("SMGS0[2-6]0", QRegularExpression::CaseInsensitiveOption)
                                    .match(item.fields)
                                    .hasMatch();
        const bool box1 = item.fields.startsWith("SMGS0101_G1_1") ||
                          item.fields.startsWith("SMGS0101_G4_1"); // boxes 1 and 4
        const bool mark = item.fields.contains("SMGS0101_DOP");
        if ((item.print && !otherSheet && !box1) || mark) items << item.fields;
    }
    db()->Execute(QStringLiteral("INSERT INTO NSI_PRINT_TEMPLATES (NAME, ITEMS) VALUES ('Копия листа 1', %1)")
                      .arg(db()->Quote(items.join(','))));
    QString loaded;
    ASSERT_TRUE(LoadPrintTemplate(db(), "Копия листа 1", &loaded, &error)) << error.toStdString();
    PrintChoice choice;
    choice.useTemplate = true;
    choice.templateItems = loaded;
    const Pages pages = Print(choice);
    db()->Execute("DELETE FROM NSI_PRINT_TEMPLATES WHERE NAME='Копия листа 1'");
    ASSERT_EQ(pages.size(), 2); // both sides of sheet 1
    EXPECT_TRUE(Contains(pages, 0, "(дополнительный"));
    // A word of the sender that no box but 1 and 4 (both left out) holds.
    QString senderWord;
    for (const QString& w : sender.split(' ')) {
        bool elsewhere = false;
        for (auto it = row.begin(); it != row.end() && !elsewhere; ++it)
            elsewhere = it.key() != "G1_1" && it.key() != "G4_1" && it.value().contains(w);
        if (!elsewhere && w.size() > senderWord.size()) senderWord = w;
    }
    ASSERT_FALSE(senderWord.isEmpty());
    EXPECT_FALSE(Contains(pages, 0, senderWord)) << senderWord.toStdString();
    EXPECT_TRUE(Contains(pages, 0, row.value("G29").split(' ').first()));

    EXPECT_FALSE(LoadPrintTemplate(db(), "Нет такого", &loaded, &error));
    EXPECT_EQ(error, QStringLiteral("Шаблон печати \"Нет такого\" не найден."));
}

TEST_F(ReportTest, MissingNoteOrDatabaseIsToldAndWritesNothing) {
    const QString pdf = dir_.filePath("missing.pdf");
    QString error;
    EXPECT_FALSE(PrintNoteToPdf(db(), 987654321, {}, pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    qlonglong key = 0;
    EXPECT_FALSE(FindNoteByNumber(db(), "no ' such", &key, &error));
    EXPECT_EQ(error, QStringLiteral("Документ с номером no ' such не найден."));

    // The command-line program on a database that is not there.
    QProcess tool;
    tool.start(qEnvironmentVariable("QM_BIN_DIR") + "/quillmark-print",
               {"--db", dir_.filePath("nowhere"), "--hid", "1", "--pdf", pdf});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains("База данных не найдена"));
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// The command-line program end to end, on a database folder of its own filled by quillmark-samples:
// the attachments a note needs print without being named, marks and failures are told.
TEST(PrintCommand, PrintsANoteAndTellsWhatFails) {
    QTemporaryDir dir;
    const QString bin = qEnvironmentVariable("QM_BIN_DIR");
    const QString folder = dir.filePath("db");
    QProcess samples;
    samples.start(bin + "/quillmark-samples", {folder, "filled"});
    ASSERT_TRUE(samples.waitForFinished(300000));
    ASSERT_EQ(samples.exitCode(), 0) << samples.readAllStandardError().toStdString();

    auto run = [&](const QStringList& args, QString* errors) {
        QProcess tool;
        tool.start(bin + "/quillmark-print", QStringList{"--db", folder} + args);
        EXPECT_TRUE(tool.waitForFinished(120000));
        *errors = QString::fromUtf8(tool.readAllStandardError());
        return tool.exitCode();
    };
    QString errors;
    const QString pdf = dir.filePath("note.pdf");
    // The samples' database is at the first version; the tool runs the program's upgrade at start
    // (the container table gets its cargo statement column).
    auto upgraded = [&] {
        QFile table(folder + "/data/gr/NAKL_KONT.frm");
        return table.open(QIODevice::ReadOnly) && table.readAll().contains("VED_CARGO");
    };
    ASSERT_FALSE(upgraded());
    const struct {
        QStringList args;
        int pages;
        const char* word; // on the last page
    } printed[] = {
        {{"--note", "40417", "--shift-x", "0,5"}, 13, "Дополнительный"}, // sheets, additional sheet
        {{"--note", "40418"}, 12 + 1 + 1 + 2, "Итого:"},                 // sheets, statements, cargo list
        {{"--note", "40418", "--items", "smgs07vag, smgs07kont"}, 2, "TGHU8812340"}, // marks by hand
        {{"--note", "40417", "--items", "smgs0101,SMGS0101_DOP1,SMGS0101_DOP2"}, 1, "экземпляр)"},
    };
    for (const auto& p : printed) {
        ASSERT_EQ(run(p.args + QStringList{"--pdf", pdf}, &errors), 0) << errors.toStdString();
        const Pages pages = ReadWords(pdf);
        ASSERT_EQ(pages.size(), p.pages) << p.args.join(' ').toStdString();
        EXPECT_TRUE(Find(pages.last(), p.word)) << p.args.join(' ').toStdString();
    }
    EXPECT_TRUE(upgraded());

    const QString none = dir.filePath("none.pdf");
    const struct {
        QStringList args;
        int status;
        QString message;
    } failed[] = {
        {{"--hid", "99999", "--pdf", none}, 1, "Документ был удален"},
        {{"--note", "нет такого", "--pdf", none}, 1, "Документ с номером нет такого не найден."},
        {{"--note", "40417", "--template", "Нет такого", "--pdf", none},
         1,
         "Шаблон печати \"Нет такого\" не найден."},
        {{"--note", "40417", "--shift-x", "abc", "--pdf", none}, 2, "not a number of centimetres: abc"},
        {{"--note", "40417", "--pdf", dir.filePath("no/such/x.pdf")},
         1,
         "папка " + dir.filePath("no/such") + " не существует."},
        {{"--note", "40417"}, 2, "give --pdf FILE"},
        {{"--note", "40417", "--items", "smgs0909", "--pdf", none},
         1,
         "Не выбрано ни одной страницы для печати."},
    };
    for (const auto& f : failed) {
        EXPECT_EQ(run(f.args, &errors), f.status) << f.message.toStdString();
        EXPECT_TRUE(errors.contains(f.message)) << errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
} // namespace qm::test
