// Whole notes printed as the print command prints them: the sheets with every box in its frame, and
// the wagon and container statements, the cargo list and the additional sheet whenever the note
// needs them, read back from the PDF with their word boxes.
#include "BoxMeasure.h"
#include "ComposeBoxes.h"
#include "DBStreamer.h"
#include "FilledNotes.h"
#include "FormGeometry.h"
#include "FormPictures.h"
#include "NoteLoad.h"
#include "PdfWords.h"
#include "PrintNote.h"
#include "TestDatabase.h"
#include "Upgrade.h"
#include "ViewDatasets.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

// What a printed page is: a side of a sheet, or the page of an attachment, told by its title.
QString KindOf(const QVector<Word>& words) {
    auto title = [&](const char* first, const char* second) {
        for (const Word& w : words)
            if (w.text == QString::fromUtf8(first) && w.box.top() < 120)
                for (const Word& n : words)
                    if (n.text == QString::fromUtf8(second) && qAbs(n.box.top() - w.box.top()) < 2)
                        return true;
        return false;
    };
    if (title("Ведомость", "вагонов")) return QStringLiteral("vag");
    if (title("Ведомость", "контейнеров")) return QStringLiteral("kont");
    if (title("Перечень", "грузов")) return QStringLiteral("gruz");
    if (title("Дополнительный", "лист")) return QStringLiteral("dop");
    return QStringLiteral("side");
}

QStringList KindsOf(const Pages& pages) {
    QStringList kinds;
    for (const auto& page : pages)
        kinds << KindOf(page);
    return kinds;
}

// "side*12,dop" as a list of kinds.
QStringList Kinds(const QString& pattern) {
    QStringList kinds;
    for (const QString& part : pattern.split(',')) {
        const QStringList p = part.split('*');
        for (int i = 0; i < (p.size() > 1 ? p[1].toInt() : 1); ++i)
            kinds << p[0];
    }
    return kinds;
}

class NotePrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DBStreamer* db = EmbeddedDb();
        ASSERT_TRUE(db && db->Connected());
        UpgradeDatabase(db);
        if (!db->ExecuteScalar("SELECT COUNT(*) FROM NAKL WHERE SMGS='40417'").toInt()) {
            InsertFilledNote(db, "40417");
            InsertLargeNote(db, "40418");
            InsertLargeNote(db, "40419", 60, 3);
        }
    }

    static qlonglong Hid(const QString& number) {
        qlonglong hid = 0;
        QString error;
        EXPECT_TRUE(FindNoteByNumber(EmbeddedDb(), number, &hid, &error)) << error.toStdString();
        return hid;
    }

    Pages Print(const QString& number, const QString& items = QString(), double downCm = 0) {
        PrintChoice choice;
        if (!items.isEmpty()) choice.items = QStringList{items};
        choice.shiftDownCm = downCm;
        const QString pdf = dir_.filePath(QStringLiteral("note%1.pdf").arg(++printed_));
        QString error;
        EXPECT_TRUE(PrintNoteToPdf(EmbeddedDb(), Hid(number), choice, pdf, &error)) << error.toStdString();
        return ReadWords(pdf);
    }

    // What printing the note tells the clerk.
    QStringList Told(const QString& number, bool shrink = false, Pages* pages = nullptr) {
        PrintChoice choice;
        choice.shrinkCutBoxes = shrink;
        const QString pdf = dir_.filePath(QStringLiteral("told%1.pdf").arg(++printed_));
        QString error;
        QStringList losses;
        EXPECT_TRUE(PrintNoteToPdf(EmbeddedDb(), Hid(number), choice, pdf, &error, &losses))
            << error.toStdString();
        if (pages) *pages = ReadWords(pdf);
        return losses;
    }

    // The note as the print binds it: the composed view row and the attachment rows.
    static NotePrint Composed(const QString& number) {
        DBStreamer* db = EmbeddedDb();
        NotePrint print;
        const NoteLoadResult loaded = LoadNoteForView(db, Hid(number));
        EXPECT_EQ(loaded.status, NoteLoadResult::Done) << loaded.error.toStdString();
        EXPECT_TRUE(BuildViewDatasets(db, loaded.prefix));
        ComposeContext context;
        context.streamer = db;
        context.prefix = loaded.prefix;
        EXPECT_TRUE(ComposeBoxes(context, QString()));
        QString error;
        EXPECT_TRUE(PrepareNotePrint(context, &print, &error)) << error.toStdString();
        FreeNoteDatasets(db, loaded.prefix);
        return print;
    }

    QTemporaryDir dir_;
    int printed_ = 0;
};

