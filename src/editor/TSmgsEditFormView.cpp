// The editor's final view: the box view controls over the pictures, their panels, the boxes' print
// parameters (defaults, reset, borders), composing and saving.
#include "BoxMeasure.h"
#include "ComposeBoxes.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "EditorPanels.h"
#include "FormGeometry.h"
#include "NoteSave.h"
#include "Prompts.h"
#include "TBoxView.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSmgsEditForm.h"

#include "DBControls.h"
#include "PrintNote.h"
#include "TSmgsPrintForm.h"
#include "TSmgsPrnParamForm.h"
#include "ViewDatasets.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace qm {

namespace {

// The panel named by a box view control's hint ("Panel_G4,DBEdit18" or "Panel_G4").
QString hintPanel(const QString& hint) {
    const int comma = int(hint.indexOf(','));
    return comma < 0 ? hint : hint.left(comma);
}

const QString kBoxParameters = QStringLiteral("PARAMTP=0 OR PARAMTP IS NULL");

// The width a box shows its text in (ShownWidth: the wagon table's for a statement marker in column 7).
int shownWidth(DBAlias* viewRow, const QString& column, const BoxLook& look) {
    if (!viewRow || viewRow->RecordCount() == 0) return look.width;
    auto text = [&](const QString& c) {
        DBField* f = viewRow->FieldByName(c);
        return f ? f->AsString() : QString();
    };
    return ShownWidth(column, look.font, look.alignment, look.width, look.height, text(column), text);
}

} // namespace

void TSmgsEditForm::SetPainting(bool on) {
    setUpdatesEnabled(on);
    if (on) update();
}

void TSmgsEditForm::ComposeBoxes(const QString& boxList) {
    if (!db_) return;
    compose_.layerCount = LayerCount();
    qm::ComposeBoxes(compose_, boxList);
    ShowAttachmentPages();
}

void TSmgsEditForm::SetUpBoxViews() {
    DBAlias* view = Alias("nakl_view");
    if (!view) return;
    const bool finalView = ToolButton2->isChecked();
    for (const FieldDef& f : view->Fields()) {
        TBoxView* box = BoxView(f.name);
        if (!box) continue;
        ApplyPrintParameters(box);
        box->setVisible(true);
        if (mode_ != View) {
            connect(box, &TBoxView::Entered, this, &TSmgsEditForm::DBRichEnter, Qt::UniqueConnection);
            connect(box, &TBoxView::MouseDown, this, &TSmgsEditForm::DBRichMouseDown, Qt::UniqueConnection);
        }
        if (QFrame* panel = Panel(hintPanel(box->toolTip())); panel && !box->toolTip().isEmpty())
            panel->setVisible(!finalView);
    }
    if (QFrame* g0 = Panel(QStringLiteral("Panel_G0_1"))) g0->setVisible(!(finalView && mode_ == View));
}

// The note's print parameters of a box part: font size and style, width and height in percent of the
// designed size; the shifts only apply in print.
void TSmgsEditForm::ApplyPrintParameters(TBoxView* view) {
    const BoxLook look = compose_.Look(view->Column());
    if (look.name.isEmpty()) return;
    view->SetBoxFont(look.font);
    view->resize(shownWidth(Alias("nakl_view"), view->Column(), look), look.height);
}

void TSmgsEditForm::UpdateCutStatus() {
    if (!StatusCut) return;
    QStringList boxes;
    for (const BoxPart& part : FormGeometry::instance().parts()) {
        const TBoxView* view = BoxView(part.name);
        const QString box = part.name.section('_', 0, 0).mid(1);
        if (view && view->Overflows() && !boxes.contains(box)) boxes << box;
    }
    StatusCut->setText(boxes.isEmpty()
                           ? QString()
                           : Tr(QStringLiteral("Не вмещают свой текст, напечатаются не целиком, графы:")) +
                                 QLatin1Char(' ') + boxes.join(QStringLiteral(", ")));
    StatusCut->setVisible(!boxes.isEmpty());
}

