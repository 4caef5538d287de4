// The head boxes' controls: boxes kept as one free text, filling from the directories, the calendars
// of boxes 26 and 27, the additional-sheet flags and the coupling of wagons.
#include "CheckDigits.h"
#include "DBControls.h"
#include "DBGuards.h"
#include "DBStreamer.h"
#include "EditorPanels.h"
#include "NsiFill.h"
#include "Prompts.h"
#include "SimplifiedBoxes.h"
#include "TBoxView.h"
#include "TMDLang.h"
#include "TNsiSelectForm.h"
#include "TSmgsEditForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

namespace {

// Handles the head boxes of the note form. It switches a box between its structured fields and one
// free text. It fills parties, stations and the mass method from a directory choice or from a
// typed code, and shows a label when a station code fails its check. It also sets the dates of
// boxes 26 and 27 from a popup calendar and stores the coupling flag. Every change goes into the
// "nakl" dataset, and then ComposeBoxes runs for the boxes touched so their shown text follows.
// Box panels are found by the name "Panel_G<box>", such as Panel_G15.
QString panelOfBox(int box) {
    return QStringLiteral("Panel_G%1").arg(box);
}

// A station of box 2 (`side` "O") or 5 ("N") from a directory row: its codes into every layer, its
// names and those of its administration and road into each chosen layer.
void FillBoxStation(const NsiFillChoice& choice, DBAlias* nakl, const QString& side) {
    // The target and source lists pair by position. With side "O", ADMOC takes ADMC, RAILOC takes
    // RAILC and STATIONOC takes CODE.
    FillCommon(choice, nakl, QStringLiteral("ADM%1C;RAIL%1C;STATION%1C").arg(side),
               QStringLiteral("ADMC;RAILC;CODE"));
    FillLayers(choice, nakl, QStringLiteral("STATION%1N").arg(side), QStringLiteral("NAME"));
    // The administration and road names are not in the station row. They are read from
    // PNSI_MANAGEMENT and PNSI_ROAD, linked through the row's ADMC or RAILC to their CODE.
    FillLayersFromLinked(choice, nakl, QStringLiteral("ADM%1N").arg(side), QStringLiteral("NAME"),
                         QStringLiteral("PNSI_MANAGEMENT"), QStringLiteral("CODE"), QStringLiteral("ADMC"));
    FillLayersFromLinked(choice, nakl, QStringLiteral("RAIL%1N").arg(side), QStringLiteral("NAME"),
                         QStringLiteral("PNSI_ROAD"), QStringLiteral("CODE"), QStringLiteral("RAILC"));
}

// The calendar of boxes 26 and 27: a double click on a day chooses it, Esc closes without a date.
class TCalendarForm : public QDialog {
public:
    // Qt::Popup closes the window on a click outside it, and that close counts as a rejection, so
    // no date is written.
    TCalendarForm(QWidget* owner, const QDate& date) : QDialog(owner, Qt::Popup) {
        setObjectName(QStringLiteral("CalendarForm"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        Calendar = new QCalendarWidget(this);
        Calendar->setObjectName(QStringLiteral("MonthCalendar1"));
        Calendar->setSelectedDate(date);
        column->addWidget(Calendar);
        // QCalendarWidget emits activated on a double click or on Return, so either one confirms
        // the day.
        connect(Calendar, &QCalendarWidget::activated, this, [this] { accept(); });
        // The size is settled here, before the position is worked out from width() and height().
        adjustSize();
        // Up and left of the mouse by the calendar's size, where that stays on the screen.
        QPoint at = QCursor::pos() - QPoint(width(), height());
        if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            const QRect area = screen->availableGeometry();
            // Suppose the cursor is at (100, 100) and the calendar is 300×200. The raw corner is
            // then (-200, -100), and it is clamped to the available area's top-left, for example
            // (0, 0).
            at.setX(qBound(area.left(), at.x(), area.right() - width()));
            at.setY(qBound(area.top(), at.y(), area.bottom() - height()));
        }
        move(at);
    }
    // CalendarClick reads selectedDate() from this field after an accepted Exec.
    QCalendarWidget* Calendar;
};

} // namespace

// With byUser false, the box is switched without a question and its data is not cleared.
void TSmgsEditForm::SimplifyClick(int box, bool byUser) {
    if (!CanSimplify(box)) return;
    QFrame* panel = Panel(panelOfBox(box));
    if (!panel) return;
    if (byUser && !Prompts::Ask(this,
                                Tr(QStringLiteral("При переключении данные в графе будут очищены.")) + '\n' +
                                    Tr(QStringLiteral("Подтверждаете переключение?")),
                                QStringLiteral("Упрощение/усложнение графы.")))
        return;
    bool freeText = false;
    // The structured and free-text widgets start in opposite visibility, so flipping every tagged
    // widget swaps which group is shown.
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        if (w->property("structured").toBool() || w->property("freeText").toBool())
            w->setHidden(!w->isHidden());
        // freeText ends true when the DBMemo free text has just become visible. ClearSwitchedBox
        // receives that new state.
        if (w->property("freeText").toBool() && qobject_cast<DBMemo*>(w)) freeText = !w->isHidden();
    }
    // Clearing happens only on the user's switch, which the question above warned about.
    if (byUser) ClearSwitchedBox(db_, prefix_, box, freeText);
}

