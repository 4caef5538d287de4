#pragma once

#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace qm {

class FormGeometry;

// One object of a report page. Positions and sizes are in form pixels (a side of the form is
// 1174 x 1684 over the A4 sheet), so a box prints where the editor shows it.
struct ReportObject {
    enum Kind { Picture, Text, Patch };
    QString name; // "SMGS0101_BLANK", "SMGS0101_G28", "SMGS0101_DOP2"
    Kind kind = Text;
    QString column;  // the column of the view row a text shows; empty for a fixed text
    QString text;    // a fixed text ("(дополнительный экземпляр)")
    QString picture; // the form picture a picture object draws
    QRectF rect;     // for a turned text the rectangle it covers on the form
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    int turn = 0; // degrees counter-clockwise
    bool visible = true;
};

// One page of the report: its paper, its margins (millimetres) and its objects.
struct ReportPage {
    QString name; // "smgs0101"
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{5, 5, 5, 5};
    // The margins as the page is made; what marginsMm holds beyond them is the page shift.
    QMarginsF designMarginsMm{5, 5, 5, 5};
    bool visible = true;
    QVector<ReportObject> objects;
    // A statement page: its pictures ("smgs07vag" for smgs07vag_header and _footer) and the report
    // dataset whose rows it prints, one band each, running over as many sheets as they need.
    QString statement;
    QString dataset; // "frxDatasetVag"
};

using ReportRow = QHash<QString, QString>; // column → text
using ReportRows = QVector<ReportRow>;

// What a report prints: the view row "frxDataset" and the rows of the statement datasets by their
// report names ("frxDatasetVag", "frxDatasetKont", "frxDatasetGruz", "frxDatasetDop").
struct ReportData {
    ReportRow view;
    QHash<QString, ReportRows> datasets;
};

// The report of a consignment note: the twelve sides of the six sheets, made from the one geometry
// table of the form, so that the editor, the pictures and the print never disagree. The report
// finds objects by name, hides objects and pages, takes the note's box print parameters and a shift
// of all pages, and prints the pages onto a paged device (a PDF writer or a printer).
class Report {
public:
    // The designed margin of a side: the form covers the sheet, its outer 5 mm being its own edge.
    static constexpr double DesignMarginMm = 5.0;
    static constexpr const char* CopyMarkText = "(дополнительный экземпляр)";
    // Office printers do not reach the outer 4-5 mm of the paper: no page draws nearer to its edge.
    static constexpr double SafeMarginMm = 5.0;

    static Report Smgs(const FormGeometry& geometry);
    static Report Smgs();

    const QVector<ReportPage>& pages() const { return pages_; }
    ReportPage* page(const QString& name);
    // The object of that name on any page; none when there is no such object.
    ReportObject* object(const QString& name);
    // Hides the page or object of that name; false when there is none.
    bool hide(const QString& name);
    // Hides every page and object named in a comma list; names that are not there are skipped.
    void hideAll(const QString& names);

    // Applies one row of box print parameters (NAME, FSIZE, FBOLD, FITALIC, FUNDER, FSTRIKE, LEFT,
    // TOP in centimetres, WIDTH, HEIGHT in percent) to the objects of its box part on all twelve
    // sides. A row that changes nothing, or names no box part, leaves the report as it was.
    void applyPrintParameters(const QHash<QString, QString>& row);
    // The text objects of the box part print in this font size on every side.
    void setFontSize(const QString& part, int points);
    // Moves every visible page by the shift in centimetres (right and down for positive values).
    void shiftPages(double rightCm, double downCm);

    // Where a page draws, in millimetres from the top left corner of its paper, as designed (before
    // fitting it into the printer's reach and before the page shift).
    QRectF drawingBoundsMm(const ReportPage& page) const;
    // The one scale of a print (1 at most) at which every visible page draws at least marginMm from
    // every edge of its paper: the same on every page, so that every sheet reads alike.
    double fitScale(double marginMm) const;
    // Paper millimetres for designed millimetres: the page scaled about the paper's centre, moved as
    // little as needed to keep its drawing inside the margins, then moved by the page shift.
    QTransform placement(const ReportPage& page, double scale, double marginMm) const;

    // The area a text object lays its text out in for a view row, in form pixels: its rectangle (along
    // the turned box for a turned text), wider for a line of the wagon table that runs on over the
    // empty columns beside it (ShownWidth).
    static QSize textArea(const ReportObject& object, const ReportRow& row);

    // Prints the visible pages with the texts of the view row (column → text) onto the device,
    // one sheet of paper each. False with the reason when nothing could be printed.
    bool print(QPagedPaintDevice& device, const ReportData& data, QString* error = nullptr) const;
    // Prints into a PDF file.
    bool printPdf(const QString& path, const ReportData& data, QString* error = nullptr) const;

    // The description in a readable text form: one line per page and per object.
    QString describe() const;

private:
    // Texts laid out once for all the sides that print them alike.
    using LayoutCache = QHash<QString, std::shared_ptr<class BoxMeasure>>;
    void paintPage(QPainter& painter, const ReportPage& page, const QHash<QString, QString>& row,
                   LayoutCache& cache) const;
    // Paints a statement page and the sheets its rows run over (StatementPages.cpp).
    // place maps the statement's form pixels (its header's top left corner at the origin) to the
    // painter's coordinates.
    void paintStatement(QPainter& painter, QPagedPaintDevice& device, const ReportPage& page,
                        const ReportData& data, LayoutCache& cache, const QTransform& place) const;
    static void paintText(QPainter& painter, const ReportObject& object, const QString& text, QSize area,
                          LayoutCache& cache);

    QVector<ReportPage> pages_;
};

} // namespace qm
