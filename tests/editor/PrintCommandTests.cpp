// The editor's print command: the statements composed again, the attachment pages not shown left
// out of the print, what does not fit on the form told once, then the print dialog.
#include "BoxMeasure.h"
#include "DBAlias.h"
#include "DBField.h"
#include "EditorFixture.h"
#include "FormGeometry.h"
#include "PrintPdf.h"
#include "TBoxView.h"
#include "TSmgsEditForm.h"
#include "TSmgsPrintForm.h"

#include <QFile>
#include <QLabel>

#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

namespace qm::test {
namespace {

class PrintCommandTest : public EditorTest {
protected:
    void Note(int cargoes, int carriers) {
        SavedNote(QStringLiteral("prn100_"), {QStringLiteral("RUS")}, {{"SMGS", QStringLiteral("445566")}});
        for (int i = 1; i <= cargoes; ++i)
            Append(alias("nakl_gruz"), {{"HID", -100 - i},
                                        {"PARENTID", 0},
                                        {"NAKL", 100},
                                        {"GNGN", QStringLiteral("Груз %1").arg(i)},
                                        {"PLACES", 1},
                                        {"MBRT", 10}});
        for (int i = 1; i <= carriers; ++i)
            Append(alias("nakl_perevoz"), {{"HID", -200 - i},
                                           {"PARENTID", 0},
                                           {"NAKL", 100},
                                           {"PEREVOZS", QStringLiteral("Перевозчик%1").arg(i)}});
    }
    static int ImageOf(TSmgsPrintForm& form, const QString& fields) {
        int image = -1;
        const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            if (TSmgsPrintForm::Fields(node) == fields) image = TSmgsPrintForm::Image(node);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        for (int i = 0; i < form.Tree()->topLevelItemCount(); ++i)
            walk(form.Tree()->topLevelItem(i));
        return image;
    }
};

TEST_F(PrintCommandTest, ThePagesNotShownAreLeftOutAndWhatDoesNotFitIsToldOnce) {
    const struct {
        int cargoes;
        int carriers;
        bool cargoList;
        bool loss;
    } cases[] = {{1, 1, false, false}, {30, 7, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cargoes << " cargo lines, " << c.carriers << " carriers");
        TestPrompts::Get().Clear();
        Note(c.cargoes, c.carriers);
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("note.pdf");
        TestPrompts::Get().fileToSave = pdf;
        QStringList warnedBefore;
        int cargoItem = -1;
        TestPrompts::Get().onExec = [&](QDialog& dialog) {
            auto* print = qobject_cast<TSmgsPrintForm*>(&dialog);
            if (!print) return int(QDialog::Rejected);
            warnedBefore = TestPrompts::Get().warnings;
            cargoItem = ImageOf(*print, "smgs07gruz");
            print->ReportFolder = qEnvironmentVariable("QM_BIN_DIR") + "/Reports";
            print->SavePdfClick();
            return int(QDialog::Rejected);
        };
        form.ToolButton3Click();
        EXPECT_EQ(TestPrompts::Get().execs, 1);
        EXPECT_EQ(cargoItem, c.cargoList ? 1 : 0);
        EXPECT_EQ(form.PagesLeftOut().split(',').contains("smgs07gruz"), !c.cargoList);
        const QVector<QStringList> pages = PdfPages(pdf);
        ASSERT_GE(pages.size(), 12);
        // The twelve sides, and the cargo list after them only when its page is shown.
        EXPECT_EQ(pages.size() > 12, c.cargoList);
        if (c.cargoList) {
            EXPECT_TRUE(pages.last().contains("Перечень") && pages.last().contains("30"));
        }
        EXPECT_EQ(warnedBefore.size(), c.loss ? 1 : 0);
        if (c.loss) {
            EXPECT_TRUE(warnedBefore[0].contains("Графа 22 вмещает 6 перевозчиков"));
        }
        EXPECT_EQ(TestPrompts::Get().warnings, warnedBefore) << "nothing more is said";
        TearDown();
    }
}

// A box whose text is taller than its frame is named before anything prints, with the lines it loses:
// printed as it is, it loses them; "Уменьшить шрифт" prints it whole in the largest size that holds it
// and keeps that size in the note's box print parameters only when the clerk says so; "Отмена" prints
// nothing.
TEST_F(PrintCommandTest, CutBoxesAreToldBeforePrintingWithAWayOn) {
    const struct {
        int choice; // 0 "Печатать как есть", 1 "Уменьшить шрифт", 2 "Отмена"
        bool keep;    // the answer to keeping the smaller size
        bool written; // a PDF is written
        bool whole;   // its last line prints
    } cases[] = {
        {0, true, true, false}, {1, true, true, true}, {1, false, true, true}, {2, true, false, false}};
    const BoxPart* part = FormGeometry::instance().part("G3");
    ASSERT_TRUE(part);
    BoxMeasure measure(*part);
    QStringList lines;
    for (int i = 1; i <= measure.capacity() + 1; ++i)
        lines << QStringLiteral("Заявление%1").arg(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << ", keep " << c.keep);
        TestPrompts::Get().Clear();
        SavedNote(QStringLiteral("prn101_"), {QStringLiteral("RUS")},
                  {{"SMGS", QStringLiteral("445567")}, {"DECLARE", lines.join('\n')}});
        TSmgsEditForm form(nullptr, db(), P, TSmgsEditForm::Edit);
        // The final view marks the box, and the status line names it.
        auto* status = form.findChild<QLabel*>("StatusCut");
        ASSERT_TRUE(status);
        EXPECT_TRUE(form.BoxView("G3")->Overflows());
        EXPECT_EQ(status->text(), "Не вмещают свой текст, напечатаются не целиком, графы: 3");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("note.pdf");
        TestPrompts::Get().fileToSave = pdf;
        TestPrompts::Get().choice = c.choice;
        TestPrompts::Get().answer = c.keep;
        TestPrompts::Get().onExec = [&](QDialog& dialog) {
            if (auto* print = qobject_cast<TSmgsPrintForm*>(&dialog)) {
                print->ReportFolder = qEnvironmentVariable("QM_BIN_DIR") + "/Reports";
                print->SavePdfClick();
            }
            return int(QDialog::Rejected);
        };
        form.ToolButton3Click();
        ASSERT_EQ(TestPrompts::Get().choices.size(), 1);
        EXPECT_EQ(TestPrompts::Get().choices[0].section('\n', 0, 0),
                  "Не всё поместится на бланке | Графа 3 не вмещает свой текст: не напечатано строк: 1.");
        EXPECT_EQ(QFile::exists(pdf), c.written);
        if (c.written) {
            const QVector<QStringList> pages = PdfPages(pdf);
            ASSERT_FALSE(pages.isEmpty());
            EXPECT_TRUE(pages[0].contains("Заявление1"));
            EXPECT_EQ(pages[0].contains(lines.last()), c.whole);
        }
        // The smaller size stays with the note, and shows in the box, only when kept.
        const bool kept = c.choice == 1 && c.keep;
        EXPECT_EQ(TestPrompts::Get().questions.size(), c.choice == 1 ? 1 : 0);
        DBAlias* prn = alias("nakl_prn");
        const bool hasRow = prn->Locate(QStringLiteral("NAME"), QStringLiteral("G3"));
        EXPECT_EQ(hasRow, kept);
        if (kept) {
            const int size = prn->FieldByName("FSIZE")->AsString().toInt();
            EXPECT_GE(size, 5);
            EXPECT_LT(size, 8);
            EXPECT_EQ(form.BoxView("G3")->BoxFont().pointSize(), size);
            EXPECT_FALSE(form.BoxView("G3")->Overflows());
            EXPECT_TRUE(status->text().isEmpty());
        }
        TearDown();
    }
}

} // namespace
} // namespace qm::test
