#include "TBoxView.h"

#include "BoxMeasure.h"
#include "DBAlias.h"
#include "DBField.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTextDocument>
#include <QTextOption>

namespace qm {

TBoxView::TBoxView(const QString& column, QWidget* parent)
    : QWidget(parent), column_(column), link_([this] { Show(); }, this) {
    setObjectName(QStringLiteral("DBRich_") + column);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::ClickFocus);
    link_.ReadOnly = true;
}

void TBoxView::SetDataField(DBAlias* view) {
    link_.Bind(view, column_);
    Show();
}

void TBoxView::Show() {
    const QString text = DisplayText(link_.Value());
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
    update();
    CheckOverflow();
    emit Changed(this);
}

void TBoxView::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    dirty_ = true;
    update();
    CheckOverflow();
}

void TBoxView::SetBoxFont(const QFont& font) {
    font_ = font;
    dirty_ = true;
    update();
    CheckOverflow();
}

void TBoxView::CheckOverflow() {
    const QSize area = LayoutSize();
    bool overflow = false;
    if (!text_.isEmpty() && area.width() > 0 && area.height() > 0) {
        QString text = text_;
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        overflow = !BoxMeasure(font_, alignment_, area.width(), area.height()).fits(text);
    }
    if (overflow == overflow_) return;
    overflow_ = overflow;
    update();
    emit OverflowChanged(this);
}

int TBoxView::Zoom() const {
    const int size = font_.pointSize() > 0 ? font_.pointSize() : 8;
    return (size * 100 + 400) / size;
}

void TBoxView::SetSizePercent(double width, double height) {
    if (width <= 10) width = 10;
    if (height <= 10) height = 10;
    resize(int(design_.width() * width / 100), int(design_.height() * height / 100));
}

void TBoxView::SetTurn(int degrees) {
    turn_ = degrees;
    dirty_ = true;
    update();
    CheckOverflow();
}

void TBoxView::SetBorder(bool border) {
    border_ = border;
    update();
}

void TBoxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dirty_ = true;
    CheckOverflow();
}

QStringList TBoxView::Lines() const {
    const QSize area = LayoutSize();
    BoxMeasure measure(font_, alignment_, area.width(), area.height());
    return measure.lines(text_);
}

// The text is laid out once at the form's resolution, as the composition measured it, and kept as
// a picture until the text, the font or the size changes.
void TBoxView::Render() {
    dirty_ = false;
    picture_ = QImage();
    const QSize area = LayoutSize();
    if (text_.isEmpty() || area.width() <= 0 || area.height() <= 0) return;
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(BoxMeasure::formDevice());
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font_);
    QTextOption option(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(area.width());
    QString text = text_;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    doc.setPlainText(text);
    // Only whole lines are shown. A box lower than one line still holds that line (cut at its foot).
    QSizeF shown(area);
    if (doc.size().height() > area.height() + 0.5) {
        BoxMeasure measure(font_, alignment_, area.width(), area.height());
        const qreal lines = measure.capacity() * measure.lineHeight();
        shown.setHeight(qMin(qreal(area.height()), lines + 0.5));
    }
    picture_ = QImage(area, QImage::Format_ARGB32_Premultiplied);
    picture_.setDotsPerMeterX(BoxMeasure::DotsPerMeterX);
    picture_.setDotsPerMeterY(BoxMeasure::DotsPerMeterY);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    doc.drawContents(&p, QRectF(QPointF(0, 0), shown));
}

void TBoxView::paintEvent(QPaintEvent*) {
    if (dirty_) Render();
    QPainter p(this);
    if (!picture_.isNull()) {
        // The picture is the box at 100 %; a control shown at another size scales the painter.
        p.save();
        const QSize area = LayoutSize();
        if (turn_ == 90) { // read from the foot of the control upwards
            p.translate(0, height());
            p.rotate(-90);
        }
        p.scale(qreal(area.width()) / picture_.width(), qreal(area.height()) / picture_.height());
        p.drawImage(QPoint(0, 0), picture_);
        p.restore();
    }
    if (overflow_) {
        // A box that does not show its whole text stands out at a glance: a red frame, and a mark in
        // its lower right corner.
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        const int s = 6;
        const QPoint corner(width() - 2, height() - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(180, 0, 0));
        p.drawPolygon(QPolygon({corner, corner - QPoint(s, 0), corner - QPoint(0, s)}));
    }
    if (border_) {
        p.setPen(QPen(QColor(0, 0, 200), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TBoxView::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(this, event->button());
    QWidget::mousePressEvent(event);
}

void TBoxView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit Entered(this);
}

} // namespace qm