// Boxes 1 and 4 pick a client, 2 and 5 a station, and 21 a mass method. Any other box returns
// before a dialog opens.
void TSmgsEditForm::NsiClick(int box) {
    DBAlias* nakl = Alias("nakl");
    if (!nakl) return;
    NsiChoice choice;
    const bool party = box == 1 || box == 4;
    const bool station = box == 2 || box == 5;
    if (party) {
        choice.query = QStringLiteral("SELECT A.* FROM NSI_CLIENTS A");
        choice.table = QStringLiteral("NSI_CLIENTS");
        choice.title = Tr(QStringLiteral("Клиенты"));
        choice.captions = Tr(QStringLiteral("Код")) + ';' + Tr(QStringLiteral("Страна"));
        choice.fields = QStringLiteral("CODE;COUNTRYC");
        choice.languages = LanguageList();
        choice.languageBases = QStringLiteral("NAME");
        choice.languageCaptions = Tr(QStringLiteral("Наименование"));
    } else if (station) {
        choice = StationChoice(LanguageList());
    } else if (box == 21) {
        choice.query = QStringLiteral("SELECT A.* FROM PNSI_MASS A");
        choice.table = QStringLiteral("PNSI_MASS");
        choice.title = Tr(QStringLiteral("Способы определения массы"));
        choice.captions = Tr(QStringLiteral("Код"));
        choice.fields = QStringLiteral("CODE");
        choice.languages = LanguageList();
        choice.languageBases = QStringLiteral("NAME");
        choice.languageCaptions = Tr(QStringLiteral("Наименование"));
    } else {
        return;
    }
    QString focus;
    QString view;
    // The lambda writes the chosen row into nakl and records which box view and which widget get
    // focus afterwards.
    const bool ok = ChooseFromNsi(this, db_, prefix_, choice, [&](TNsiSelectForm& form) {
        if (party) {
            // Box 1 columns take the prefix S and box 4 columns take R. So cols turns "NAME;ADDR"
            // into "SNAME;SADDR" for box 1.
            const QString p = box == 1 ? QStringLiteral("S") : QStringLiteral("R");
            auto cols = [&p](const QString& list) {
                QStringList out;
                for (const QString& c : list.split(';'))
                    out << p + c;
                return out.join(';');
            };
            auto* memo =
                findChild<QWidget*>(box == 1 ? QStringLiteral("DBMemo18") : QStringLiteral("DBMemo19"));
            // A visible DBMemo18 or DBMemo19 means the box is in free text, so only the code, name
            // and address are filled.
            const bool simplified = memo && !memo->isHidden();
            if (simplified) {
                form.FillCommon(nakl, p + QStringLiteral("CODE"), QStringLiteral("CODE"));
                form.FillLayers(nakl, cols(QStringLiteral("NAME;ADDR")), QStringLiteral("NAME;ADDR"));
                focus = memo->objectName();
            } else {
                // The lists pair by position: for box 4, RADDRIND takes INDEX and RADDRDOM takes
                // HOUS.
                form.FillCommon(nakl, cols(QStringLiteral("CODE;COUNTRYC;ADDRIND;ADDRDOM;OKPO;UNP;MFO;RS")),
                                QStringLiteral("CODE;COUNTRYC;INDEX;HOUS;OKPO;UNP;MFO;RS"));
                form.FillLayers(nakl, cols(QStringLiteral("NAME;COUNTRYN;REGION;ADDRCITY;ADDRUL;BANK;BANKT")),
                                QStringLiteral("NAME;COUNTR;REGION;CITY;STREET;BANK;BANKT"));
                focus = box == 1 ? QStringLiteral("DBEdit10") : QStringLiteral("DBEdit18");
            }
            view = QStringLiteral("G%1_2").arg(box);
        } else if (station) {
            const bool from = box == 2;
            FillBoxStation(form.Choice(), nakl, from ? QStringLiteral("O") : QStringLiteral("N"));
            focus = from ? QStringLiteral("DBEdit29") : QStringLiteral("DBEdit24");
            view = QStringLiteral("G%1_2").arg(box);
        } else {
            form.FillCommon(nakl, QStringLiteral("WDEFNC"), QStringLiteral("CODE"));
            form.FillLayers(nakl, QStringLiteral("WDEFN"), QStringLiteral("NAME"));
            focus = QStringLiteral("DBEdit42");
            view = QStringLiteral("G21");
        }
    });
    // When the dialog is cancelled or fails, nothing gets focus and no box is recomposed.
    if (!ok) return;
    // The box view is focused first, so the named edit ends up with the focus.
    if (TBoxView* v = BoxView(view)) v->setFocus();
    if (QWidget* w = findChild<QWidget*>(focus)) w->setFocus();
    ComposeBoxes(QStringLiteral("G%1").arg(box));
}

