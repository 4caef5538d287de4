#pragma once

#include "FormGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;

namespace qm {

// Lays a text out the way a box of the form shows and prints it: plain text in the box's font and
// alignment, wrapped at word boundaries (a word longer than the box is broken anywhere) within the
// box's width, without margins, at the resolution of the form (1174 pixels over 210 mm and 1684 over
// 297 mm, so a font given in points takes the room it takes on paper). The one rule by which the
// composition, the editor's box controls and the report decide how many lines a text takes and
// whether it still fits into its box. Needs a QGuiApplication (fonts).
class BoxMeasure {
public:
    // The resolution of the form pictures, in dots per metre across and down.
    static constexpr int DotsPerMeterX = 5590;
    static constexpr int DotsPerMeterY = 5670;
    // A paint device at the form's resolution: lay out or measure against it, and scale the painter
    // to show another zoom, so that line breaks never depend on the screen.
    static QPaintDevice* formDevice();

    BoxMeasure(const QFont& font, Qt::Alignment alignment, int width, int height);
    // The designed look of a box part: its font, alignment and rectangle.
    explicit BoxMeasure(const BoxPart& part);

    BoxMeasure(const BoxMeasure&) = delete;
    BoxMeasure& operator=(const BoxMeasure&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const QFont& font() const { return font_; }
    Qt::Alignment alignment() const { return alignment_; }
    void setWidth(int width);
    void setHeight(int height) {
        height_ = height;
        runsValid_ = false;
    }

    // The lines the text occupies in the box, wrapped lines counted; an empty text takes one line.
    int lineCount(const QString& text);
    // The text as the box shows it, one entry per line; a line that the box wraps loses the blanks
    // at its end.
    QStringList lines(const QString& text);
    // The text with every wrapped line turned into a hard line break: laid out again in the same box
    // it takes the same lines, each ending where the box wrapped it.
    QString hardBreaks(const QString& text) { return lines(text).join('\n'); }
    // The height of one line in form pixels, and the whole lines the box holds (at least one).
    qreal lineHeight();
    int capacity();
    // True when the text needs more lines than the box holds (the box would need a scroll bar).
    bool tallerThanBox(const QString& text) { return lineCount(text) > capacity(); }
    // Whether the text prints whole in the box: !tallerThanBox, found by laying the text out line by
    // line only until the box is full, so that a text far too long costs no more than a full box.
    bool fits(const QString& text);
    // Draws the text with exactly these line breaks onto a painter whose coordinates are form
    // pixels, the box's top left corner at the origin: the whole lines the box's height holds (the
    // first line always).
    void paint(QPainter& painter, const QString& text);

private:
    void layout(const QString& text);
    // Every line of the text clearly narrower than the box: laid out each takes one line as it
    // stands, and *blocks gets them.
    bool fitsUnwrapped(const QString& text, QStringList* blocks);

    QFont font_;
    Qt::Alignment alignment_;
    int width_;
    int height_;
    QTextDocument doc_;
    QString laidOut_;
    bool valid_ = false;
    // The glyphs of the whole lines of the laid-out text, shaped once however often it is painted.
    QList<QGlyphRun> runs_;
    bool runsValid_ = false;
    qreal lineHeight_ = 0;
    std::unique_ptr<QFontMetricsF> metrics_;
};

// The width a box part shows and prints its text in: its own, or, for a line of the wagon table whose
// text wraps in column 7 while columns 8 to 12 of that line are empty, the whole table's, so that the
// statement marker stands on one line. textOf gives the text of another part of the same view row.
int ShownWidth(const QString& part, const QFont& font, Qt::Alignment alignment, int width, int height,
               const QString& text, const std::function<QString(const QString&)>& textOf);

} // namespace qm
