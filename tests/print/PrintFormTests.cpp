// The print dialog over a composed sample note: the marks of the tree and the presses that change
// them, templates, the page shift, the preview's PDF, the report file, and printing from the list.
#include "AppSettings.h"
#include "DBAlias.h"
#include "DBStreamer.h"
#include "FilledNotes.h"
#include "NoteLoad.h"
#include "PrintNote.h"
#include "PrintNoteCommand.h"
#include "PrintPdf.h"
#include "Report.h"
#include "SampleNotes.h"
#include "TMDLang.h"
#include "TSmgsPrintForm.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "Upgrade.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace qm::test {
namespace {

const QStringList kDatasets = {"nakl_doplist", "nakl_vedgruz", "nakl_vedkont", "nakl_vedvag", "nakl_view"};

class PrintFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DBStreamer* db = EmbeddedDb();
        ASSERT_TRUE(db && db->Connected());
        UpgradeDatabase(db); // the copy-mark items come with the upgrade
        InsertSampleNotes(db, 2, QDate(2024, 5, 20), 3);
        hid_ = db->ExecuteScalar("SELECT MIN(HID) FROM NAKL WHERE PARENTID=0").toLongLong();
    }
    void SetUp() override {
        TestPrompts::Get().Clear();
        settings_ = AppSettings();
        SetHeldSettings(&settings_);
        db()->Execute("DELETE FROM NSI_PRINT_TEMPLATES");
    }
    void TearDown() override {
        forms_.clear();
        if (!prefix_.isEmpty()) FreeNoteDatasets(db(), prefix_);
        SetHeldSettings(nullptr);
    }
    static DBStreamer* db() { return EmbeddedDb(); }
    static QString Reports() { return qEnvironmentVariable("QM_BIN_DIR") + "/Reports"; }

    // The dialog on the sample note, loaded and composed as the list's print command does.
    TSmgsPrintForm& Open() {
        if (prefix_.isEmpty()) {
            const NoteLoadResult loaded = LoadNoteForView(db(), hid_);
            EXPECT_EQ(loaded.status, NoteLoadResult::Done) << loaded.error.toStdString();
            prefix_ = loaded.prefix;
            QString error;
            EXPECT_TRUE(ComposeForPrint(db(), prefix_, &composed_, &error)) << error.toStdString();
        }
        forms_.push_back(std::make_unique<TSmgsPrintForm>(nullptr, CopyMarkObjects(), composed_.excludedPages,
                                                          "smgs", kDatasets, prefix_, db()));
        forms_.back()->ReportFolder = Reports();
        return *forms_.back();
    }
    static QTreeWidgetItem* Item(TSmgsPrintForm& form, const QString& fields) {
        QTreeWidgetItem* found = nullptr;
        const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            if (!found && TSmgsPrintForm::Fields(node) == fields) found = node;
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        for (int i = 0; i < form.Tree()->topLevelItemCount(); ++i)
            walk(form.Tree()->topLevelItem(i));
        EXPECT_TRUE(found) << fields.toStdString();
        return found;
    }
    // Leaves only the first sheet marked (both sides, with everything on them).
    static void OnlySheetOne(TSmgsPrintForm& form) {
        QTreeWidget* tree = form.Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            const int wanted = TSmgsPrintForm::Fields(top) == "smgs0101,smgs0102" ? 1 : 0;
            if (TSmgsPrintForm::Image(top) != wanted) form.Toggle(top);
        }
    }
    QString PdfPath() { return dir_.filePath(QStringLiteral("note%1.pdf").arg(++written_)); }
    // "Сохранить в PDF" of the dialog into a new file; its pages' words.
    QVector<QStringList> SavePdf(TSmgsPrintForm& form) {
        const QString pdf = PdfPath();
        TestPrompts::Get().fileToSave = pdf;
        form.SavePdfClick();
        EXPECT_TRUE(QFileInfo::exists(pdf)) << TestPrompts::Get().warnings.join("; ").toStdString();
        return PdfPages(pdf);
    }

    static inline qlonglong hid_ = 0;
    AppSettings settings_;
    QString prefix_;
    ComposedForPrint composed_;
    std::vector<std::unique_ptr<TSmgsPrintForm>> forms_;
    QTemporaryDir dir_;
    int written_ = 0;
};

