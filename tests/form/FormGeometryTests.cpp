// The geometry table of the form and the pictures drawn from it.
#include "FormGeometry.h"
#include "FormPictures.h"

#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

// The columns of "nakl_view" (besides HID), built here from their rules rather than from the table.
QStringList viewColumns() {
    // The rules below yield 122 names: 12 header fields, boxes 7 to 12 over eight lines (48), six
    // singles, two columns of box 19 over seven lines (14), three singles, five columns of box 22
    // over six lines (30) and nine closing boxes. The order is free, since the only caller sorts
    // before comparing.
    QStringList c = {"G1_1", "G1_2", "G1_3", "G2_1", "G2_2", "G3",
                     "G4_1", "G4_2", "G5_1", "G5_2", "G6",   "G7_0"};
    // The outer loop is the line and the inner one the box, so G7_1 … G12_1 come before G7_2.
    for (int i = 1; i <= 8; ++i)
        for (int box = 7; box <= 12; ++box)
            c << QStringLiteral("G%1_%2").arg(box).arg(i);
    c << "G15_1"
      << "G16"
      << "G17"
      << "G18"
      << "G15_3"
      << "G18_B";
    for (int i = 1; i <= 7; ++i)
        c << QStringLiteral("G19_1_%1").arg(i) << QStringLiteral("G19_2_%1").arg(i);
    c << "G20"
      << "G21"
      << "G22_1_0";
    for (int i = 1; i <= 6; ++i)
        for (int k = 1; k <= 5; ++k)
            c << QStringLiteral("G22_%1_%2").arg(k).arg(i);
    c << "G23"
      << "G24"
      << "G25"
      << "G26"
      << "G27"
      << "G28"
      << "G29"
      << "G30"
      << "G64";
    return c;
}

// EXPECT_FALSE does not stop the test, so callers go on with an empty table and their loops see no
// parts. The name comparison in CoversEveryViewColumnExactlyOnce then reports the gap.
const FormGeometry& table() {
    const FormGeometry& g = FormGeometry::instance();
    EXPECT_FALSE(g.parts().isEmpty()) << "the delivered table did not load";
    return g;
}

// The whole drawing area of one side in pixels, with its origin at the top left. Every part, frame
// and the copy-mark area must fit inside it.
const QRect kSide(0, 0, FormGeometry::SideWidth, FormGeometry::SideHeight);

TEST(FormGeometry, CoversEveryViewColumnExactlyOnce) {
    QStringList names;
    for (const BoxPart& p : table().parts())
        names << p.name;
    QStringList expected = viewColumns();
    // Pinning the rule-built count makes any name added to or dropped from viewColumns show up
    // here, before the list comparison.
    EXPECT_EQ(expected.size(), 122);
    // A repeated name shrinks the set but not the list, so the two sizes differ when some name
    // stands twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "a name stands twice";
    // Sorting both lists makes the comparison ignore the row order of the table.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST(FormGeometry, FixedPositionsHold) {
    struct Case {
        const char* name;
        FormSide side;
        QRect rect;
    };
    // Spot positions taken from all three sides; each QRect is x, y, width, height.
    const Case cases[] = {
        {"G29", FormSide::Front, QRect(911, 31, 259, 26)},
        {"G1_2", FormSide::Front, QRect(77, 93, 539, 88)},
        {"G15_1", FormSide::Front, QRect(10, 654, 534, 361)},
        {"G64", FormSide::Back1, QRect(12, 1449, 728, 231)},
        {"G30", FormSide::Back2, QRect(6, 23, 692, 486)},
    };
    for (const Case& c : cases) {
        const BoxPart* p = table().part(c.name);
        // ASSERT ends the whole test at the first missing name, because p is dereferenced below.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->side, c.side) << c.name;
        EXPECT_EQ(p->rect, c.rect) << c.name;
    }
    // G22_1_0 is the one part drawn turned by 90 degrees, so its rect on the page is taller than
    // it is wide.
    const BoxPart* turned = table().part("G22_1_0");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->turn, 90);
    EXPECT_GT(turned->rect.height(), turned->rect.width()) << "the turned part stands upright";
}