// Coupled wagons stay in box 7, so the wagon statement is left out until it is marked by hand; the
// attachments a note needs print after its sheets without being named.
// The sample notes link items as the dialogs do: a seal's or a container's row of a layer names
// the wagon's (or container's) row of that same layer, in every layer the main row is linked.
TEST_F(NotePrintTest, SampleNotesLinkEachLayerToTheRowsOfTheSameLayer) {
    DBStreamer* db = EmbeddedDb();
    const struct {
        const char* item;
        const char* link;
        const char* other;
    } links[] = {{"NAKL_PLOMB", "WAG", "NAKL_VAG"},
                 {"NAKL_PLOMB", "KONT", "NAKL_KONT"},
                 {"NAKL_KONT", "WAG", "NAKL_VAG"}};
    for (const auto& l : links) {
        SCOPED_TRACE(std::string(l.item) + "." + l.link);
        const QString item = QLatin1String(l.item), link = QLatin1String(l.link),
                      other = QLatin1String(l.other);
        EXPECT_GT(db->ExecuteScalar(QString("SELECT COUNT(*) FROM %1 WHERE %2>0").arg(item, link)).toInt(),
                  0);
        EXPECT_EQ(db->ExecuteScalar(
                        QString("SELECT COUNT(*) FROM %1 I JOIN %2 O ON O.HID=I.%3 WHERE I.NAKL<>O.NAKL")
                            .arg(item, other, link))
                      .toInt(),
                  0)
            << "a link into another layer";
        EXPECT_EQ(db->ExecuteScalar(QString("SELECT COUNT(*) FROM %1 I JOIN %1 M ON M.HID=I.PARENTID "
                                            "WHERE M.%2>0 AND COALESCE(I.%2,0)=0")
                                        .arg(item, link))
                      .toInt(),
                  0)
            << "a further layer without the main row's link";
    }
}

TEST_F(NotePrintTest, AttachmentsPrintWhenTheNoteNeedsThemOrTheyAreMarked) {
    const struct {
        const char* note;
        const char* items;
        const char* kinds;
    } cases[] = {
        {"40417", "", "side*12,dop"},
        {"40417", "smgs07vag", "vag"},
        {"40418", "", "side*12,vag,kont,gruz*2"},
        {"40418", "smgs0101,smgs07gruz,smgs07dop", "side,gruz*2,dop"},
        {"40418", "SMGS0101_G1_1,SMGS0101_G1_2,SMGS0101_G1_3", "side"},
    };
    for (const auto& c : cases) {
        const Pages pages = Print(c.note, c.items);
        EXPECT_EQ(KindsOf(pages), Kinds(c.kinds)) << c.note << " " << c.items;
    }
    const NotePrint filled = Composed("40417");
    EXPECT_EQ(filled.excludedPages, "smgs07vag,smgs07kont,smgs07gruz");
    // Box 1 of three layers is taller than its frame: the clerk is told, box 3 fits and is not named.
    const QString told = Told("40417").join('\n');
    EXPECT_TRUE(told.contains("Графа 1 не вмещает свой текст: не напечатано строк: 5."))
        << told.toStdString();
    EXPECT_FALSE(told.contains("Графа 3 ")) << told.toStdString();
    // The statement marker of box 7 is wider than column 7 and runs on over the empty wagon columns:
    // it prints whole, and nothing is said about box 7.
    const NotePrint many = Composed("40418");
    EXPECT_EQ(many.data.view.value("G7_1"), "Смотри прилагаемую ведомость.");
    EXPECT_FALSE(Told("40418").join('\n').contains("Графа 7 ")) << Told("40418").join('\n').toStdString();
    // Marked by hand, the wagon statement prints the rows of the note's wagons.
    const Pages wagons = Print("40417", "smgs07vag");
    ASSERT_EQ(wagons.size(), 1);
    for (const char* word : {"40417", "61234563", "73910572", "осмотрен", "771200", "Итого:"})
        EXPECT_TRUE(Find(wagons[0], word)) << word;
    EXPECT_LT(Find(wagons[0], "61234563")->box.top(), Find(wagons[0], "73910572")->box.top());
}

