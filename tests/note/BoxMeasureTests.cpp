// Measuring texts in the boxes of the form: the one rule for lines, wrapping and overflow.
#include "BoxMeasure.h"
#include "FormGeometry.h"
#include "NoteTestDb.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace qm {
namespace {

const BoxPart& part(const char* name) {
    const BoxPart* p = FormGeometry::instance().part(QLatin1String(name));
    EXPECT_TRUE(p) << name;
    static const BoxPart none;
    return p ? *p : none;
}

// In Liberation Sans the letter x is half an em wide: 8 pixels at 8 points on the form (16 pixels to
// the em at 144 dots per inch), so the 539 pixels of box 1 hold 67 of them and not 68.
TEST(BoxMeasureTest, WrapsWhereTheDesignedFontFillsTheBox) {
    BoxMeasure m(part("G1_2"));
    ASSERT_EQ(m.width(), 539);
    EXPECT_EQ(m.lineCount(QString(67, 'x')), 1);
    EXPECT_EQ(m.lineCount(QString(68, 'x')), 2); // a word longer than the box breaks anywhere
    EXPECT_EQ(m.lines(QString(68, 'x')), QStringList({QString(67, 'x'), "x"}));
    EXPECT_EQ(m.lineCount(QString(134, 'x')), 2);
    EXPECT_EQ(m.lineCount(QString(135, 'x')), 3);

    // Words wrap at the blank before the word that no longer fits.
    const QString a(40, 'x'), b(26, 'x'), c(27, 'x');
    EXPECT_EQ(m.lines(a + " " + b), QStringList({a + " " + b}));
    EXPECT_EQ(m.lines(a + " " + c), QStringList({a, c}));
}

TEST(BoxMeasureTest, CountsHardAndWrappedLines) {
    BoxMeasure m(part("G3"));
    EXPECT_EQ(m.lineCount(""), 1);
    EXPECT_EQ(m.lineCount("a\nb\nc"), 3);
    EXPECT_EQ(m.lineCount("a\r\nb"), 2);
    EXPECT_EQ(m.lineCount("a\n"), 2);
    EXPECT_EQ(m.lines("a\n\nb"), QStringList({"a", "", "b"}));

    // The width of a column alone decides; centring changes nothing.
    BoxMeasure narrow(part("G8_1"));
    BoxMeasure left(narrow.font(), Qt::AlignLeft, narrow.width(), narrow.height());
    const QString text = "Предоставлен перевозчиком";
    EXPECT_GT(narrow.lineCount(text), 1);
    EXPECT_EQ(narrow.lineCount(text), left.lineCount(text));
}

TEST(BoxMeasureTest, HardBreaksKeepTheLinesOfTheBox) {
    BoxMeasure m(part("G1_2"));
    const QString a(40, 'x'), c(27, 'x');
    const QString text = a + " " + c + "\n" + QString(70, 'y');
    const QString hard = m.hardBreaks(text);
    EXPECT_EQ(hard, a + "\n" + c + "\n" + QString(67, 'y') + "\n" + "yyy");
    EXPECT_EQ(m.lineCount(hard), m.lineCount(text));
    EXPECT_EQ(m.hardBreaks(hard), hard);
}

TEST(BoxMeasureTest, TextTallerThanTheBox) {
    // Lines are 19 pixels apart at 8 points, the pitch of the rows of the wagon table.
    BoxMeasure g12(part("G1_2")); // 88 pixels high
    EXPECT_NEAR(g12.lineHeight(), 19, 1);
    EXPECT_EQ(g12.capacity(), 4);
    EXPECT_FALSE(g12.tallerThanBox("1\n2\n3\n4"));
    EXPECT_TRUE(g12.tallerThanBox("1\n2\n3\n4\n5"));
    EXPECT_TRUE(g12.tallerThanBox("1\n2\n3\n" + QString(68, 'x'))); // wrapped lines count

    BoxMeasure cell(part("G7_1")); // a single line, lower than a line pitch, still holds one line
    EXPECT_EQ(cell.capacity(), 1);
    EXPECT_FALSE(cell.tallerThanBox("61234563"));

    BoxMeasure g3(part("G3")); // 190 pixels
    EXPECT_EQ(g3.capacity(), 10);

    // A bigger font takes more room: the same text needs more lines at 12 points.
    QFont big = g12.font();
    big.setPointSize(12);
    BoxMeasure large(big, Qt::AlignLeft, 539, 88);
    EXPECT_EQ(large.lineCount(QString(67, 'x')), 2);
    EXPECT_EQ(large.capacity(), 3);
    large.setWidth(1200);
    EXPECT_EQ(large.lineCount(QString(67, 'x')), 1);
}

// Lines that plainly fit are counted without laying them out: the count must be the layout's own.
// Laying a text out only until the box is full decides as laying it out whole does, for every font size
// a box can be shrunk to, short and long words, hard breaks and empty lines.
TEST(BoxMeasureTest, FitsDecidesAsTheWholeLayout) {
    const QStringList words = {
        "ООО",        "«Альфа-Транс", "Логистик»,",
        "Республика", "Беларусь,",    "г.",
        "Минск,",     "ул.",          "Притыцкого,",
        "д.",         "156,",         "УНП",
        "-",          "190564321",    "Sp.",
        "z",          "o.o.",         "ОченьДлинноеСловоБезПробеловКотороеНеПомещается"};
    int compared = 0, taller = 0;
    for (const int size : {5, 6, 7, 8, 10}) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(size);
        for (const int width : {120, 260, 539}) {
            for (int n = 1; n <= 60; n += 7) {
                QString text;
                for (int i = 0; i < n; ++i)
                    text += words[i % words.size()] + (i % 9 == 8 ? "\n" : i % 13 == 12 ? "\n\n" : " ");
                BoxMeasure whole(font, Qt::AlignLeft, width, 88);
                BoxMeasure early(font, Qt::AlignLeft, width, 88);
                const bool fits = whole.lineCount(text) <= whole.capacity();
                EXPECT_EQ(early.fits(text), fits) << size << " pt, " << width << " px, " << n << " words";
                ++compared;
                taller += fits ? 0 : 1;
            }
        }
    }
    EXPECT_GT(taller, 10);
    EXPECT_LT(taller, compared - 10);
}

TEST(BoxMeasureTest, ShortLinesCountAsTheLayoutDoes) {
    for (const char* name : {"G8_1", "G7_1", "G19_2_1", "G15_1"}) {
        BoxMeasure m(part(name));
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(BoxMeasure::formDevice());
        doc.setDocumentMargin(0);
        doc.setDefaultFont(m.font());
        QTextOption option(m.alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc.setDefaultTextOption(option);
        doc.setTextWidth(m.width());
        for (const QString& unit :
             {QStringLiteral("Ш"), QStringLiteral("ab "), QStringLiteral("1"), QStringLiteral("W.")})
            for (int n = 1; n <= 90; ++n) {
                const QString text = unit.repeated(n) + (n % 3 ? QString() : "\n\n" + unit.repeated(n / 2));
                doc.setPlainText(text);
                int lines = 0;
                for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                    lines += b.layout()->lineCount();
                ASSERT_EQ(m.lineCount(text), lines) << name << " " << text.toStdString();
                ASSERT_EQ(m.lines(text).size(), lines) << name << " " << text.toStdString();
            }
    }
}

} // namespace
} // namespace qm
