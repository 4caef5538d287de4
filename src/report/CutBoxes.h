#pragma once

#include "CompositionLosses.h"
#include "Report.h"

#include <QString>
#include <QVector>

namespace qm {

class DBAlias;

// A box part whose text is taller than its box as the report prints it: the box prints the whole lines
// it holds and the rest is cut off the paper.
struct CutPart {
    QString part;         // the column of the view row, "G1_2"
    int lost = 0;         // lines that do not print
    int size = 8;         // the font size it prints in, points
    int fitting = 0;      // the largest size, not under SmallestFontSize, at which it prints whole; 0: none
    int lostSmallest = 0; // without a fitting size: the lines that do not print even at the smallest
};

// No box is made smaller than this to print whole.
constexpr int SmallestFontSize = 5;

// The parts of the visible sides of the report that print cut with the texts of the view row, each
// part once (it prints alike on every side), in the order of the form, each with the size at which it
// would print whole.
QVector<CutPart> FindCutParts(const Report& report, const ReportRow& view);

// The largest font size below the object's own, not under SmallestFontSize, at which the text prints
// whole in the area (form pixels); 0 when even that is too large. Sizes are tried from the largest
// down, each laid out only as far as the box reaches.
int LargestFittingSize(const ReportObject& object, const QString& text, QSize area);

// The clerk's words, one message per box: "Графа 1 не вмещает свой текст: не напечатано строк: 5."
QVector<NumberedMessage> CutMessages(const QVector<CutPart>& cut);
// Likewise for the boxes that do not print whole even at the smallest size.
QVector<NumberedMessage> StillCutMessages(const QVector<CutPart>& cut);

// Every cut part prints at its fitting size (the smallest size when none fits) on every side.
void ShrinkCutParts(Report& report, const QVector<CutPart>& cut);

// Keeps the sizes of ShrinkCutParts in the note's box print parameters ("nakl_prn"): the row of each
// part gets the size, a part without a row gets one with the designed look otherwise. note is the
// key of the note's main row, put into a new row (0 leaves it for saving to set).
void KeepShrunkSizes(DBAlias* prn, const QVector<CutPart>& cut, qlonglong note = 0);

} // namespace qm