void TSmgsEditForm::PanelsShowHideClick() {
    FocusActivePage();
    DBAlias* view = Alias("nakl_view");
    if (!view) return;
    SetPainting(false);
    view->BeginUpdate();
    const bool finalView = ToolButton2->isChecked();
    for (const FieldDef& f : view->Fields()) {
        TBoxView* box = BoxView(f.name);
        if (!box || box->toolTip().isEmpty()) continue;
        if (QFrame* panel = Panel(hintPanel(box->toolTip()))) {
            const bool enabled = panel->isEnabled();
            panel->setEnabled(false);
            panel->setVisible(!finalView);
            panel->setEnabled(enabled);
        }
    }
    if (QFrame* g0 = Panel(QStringLiteral("Panel_G0_1"))) g0->setVisible(!finalView || mode_ != View);
    view->EndUpdate();
    SetPainting(true);
}

void TSmgsEditForm::DBRichEnter(TBoxView* box) {
    const QString hint = box->toolTip();
    if (hint.isEmpty()) return;
    QFrame* panel = Panel(hintPanel(hint));
    if (!panel) return;
    panel->setVisible(true);
    panel->raise();
    const int comma = int(hint.indexOf(','));
    QWidget* control = comma < 0 ? nullptr : panel->findChild<QWidget*>(hint.mid(comma + 1));
    if (!control) {
        panel->setFocus();
        return;
    }
    if (qobject_cast<QAbstractItemView*>(control)) {
        if (control->isVisibleTo(panel)) { // the grid, or its frame, hidden by a switch to free text
            control->setFocus();
            return;
        }
        // A simplified box is edited in its free text.
        const QString name = control->objectName();
        const QString memo = name == QLatin1String("DBGrid5")   ? QStringLiteral("DBMemo20")
                             : name == QLatin1String("DBGrid6") ? QStringLiteral("DBMemo22")
                             : name == QLatin1String("DBGrid7") ? QStringLiteral("DBMemo21")
                                                                : QString();
        if (QWidget* m = panel->findChild<QWidget*>(memo)) m->setFocus();
        return;
    }
    if (qobject_cast<DBEdit*>(control) || qobject_cast<DBMemo*>(control)) control->setFocus();
    if (auto* date = qobject_cast<DBDateEdit*>(control)) date->Editor()->setFocus();
}

void TSmgsEditForm::DBPanelEnter(QFrame* panel) {
    panel->setBackgroundRole(QPalette::Button);
    panel->setVisible(true);
}

void TSmgsEditForm::DBPanelExit(QFrame* panel) {
    panel->setBackgroundRole(QPalette::Base);
    if (ToolButton2->isChecked() && !panel->objectName().startsWith(QLatin1String("Panel_G0"))) panel->hide();
    ComposeBoxes(panel->windowTitle());
}

void TSmgsEditForm::DBRichMouseDown(TBoxView* box, Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    DBAlias* prn = Alias("nakl_prn");
    if (!prn) return;
    TSmgsPrnParamForm dialog(this, box, prn);
    Prompts::Exec(dialog);
    if (!dialog.Accepted || !box->toolTip().contains(',')) return;
    if (QFrame* panel = Panel(hintPanel(box->toolTip()))) ComposeBoxes(panel->windowTitle());
}

// The note's box print parameters become the defaults of new notes, replacing all earlier ones; the
// additional-sheet flags never do.
void TSmgsEditForm::ToolButton4Click() {
    DBAlias* prn = Alias("nakl_prn");
    if (!db_ || !prn) return;
    const QString caption = QStringLiteral("Параметры печати.");
    DBAlias* defaults = db_->OpenTable(QStringLiteral("NSI_PRN_PARAM"), QStringLiteral("nsi_prn_param"));
    DBAlias* copy = defaults ? prn->CopyTo(prefix_ + "nakl_prn_temp", kBoxParameters, QString()) : nullptr;
    bool saved = false;
    if (copy) {
        copy->RemoveField(QStringLiteral("HID"));
        copy->RemoveField(QStringLiteral("DATTR"));
        // The defaults are replaced as a whole or not at all.
        try {
            DBTransaction transaction(db_);
            db_->Execute(QStringLiteral("DELETE FROM NSI_PRN_PARAM"));
            for (copy->First(); !copy->Eof(); copy->Next())
                defaults->AppendFrom(copy);
            transaction.Commit();
            saved = true;
        } catch (const DBError&) {
        }
        db_->FreeAlias(copy);
    }
    if (defaults) db_->FreeAlias(defaults);
    if (saved)
        Prompts::Inform(this, QStringLiteral("Параметры печати граф сохранены успешно!"), caption);
    else
        Prompts::Warn(this, QStringLiteral("Параметры печати граф сохранить не удалось."), caption);
}