TEST(FormGeometry, AlignmentMultiLineAndFontFollowTheBoxRules) {
    const QSet<QString> centred = {"G1_1", "G2_1", "G4_1", "G5_1", "G16", "G17",
                                   "G20",  "G21",  "G26",  "G27",  "G29", "G22_1_0"};
    const QSet<QString> multi = {"G1_2", "G2_2", "G3",  "G4_2", "G5_2", "G6",  "G15_1", "G15_3", "G16", "G17",
                                 "G18",  "G20",  "G21", "G23",  "G24",  "G25", "G28",   "G30",   "G64"};
    // The expected alignment follows from the name and box. Names in the centred set, boxes 8 to
    // 12, G19_1_*, G22_4_* and G22_5_* are centred; G18 and G18_B are right-aligned; all the rest,
    // box 7 included, are left-aligned. The centred test runs first, so a name in both groups
    // counts as centred.
    for (const BoxPart& p : table().parts()) {
        Qt::Alignment want = Qt::AlignLeft;
        const bool wagonColumn = p.box >= 8 && p.box <= 12;
        if (centred.contains(p.name) || wagonColumn || p.name.startsWith("G19_1_") ||
            p.name.startsWith("G22_4_") || p.name.startsWith("G22_5_"))
            want = Qt::AlignHCenter;
        else if (p.name == "G18" || p.name == "G18_B")
            want = Qt::AlignRight;
        EXPECT_EQ(p.alignment, want) << p.name.toStdString();
        EXPECT_EQ(p.multiLine, multi.contains(p.name)) << p.name.toStdString();
        EXPECT_EQ(p.fontSize, 8) << p.name.toStdString();
        EXPECT_EQ(p.font().family(), "Liberation Sans");
        // Only G22_1_0 may carry a turn; every other part has 0.
        EXPECT_EQ(p.turn, p.name == "G22_1_0" ? 90 : 0) << p.name.toStdString();
    }
    // One spot check of the side for a part on each of the three sides.
    EXPECT_EQ(table().part("G64")->side, FormSide::Back1);
    EXPECT_EQ(table().part("G30")->side, FormSide::Back2);
    EXPECT_EQ(table().part("G4_2")->side, FormSide::Front);
}

TEST(FormGeometry, PartsLieInTheirSideAndInTheirBoxFrame) {
    for (const BoxPart& p : table().parts()) {
        // QRect::contains with a rect counts edge pixels as inside, so a part may touch the border
        // of its side.
        EXPECT_TRUE(kSide.contains(p.rect)) << p.name.toStdString();
        // The frame is looked up by the part's own side and box number, so every box that has a
        // part needs a frame on that same side.
        const QRect frame = table().boxFrame(p.side, p.box);
        ASSERT_FALSE(frame.isNull()) << "no frame of box " << p.box << " for " << p.name.toStdString();
        EXPECT_TRUE(kSide.contains(frame)) << "frame of box " << p.box;
        // Room on every side for the frame's line.
        EXPECT_TRUE(frame.adjusted(2, 2, -2, -2).contains(p.rect)) << p.name.toStdString();
    }
    // The copy-mark area must lie on the side and have a nonzero size.
    EXPECT_TRUE(kSide.contains(table().copyMarkArea()));
    EXPECT_FALSE(table().copyMarkArea().isEmpty());
}

