/*
 * Builds the consignment note's report and prints it onto a paged device or into a PDF file. Smgs
 * lays out twelve form pages, one per side of six sheets, each with a blank picture, one text
 * object per box part and, on side 1, a copy mark; four statement pages bound to datasets follow.
 * A caller takes a copy of the shared base report, then hides pages and objects by name, applies
 * box print parameters and shifts the pages, and only then prints. print gives every visible page
 * one common scale so that each drawing fits the printer's margins, and it places each drawing on
 * paper through a chain of transforms. Measured box layouts are shared through a cache for the
 * length of one print.
 */
#include "Report.h"

#include "BoxMeasure.h"
#include "FormGeometry.h"
#include "FormPictures.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace qm {

namespace {

// Form pixels per millimetre across and down.
constexpr double kPixelsPerMmX = BoxMeasure::DotsPerMeterX / 1000.0;
// Used to convert both ways between form pixels and millimetres; a LEFT print parameter of 1.5 cm,
// for example, becomes 15 * kPixelsPerMmX pixels.
constexpr double kPixelsPerMmY = BoxMeasure::DotsPerMeterY / 1000.0;

// "smgs0302": side 2 of sheet 3.
QString sideName(int sheet, int side) {
    // Page names and the uppercased prefixes of object names both come from here, so hide, object
    // and applyPrintParameters all look up the same names.
    return QStringLiteral("smgs0") + QString::number(sheet) + QLatin1Char('0') + QString::number(side);
}

// Parts with these names are dropped from front sides when the pages are built, so a front side
// has no text object for them.
bool isBackPart(const QString& column) {
    return column == QLatin1String("G64") || column == QLatin1String("G30");
}

// The object's name is the page name in capitals, an underscore and the part name, and its column
// is the part name, so the printed text is the view row's value under that column.
ReportObject textObject(const QString& pageName, const BoxPart& part) {
    ReportObject o;
    o.name = pageName.toUpper() + QLatin1Char('_') + part.name;
    o.kind = ReportObject::Text;
    o.column = part.name;
    o.rect = QRectF(part.rect);
    o.font = part.font();
    o.alignment = part.alignment;
    o.turn = part.turn;
    return o;
}

// Used only by describe; centre is tested before right, and any other alignment is reported as
// left.
QString alignmentName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return QStringLiteral("center");
    if (a & Qt::AlignRight) return QStringLiteral("right");
    return QStringLiteral("left");
}

} // namespace

// The function-local static is built on first use and then only copied, so hides and parameter
// changes on a copy never reach later prints.
Report Report::Smgs() {
    // Made once from the one geometry table; every print starts from a copy (texts and fonts are
    // shared until changed).
    static const Report report = Smgs(FormGeometry::instance());
    return report;
}