// Returns false, and changes nothing, when the column is not a station, administration or road
// code column of box 2 or 5, when there is no note row or database, when the typed code is empty,
// or when the directory has no row with that code.
bool TSmgsEditForm::FillFromTypedCode(const QString& column) {
    // STATIONOC, ADMNC, RAILOC …: what the code names, and the box side ("O" box 2, "N" box 5).
    static const QRegularExpression codeColumn(QStringLiteral("^(STATION|ADM|RAIL)([ON])C$"));
    // "ADMNC" gives kind ADM and side N; "STATIONOC" gives kind STATION and side O.
    const QRegularExpressionMatch m = codeColumn.match(column);
    DBAlias* nakl = Alias("nakl");
    if (!m.hasMatch() || !nakl || nakl->RecordCount() == 0 || !db_) return false;
    const QString kind = m.captured(1), side = m.captured(2);
    const QString typed = nakl->FieldByName(column)->AsString().trimmed();
    // A station code may be typed with blanks or a hyphen ("169-007"), as its check reads it.
    const QString code = kind == QLatin1String("STATION") ? CompactNumber(typed) : typed;
    if (code.isEmpty()) return false;
    const QString query = kind == QLatin1String("STATION") ? StationChoice(QString()).query
                          : kind == QLatin1String("ADM") ? QStringLiteral("SELECT A.* FROM PNSI_MANAGEMENT A")
                                                         : QStringLiteral("SELECT A.* FROM PNSI_ROAD A");
    // The code is quoted into the WHERE clause. ORDER BY HID means that when several rows share a
    // code, First takes the one with the lowest HID.
    DBAlias* rows =
        db_->LoadQuery(query + QStringLiteral(" WHERE A.CODE=%1 ORDER BY A.HID").arg(db_->Quote(code)),
                       prefix_ + QStringLiteral("typed_code"));
    if (!rows) return false;
    // The query dataset is freed on every return below, including the empty-result one.
    const FreedAtEnd freeLater(db_, rows);
    if (rows->RecordCount() == 0) return false;
    rows->First();
    // As the selection dialog fills when confirmed as it opens: every layer, each emptied first.
    const NsiFillChoice choice{rows, LanguageList().split(';', Qt::SkipEmptyParts), true, db_, prefix_};
    if (kind == QLatin1String("STATION"))
        FillBoxStation(choice, nakl, side);
    else
        FillLayers(choice, nakl, kind + side + QLatin1Char('N'), QStringLiteral("NAME"));
    ComposeBoxes(side == QLatin1String("O") ? QStringLiteral("G2") : QStringLiteral("G5"));
    return true;
}