TEST(FormGeometry, PartsDoNotOverlap) {
    // Each unordered pair is compared once, with j starting after i. Parts on different sides are
    // skipped, since each side is drawn on its own.
    const QVector<BoxPart>& parts = table().parts();
    for (int i = 0; i < parts.size(); ++i)
        for (int j = i + 1; j < parts.size(); ++j)
            if (parts[i].side == parts[j].side) {
                EXPECT_FALSE(parts[i].rect.intersects(parts[j].rect))
                    << parts[i].name.toStdString() << " and " << parts[j].name.toStdString();
            }
    // Frames of different boxes on one side meet at their edges at most.
    for (FormSide side : {FormSide::Front, FormSide::Back1, FormSide::Back2}) {
        // Frames are read from the drawing items of the side's picture rather than from the parts,
        // so this checks the drawn layout.
        const QVector<FormItem> items = table().itemsOf(FormGeometry::sidePicture(side));
        for (int i = 0; i < items.size(); ++i)
            for (int j = i + 1; j < items.size(); ++j)
                if (items[i].kind == "frame" && items[j].kind == "frame") {
                    // Shrinking both frames by one pixel on every side lets neighbours share a
                    // border line. Frames (0,0,100,50) and (99,0,50,50) share column 99; once
                    // shrunk they cover x 1–98 and 100–147, which no longer meet.
                    const QRect a = items[i].rect.adjusted(1, 1, -1, -1);
                    EXPECT_FALSE(a.intersects(items[j].rect.adjusted(1, 1, -1, -1)))
                        << "boxes " << items[i].key.toStdString() << " and " << items[j].key.toStdString();
                }
    }
}

TEST(FormGeometry, TableRowsLineUp) {
    struct Row {
        const char* pattern; // %1 = line, %2 = column
        int lines;
        QList<int> columns;
    };
    const Row rows[] = {
        {"G%2_%1", 8, {7, 8, 9, 10, 11, 12}}, {"G19_%2_%1", 7, {1, 2}}, {"G22_%2_%1", 6, {1, 2, 3, 4, 5}}};
    for (const Row& r : rows) {
        int lastTop = -1;
        for (int i = 1; i <= r.lines; ++i) {
            const BoxPart* first = table().part(QString(r.pattern).arg(i).arg(r.columns.first()));
            ASSERT_NE(first, nullptr);
            EXPECT_GT(first->rect.top(), lastTop) << "lines go downwards";
            lastTop = first->rect.top();
            // Every column of a line must share the top and height of the line's first column, so
            // the line reads as one row.
            for (int column : r.columns) {
                const BoxPart* p = table().part(QString(r.pattern).arg(i).arg(column));
                ASSERT_NE(p, nullptr) << QString(r.pattern).arg(i).arg(column).toStdString();
                EXPECT_EQ(p->rect.top(), first->rect.top()) << p->name.toStdString();
                EXPECT_EQ(p->rect.height(), first->rect.height()) << p->name.toStdString();
            }
        }
    }
    // Each column of the wagon table keeps one left edge and width over its lines.
    for (int box = 7; box <= 12; ++box)
        for (int i = 2; i <= 8; ++i) {
            const QRect a = table().part(QStringLiteral("G%1_1").arg(box))->rect;
            const QRect b = table().part(QStringLiteral("G%1_%2").arg(box).arg(i))->rect;
            EXPECT_EQ(a.left(), b.left());
            EXPECT_EQ(a.width(), b.width());
        }
}