// Page order is fixed here, and print follows it: sheets 1 to 6, each side 1 then side 2, then the
// four statements.
Report Report::Smgs(const FormGeometry& geometry) {
    Report report;
    for (int sheet = 1; sheet <= 6; ++sheet) {
        for (int side = 1; side <= 2; ++side) {
            ReportPage page;
            page.name = sideName(sheet, side);
            // The blank covers the whole side and is added first, so it is painted under every box
            // text.
            const FormSide formSide = FormPictures::reportSide(sheet, side);
            ReportObject blank;
            blank.name = FormPictures::reportSideName(sheet, side);
            blank.kind = ReportObject::Picture;
            blank.picture = blank.name;
            blank.rect = QRectF(0, 0, FormGeometry::SideWidth, FormGeometry::SideHeight);
            page.objects << blank;
            for (const BoxPart& part : geometry.partsOn(formSide)) {
                if (formSide == FormSide::Front && isBackPart(part.name)) continue;
                page.objects << textObject(page.name, part);
            }
            // Only side 1 gets a copy mark, which makes twelve objects over the six sheets. The
            // white patch is listed before its text, so the text is drawn on a cleared area.
            if (side == 1) {
                const QRectF mark(geometry.copyMarkArea());
                ReportObject patch;
                patch.name = page.name.toUpper() + QStringLiteral("_DOP1");
                patch.kind = ReportObject::Patch;
                patch.rect = mark;
                // Copied from the patch so that the text shares the mark's rectangle.
                ReportObject text = patch;
                text.name = page.name.toUpper() + QStringLiteral("_DOP2");
                text.kind = ReportObject::Text;
                text.text = QString::fromUtf8(CopyMarkText);
                text.font = QFont(QStringLiteral("Liberation Sans"));
                text.font.setPointSize(10);
                text.font.setBold(true);
                text.alignment = Qt::AlignHCenter;
                page.objects << patch << text;
            }
            report.pages_ << page;
        }
    }
    // Only the landscape statements get A4 across (297 by 210 mm) and their own margins; the
    // portrait ones keep ReportPage's own paper and margins.
    const struct {
        const char* name;
        const char* dataset;
        bool landscape;
    } statements[] = {{"smgs07vag", "frxDatasetVag", true},
                      {"smgs07kont", "frxDatasetKont", true},
                      {"smgs07gruz", "frxDatasetGruz", false},
                      {"smgs07dop", "frxDatasetDop", false}};
    for (const auto& st : statements) {
        ReportPage page;
        page.name = QLatin1String(st.name);
        // A non-empty statement marks the page as a statement, and print and drawingBoundsMm take
        // their statement branch on it.
        page.statement = page.name;
        page.dataset = QLatin1String(st.dataset);
        if (st.landscape) {
            page.paperMm = QSizeF(297, 210);
            // Both margins start equal, so placement moves the page only by what shiftPages later
            // adds to marginsMm.
            page.marginsMm = page.designMarginsMm = QMarginsF(5, 10, 5, 10);
        }
        report.pages_ << page;
    }
    return report;
}

