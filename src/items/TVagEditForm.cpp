/*
 * Builds the wagon dialog and keeps its four out-of-gauge degree fields in step with one free text
 * box. RefreshLayer packs BULKDOWN, BULKSIDE, BULKUP and BULKVERT into a code such as "Н1203" and
 * shows it. Edit1Exit parses the box back, one digit per degree, and writes the digits to the
 * wagon's root row and to every row whose PARENTID points to that root. The mass edits hand their
 * leave events to NetOrTareLeft and GrossLeft.
 */
#include "TVagEditForm.h"

#include "CheckDigits.h"
#include "DBAlias.h"
#include "DBControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qm {

namespace {

// Order matters here: the i-th digit of the out-of-gauge code belongs to kBulk[i], both when the
// code is built and when it is parsed.
const char* const kBulk[] = {"BULKDOWN", "BULKSIDE", "BULKUP", "BULKVERT"};

} // namespace

TVagEditForm::TVagEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Вагон"), item, db, editable) {
    setObjectName(QStringLiteral("VagEditForm"));
    resize(640, 700);

    auto* nwag = Edit("NWAG", true, 140);
    // The warning is recomputed from CheckWagonNumber on the current text of nwag.
    auto* warn =
        Warning("WarnNWAG", {nwag}, [nwag] { return WagonNumberWarning(CheckWagonNumber(nwag->text())); });
    AddRow("№ вагона, № по порядку", {nwag, Edit("PRIORITY", true, 50), warn});
    AddRow("Принадлежность", {OwnTypeLookup()});

    AddOwnerAdministrationRow();
    auto* klientn = Edit("KLIENTN", false);
    AddRow("Владелец", {Edit("KLIENTC", true, 100),
                        NsiButton("nsiButton2",
                                  [this, klientn] {
                                      // The owner's code is the client's OKPO.
                                      Choose(
                                          "NSI_CLIENTS", "SELECT A.* FROM NSI_CLIENTS A", "Клиенты", "Код",
                                          "OKPO",
                                          [this](TNsiSelectForm& f) {
                                              f.FillCommon(Item(), "KLIENTC", "OKPO");
                                              f.FillLayers(Item(), "KLIENTN", "NAME");
                                          },
                                          klientn);
                                  }),
                        klientn});
    auto* typecc = Edit("TYPECC", false);
    AddRow("Род вагона", {Edit("TYPEC", true, 100),
                          NsiButton("nsiButton3",
                                    [this, typecc] {
                                        Choose(
                                            "PNSI_VAGON_KIND", "SELECT A.* FROM PNSI_VAGON_KIND A",
                                            "Род вагонов", "Код;Полное наименование", "CODE;FNAME",
                                            [this](TNsiSelectForm& f) {
                                                f.FillCommon(Item(), "TYPEC", "CODE");
                                                f.FillLayers(Item(), "TYPECC", "NAME");
                                            },
                                            typecc);
                                    }),
                          typecc});
    AddRow("Грузоподъемность, т.", {Edit("GP", true, 100)});
    AddRow("Количество осей", {Edit("AXES", true, 100)});
    AddRow("Количество мест", {Edit("PLACES", true, 100)});
    auto* tara = Edit("TARA", false, 120);
    auto* weight = Edit("WEIGHT", false, 120);
    auto* weightb = Edit("WEIGHTB", false, 120);
    // Tare and net mass share one handler, which is told the name of the field that was left; the
    // gross mass has its own handler.
    OnLeave(tara, [this] { NetOrTareLeft("TARA"); });
    OnLeave(weight, [this] { NetOrTareLeft("WEIGHT"); });
    OnLeave(weightb, [this] { GrossLeft(); });
    AddRow("Тара вагона, кг.", {tara});
    AddRow("Масса БРУТТО груза, кг.", {weight});
    AddRow("Общая масса, кг.", {weightb});
    AddRow("Тип цистерны", {Edit("CIST", true, 100)});
    AddRow("Высота налива, см.", {Edit("VED_1", true, 100)});
    AddRow("Температура, °С", {Edit("VED_2", true, 100)});
    AddRow("Плотность, г/см3", {Edit("VED_3", true, 100)});
    AddRow("Отметки перевозчика", {Memo("PRIM", 3)});
    AddRow("Номер рефсекции, количество", {Edit("REFNUM", true, 100), Edit("REFCOUNT", true, 60)});
    // Edit1 is a plain QLineEdit and is not bound to a field, so its text comes only from
    // RefreshLayer and reaches the data only through Edit1Exit.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFixedWidth(100);
    OnLeave(Edit1, [this] { Edit1Exit(); });
    AddRow("Негабаритность", {Edit1});
    Finish();
}

void TVagEditForm::RefreshLayer() {
    QString code;
    bool any = false;
    for (const char* c : kBulk) {
        const qlonglong v = Value(c).toLongLong();
        // BULKDOWN 1, BULKSIDE 2, BULKUP 0 and BULKVERT 3 give "1203" with any true, so the box
        // shows "Н1203"; if all four are zero the box is left empty.
        any = any || v > 0;
        code += QString::number(v);
    }
    Edit1->setText(any ? QStringLiteral("Н") + code : QString());
    // Edit1Exit writes the shown code straight back; in a dialog that is not editable it returns
    // at once, so the refresh only displays the code.
    Edit1Exit();
}

void TVagEditForm::Edit1Exit() {
    if (!Editable() || !Item()) return;
    // Every character counts where it stands: " 5" is a side degree of 5.
    QString text = Edit1->text().toUpper();
    // After upper-casing, both the Cyrillic capital En and the Latin H are taken as the prefix, so
    // "н12" becomes "12".
    if (text.startsWith(QChar(0x041D)) || text.startsWith(QLatin1Char('H'))) text.remove(0, 1);
    DBAlias* item = Item();
    item->BeginUpdate();
    for (int i = 0; i < 4; ++i) {
        // Missing characters and any non-digit count as 0, so "12" sets the four degrees to 1, 2,
        // 0 and 0.
        const QChar c = i < text.size() ? text.at(i) : QChar();
        const int v = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0;
        // A degree field that the dataset lacks is skipped, and the remaining degrees are still
        // written.
        if (item->FieldIndex(kBulk[i]) < 0) continue;
        const qlonglong parent = Value("PARENTID").toLongLong();
        // The root is PARENTID when it is set, and otherwise the row's own HID: a row with HID 7
        // and PARENTID 0 writes to rows where HID='7' OR PARENTID='7'.
        const qlonglong root = parent != 0 ? parent : Value("HID").toLongLong();
        item->SetValueWhere(kBulk[i], QStringLiteral("HID='%1' OR PARENTID='%1'").arg(root), v);
    }
    item->EndUpdate();
}

} // namespace qm
