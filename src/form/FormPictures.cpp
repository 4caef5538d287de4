#include "FormPictures.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

namespace qm {

namespace {

// The form is A4: 1174 pixels over 210 mm and 1684 over 297 mm, so that a font given in points
// prints at its size.
constexpr int kDotsPerMeterX = 5590;
constexpr int kDotsPerMeterY = 5670;

const QColor kInk(0x1a, 0x1a, 0x1a);

const QStringList kStatementPictures = {"smgs07vag_header",  "smgs07vag_footer",  "smgs07kont_header",
                                        "smgs07kont_footer", "smgs07gruz_header", "smgs07gruz_footer",
                                        "smgs07dop_header"};

QFont formFont(double points, bool bold, double scale = 1.0) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points * scale);
    font.setBold(bold);
    return font;
}

// Draws a box title: the box number in bold, the words after it plain, line by line.
void paintTitle(QPainter& painter, const QRect& frame, const FormItem& item, double scale) {
    const double size = item.fontSize > 0 ? item.fontSize : 6;
    const QFont plain = formFont(size, false, scale);
    const QFont number = formFont(size + 1, true, scale);
    const QFontMetrics plainMetrics(plain, painter.device());
    const QFontMetrics numberMetrics(number, painter.device());
    const int lineHeight = qMax(plainMetrics.height(), numberMetrics.height()) - 1;
    int y = frame.top() + 3;
    const QStringList lines = item.text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        int x = frame.left() + 5;
        const int baseline = y + numberMetrics.ascent();
        if (i == 0) {
            const int space = line.indexOf(' ');
            const QString digits = space < 0 ? line : line.left(space);
            painter.setFont(number);
            painter.drawText(QPoint(x, baseline), digits);
            x += numberMetrics.horizontalAdvance(digits) + plainMetrics.horizontalAdvance(' ');
            line = space < 0 ? QString() : line.mid(space + 1);
        }
        painter.setFont(plain);
        painter.drawText(QPoint(x, baseline), line);
        y += i == 0 ? qMax(lineHeight, numberMetrics.height() - 1) : lineHeight;
    }
}

} // namespace

FormPictures::FormPictures(const FormGeometry& geometry) : geometry_(geometry) {}

QStringList FormPictures::pictureNames() {
    QStringList names = {"editor_front", "editor_back1", "editor_back2"};
    for (int sheet = 1; sheet <= 6; ++sheet)
        for (int side = 1; side <= 2; ++side)
            names << reportSideName(sheet, side);
    names << kStatementPictures;
    return names;
}

QString FormPictures::reportSideName(int sheet, int side) {
    return QStringLiteral("SMGS0") + QString::number(sheet) + QLatin1Char('0') + QString::number(side) +
           QStringLiteral("_BLANK");
}

FormSide FormPictures::reportSide(int sheet, int side) {
    if (side == 1) return FormSide::Front;
    return sheet == 3 || sheet == 6 ? FormSide::Back2 : FormSide::Back1;
}

QStringList FormPictures::layersOf(const QString& name) const {
    if (name == QLatin1String("editor_front")) return {"front", "editor"};
    if (name == QLatin1String("editor_back1")) return {"back1"};
    if (name == QLatin1String("editor_back2")) return {"back2"};
    for (int sheet = 1; sheet <= 6; ++sheet) {
        if (name == reportSideName(sheet, 1)) return {"front", QStringLiteral("sheet%1").arg(sheet)};
        if (name == reportSideName(sheet, 2)) return {FormGeometry::sideName(reportSide(sheet, 2))};
    }
    if (kStatementPictures.contains(name)) return {name};
    return {};
}

QImage FormPictures::blank(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeterX);
    image.setDotsPerMeterY(kDotsPerMeterY);
    image.fill(Qt::white);
    return image;
}

