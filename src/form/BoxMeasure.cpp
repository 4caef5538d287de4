#include "BoxMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace qm {

namespace {

QString plainLines(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace('\r', '\n');
    return t;
}

} // namespace

QPaintDevice* BoxMeasure::formDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(DotsPerMeterX);
        image.setDotsPerMeterY(DotsPerMeterY);
        return image;
    }();
    return &device;
}

BoxMeasure::BoxMeasure(const QFont& font, Qt::Alignment alignment, int width, int height)
    : font_(font), alignment_(alignment), width_(width), height_(height) {
    doc_.documentLayout()->setPaintDevice(formDevice());
    doc_.setDocumentMargin(0);
    doc_.setDefaultFont(font_);
    QTextOption option(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc_.setDefaultTextOption(option);
    doc_.setTextWidth(qMax(1, width_));
}

BoxMeasure::BoxMeasure(const BoxPart& part)
    : BoxMeasure(part.font(), part.alignment, part.rect.width(), part.rect.height()) {}

void BoxMeasure::setWidth(int width) {
    if (width == width_) return;
    width_ = width;
    doc_.setTextWidth(qMax(1, width_));
    valid_ = false;
}

void BoxMeasure::layout(const QString& text) {
    if (valid_ && text == laidOut_) return;
    doc_.setPlainText(plainLines(text));
    doc_.documentLayout()->documentSize(); // lays the whole document out now
    laidOut_ = text;
    valid_ = true;
    runsValid_ = false;
}

bool BoxMeasure::fitsUnwrapped(const QString& text, QStringList* blocks) {
    for (const QChar c : text)
        if (c == '\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
    if (!metrics_) metrics_ = std::make_unique<QFontMetricsF>(font_, formDevice());
    *blocks = plainLines(text).split('\n');
    // Two pixels to spare: the layout's own rounding never wraps such a line.
    for (const QString& b : *blocks)
        if (metrics_->horizontalAdvance(b) >= width_ - 2) return false;
    return true;
}

int BoxMeasure::lineCount(const QString& text) {
    QStringList blocks;
    if (fitsUnwrapped(text, &blocks)) return int(blocks.size());
    layout(text);
    int n = 0;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
        n += b.layout()->lineCount();
    return n;
}

bool BoxMeasure::fits(const QString& text) {
    QStringList blocks;
    const int room = capacity();
    if (fitsUnwrapped(text, &blocks)) return blocks.size() <= room;
    if (valid_ && text == laidOut_) return lineCount(text) <= room;
    // The lines the document layout makes of each block, made the same way: the font at the form's
    // resolution, the box's alignment and wrapping, the box's width.
    const QFont font(font_, formDevice());
    QTextOption option(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int used = 0;
    for (const QString& block : plainLines(text).split('\n')) {
        QTextLayout layout(block, font, formDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width_));
            if (++used > room) break;
        }
        layout.endLayout();
        if (used > room) return false;
    }
    return true;
}

QStringList BoxMeasure::lines(const QString& text) {
    QStringList blocks;
    if (fitsUnwrapped(text, &blocks)) return blocks;
    layout(text);
    QStringList out;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        const QString blockText = b.text();
        const QTextLayout* l = b.layout();
        const int count = l->lineCount();
        if (count == 0) {
            out << QString();
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = l->lineAt(i);
            QString s = blockText.mid(line.textStart(), line.textLength());
            if (i + 1 < count) // wrapped here: the blanks at the break are not part of the line
                while (!s.isEmpty() && s.back().isSpace())
                    s.chop(1);
            out << s;
        }
    }
    return out;
}

qreal BoxMeasure::lineHeight() {
    if (lineHeight_ <= 0) {
        // A line's height depends on the font alone: found once per font (interface thread only).
        static QHash<QString, qreal> heights;
        const QString key = font_.key();
        if (const auto it = heights.constFind(key); it != heights.constEnd()) return lineHeight_ = *it;
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(formDevice());
        probe.setDocumentMargin(0);
        probe.setDefaultFont(font_);
        probe.setPlainText(QStringLiteral("Xg\nXg"));
        lineHeight_ = probe.documentLayout()->documentSize().height() / 2;
        heights.insert(key, lineHeight_);
    }
    return lineHeight_;
}

int BoxMeasure::capacity() {
    const qreal h = lineHeight();
    if (h <= 0) return 1;
    return qMax(1, int(std::floor((height_ + 0.01) / h)));
}

void BoxMeasure::paint(QPainter& painter, const QString& text) {
    layout(text);
    // The glyphs of the laid-out lines, where the layout put them: the same glyphs as drawing the
    // whole document, without its frame and format work and without shaping the text again each
    // time, and only the whole lines the box holds (the first one always).
    if (!runsValid_) {
        runs_.clear();
        int drawn = 0;
        bool full = false;
        for (QTextBlock b = doc_.begin(); b.isValid() && !full; b = b.next()) {
            const QTextLayout* l = b.layout();
            const QPointF at = l->position();
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                if (drawn > 0 && at.y() + line.y() + line.height() > height_ + 0.5) {
                    full = true;
                    break;
                }
                for (QGlyphRun run : line.glyphRuns()) {
                    QList<QPointF> positions = run.positions();
                    for (QPointF& p : positions)
                        p += at;
                    run.setPositions(positions);
                    runs_ << run;
                }
                ++drawn;
            }
        }
        runsValid_ = true;
    }
    const QPen pen = painter.pen();
    painter.setPen(QGuiApplication::palette().color(QPalette::Text));
    for (const QGlyphRun& run : std::as_const(runs_))
        painter.drawGlyphRun(QPointF(0, 0), run);
    painter.setPen(pen);
}

int ShownWidth(const QString& part, const QFont& font, Qt::Alignment alignment, int width, int height,
               const QString& text, const std::function<QString(const QString&)>& textOf) {
    const FormGeometry::RunOn runOn = FormGeometry::instance().runOn(part);
    if (runOn.width <= width || text.isEmpty()) return width;
    for (const QString& c : runOn.over)
        if (!textOf(c).trimmed().isEmpty()) return width;
    BoxMeasure own(font, alignment, width, height);
    return own.lineCount(text) > 1 ? runOn.width : width;
}

} // namespace qm