// The wagon statement of 60 wagons runs over sheets, each under the header with the consignment
// number; the wagons follow in their order and the totals close the last sheet.
TEST_F(NotePrintTest, LongWagonStatementRunsOverSheets) {
    QStringList expected;
    for (int i = 1; i <= 60; ++i)
        expected << QString::number(52000000 + 137 * i);
    // Shifted 2 cm down, the rows break earlier and none runs off the paper.
    for (const double down : {0.0, 2.0}) {
        const Pages pages = Print("40419", "smgs07vag", down);
        ASSERT_GE(pages.size(), 2);
        QStringList wagons;
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(KindOf(pages[i]), "vag") << i;
            EXPECT_TRUE(Find(pages[i], "40419")) << i;
            EXPECT_EQ(Find(pages[i], "Итого:") != nullptr, i == pages.size() - 1) << i;
            for (const Word& w : pages[i]) {
                EXPECT_LT(w.box.bottom(), 210 * kPointsPerMm - 5) << down << " " << w.text.toStdString();
                if (w.text.startsWith("5200") && w.text.size() == 8) wagons << w.text;
            }
        }
        EXPECT_EQ(wagons, expected) << down;
    }
}

// The container statement, the cargo list and the additional sheet print their rows in order.
TEST_F(NotePrintTest, AttachmentRowsPrintInOrder) {
    const struct {
        const char* note;
        const char* kind;
        QStringList words; // in this order down the pages (a row's words side by side)
    } cases[] = {
        {"40418",
         "kont",
         {"40418", "TGHU8812340", "52000137", "TGHU8812341", "52000274", "TGHU8812342", "Итого:"}},
        {"40418", "gruz", {"40418", "44071101", "44071115", "44071130", "Итого:", "450"}},
        {"40417",
         "dop",
         {"40417", "Получатель.", "Severstal-Metiz", "Tscherepowez,", "28.", "10/101220/0001234"}},
    };
    for (const auto& c : cases) {
        const Pages pages = Print(c.note);
        double last = -1;
        for (const QString& word : c.words) {
            double at = -1;
            for (int i = 0; i < pages.size() && at < 0; ++i)
                if (KindOf(pages[i]) == c.kind)
                    if (const Word* w = Find(pages[i], word)) at = i * 1000 + w->box.top();
            EXPECT_GE(at, 0) << c.kind << ": " << word.toStdString();
            EXPECT_GT(at, last - 3) << c.kind << ": " << word.toStdString(); // further down, or on its row
            last = at;
        }
    }
    // The thirty cargo lines fill the first sheet of the cargo list: the totals take the last line
    // with them onto the second rather than stand alone.
    const Pages cargo = Print("40418", "smgs07gruz");
    const int totals = PageWith(cargo, "Итого:");
    ASSERT_GE(totals, 0);
    bool row = false;
    for (const Word& w : cargo[totals])
        row = row || w.text.startsWith("440711");
    EXPECT_TRUE(row);

    // The container without a wagon prints its row with the wagon columns empty.
    const Pages pages = Print("40418", "smgs07kont");
    ASSERT_EQ(pages.size(), 1);
    const Word* third = Find(pages[0], "TGHU8812342");
    ASSERT_TRUE(third);
    for (const Word& w : pages[0]) {
        if (qAbs(w.box.top() - third->box.top()) < 2) {
            EXPECT_FALSE(w.text.startsWith("5200")) << w.text.toStdString();
        }
    }
}

