// Draws the program's icon (a consignment note with a rail) into the PNG file given on the command
// line; the build puts it next to the program file, where every window picks it up.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    const int s = 256;
    QImage image(s, s, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The sheet with a folded corner.
    QPainterPath sheet;
    sheet.moveTo(40, 16);
    sheet.lineTo(176, 16);
    sheet.lineTo(216, 56);
    sheet.lineTo(216, 240);
    sheet.lineTo(40, 240);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 90), 6));
    p.setBrush(QColor(250, 250, 245));
    p.drawPath(sheet);
    p.setBrush(QColor(215, 220, 228));
    p.drawPolygon(QPolygonF({QPointF(176, 16), QPointF(176, 56), QPointF(216, 56)}));
    // Boxes of the form.
    p.setPen(QPen(QColor(40, 60, 90), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(58, 40, 100, 34);
    p.drawRect(58, 84, 140, 60);
    for (int y = 100; y <= 132; y += 16)
        p.drawLine(66, y, 190, y);
    // A rail and a wagon at the bottom.
    p.setPen(QPen(QColor(170, 40, 40), 6));
    p.drawLine(52, 218, 204, 218);
    p.setBrush(QColor(170, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(70, 170, 116, 36), 6, 6);
    p.setBrush(QColor(40, 60, 90));
    p.drawEllipse(QPointF(92, 212), 9, 9);
    p.drawEllipse(QPointF(164, 212), 9, 9);
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
