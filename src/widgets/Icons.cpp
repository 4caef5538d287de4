/*
 * Builds an icon whose disabled state uses its own greyed, faded pictures, made from the normal
 * pictures at five fixed sizes.
 */
#include "Icons.h"

#include <QImage>
#include <QPixmap>

namespace qm {

namespace {

// Grey, lighter and half transparent.
QPixmap Disabled(const QPixmap& normal) {
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Maps grey 0..255 onto 128..255: black becomes 128, white stays 255. Alpha drops to
            // two fifths, so 255 gives 102.
            const int grey = 128 + qGray(p) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(p) * 2 / 5);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    out.setDevicePixelRatio(normal.devicePixelRatio());
    return out;
}

} // namespace

QIcon WithDisabledLook(const QIcon& icon) {
    QIcon out;
    for (const int side : {16, 22, 24, 32, 48}) {
        const QPixmap normal = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
        if (normal.isNull()) continue;
        out.addPixmap(normal, QIcon::Normal, QIcon::Off);
        out.addPixmap(Disabled(normal), QIcon::Disabled, QIcon::Off);
    }
    // If the icon yields no pixmap at any of the sizes, the input is returned unchanged.
    return out.isNull() ? icon : out;
}

} // namespace qm