// An empty warning text means the code passed its check. Text and tooltip are set on every call,
// but visibility and the panel height change only when the shown state must flip.
void TSmgsEditForm::ShowCodeWarning(QLabel* warning, const QString& code) {
    const QString text = StationCodeWarning(CheckStationCode(code));
    warning->setText(text.isEmpty() ? QString() : Tr(text));
    warning->setToolTip(warning->text());
    // The label is already hidden exactly when there is no warning, so nothing moves.
    if (warning->isHidden() == text.isEmpty()) return;
    warning->setVisible(!text.isEmpty());
    // Showing or hiding the label changes the height the panel needs.
    FitPanelHeight(qobject_cast<QFrame*>(warning->parentWidget()));
}

void TSmgsEditForm::CalendarClick(int box) {
    DBAlias* nakl = Alias("nakl");
    if (!nakl || nakl->RecordCount() == 0) return;
    // Box 26 uses DATO; any other box is treated as box 27 and uses DATN.
    const QString column = box == 26 ? QStringLiteral("DATO") : QStringLiteral("DATN");
    const QVariant value = nakl->ValueAt(nakl->CurrentRow(), nakl->FieldIndex(column));
    QDate date = value.toDate();
    // An empty or invalid stored date opens the calendar on today.
    if (!date.isValid()) date = QDate::currentDate();
    TCalendarForm calendar(this, date);
    // Esc, a click outside or closing the window all return without touching the note.
    if (Prompts::Exec(calendar) != QDialog::Accepted) return;
    nakl->Edit();
    nakl->SetValue(column, calendar.Calendar->selectedDate());
    nakl->Post();
    auto* edit = findChild<DBDateEdit*>(box == 26 ? QStringLiteral("DBEdit45") : QStringLiteral("DBEdit46"));
    if (edit) ApplySingleValue(edit);
    if (TBoxView* v = BoxView(QStringLiteral("G%1").arg(box))) v->setFocus();
    if (edit) edit->Editor()->setFocus();
}

void TSmgsEditForm::CheckBoxLinkTypeClick() {
    DBAlias* nakl = Alias("nakl");
    auto* link = findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    if (!nakl || !link || nakl->RecordCount() == 0) return;
    const qlonglong value = link->isChecked() ? 1 : 0;
    // In View mode, or when LINKTYPE already holds the value, the dataset is not edited. Boxes 7
    // and 19 are still recomposed.
    if (mode_ != View && nakl->FieldByName(QStringLiteral("LINKTYPE"))->AsString().toLongLong() != value) {
        nakl->Edit();
        nakl->SetValue(QStringLiteral("LINKTYPE"), value);
        nakl->Post();
    }
    ComposeBoxes(QStringLiteral("G7,G19"));
}

} // namespace qm