TEST(PrintShift, ReadsNumbersAsPeopleTypeThem) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},     {"00.00", 0}, {"1,5", 1.5}, {"1.5", 1.5}, {"-0.25", -0.25}, {"+2", 2},
                 {"2 см", 0}, {"2abc", 0},  {"1.5.7", 0}, {"-", 0},     {"abc", 0},       {",5", 0.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TSmgsPrintForm::ParseShift(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(PrintFormTest, CopyMarksAndPagesNotNeededStartUnmarked) {
    TSmgsPrintForm& form = Open();
    ASSERT_GT(form.Tree()->topLevelItemCount(), 6);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(form, "SMGS0101_DOP1,SMGS0101_DOP2")), 0);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(form, "SMGS0601_DOP1,SMGS0601_DOP2")), 0);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(form, "smgs0101,smgs0102")), 1);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(form, "SMGS0101_G29")), 1);
    for (const char* page : {"smgs07vag", "smgs07kont", "smgs07gruz", "smgs07dop"})
        EXPECT_EQ(TSmgsPrintForm::Image(Item(form, page)),
                  composed_.excludedPages.split(',').contains(page) ? 0 : 1)
            << page;
    EXPECT_TRUE(Item(form, "smgs0101,smgs0102")->isExpanded());
}

TEST_F(PrintFormTest, PressOnTheExpanderDoesNotToggleAPressOnThePictureDoes) {
    TSmgsPrintForm& form = Open();
    form.show();
    QTreeWidget* tree = form.Tree();
    QTreeWidgetItem* sheet = tree->topLevelItem(0);
    QTreeWidgetItem* front = sheet->child(0);
    QTreeWidgetItem* box = Item(form, "SMGS0101_G29");
    ASSERT_TRUE(sheet->isExpanded() && front->isExpanded());
    const QString before = form.MarkedItems();
    const QRect row = tree->visualItemRect(sheet);
    const QPoint expander(row.left() - tree->indentation() / 2, row.center().y());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, expander);
    EXPECT_FALSE(sheet->isExpanded());
    EXPECT_EQ(form.MarkedItems(), before);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, expander);
    EXPECT_TRUE(sheet->isExpanded());
    EXPECT_EQ(form.MarkedItems(), before);

    // A press on the caption leaves the marks; one on the picture turns the item and all below it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
    EXPECT_EQ(form.MarkedItems(), before);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, form.ImageRect(sheet).center());
    EXPECT_EQ(TSmgsPrintForm::Image(sheet), 0);
    EXPECT_EQ(TSmgsPrintForm::Image(front), 0);
    EXPECT_EQ(TSmgsPrintForm::Image(box), 0);
    EXPECT_EQ(TSmgsPrintForm::Image(tree->topLevelItem(1)), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, form.ImageRect(sheet).center());
    EXPECT_EQ(TSmgsPrintForm::Image(box), 1);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(form, "SMGS0101_DOP1,SMGS0101_DOP2")), 1)
        << "the grandchildren follow";
}