// Every box text of the filled note of three layers prints on each of the twelve sides inside the
// frame of its box, as many whole lines as the box holds.
TEST_F(NotePrintTest, EveryBoxTextPrintsInsideItsFrameOnEverySide) {
    const NotePrint note = Composed("40417");
    const Pages pages = Print("40417");
    ASSERT_EQ(pages.size(), 13);
    for (int sheet = 1; sheet <= 6; ++sheet) {
        for (int side = 1; side <= 2; ++side) {
            const QVector<Word>& words = pages[(sheet - 1) * 2 + side - 1];
            const FormSide formSide = FormPictures::reportSide(sheet, side);
            int checked = 0;
            for (const BoxPart& part : FormGeometry::instance().partsOn(formSide)) {
                if (formSide == FormSide::Front && (part.name == "G64" || part.name == "G30")) continue;
                const QString text = note.data.view.value(part.name);
                if (text.trimmed().isEmpty()) continue;
                BoxMeasure measure(part);
                if (part.turn != 0) { // laid out along the turned box
                    measure.setWidth(part.rect.height());
                    measure.setHeight(part.rect.width());
                }
                const QRectF frame = OnPage(part.rect).adjusted(-2, -2, 2, 2);
                for (const QString& line : measure.lines(text).mid(0, measure.capacity()))
                    for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
                        bool inside = false;
                        for (const Word& w : words)
                            if (w.text == word && frame.contains(w.box)) inside = true;
                        EXPECT_TRUE(inside) << sheet << "/" << side << " " << part.name.toStdString() << ": "
                                            << word.toStdString();
                        ++checked;
                    }
            }
            if (side == 1) {
                EXPECT_GT(checked, 100) << sheet;
            }
        }
    }
}

// A box taller than its frame loses its last lines on paper; printed with its font made small enough
// (not under 5 pt) it prints whole, and only what does not fit even then is told.
TEST_F(NotePrintTest, CutBoxesPrintWholeInASmallerFont) {
    const QString sender = Composed("40417").data.view.value("G1_2");
    const QStringList words = sender.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    ASSERT_GT(words.size(), 20);
    auto missing = [&](const Pages& pages) {
        QStringList out;
        for (const QString& w : words)
            if (!Find(pages[0], w)) out << w;
        return out;
    };
    Pages cut, whole;
    const QStringList toldCut = Told("40417", false, &cut);
    const QStringList toldWhole = Told("40417", true, &whole);
    EXPECT_FALSE(missing(cut).isEmpty());
    EXPECT_TRUE(missing(whole).isEmpty()) << missing(whole).join(' ').toStdString();
    EXPECT_TRUE(toldCut.join('\n').contains("Графа 1 не вмещает"));
    EXPECT_FALSE(toldWhole.join('\n').contains("Графа 1 ")) << toldWhole.join('\n').toStdString();
}

// Office printers do not reach the outer 4-5 mm of the paper: every page of the filled notes, the sheets
// and every kind of attachment, keeps its ink at least 5 mm from each edge, and the form is shrunk no
// more than that needs.
TEST_F(NotePrintTest, EveryPageDrawsWithinTheSafeMargins) {
    for (const char* number : {"40417", "40418"}) {
        PrintChoice choice;
        const QString pdf = dir_.filePath(QStringLiteral("margins%1.pdf").arg(number));
        QString error;
        ASSERT_TRUE(PrintNoteToPdf(EmbeddedDb(), Hid(number), choice, pdf, &error)) << error.toStdString();
        const QVector<QMarginsF> margins = InkMarginsMm(pdf);
        ASSERT_GE(margins.size(), 13) << number;
        for (int i = 0; i < margins.size(); ++i) {
            const QMarginsF& m = margins[i];
            EXPECT_GE(qMin(qMin(m.left(), m.right()), qMin(m.top(), m.bottom())), 5.0 - InkPixelMm)
                << number << " page " << i + 1 << ": " << m.left() << " " << m.top() << " " << m.right()
                << " " << m.bottom();
        }
        // The sides fill the width between the margins: shrunk as little as needed.
        EXPECT_LT(qMin(margins[0].left(), margins[0].right()), 5.6) << number;
    }
    EXPECT_GT(PrintScale(), 0.9);
    EXPECT_LT(PrintScale(), 1.0);
}

} // namespace
} // namespace qm::test