TEST(FormGeometry, BrokenTablesAreRefusedWithTheLine) {
    // The parts table has eleven tab-separated columns, and each data line must give all eleven
    // cells.
    const QString header = "name\tside\tx\ty\tw\th\talign\tmultiline\tfont\tturn\tbox\n";
    // The drawing table has ten columns; an empty last cell still counts as a cell.
    const QString drawing = "picture\tkind\tkey\tx\ty\tw\th\tfont\talign\ttext\n";
    struct Case {
        QString parts;
        QString drawing;
        const char* says;
    };
    const Case cases[] = {
        {header + "G1_1\tfront\t1\t2\t3\t4\tleft\t0\t8\t0\t1\nG1_1\tfront\t1\t9\t3\t4\tleft\t0\t8\t0\t1\n",
         drawing, "line 3"},
        {header + "G1_1\tside3\t1\t2\t3\t4\tleft\t0\t8\t0\t1\n", drawing, "unknown side"},
        {header + "G1_1\tfront\t1\t2\t0\t4\tleft\t0\t8\t0\t1\n", drawing, "bad rectangle"},
        {header + "G1_1\tfront\t1\t2\t3\t4\tjustify\t0\t8\t0\t1\n", drawing, "unknown alignment"},
        {header + "G1_1\tfront\t1\t2\t3\t4\tleft\t0\t8\n", drawing, "cells"},
        {"name\tside\n", drawing, "no column"},
        {header, drawing + "front\tframe\tx\t1\t2\t3\t4\t-\tleft\t\n", "box number"},
        {header, drawing + "front\tcircle\t-\t1\t2\t3\t4\t-\tleft\t\n", "unknown kind"},
        {header, drawing + "front\ttext\t-\t1\t2\t3\t4\tbig\tleft\tx\n", "bad font"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh local table, so the shared instance used by the other tests stays
        // untouched.
        FormGeometry g;
        QString error;
        EXPECT_FALSE(g.parse(c.parts, c.drawing, &error)) << c.says;
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        // A failed parse leaves no parts at all, not even the ones read before the bad line.
        EXPECT_TRUE(g.parts().isEmpty());
    }
    FormGeometry g;
    QString error;
    // The line starting with # is skipped. A multiline cell of "1" reads as true and a font of 10
    // as the point size. The drawing font "6.5b" gives size 6.5 with bold, and the two characters
    // \n in the text become a newline.
    EXPECT_TRUE(g.parse("# a comment\n" + header + "G1_1\tfront\t1\t2\t3\t4\tright\t1\t10\t0\t1\n",
                        drawing + "front\ttext\t-\t1\t2\t3\t4\t6.5b\tcenter\ta\\nb\n", &error))
        << error.toStdString();
    ASSERT_NE(g.part("G1_1"), nullptr);
    EXPECT_EQ(g.part("G1_1")->alignment, Qt::AlignRight);
    EXPECT_TRUE(g.part("G1_1")->multiLine);
    EXPECT_EQ(g.part("G1_1")->font().pointSize(), 10);
    ASSERT_EQ(g.items().size(), 1);
    EXPECT_TRUE(g.items()[0].bold);
    EXPECT_DOUBLE_EQ(g.items()[0].fontSize, 6.5);
    EXPECT_EQ(g.items()[0].text, "a\nb");
}

// Counts the pixels darker than gray 160 inside rect, with both edges included (QRect::right and
// bottom are the last pixel column and row). The count serves as the amount of printed ink.
int inkIn(const QImage& image, const QRect& rect) {
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ++dark;
    return dark;
}

TEST(FormPictures, EveryPictureExistsAtItsSize) {
    const FormPictures pictures;
    // The list must hold both sides of sheets 1 to 6 as well as the blank sheet pictures; every
    // listed name is then rendered.
    const QStringList names = FormPictures::pictureNames();
    for (int sheet = 1; sheet <= 6; ++sheet)
        for (int side = 1; side <= 2; ++side)
            EXPECT_TRUE(names.contains(FormPictures::reportSideName(sheet, side)));
    EXPECT_TRUE(names.contains("SMGS0101_BLANK"));
    EXPECT_TRUE(names.contains("SMGS0602_BLANK"));
    for (const QString& name : names) {
        const QImage image = pictures.render(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // Pictures named SMGS… or editor_… must be 1174 by 1684 pixels; all the others take their
        // size from the table.
        if (name.startsWith("SMGS") || name.startsWith("editor_"))
            EXPECT_EQ(image.size(), QSize(1174, 1684)) << name.toStdString();
        else
            EXPECT_EQ(image.size(), table().pictureSize(name)) << name.toStdString();
        // More than 1000 dark pixels separates a drawn picture from an empty one.
        EXPECT_GT(inkIn(image, image.rect()), 1000) << name.toStdString() << " is blank";
    }
    // There is no seventh sheet, so this name renders a null image.
    EXPECT_TRUE(pictures.render("SMGS0701_BLANK").isNull());
    // Statement pictures fit their pages: landscape statements are wider than the portrait ones.
    EXPECT_GT(table().pictureSize("smgs07vag_header").width(),
              table().pictureSize("smgs07gruz_header").width());
}

TEST(FormPictures, BacksCarryBox64OrBox30) {
    for (int sheet = 1; sheet <= 6; ++sheet) {
        // Sheets 3 and 6 use the Back2 side on their back; the other four use Back1.
        const FormSide want = sheet == 3 || sheet == 6 ? FormSide::Back2 : FormSide::Back1;
        EXPECT_EQ(FormPictures::reportSide(sheet, 2), want) << sheet;
        EXPECT_EQ(FormPictures::reportSide(sheet, 1), FormSide::Front) << sheet;
    }
    EXPECT_FALSE(table().boxFrame(FormSide::Back1, 64).isNull());
    EXPECT_FALSE(table().boxFrame(FormSide::Back2, 30).isNull());
    // Box 30 has no frame on Back1, which keeps the two backs apart.
    EXPECT_TRUE(table().boxFrame(FormSide::Back1, 30).isNull());
}

// The drawn form agrees with the table: the frame of every box is drawn where the table has it,
// nothing printed (titles, rules) runs into a box part, and the sheet captions stand above the frame.
TEST(FormPictures, DrawnFormAgreesWithTheTable) {
    const FormPictures pictures;
    struct Picture {
        QString name;
        FormSide side;
    };
    // The three editor sides plus both sides of each of the six sheets: fifteen pictures in all.
    QVector<Picture> all = {{"editor_front", FormSide::Front},
                            {"editor_back1", FormSide::Back1},
                            {"editor_back2", FormSide::Back2}};
    for (int sheet = 1; sheet <= 6; ++sheet)
        for (int side = 1; side <= 2; ++side)
            all.push_back({FormPictures::reportSideName(sheet, side), FormPictures::reportSide(sheet, side)});
    for (const Picture& pic : all) {
        const QImage image = pictures.render(pic.name);
        for (const BoxPart& p : table().partsOn(pic.side)) {
            // No dark pixel may fall inside a part's rect, where the data will be printed.
            EXPECT_EQ(inkIn(image, p.rect), 0)
                << pic.name.toStdString() << ": print under " << p.name.toStdString();
            // The probes expect the bottom and right edge lines at top+height and left+width, one
            // pixel past bottom() and right(). For a frame at (10,20) sized 100 by 50, the probes
            // are (59,20), (59,70), (10,44) and (110,44).
            const QRect frame = table().boxFrame(p.side, p.box);
            // The frame's four edges are drawn, in the middle of each edge.
            const QPoint edges[] = {{frame.center().x(), frame.top()},
                                    {frame.center().x(), frame.top() + frame.height()},
                                    {frame.left(), frame.center().y()},
                                    {frame.left() + frame.width(), frame.center().y()}};
            // A 3-by-3 square around each probe allows for a line that sits one pixel off.
            for (const QPoint& e : edges)
                EXPECT_GT(inkIn(image, QRect(e - QPoint(1, 1), QSize(3, 3))), 0)
                    << pic.name.toStdString() << ": frame of box " << p.box << " missing at " << e.x() << ","
                    << e.y();
        }
    }
    // Each front names its sheet above the frame; the copy-mark area holds the sheet's mark only.
    const QRect above(0, 0, 880, 60);
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const QImage front = pictures.render(FormPictures::reportSideName(sheet, 1));
        EXPECT_GT(inkIn(front, above), 200) << sheet;
        EXPECT_GT(inkIn(front, table().copyMarkArea()), 50) << sheet;
    }
    const QImage editor = pictures.render("editor_front");
    // The editor front carries no copy mark at all.
    EXPECT_EQ(inkIn(editor, table().copyMarkArea()), 0);
    // The blank pictures of sheets 1 and 4 must not be the same image.
    EXPECT_NE(pictures.render("SMGS0101_BLANK"), pictures.render("SMGS0401_BLANK"));
}

TEST(FormPictures, StatementFieldsSitInTheirPictures) {
    struct Field {
        const char* picture;
        const char* key;
    };
    // Each pair is a picture and a field key, looked up in the table's statement layout.
    const Field fields[] = {
        {"smgs07vag_header", "G29"},    {"smgs07vag_header", "NWAG_VED"}, {"smgs07vag_header", "PRIM"},
        {"smgs07vag_footer", "G17s"},   {"smgs07vag_footer", "G18s"},     {"smgs07kont_header", "PRINNKON"},
        {"smgs07kont_header", "G11_2"}, {"smgs07kont_footer", "G18_3s"},  {"smgs07gruz_header", "G15"},
        {"smgs07gruz_footer", "G18s"},  {"smgs07dop_header", "G29"}};
    const FormPictures pictures;
    for (const Field& f : fields) {
        const QRect r = table().statementRect(f.picture, f.key);
        ASSERT_FALSE(r.isNull()) << f.picture << " " << f.key;
        // The field must lie within the whole picture, whose bounds come from the picture's size
        // in the table.
        EXPECT_TRUE(QRect(QPoint(0, 0), table().pictureSize(f.picture)).contains(r))
            << f.picture << " " << f.key;
    }
    // The totals stand where the editor puts them: 12, 9 and 6 pixels below the footer's top.
    EXPECT_EQ(table().statementRect("smgs07vag_footer", "G17s").top(), 12);
    EXPECT_EQ(table().statementRect("smgs07kont_footer", "G17s").top(), 9);
    EXPECT_EQ(table().statementRect("smgs07gruz_footer", "G17s").top(), 6);
    // Totals stand under their columns; the fields print on white.
    EXPECT_EQ(table().statementRect("smgs07vag_footer", "G18s").center().x(),
              table().statementRect("smgs07vag_header", "WEIGHT").center().x());
    // The footer is rendered so the G18s area can be checked for ink.
    const QImage footer = pictures.render("smgs07vag_footer");
    EXPECT_EQ(inkIn(footer, table().statementRect("smgs07vag_footer", "G18s")), 0);
    // The columns of a statement tile its width without gaps.
    for (const char* picture : {"smgs07vag_header", "smgs07kont_header", "smgs07gruz_header"}) {
        // right is where the last column seen ends (left plus width); -1 means no column has been
        // seen yet.
        int right = -1;
        for (const FormItem& item : table().itemsOf(picture)) {
            if (item.kind != "column") continue;
            if (right >= 0) {
                // Each column must start exactly where the previous one ended: a column at left 1
                // with width 100 makes the next one start at 101.
                EXPECT_EQ(item.rect.left(), right) << picture << " " << item.key.toStdString();
            }
            right = item.rect.left() + item.rect.width();
        }
        // The last column must end two pixels short of the picture's width.
        EXPECT_EQ(right, table().pictureSize(picture).width() - 2) << picture;
    }
}

TEST(FormPictures, WritesEveryPictureAndTheOverlays) {
    // The temporary directory is removed together with dir at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList written;
    QString error;
    ASSERT_TRUE(FormPictures().writeAll(dir.filePath("pics"), &written, &error)) << error.toStdString();
    // writeAll reports three files more than there are picture names; overlay_front.png is one of
    // them.
    EXPECT_EQ(written.size(), FormPictures::pictureNames().size() + 3);
    const QImage overlay(dir.filePath("pics/overlay_front.png"));
    ASSERT_EQ(overlay.size(), QSize(1174, 1684));
    // Every part is outlined on its overlay.
    for (const BoxPart& p : table().partsOn(FormSide::Front)) {
        // The top-left pixel of each front part on the overlay must be strongly red with little
        // green, which shows its outline was drawn there.
        const QRgb corner = overlay.pixel(p.rect.topLeft());
        EXPECT_GT(qRed(corner), 150) << p.name.toStdString();
        EXPECT_LT(qGreen(corner), 80) << p.name.toStdString();
    }
    // A directory under /proc cannot be created, so writeAll must fail and fill the error.
    EXPECT_FALSE(FormPictures().writeAll("/proc/no-such-place/pics", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace qm