TEST_F(PrintFormTest, TemplateSavedReplacedAndChosenAgainGivesTheSameMarks) {
    TSmgsPrintForm& form = Open();
    auto* combo = form.findChild<QComboBox*>("ComboBox1");
    OnlySheetOne(form);
    combo->setEditText("Первый лист");
    form.SaveTemplateClick();
    EXPECT_EQ(TestPrompts::Get().questions, QStringList{"Сохранить шаблон \"Первый лист\"?"});
    EXPECT_EQ(
        db()->ExecuteScalar("SELECT ITEMS FROM NSI_PRINT_TEMPLATES WHERE NAME='Первый лист'").toString(),
        form.MarkedItems());

    // Saved again under the same name with other marks: the one row takes the new marks.
    form.Toggle(Item(form, "SMGS0101_DOP1,SMGS0101_DOP2"));
    form.Toggle(Item(form, "smgs07vag")); // marked by hand, though the note needs no wagon statement
    const QString marks = form.MarkedItems();
    form.SaveTemplateClick();
    EXPECT_EQ(db()->ExecuteScalar("SELECT COUNT(*) FROM NSI_PRINT_TEMPLATES").toInt(), 1);
    EXPECT_EQ(combo->count(), 1);

    // Chosen again in a new dialog: exactly its marks, except the pages the note does not need.
    TSmgsPrintForm& again = Open();
    auto* combo2 = again.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(combo2->count(), 1);
    again.ComboBox1Change(0);
    QString expected = marks;
    if (composed_.excludedPages.split(',').contains("smgs07vag")) expected.replace(",smgs07vag", "");
    EXPECT_EQ(again.MarkedItems(), expected);
    EXPECT_EQ(TSmgsPrintForm::Image(Item(again, "SMGS0101_DOP1,SMGS0101_DOP2")), 1);

    // Its name typed and Enter pressed chooses it too, and does not start the print.
    again.show();
    again.ApplyTemplate(QString());
    combo2->setFocus();
    combo2->setEditText("Первый лист");
    QTest::keyClick(combo2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(again.MarkedItems(), expected);
    EXPECT_EQ(TestPrompts::Get().execs, 0);

    // Answered No, or without a name: nothing is written.
    TestPrompts::Get().answer = false;
    combo2->setEditText("Другой");
    again.SaveTemplateClick();
    combo2->setEditText("  ");
    again.SaveTemplateClick();
    again.DeleteTemplateClick();
    EXPECT_EQ(db()->ExecuteScalar("SELECT COUNT(*) FROM NSI_PRINT_TEMPLATES").toInt(), 1);
    EXPECT_EQ(TestPrompts::Get().warnings, (QStringList{"Сохранение невозможно. | Введите имя шаблона!",
                                                        "Удаление невозможно. | Выберите шаблон!"}));
}

TEST_F(PrintFormTest, DeletingATemplateSelectsTheOneNowInItsPlaceOrTheOneBefore) {
    for (const char* name : {"А", "Б", "В"})
        db()->Execute(
            QStringLiteral("INSERT INTO NSI_PRINT_TEMPLATES (NAME, ITEMS) VALUES ('%1', 'smgs0101')")
                .arg(QString::fromUtf8(name)));
    TSmgsPrintForm& form = Open();
    auto* combo = form.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(combo->count(), 3);
    const QString marks = form.MarkedItems();
    const struct {
        const char* deleted;
        const char* selected;
        int left;
    } steps[] = {{"В", "Б", 2}, {"А", "Б", 1}, {"Б", "", 0}};
    for (const auto& s : steps) {
        combo->setEditText(QString::fromUtf8(s.deleted));
        form.DeleteTemplateClick();
        EXPECT_EQ(combo->count(), s.left) << s.deleted;
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(s.selected)) << s.deleted;
        EXPECT_EQ(db()->ExecuteScalar("SELECT COUNT(*) FROM NSI_PRINT_TEMPLATES").toInt(), s.left);
    }
    EXPECT_EQ(TestPrompts::Get().questions.first(), "Удалить шаблон \"В\"?");
    EXPECT_EQ(form.MarkedItems(), marks) << "the tree keeps its marks";
}

TEST_F(PrintFormTest, AnUnmarkedItemHidesItsObjectsUnderAMarkedParent) {
    const struct {
        const char* fields; // a child (a side) or a grandchild (a box) of sheet 1
        int pages;
        bool numberOnFront;
    } cases[] = {{"", 2, true}, {"smgs0102", 1, true}, {"SMGS0101_G29", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        TSmgsPrintForm& form = Open();
        OnlySheetOne(form);
        if (*c.fields) form.Toggle(Item(form, c.fields));
        const QVector<QStringList> pages = SavePdf(form);
        ASSERT_EQ(pages.size(), c.pages);
        Report report;
        ReportData data;
        QString error;
        ASSERT_TRUE(form.PrepareReport(&report, &data, &error));
        const QString number = data.view.value("G29").split(' ', Qt::SkipEmptyParts).value(0);
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(pages[0].contains(number), c.numberOnFront);
    }
}

TEST_F(PrintFormTest, OkShowsThePreviewWhoseSavedPdfCarriesTheCopyMarkOnlyWhenMarked) {
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        TestPrompts::Get().Clear();
        TSmgsPrintForm& form = Open();
        OnlySheetOne(form);
        if (marked) form.Toggle(Item(form, "SMGS0101_DOP1,SMGS0101_DOP2"));
        const QString pdf = PdfPath();
        TestPrompts::Get().fileToSave = pdf;
        bool previewed = false;
        TestPrompts::Get().onExec = [&](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!preview) return int(QDialog::Rejected);
            previewed = true;
            if (QAction* save = preview->findChild<QAction*>("SavePdfAction")) save->trigger();
            return int(QDialog::Rejected);
        };
        form.BitBtn3Click();
        EXPECT_TRUE(previewed);
        EXPECT_TRUE(TestPrompts::Get().warnings.isEmpty())
            << TestPrompts::Get().warnings.join("; ").toStdString();
        const QVector<QStringList> pages = PdfPages(pdf);
        ASSERT_EQ(pages.size(), 2);
        EXPECT_EQ(pages[0].contains("(дополнительный"), marked);
        EXPECT_FALSE(pages[1].contains("(дополнительный"));
    }
}

