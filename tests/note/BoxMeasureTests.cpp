// Measuring texts in the boxes of the form: the one rule for lines, wrapping and overflow.
#include "BoxMeasure.h"
#include "FormGeometry.h"
#include "NoteTestDb.h"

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

} // namespace
} // namespace qm
