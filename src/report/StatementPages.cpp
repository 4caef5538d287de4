// The statement pages of the report: the wagon and container statements, the cargo list and the
// additional sheet. Each prints its header, one band per row of its dataset (a band as tall as its
// tallest cell) and its footer with the totals, starting a further sheet with the header again when
// the rows run over.
#include "BoxMeasure.h"
#include "FormGeometry.h"
#include "FormPictures.h"
#include "Report.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

namespace {

constexpr double kPixelsPerMmX = BoxMeasure::DotsPerMeterX / 1000.0;
constexpr double kPixelsPerMmY = BoxMeasure::DotsPerMeterY / 1000.0;
constexpr int kPad = 3; // room between a cell's rule and its text
const QColor kInk(0x1a, 0x1a, 0x1a);

QFont cellFont(int points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Columns whose texts read as words keep to the left; numbers and marks are centred.
Qt::Alignment columnAlignment(const QString& key) {
    static const QStringList words = {"NWAG_VED", "G15", "G16", "PRIM", "G19_2", "PRINNKON", "G7_1", "G7_2"};
    return words.contains(key) ? Qt::AlignLeft : Qt::AlignHCenter;
}

struct Cell {
    QString key;
    QRect rect; // x and width of the column; y and height of the header
};

// One printed block of a statement: its height and how it paints at a height on the sheet.
struct Band {
    int height = 0;
    bool footer = false;
    std::function<void(QPainter&, int)> paint;
};

} // namespace

void Report::paintStatement(QPainter& painter, QPagedPaintDevice& device, const ReportPage& page,
                            const ReportData& data, LayoutCache& cache, const QTransform& place) const {
    const FormGeometry& geometry = FormGeometry::instance();
    const FormPictures pictures(geometry);
    const ReportRows rows = data.datasets.value(page.dataset);
    const ReportRow first = rows.isEmpty() ? ReportRow() : rows.first();
    const QString number = first.contains(QStringLiteral("G29")) ? first.value(QStringLiteral("G29"))
                                                                 : data.view.value(QStringLiteral("G29"));
    const QString header = page.statement + QStringLiteral("_header");
    const QString footer = page.statement + QStringLiteral("_footer");
    const int width = geometry.pictureSize(header).width();
    const int headerHeight = geometry.pictureSize(header).height();
    // The sheet's height inside the margins as designed; a page shifted down has that much less room
    // above the bottom margin, so its rows break earlier rather than run off the paper.
    const double roomMm = qMin(page.paperMm.height() - 2 * page.marginsMm.bottom(),
                               page.paperMm.height() - page.marginsMm.top() - page.marginsMm.bottom());
    const int usable = int(roomMm * kPixelsPerMmY);

    auto field = [&](const QString& picture, const QString& key, const QString& text, int top) {
        const QRect r = geometry.statementRect(picture, key);
        if (r.isNull() || text.isEmpty()) return;
        BoxMeasure measure(cellFont(8), key == QLatin1String("G29") ? Qt::AlignHCenter : Qt::AlignRight,
                           r.width(), r.height());
        painter.save();
        painter.translate(r.left(), top + r.top());
        measure.paint(painter, text);
        painter.restore();
    };
    auto startSheet = [&](bool newSheet) {
        if (newSheet) {
            painter.restore();
            device.newPage();
        }
        painter.save();
        painter.setTransform(place, true);
        pictures.paint(painter, header);
        field(header, QStringLiteral("G29"), number, 0);
    };

    // The bands: one per row, then the footer.
    QVector<Cell> cells;
    for (const FormItem& item : geometry.itemsOf(header))
        if (item.kind == QLatin1String("column")) cells.push_back({item.key, item.rect});
    QVector<Band> bands;
    // Every cell is in the same font: its line height is measured once.
    const qreal cellLine = BoxMeasure(cellFont(8), Qt::AlignLeft, 100, 100).lineHeight();
    const bool sheet = page.statement == QLatin1String("smgs07dop");
    for (const ReportRow& row : rows) {
        Band band;
        if (sheet) {
            QFont titleFont = cellFont(10, true);
            titleFont.setUnderline(true);
            auto title = std::make_shared<BoxMeasure>(titleFont, Qt::AlignLeft, width - 2 * kPad, 1000);
            const QString name = row.value(QStringLiteral("DOPNAME"));
            const int titleHeight = int(title->lineCount(name) * title->lineHeight()) + kPad;
            // A long text runs over sheets in pieces of whole lines; the title keeps the first piece.
            BoxMeasure measure(cellFont(8), Qt::AlignLeft, width - 2 * kPad, 1000);
            const QStringList lines = measure.lines(row.value(QStringLiteral("DOPTEXT")));
            const qreal lineHeight = measure.lineHeight();
            constexpr int kPiece = 12;
            for (int first = 0; first < int(lines.size()); first += kPiece) {
                const int count = qMin(kPiece, int(lines.size()) - first);
                const QString piece = lines.mid(first, count).join(QLatin1Char('\n'));
                const int textHeight = int(std::ceil(count * lineHeight));
                auto text = std::make_shared<BoxMeasure>(cellFont(8), Qt::AlignLeft, width - 2 * kPad,
                                                         textHeight + 1);
                const bool head = first == 0;
                const bool last = first + count >= int(lines.size());
                Band part;
                part.height = (head ? titleHeight + kPad : 0) + textHeight + (last ? 3 * kPad : 0);
                part.paint = [=](QPainter& p, int y) {
                    p.save();
                    p.translate(kPad, y + (head ? kPad : 0));
                    if (head) {
                        title->paint(p, name);
                        p.translate(0, titleHeight);
                    }
                    text->paint(p, piece);
                    p.restore();
                };
                bands.push_back(part);
            }
            continue;
        } else {
            // Each cell is laid out once: the measure that finds the band's height also paints it.
            auto measures = std::make_shared<std::vector<std::shared_ptr<BoxMeasure>>>();
            int tallest = 0;
            for (const Cell& c : cells) {
                const QString text = row.value(c.key);
                if (text.isEmpty()) {
                    measures->push_back(nullptr);
                    continue;
                }
                // Cells of one column with the same text (a mass, a count) share their layout.
                std::shared_ptr<BoxMeasure>& m =
                    cache[page.name + QLatin1Char('|') + c.key + QLatin1Char('|') + text];
                if (!m)
                    m = std::make_shared<BoxMeasure>(cellFont(8), columnAlignment(c.key),
                                                     c.rect.width() - 2 * kPad, 1000);
                tallest = qMax(tallest, int(m->lineCount(text) * cellLine));
                measures->push_back(m);
            }
            band.height = qMax(tallest, 20) + 2 * kPad;
            band.paint = [=, &cells](QPainter& p, int y) {
                p.setPen(QPen(kInk, 1));
                for (int i = 0; i < cells.size(); ++i) {
                    const Cell& c = cells[i];
                    p.drawRect(QRect(c.rect.left(), y, c.rect.width(), band.height));
                    BoxMeasure* m = (*measures)[size_t(i)].get();
                    if (!m) continue;
                    m->setHeight(band.height - 2 * kPad);
                    p.save();
                    p.translate(c.rect.left() + kPad, y + kPad);
                    m->paint(p, row.value(c.key));
                    p.restore();
                }
            };
        }
        bands.push_back(band);
    }
    if (geometry.pictureSize(footer).height() > 0 && !geometry.itemsOf(footer).isEmpty()) {
        Band band;
        band.height = geometry.pictureSize(footer).height();
        band.footer = true;
        band.paint = [&](QPainter& p, int y) {
            p.save();
            p.translate(0, y);
            pictures.paint(p, footer);
            for (const FormItem& item : geometry.itemsOf(footer))
                if (item.kind == QLatin1String("field")) field(footer, item.key, first.value(item.key), 0);
            p.restore();
        };
        bands.push_back(band);
    }

    // Where each band goes: the sheet and the height on it. The footer takes the last row with it
    // onto a further sheet, so that the totals never stand alone under the header.
    QVector<QPair<int, int>> placed(bands.size());
    int sheetNo = 0;
    int y = headerHeight;
    int rowsOnSheet = 0;
    for (int i = 0; i < bands.size(); ++i) {
        if (y + bands[i].height > usable && y > headerHeight) {
            ++sheetNo;
            y = headerHeight;
            if (bands[i].footer && rowsOnSheet > 1) {
                placed[i - 1] = {sheetNo, y};
                y += bands[i - 1].height;
            }
            rowsOnSheet = 0;
        }
        placed[i] = {sheetNo, y};
        y += bands[i].height;
        if (!bands[i].footer) ++rowsOnSheet;
    }
    startSheet(false);
    int current = 0;
    for (int i = 0; i < bands.size(); ++i) {
        if (placed[i].first != current) {
            startSheet(true);
            current = placed[i].first;
        }
        bands[i].paint(painter, placed[i].second);
    }
    painter.restore();
}

} // namespace qm