// Every box goes back to its designed look; the removed rows stay removed rows, so the note's
// parameters leave the database only when the note is saved.
void TSmgsEditForm::ToolButton5Click() {
    DBAlias* prn = Alias("nakl_prn");
    DBAlias* view = Alias("nakl_view");
    if (!prn || !view) return;
    SetPainting(false);
    view->BeginUpdate();
    const QString before = prn->Filter();
    prn->SetFilter(kBoxParameters);
    while (prn->RecordCount() > 0) {
        prn->First();
        if (TBoxView* box = BoxView(prn->FieldByName(QStringLiteral("NAME"))->AsString())) {
            QFont font = box->BoxFont();
            font.setPointSize(8);
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            font.setStrikeOut(false);
            box->SetBoxFont(font);
            box->resize(box->DesignSize());
        }
        prn->Delete();
    }
    prn->SetFilter(before);
    view->EndUpdate();
    ComposeBoxes(QString());
    SetPainting(true);
    Prompts::Inform(this, QStringLiteral("Параметры печати граф сброшены!"),
                    QStringLiteral("Параметры печати."));
}

void TSmgsEditForm::ToolButton7Click() {
    DBAlias* view = Alias("nakl_view");
    if (!view) return;
    SetPainting(false);
    for (const FieldDef& f : view->Fields())
        if (TBoxView* box = BoxView(f.name)) box->SetBorder(ToolButton8->isChecked());
    ComposeBoxes(QString());
    SetPainting(true);
}

QString TSmgsEditForm::PagesLeftOut() const {
    QStringList pages;
    const char* names[] = {"smgs07vag", "smgs07kont", "smgs07gruz", "smgs07dop"};
    for (int i = 0; i < 4; ++i)
        if (!PageControl1->isTabVisible(3 + i)) pages << QLatin1String(names[i]);
    return pages.join(',');
}

// Print: the wagon and container statements composed again, the attachment pages not shown left
// out, the copy marks unmarked; what the last composition could not put on the form is told once
// before the print dialog opens.
void TSmgsEditForm::ToolButton3Click() {
    FocusActivePage();
    for (const char* suffix : {"nakl_view", "nakl_vedvag", "nakl_vedkont", "nakl_vedgruz", "nakl_doplist"})
        if (!Alias(QLatin1String(suffix))) return;
    ComposeStatements();
    const QString leftOut = PagesLeftOut();
    const QStringList losses = compose_.losses.Messages(TranslateText);
    if (!losses.isEmpty())
        Prompts::Warn(this, losses.join('\n'), Tr(QStringLiteral("Не всё поместилось на бланке")));
    TSmgsPrintForm dialog(this, CopyMarkObjects(), leftOut, QStringLiteral("smgs"),
                          {QStringLiteral("nakl_doplist"), QStringLiteral("nakl_vedgruz"),
                           QStringLiteral("nakl_vedkont"), QStringLiteral("nakl_vedvag"),
                           QStringLiteral("nakl_view")},
                          prefix_, db_);
    Prompts::Exec(dialog);
    // Font sizes the clerk kept after "Уменьшить шрифт" show on the form at once, and the boxes are
    // composed in them; they are saved with the note.
    QStringList boxes;
    for (const QString& part : dialog.KeptParts()) {
        if (TBoxView* box = BoxView(part)) ApplyPrintParameters(box);
        const QString box = part.section('_', 0, 0);
        if (!boxes.contains(box)) boxes << box;
    }
    if (!boxes.isEmpty()) ComposeBoxes(boxes.join(','));
}

} // namespace qm
