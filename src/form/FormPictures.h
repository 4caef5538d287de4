#pragma once

#include "FormGeometry.h"

#include <QImage>
#include <QStringList>

class QPainter;

namespace qm {

// Draws the pictures of the paper form from the geometry table: the editor's three pages, the
// twelve report sides (SMGS0101_BLANK ... SMGS0602_BLANK), the header and footer pictures of the
// statements, and overlays that outline and name every box part on a side.
class FormPictures {
public:
    explicit FormPictures(const FormGeometry& geometry = FormGeometry::instance());

    // Every picture by name: "editor_front", "editor_back1", "editor_back2", "SMGS0101_BLANK" ...
    // "SMGS0602_BLANK", "smgs07vag_header", "smgs07vag_footer", "smgs07kont_header",
    // "smgs07kont_footer", "smgs07gruz_header", "smgs07gruz_footer", "smgs07dop_header".
    static QStringList pictureNames();
    // The report picture of sheet 1..6, side 1 (front) or 2 (back): "SMGS0302_BLANK".
    static QString reportSideName(int sheet, int side);
    // Which side of the form a report side shows: the front, or the back with box 64 (sheets 1, 2,
    // 4, 5) or box 30 (sheets 3, 6).
    static FormSide reportSide(int sheet, int side);
    static QString overlayName(FormSide side) { return "overlay_" + FormGeometry::sideName(side); }

    // The picture at its size (1174 x 1684 for a side); a null image for an unknown name.
    QImage render(const QString& name) const;
    // Paints the picture onto any painter whose coordinates are form pixels (a side is 1174 x 1684):
    // the report draws the form as vector graphics this way. Fonts keep their size on paper whatever
    // the resolution of the painter's device. False for an unknown name.
    bool paint(QPainter& painter, const QString& name) const;
    // Where the picture puts ink, in form pixels (the frames' lines with their width): the report
    // keeps it inside the printer's reach. A null rectangle for an unknown name.
    QRect drawnArea(const QString& name) const;
    // The editor's picture of the side, faded, with every box part outlined and named.
    QImage overlay(FormSide side) const;
    // Writes every picture and the three overlays as PNG files into the folder (made when missing).
    bool writeAll(const QString& folder, QStringList* written = nullptr, QString* error = nullptr) const;

private:
    QStringList layersOf(const QString& name) const;
    QImage blank(QSize size) const;
    void paintItem(QPainter& painter, const FormItem& item, double fontScale) const;

    const FormGeometry& geometry_;
};

} // namespace qm