TEST_F(PrintFormTest, PageShiftIsKeptAndShownAgain) {
    TSmgsPrintForm& form = Open();
    form.findChild<QLineEdit*>("Edit1")->setText("1,5");
    form.findChild<QLineEdit*>("Edit2")->setText("-0.5");
    form.BitBtn3Click(); // the preview is closed at once
    EXPECT_EQ(TestPrompts::Get().execs, 1);
    EXPECT_DOUBLE_EQ(settings_.shiftX, 1.5);
    EXPECT_DOUBLE_EQ(settings_.shiftY, -0.5);
    Report report;
    ReportData data;
    QString error;
    ASSERT_TRUE(form.PrepareReport(&report, &data, &error));
    EXPECT_DOUBLE_EQ(report.page("smgs0101")->marginsMm.left(), Report::DesignMarginMm + 15);
    EXPECT_DOUBLE_EQ(report.page("smgs0101")->marginsMm.top(), Report::DesignMarginMm - 5);

    TSmgsPrintForm& again = Open();
    EXPECT_EQ(again.findChild<QLineEdit*>("Edit1")->text(), "1.5");
    EXPECT_EQ(again.findChild<QLineEdit*>("Edit2")->text(), "-0.5");
}

// A shift that is not a number is refused at "Ок" and at "Сохранить в PDF": told, nothing shown,
// written or kept.
TEST_F(PrintFormTest, APageShiftThatIsNotANumberIsRefused) {
    TSmgsPrintForm& form = Open();
    for (const char* typed : {"1,5,0", "2 см", "-"}) {
        SCOPED_TRACE(typed);
        TestPrompts::Get().Clear();
        form.findChild<QLineEdit*>("Edit1")->setText(QString::fromUtf8(typed));
        form.BitBtn3Click();
        form.SavePdfClick();
        EXPECT_EQ(TestPrompts::Get().execs, 0);
        EXPECT_EQ(TestPrompts::Get().warnings.size(), 2);
        EXPECT_DOUBLE_EQ(settings_.shiftX, 0);
    }
    TestPrompts::Get().Clear();
}

TEST_F(PrintFormTest, AMissingOrUnreadableReportFileIsToldAndNothingIsShownOrWritten) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("folder/smgs.qmr");
    QFile other(folder.filePath("other/smgs.qmr"));
    QDir(folder.path()).mkpath("other");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("page\tsmgs0101\t210x297 mm\n");
    other.close();
    const struct {
        const char* reports;
        const char* said;
    } cases[] = {{"none", "Не найден файл отчёта:"},
                 {"folder", "Не удалось прочитать файл отчёта:"},
                 {"other", "Файл отчёта повреждён: в нём нет страницы smgs0102"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports);
        TestPrompts::Get().Clear();
        TSmgsPrintForm& form = Open();
        form.ReportFolder = folder.filePath(c.reports);
        form.BitBtn3Click();
        const QString pdf = PdfPath();
        TestPrompts::Get().fileToSave = pdf;
        form.SavePdfClick();
        EXPECT_EQ(TestPrompts::Get().execs, 0);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        ASSERT_EQ(TestPrompts::Get().warnings.size(), 2);
        EXPECT_TRUE(
            TestPrompts::Get().warnings[0].startsWith("Печать невозможна. | " + QString::fromUtf8(c.said)))
            << TestPrompts::Get().warnings[0].toStdString();
        EXPECT_TRUE(TestPrompts::Get().warnings[0].contains(form.ReportFilePath()));
        EXPECT_TRUE(TestPrompts::Get().warnings[1].startsWith("Сохранение в PDF невозможно. | "));
    }
}