// Case-insensitive, and the first match wins; the pointer stays valid only while pages_ is not
// resized.
ReportPage* Report::page(const QString& name) {
    for (ReportPage& p : pages_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Searches every page and returns the first match; the page prefix in object names keeps one name
// per side.
ReportObject* Report::object(const QString& name) {
    for (ReportPage& p : pages_)
        for (ReportObject& o : p.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// A page name is tried before an object name; a name that matches neither returns false and
// changes nothing.
bool Report::hide(const QString& name) {
    if (ReportPage* p = page(name)) {
        p->visible = false;
        return true;
    }
    if (ReportObject* o = object(name)) {
        o->visible = false;
        return true;
    }
    return false;
}

// Takes a comma-separated list and trims each name, skipping blank ones; "smgs07vag, ,smgs07gruz"
// hides two pages. Unknown names are ignored without notice.
void Report::hideAll(const QString& names) {
    for (const QString& name : names.split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty()) hide(name.trimmed());
}

// The lambda reads decimal commas as points, so "1,5" gives 1.5; text that is not a number gives
// 0.
void Report::applyPrintParameters(const QHash<QString, QString>& row) {
    auto number = [&](const char* column) {
        QString t = row.value(QLatin1String(column)).trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    };
    int size = int(number("FSIZE"));
    // A size below 1 falls back to 8, which the rest of the method treats as leaving the font
    // alone.
    if (size < 1) size = 8;
    const bool bold = number("FBOLD") != 0;
    const bool italic = number("FITALIC") != 0;
    const bool underline = number("FUNDER") != 0;
    const bool strike = number("FSTRIKE") != 0;
    const double left = number("LEFT");
    const double top = number("TOP");
    // As the editor sizes its box views, so that the print breaks the lines the clerk saw.
    auto percent = [&](const char* column) {
        const double p = number(column);
        // A percentage at or below 10 is raised to 10, so a box is never cut below a tenth; 5
        // becomes 10.
        return p <= 10 ? 10.0 : p;
    };
    const double width = percent("WIDTH");
    const double height = percent("HEIGHT");
    const bool styled = bold || italic || underline || strike;
    const bool moved = qAbs(left) >= 0.0001 || qAbs(top) >= 0.0001;
    // A row that changes nothing returns here. Widths and heights above 100 per cent never enlarge
    // a box, because only values up to 99.9999 are applied.
    if (size == 8 && !styled && !moved && width > 99.9999 && height > 99.9999) return;

    const QString part = row.value(QStringLiteral("NAME")).trimmed();
    // A row without a part name has nothing to apply to.
    if (part.isEmpty()) return;
    // The same part may appear on several sides; each side where the object exists is changed, and
    // the rest are skipped.
    for (int sheet = 1; sheet <= 6; ++sheet) {
        for (int side = 1; side <= 2; ++side) {
            ReportObject* o = object(sideName(sheet, side).toUpper() + QLatin1Char('_') + part);
            if (!o) continue;
            // Size 8 keeps the font size taken from the geometry rather than forcing 8 points.
            if (size != 8) o->font.setPointSize(size);
            // All four flags are set together, so a row that sets only bold also clears any italic
            // the geometry font had.
            if (styled) {
                o->font.setBold(bold);
                o->font.setItalic(italic);
                o->font.setUnderline(underline);
                o->font.setStrikeOut(strike);
            }
            // LEFT and TOP are centimetres: times 10 gives millimetres, then form pixels; a
            // negative value moves the box left or up.
            if (qAbs(left) >= 0.0001) o->rect.translate(left * 10 * kPixelsPerMmX, 0);
            if (qAbs(top) >= 0.0001) o->rect.translate(0, top * 10 * kPixelsPerMmY);
            // The size is scaled from the top-left corner and truncated: a 250-pixel width at 33
            // per cent becomes 82.
            if (width <= 99.9999) o->rect.setWidth(int(o->rect.width() * width / 100));
            if (height <= 99.9999) o->rect.setHeight(int(o->rect.height() * height / 100));
        }
    }
}

// Sets the same point size on the part's object on every side that has one; names that do not
// exist are skipped.
void Report::setFontSize(const QString& part, int points) {
    for (int sheet = 1; sheet <= 6; ++sheet)
        for (int side = 1; side <= 2; ++side)
            if (ReportObject* o = object(sideName(sheet, side).toUpper() + QLatin1Char('_') + part))
                o->font.setPointSize(points);
}

// Only visible pages move, so hiding must come first. The added millimetres are what placement
// later reads as the gap between marginsMm and designMarginsMm.
void Report::shiftPages(double rightCm, double downCm) {
    for (ReportPage& p : pages_) {
        if (!p.visible) continue;
        p.marginsMm.setLeft(p.marginsMm.left() + rightCm * 10);
        p.marginsMm.setTop(p.marginsMm.top() + downCm * 10);
    }
}

// The width may grow to what ShownWidth returns when that is larger than the box, but the height
// is always the box's own. The lambda lets ShownWidth read other columns of the row.
QSize Report::textArea(const ReportObject& object, const ReportRow& row) {
    const QRectF& r = object.rect;
    // A turned text is laid out along the turned box: its width is the height it covers on the form.
    if (object.turn == 90) return QSize(qRound(r.height()), qRound(r.width()));
    const int width = qRound(r.width()), height = qRound(r.height());
    const QString text = object.column.isEmpty() ? object.text : row.value(object.column);
    return QSize(qMax(width, ShownWidth(object.column, object.font, object.alignment, width, height, text,
                                        [&](const QString& c) { return row.value(c); })),
                 height);
}

void Report::paintText(QPainter& painter, const ReportObject& object, const QString& text, QSize area,
                       LayoutCache& cache) {
    // An empty text draws nothing and leaves no entry in the cache.
    if (text.isEmpty()) return;
    // The same text in the same font, alignment and area shares one BoxMeasure for the length of a
    // print.
    const QString key = object.font.key() + QLatin1Char('|') + QString::number(int(object.alignment)) +
                        QLatin1Char('|') + QString::number(area.width()) + QLatin1Char('x') +
                        QString::number(area.height()) + QLatin1Char('|') + text;
    // operator[] inserts an empty pointer on first use, and the next lines fill it.
    std::shared_ptr<BoxMeasure>& measure = cache[key];
    // A text taller than its box prints the whole lines the box holds, never half a line.
    if (!measure)
        measure = std::make_shared<BoxMeasure>(object.font, object.alignment, area.width(), area.height());
    painter.save();
    // The origin moves to the box's bottom-left and turns -90 degrees, so the text runs upward;
    // this matches the swapped area from textArea.
    if (object.turn == 90) {
        painter.translate(object.rect.left(), object.rect.bottom());
        painter.rotate(-90);
    } else {
        painter.translate(object.rect.topLeft());
    }
    measure->paint(painter, text);
    painter.restore();
}

void Report::paintPage(QPainter& painter, const ReportPage& page, const QHash<QString, QString>& row,
                       LayoutCache& cache) const {
    const FormPictures pictures;
    // Objects are painted in list order: the blank, then the patches, then the texts, each over
    // the last.
    for (const ReportObject& o : page.objects) {
        if (!o.visible) continue;
        switch (o.kind) {
        case ReportObject::Picture:
            pictures.paint(painter, o.picture);
            break;
        case ReportObject::Patch:
            painter.fillRect(o.rect, Qt::white);
            break;
        case ReportObject::Text:
            paintText(painter, o, o.column.isEmpty() ? o.text : row.value(o.column), textArea(o, row), cache);
            break;
        }
    }
}

// Returns millimetres of the designed page. For a statement, the height runs from the header's top
// to the foot of the designed area: on 210 mm paper with 10 mm margins and the header at 0, that
// is 190.
QRectF Report::drawingBoundsMm(const ReportPage& page) const {
    const FormGeometry& geometry = FormGeometry::instance();
    const FormPictures pictures(geometry);
    if (!page.statement.isEmpty()) {
        // The header's lines across, and the rows down to the foot of the sheet's designed room.
        const QMarginsF& m = page.designMarginsMm;
        const QRect header = pictures.drawnArea(page.statement + QStringLiteral("_header"));
        return QRectF(m.left() + header.left() / kPixelsPerMmX, m.top() + header.top() / kPixelsPerMmY,
                      header.width() / kPixelsPerMmX,
                      page.paperMm.height() - m.bottom() - m.top() - header.top() / kPixelsPerMmY);
    }
    // The union of the visible objects, with each picture counted by its drawn area rather than
    // its rectangle.
    QRectF area;
    for (const ReportObject& o : page.objects) {
        if (!o.visible) continue;
        area |= o.kind == ReportObject::Picture ? QRectF(pictures.drawnArea(o.picture)) : o.rect;
    }
    return QRectF(area.left() / kPixelsPerMmX, area.top() / kPixelsPerMmY, area.width() / kPixelsPerMmX,
                  area.height() / kPixelsPerMmY);
}

// One scale for all visible pages, never above 1: 210 mm paper, a 5 mm margin and 205 mm of
// drawing give 200/205, about 0.976. A zero extent is skipped.
double Report::fitScale(double marginMm) const {
    double scale = 1.0;
    for (const ReportPage& p : pages_) {
        if (!p.visible) continue;
        const QRectF b = drawingBoundsMm(p);
        if (b.width() > 0) scale = qMin(scale, (p.paperMm.width() - 2 * marginMm) / b.width());
        if (b.height() > 0) scale = qMin(scale, (p.paperMm.height() - 2 * marginMm) / b.height());
    }
    return scale;
}

// For 210 mm paper at scale 0.9 with a 5 mm margin and a drawing from 0 to 200: centred 10.5 lies
// between least 5 and most 25, so it stays. When the scaled drawing is larger than the room, least
// exceeds most and the midpoint is used.
QTransform Report::placement(const ReportPage& page, double scale, double marginMm) const {
    const QRectF b = drawingBoundsMm(page);
    // Along one edge of the paper: scaled about its middle, then moved back inside the margins.
    auto offset = [&](double paper, double low, double high) {
        const double centred = paper / 2 * (1 - scale);
        const double least = marginMm - scale * low;
        const double most = paper - marginMm - scale * high;
        return least > most ? (least + most) / 2 : qBound(least, centred, most);
    };
    // The clerk's shift is added after clamping, so it can move the drawing into the margins.
    const double shiftX = page.marginsMm.left() - page.designMarginsMm.left();
    const double shiftY = page.marginsMm.top() - page.designMarginsMm.top();
    QTransform t;
    t.translate(offset(page.paperMm.width(), b.left(), b.right()) + shiftX,
                offset(page.paperMm.height(), b.top(), b.bottom()) + shiftY);
    t.scale(scale, scale);
    return t;
}

bool Report::print(QPagedPaintDevice& device, const ReportData& data, QString* error) const {
    QVector<const ReportPage*> shown;
    for (const ReportPage& p : pages_)
        if (p.visible) shown << &p;
    // Fails before the painter begins, leaving the device untouched.
    if (shown.isEmpty()) {
        if (error) *error = QStringLiteral("Не выбрано ни одной страницы для печати.");
        return false;
    }
    // A printer is drawn on from the corner of its paper (the whole sheet is the page, whatever
    // margins its layout keeps); what the printer cannot reach it reports as its least margins, and
    // the pages keep out of them too.
    const QMarginsF reach = device.pageLayout().minimumMargins();
    // The page size is built short side first, with the orientation from the paper; FullPageMode
    // puts the painter's origin at the paper's corner, and the printer's least margins serve both
    // as margins and as minimums.
    auto layoutOf = [&](const ReportPage& p) {
        const QPageSize size(
            QSizeF(qMin(p.paperMm.width(), p.paperMm.height()), qMax(p.paperMm.width(), p.paperMm.height())),
            QPageSize::Millimeter);
        QPageLayout layout(
            size, p.paperMm.width() > p.paperMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
            reach, device.pageLayout().units(), reach);
        layout.setMode(QPageLayout::FullPageMode);
        return layout;
    };
    // Set before begin, which opens the first page with the device's current layout.
    device.setPageLayout(layoutOf(*shown.first()));
    QPageLayout inMm = device.pageLayout();
    inMm.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = inMm.minimumMargins();
    // One margin for all four edges: the largest of SafeMarginMm and each of the printer's least
    // margins in millimetres.
    const double margin = std::max({SafeMarginMm, least.left(), least.top(), least.right(), least.bottom()});
    // Computed once before drawing, so every page shrinks by the same factor.
    const double scale = fitScale(margin);
    LayoutCache cache;
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("Не удалось начать печать.");
        return false;
    }
    for (int i = 0; i < shown.size(); ++i) {
        const ReportPage& p = *shown[i];
        if (i > 0) {
            // The paper changes only where the page asks for another one (a printer that keeps its
            // paper while printing says so once per change, not once per page).
            const QPageLayout next = layoutOf(p), current = device.pageLayout();
            if (!next.pageSize().isEquivalentTo(current.pageSize()) ||
                next.orientation() != current.orientation())
                device.setPageLayout(next);
            device.newPage();
        }
        // Read for each page, because the layout may have changed at newPage.
        const double dotsPerMmX = device.logicalDpiX() / 25.4;
        const double dotsPerMmY = device.logicalDpiY() / 25.4;
        // A device that keeps its paper while it prints (Qt's print preview) takes a page of the
        // other orientation turned on its sheet, its top to the left, as a printer puts it on paper.
        const bool turned = (p.paperMm.width() > p.paperMm.height()) !=
                            (device.pageLayout().orientation() == QPageLayout::Landscape);
        painter.save();
        if (turned) {
            // Moves the origin to the bottom edge and turns it, so the page's top lies along the
            // sheet's left.
            painter.translate(0, device.height());
            painter.rotate(-90);
        }
        // Form pixels → designed millimetres → paper millimetres → the device's dots.
        const QTransform toDots = QTransform::fromScale(1 / kPixelsPerMmX, 1 / kPixelsPerMmY) *
                                  placement(p, scale, margin) * QTransform::fromScale(dotsPerMmX, dotsPerMmY);
        if (!p.statement.isEmpty()) {
            // Statement content is laid out from the designed margins, so their offset in form
            // pixels comes first; restore before continue keeps save and restore paired.
            const QTransform place = QTransform::fromTranslate(p.designMarginsMm.left() * kPixelsPerMmX,
                                                               p.designMarginsMm.top() * kPixelsPerMmY) *
                                     toDots;
            paintStatement(painter, device, p, data, cache, place);
            painter.restore();
            continue;
        }
        // Combined with the turn set above instead of replacing it.
        painter.setTransform(toDots, true);
        paintPage(painter, p, data.view, cache);
        painter.restore();
    }
    // The print succeeds only when the painter ends without error.
    return painter.end();
}

bool Report::printPdf(const QString& path, const ReportData& data, QString* error) const {
    // Written beside the file and put in its place only when whole: a failed print leaves an older
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            // The usual causes in the clerk's words, the system's own reason otherwise.
            const QFileInfo folder(QFileInfo(path).absolutePath());
            const QString reason =
                !folder.isDir() ? QStringLiteral("папка %1 не существует.").arg(folder.filePath())
                : !folder.isWritable() ? QStringLiteral("нет права записи в папку %1.").arg(folder.filePath())
                                       : file.errorString();
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, reason);
        }
        return false;
    }
    {
        QPdfWriter writer(&file);
        // At 1200 dots per inch, a millimetre in print is 1200/25.4, about 47.2 dots.
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Quillmark"));
        writer.setTitle(QStringLiteral("СМГС"));
        if (!print(writer, data, error)) {
            // Discards the partial file; print has already filled error.
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        if (error) *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Statement pages list the header and footer items of kind column, field or text, with column
// shown as "band" and newlines in item texts turned into spaces so that each item stays on one
// line. Other pages list their objects, and a text bound to a column shows as "=" and the column's
// name.
QString Report::describe() const {
    QString out = QStringLiteral(
        "# The report of the consignment note, made from the form's geometry tables when the program is\n"
        "# built: one line per page (paper, margins in mm; a statement page names its dataset), then one\n"
        "# line per object (kind, name, x y w h in form pixels, font, alignment, turn, =column or text).\n"
        "# The program draws the same report from the same tables; this file is for reading.\n");
    for (const ReportPage& p : pages_) {
        if (!p.statement.isEmpty()) {
            out += QStringLiteral("page\t%1\t%2x%3 mm\tmargins %4 %5 %6 %7\tstatement %8\tdataset %9\n")
                       .arg(p.name)
                       .arg(p.paperMm.width())
                       .arg(p.paperMm.height())
                       .arg(p.marginsMm.left())
                       .arg(p.marginsMm.top())
                       .arg(p.marginsMm.right())
                       .arg(p.marginsMm.bottom())
                       .arg(p.statement, p.dataset);
            const FormGeometry& geometry = FormGeometry::instance();
            for (const QString& part : {QStringLiteral("_header"), QStringLiteral("_footer")})
                for (const FormItem& item : geometry.itemsOf(p.statement + part))
                    if (item.kind == QLatin1String("column") || item.kind == QLatin1String("field") ||
                        item.kind == QLatin1String("text"))
                        out += QStringLiteral("\t%1\t%2\t%3 %4 %5 %6\t%7\n")
                                   .arg(item.kind == QLatin1String("column") ? QStringLiteral("band")
                                                                             : QString(item.kind),
                                        item.key)
                                   .arg(item.rect.x())
                                   .arg(item.rect.y())
                                   .arg(item.rect.width())
                                   .arg(item.rect.height())
                                   .arg(QString(item.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            continue;
        }
        out += QStringLiteral("page\t%1\t%2x%3 mm\tmargins %4 %5 %6 %7\n")
                   .arg(p.name)
                   .arg(p.paperMm.width())
                   .arg(p.paperMm.height())
                   .arg(p.marginsMm.left())
                   .arg(p.marginsMm.top())
                   .arg(p.marginsMm.right())
                   .arg(p.marginsMm.bottom());
        for (const ReportObject& o : p.objects) {
            const char* kind = o.kind == ReportObject::Picture ? "picture"
                               : o.kind == ReportObject::Patch ? "patch"
                                                               : "text";
            out += QStringLiteral("\t%1\t%2\t%3 %4 %5 %6\t%7 pt\t%8\tturn %9\t%10\n")
                       .arg(QLatin1String(kind), o.name)
                       .arg(o.rect.x())
                       .arg(o.rect.y())
                       .arg(o.rect.width())
                       .arg(o.rect.height())
                       .arg(o.font.pointSize())
                       .arg(alignmentName(o.alignment))
                       .arg(o.turn)
                       .arg(o.column.isEmpty() ? o.text : QStringLiteral("=") + o.column);
        }
    }
    return out;
}

} // namespace qm
