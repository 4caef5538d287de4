#pragma once

#include "FormGeometry.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class QFrame;
class QWidget;

namespace qm {

class DBAlias;

// What an editing control of a box is.
enum class ControlKind {
    Edit,      // DBEdit over a "nakl" column
    Memo,      // DBMemo over a "nakl" column
    Date,      // DBDateEdit over a date column of "nakl"
    Lookup,    // DBLookupComboBox over a "nakl" column, its list from NSI_LOADING
    Grid,      // TDBGrid over an item view dataset (suffix in `field`)
    NsiButton, // "Выбрать из справочника" / "Выбрать на календаре"
    Simplify,  // the small button that switches a box between its parts and one free text
    CheckDop,  // "На дополнительный лист"
    LinkType,  // the check box "СЦЕП" (LINKTYPE)
    Title,     // a title line of the panel
    Warning,   // a line saying what is wrong with the code in the control over `field` (hidden while all is
               // well)
};

// One control of an editing panel. `simplify` ties a control to the simplified form of its box:
// 1 the control belongs to the structured form (hidden while the box is one free text), 2 it is the
// free text (shown only then), 0 neither.
struct ControlDesign {
    ControlKind kind;
    QString name;
    QString field; // the "nakl" column, or the item view dataset of a grid
    QString label; // shown in front of the control ("" for none)
    int simplify = 0;
    int span = 1;  // grid cells (label and control pairs) the control takes
    int lines = 0; // a memo kept to this many text lines (0: it takes what room the panel leaves)
};

// One editing panel ("Panel_G4"): its caption is the box list recomposed when it is left; it lies
// over the frames of its boxes on a side; `focus` is the control a click on its boxes focuses.
struct PanelDesign {
    QString name;
    QString caption;
    FormSide side;
    QVector<int> boxes;
    QString focus;
    int columns; // label and control pairs side by side
    QVector<ControlDesign> controls;
};

// Every editing panel of the editor, in the order they are laid over the pictures.
const QVector<PanelDesign>& EditorPanels();
const PanelDesign* FindPanelDesign(const QString& name);
// The panel that edits a box part ("G8_3" is edited in Panel_G7, "G16" in Panel_G15); "" for a part
// without a panel (G22_1_0).
QString PanelOfPart(const QString& part);
// Where a panel lies on its side: over the frames and parts of its boxes.
QRect PanelArea(const PanelDesign& panel, const FormGeometry& geometry = FormGeometry::instance());

// Builds a panel with its controls (named as the editor names them) on a page; the controls are not
// bound yet.
QFrame* BuildPanel(const PanelDesign& design, QWidget* page);
// Keeps a built panel to its boxes' height, or to what its shown rows need when that is more (a
// warning shown or hidden changes it).
void FitPanelHeight(QFrame* panel);

} // namespace qm