void FormPictures::paintItem(QPainter& painter, const FormItem& item, double fontScale) const {
    const QRect& r = item.rect;
    const QPen frame(kInk, 2);
    const QPen rule(kInk, 1);
    const double size = item.fontSize > 0 ? item.fontSize : 6;
    const int flags = int(item.alignment) | Qt::AlignVCenter | Qt::TextWordWrap;
    if (item.kind == QLatin1String("frame")) {
        painter.setPen(frame);
        painter.drawRect(r);
        paintTitle(painter, r, item, fontScale);
    } else if (item.kind == QLatin1String("rect")) {
        painter.setPen(frame);
        painter.drawRect(r);
    } else if (item.kind == QLatin1String("line")) {
        painter.setPen(rule);
        painter.drawLine(r.topLeft(), QPoint(r.x() + r.width(), r.y() + r.height()));
    } else if (item.kind == QLatin1String("text")) {
        painter.setPen(kInk);
        painter.setFont(formFont(size, item.bold, fontScale));
        painter.drawText(r, flags, item.text);
    } else if (item.kind == QLatin1String("vtext")) {
        painter.save();
        painter.setPen(kInk);
        painter.setFont(formFont(size, item.bold, fontScale));
        painter.translate(r.left(), r.top() + r.height());
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, r.height(), r.width()), flags, item.text);
        painter.restore();
    } else if (item.kind == QLatin1String("column") || item.kind == QLatin1String("cell")) {
        painter.setPen(rule);
        painter.drawRect(r);
        painter.setFont(formFont(size, item.bold, fontScale));
        painter.drawText(r.adjusted(3, 2, -3, -2), int(Qt::AlignCenter) | Qt::TextWordWrap, item.text);
    }
    // page, copymark and field only reserve their place.
}

QImage FormPictures::render(const QString& name) const {
    const QStringList layers = layersOf(name);
    if (layers.isEmpty()) return {};
    QImage image = blank(geometry_.pictureSize(layers.first()));
    QPainter painter(&image);
    paint(painter, name);
    painter.end();
    return image;
}

bool FormPictures::paint(QPainter& painter, const QString& name) const {
    const QStringList layers = layersOf(name);
    if (layers.isEmpty()) return false;
    // A font in points takes its size from the device: on a device finer than the form, whose
    // painter is scaled down to form pixels, the size shrinks by as much.
    const QPaintDevice* device = painter.device();
    const int formDpi = qRound(kDotsPerMeterY * 0.0254);
    const double fontScale =
        device && device->logicalDpiY() > 0 ? double(formDpi) / device->logicalDpiY() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const QString& layer : layers)
        for (const FormItem& item : geometry_.itemsOf(layer))
            paintItem(painter, item, fontScale);
    painter.restore();
    return true;
}

QRect FormPictures::drawnArea(const QString& name) const {
    static const QStringList drawn = {"frame", "rect", "line", "text", "vtext", "column", "cell"};
    QRect area;
    for (const QString& layer : layersOf(name))
        for (const FormItem& item : geometry_.itemsOf(layer)) {
            if (!drawn.contains(item.kind)) continue;
            // A frame's line of two pixels lies half outside its rectangle; a rule runs to its end point.
            const QRect r = item.kind == QLatin1String("line")
                                ? QRect(item.rect.topLeft(), item.rect.size() + QSize(1, 1)).normalized()
                                : item.rect.adjusted(-1, -1, 1, 1);
            area |= r;
        }
    return area;
}

QImage FormPictures::overlay(FormSide side) const {
    QImage image = render("editor_" + FormGeometry::sideName(side));
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(255, 255, 255, 150));
    painter.setFont(formFont(5, false));
    for (const BoxPart& part : geometry_.partsOn(side)) {
        painter.fillRect(part.rect, QColor(255, 220, 120, 90));
        painter.setPen(QPen(QColor(200, 0, 0), 1));
        painter.drawRect(part.rect.adjusted(0, 0, -1, -1));
        painter.setPen(QColor(0, 0, 170));
        const QString label = part.name + (part.multiLine ? QStringLiteral(" ≡") : QString()) +
                              (part.alignment & Qt::AlignHCenter ? QStringLiteral(" ↔")
                               : part.alignment & Qt::AlignRight ? QStringLiteral(" →")
                                                                 : QString());
        if (part.turn == 90) {
            painter.save();
            painter.translate(part.rect.left(), part.rect.top() + part.rect.height());
            painter.rotate(-90);
            painter.drawText(QRect(2, 1, part.rect.height() - 3, part.rect.width() - 2),
                             Qt::AlignLeft | Qt::AlignTop, label);
            painter.restore();
        } else {
            painter.drawText(part.rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
    painter.end();
    return image;
}

bool FormPictures::writeAll(const QString& folder, QStringList* written, QString* error) const {
    QString local;
    QString& reason = error ? *error : local;
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    QDir dir(folder);
    auto save = [&](const QImage& image, const QString& name) {
        const QString path = dir.filePath(name + ".png");
        if (image.isNull() || !image.save(path, "PNG")) {
            reason = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        if (written) written->push_back(path);
        return true;
    };
    for (const QString& name : pictureNames())
        if (!save(render(name), name)) return false;
    for (FormSide side : {FormSide::Front, FormSide::Back1, FormSide::Back2})
        if (!save(overlay(side), overlayName(side))) return false;
    return true;
}

} // namespace qm
