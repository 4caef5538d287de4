#pragma once

#include "CompositionLosses.h"
#include "Report.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace qm {

class DBAlias;
class DBStreamer;
class PrintTree;
struct ComposeContext;

using PrintParameterRows = QVector<QHash<QString, QString>>;

// The texts a dataset prints: the current row as its fields hold it (an edit not yet posted
// included), and every row without moving the cursor (a grid may stand on it); masses and
// capacities as the boxes show them ("24000.000" prints "24000").
ReportRow PrintRow(DBAlias* alias);
ReportRows PrintRows(DBAlias* alias);

// The report pages of the four attachments, "smgs07vag,smgs07kont,smgs07gruz,smgs07dop".
QString StatementPageNames();
// The twelve copy-mark objects that print a sheet as an additional copy, "SMGS0101_DOP1,SMGS0101_DOP2,
// SMGS0201_DOP1, ... SMGS0601_DOP2".
QString CopyMarkObjects();

// What the editor's print command works out before the print dialog opens, from a note whose boxes
// are composed: the wagon and container statements composed again with the layer count, the report
// pages to leave out (the attachments whose pages the composition does not show), the copy marks,
// and what the report binds: the view row and the rows of the four attachment datasets under their
// report names, the note's box print parameters, and what the composition could not put on the form.
struct NotePrint {
    QString excludedPages; // "smgs07vag,smgs07gruz"; empty when the note needs every attachment
    QString copyMarks;     // CopyMarkObjects()
    ReportData data;
    PrintParameterRows printParameters; // the rows of "nakl_prn"
    // The clerk's words for every loss of the composition; LossTexts shows them.
    QVector<NumberedMessage> losses;
    // The losses as messages, their fixed texts put into the interface language by translate.
    QStringList LossTexts(const TextTranslation& translate = {}) const;
};

// Works out the print of the note in the context (its boxes composed by ComposeBoxes). False with the
// clerk's reason when the view row is missing; an attachment without its dataset has no rows.
bool PrepareNotePrint(ComposeContext& context, NotePrint* print, QString* error = nullptr);

// What to print of a note without the editor. Without items and template the print dialog's first
// marks print: every sheet, the attachments the note needs, no copy mark.
struct PrintChoice {
    // Print items named by their fields, as the clerk marks them in the print dialog: an item whose
    // fields ("smgs0101", "SMGS0101_G1_1,SMGS0101_G1_2,SMGS0101_G1_3", "smgs07vag") occur whole in
    // these names is marked with everything under it, as a click on it marks, except the copy marks,
    // which print only when named themselves; the items above a named one are marked so that it prints,
    // and all others are not. An attachment named prints even when the note does not need it.
    QStringList items;
    // Marks as a print template gives them (its items text), used in place of items when set.
    bool useTemplate = false;
    QString templateItems;
    double shiftRightCm = 0;
    double shiftDownCm = 0;
    // A box whose text is taller than the box prints in the largest font size that holds it (not
    // under SmallestFontSize) instead of losing lines.
    bool shrinkCutBoxes = false;
};

// Marks the tree as the choice asks (see PrintChoice).
void MarkPrintTree(PrintTree& tree, const PrintChoice& choice, const QString& excludedPages,
                   const QString& copyMarks);

// The report as the print dialog's "Ок" prepares it: what the marks of the tree leave out hidden, the
// box print parameters applied, the pages shifted (centimetres, right and down). A tree without items
// hides the excluded pages and the copy marks and prints everything else.
Report PrepareReport(const PrintTree& tree, const QString& excludedPages, const QString& copyMarks,
                     const PrintParameterRows& printParameters, double shiftRightCm, double shiftDownCm);

// The report for a choice that names report pages and objects directly (a database without print
// items): the pages named print, the others do not (every side prints when no page is named, the
// attachments only when named); a copy mark prints only when named. With a tree its marks decide.
Report PrepareReport(const PrintChoice& choice, const PrintParameterRows& printParameters,
                     const PrintTree* tree = nullptr);

// The key of the note with this consignment number (box 29); false with the clerk's reason when
// there is none or more than one.
bool FindNoteByNumber(DBStreamer* db, const QString& number, qlonglong* hid, QString* error);

// Loads the note hid without windows, composes every box and its attachments, marks the print items
// as the choice asks and prints into a PDF file. False with the clerk's reason (nothing is written
// then); the note's datasets are freed in every case. losses receives what the composition could not
// put on the form and the boxes that print cut ("Графа 1 не вмещает свой текст: не напечатано строк:
// 5.").
bool PrintNoteToPdf(DBStreamer* db, qlonglong hid, const PrintChoice& choice, const QString& pdfPath,
                    QString* error, QStringList* losses = nullptr);

} // namespace qm