TEST_F(PrintFormTest, PrintingFromTheListComposesTheNoteAndFreesItAfterwards) {
    QVector<QStringList> pages;
    QString excluded;
    TestPrompts::Get().onExec = [&](QDialog& dialog) {
        auto* form = qobject_cast<TSmgsPrintForm*>(&dialog);
        if (!form) return int(QDialog::Rejected);
        form->ReportFolder = Reports();
        OnlySheetOne(*form);
        pages = SavePdf(*form);
        return int(QDialog::Rejected);
    };
    PrintNoteCommand(nullptr, db(), hid_);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("СМГС") || pages[0].size() > 50);
    for (const QString& name : db()->AliasNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("view%1_").arg(hid_))) << name.toStdString();

    // A note deleted meanwhile is told, and no dialog opens.
    TestPrompts::Get().Clear();
    PrintNoteCommand(nullptr, db(), 999999);
    EXPECT_EQ(TestPrompts::Get().execs, 0);
    ASSERT_EQ(TestPrompts::Get().warnings.size(), 1);
    EXPECT_TRUE(TestPrompts::Get().warnings[0].startsWith("Печать документа невозможна. | "));
}

// What the print cannot put on the form is asked in the interface language before printing: the fixed
// texts looked up, the numbers put in after.
TEST_F(PrintFormTest, WhatDoesNotFitIsToldInTheInterfaceLanguage) {
    qlonglong hid =
        db()->ExecuteScalar("SELECT HID FROM NAKL WHERE SMGS='40417' AND PARENTID=0").toLongLong();
    if (!hid) hid = InsertFilledNote(db(), "40417");
    QWidget window;
    ASSERT_TRUE(TMDLang::Load(qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng"));
    auto* lang = new TMDLang(&window);
    lang->Apply();
    TestPrompts::Get().choice = 2; // "Отмена": nothing is written
    TestPrompts::Get().onExec = [](QDialog& dialog) {
        if (auto* print = qobject_cast<TSmgsPrintForm*>(&dialog)) {
            print->ReportFolder = Reports();
            print->SavePdfClick();
        }
        return int(QDialog::Rejected);
    };
    PrintNoteCommand(nullptr, db(), hid);
    lang->Withdraw();
    TMDLang::Reset();
    const QStringList choices = TestPrompts::Get().choices;
    const QStringList warnings = TestPrompts::Get().warnings;
    TestPrompts::Get().Clear();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_TRUE(choices[0].startsWith("Not everything will fit on the form | Box 1 does not hold its text: "
                                      "lines not printed: 5.\n"))
        << choices[0].toStdString();
    EXPECT_FALSE(choices[0].contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))))
        << choices[0].toStdString();
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// Every text the dialog shows, and every message it and the list's print command give, has its
// English line.
TEST_F(PrintFormTest, EnglishTranslationCoversTheDialogsTexts) {
    QFile file(qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split('\n');
    QSet<QString> listed;
    for (int i = 0; i + 1 < lines.size(); i += 2)
        listed.insert(lines[i].remove('\r'));
    TSmgsPrintForm& form = Open();
    QStringList texts = TMDLang::CollectTexts(&form);
    texts << "Печать"
          << "Введите имя шаблона!"
          << "Выберите шаблон!"
          << "Сохранение невозможно."
          << "Удаление невозможно."
          << "Сохранение."
          << "Удаление."
          << "Сохранить шаблон"
          << "Удалить шаблон"
          << "Печать невозможна."
          << "Печать документа"
          << "Печать документа невозможна."
          << "Предварительный просмотр"
          << "Сохранить в PDF"
          << "Сохранение в PDF невозможно."
          << "Не найден файл отчёта:"
          << "Не удалось прочитать файл отчёта:"
          << "это папка."
          << "Файл отчёта повреждён: в нём нет страницы"
          << "Нет данных документа для печати."
          << "Не удалось подготовить документ к печати."
          << "Не удалось составить графы документа."
          << "Не всё поместилось на бланке"
          << "Не выбрано ни одной страницы для печати."
          << "Не всё поместится на бланке"
          << "Напечатать эти графы как есть, уменьшить их шрифт так, чтобы текст поместился, или "
             "отменить печать?"
          << "Печатать как есть"
          << "Уменьшить шрифт"
          << "Отмена"
          << "Оставить уменьшенный шрифт этих граф в параметрах печати документа?"
          << "Параметры печати."
          << "Параметры печати граф сохранить не удалось."
          << "Графа %1 не вмещает свой текст и при самом мелком шрифте: не напечатано строк: %2."
          << "Не удалось начать печать.";
    QStringList missing;
    for (const QString& t : texts)
        if (t.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))) && !listed.contains(t) &&
            !missing.contains(t))
            missing << t;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

} // namespace
} // namespace qm::test
