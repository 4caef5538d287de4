#include "TKontEditForm.h"

#include "CheckDigits.h"
#include "DBAlias.h"
#include "DBControls.h"

#include <QLabel>
#include <QToolButton>

namespace qm {

TKontEditForm::TKontEditForm(QWidget* owner, DBAlias* wagons, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Контейнер"), item, db, editable), wagons_(wagons) {
    setObjectName(QStringLiteral("KontEditForm"));
    resize(640, 640);

    auto* prin = Edit("PRIN", true, 70);
    auto* nkon = Edit("NKON", true, 120);
    auto* warn = Warning("WarnNKON", {prin, nkon}, [prin, nkon] {
        return ContainerNumberWarning(CheckContainerNumber(prin->text() + nkon->text()));
    });
    AddRow("№ контейнера", {prin, nkon, warn}, true);
    DBLookupComboBox1 = LinkLookup("DBLookupComboBox1", "WAG", wagons_, "NWAG");
    DBLookupComboBox1->setMinimumWidth(160);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { ApplyWag(); });
    AddRow("Вагон", {DBLookupComboBox1});
    AddRow("Принадлежность", {OwnTypeLookup()});
    AddOwnerAdministrationRow();
    AddRow("Типоразмер", {Edit("KIND", true, 100)}, true);
    AddRow("Футовость", {Edit("FUT", true, 100)});
    AddRow("Макс. грузоподъемность, т.", {Edit("GP", true, 100)}, true);
    auto* ved = Memo("VED_CARGO", 3);
    // The statement's cargo text takes the Russian name, in the shown layer only.
    auto* b2 = NsiButton("nsiButton2", [this, ved] {
        Choose(
            "PNSI_CARGO_GNG", "SELECT A.* FROM PNSI_CARGO_GNG A", "ГНГ", "Код", "CODE",
            [this](TNsiSelectForm& f) {
                DBAlias* rows = f.Rows();
                if (!rows || rows->CurrentRow() < 0) return;
                SetValue("VED_CARGO", rows->FieldByName("CODE")->AsString() + " " +
                                          rows->FieldByName("NAME_RUS")->AsString());
            },
            ved);
    });
    AddRow("Груз (для ведомости)", {b2, ved});
    AddRow("Количество мест", {Edit("PLACES", true, 100)});
    auto* tara = Edit("TARA", false, 120);
    auto* weight = Edit("WEIGHT", false, 120);
    auto* weightb = Edit("WEIGHTB", false, 120);
    OnLeave(tara, [this] { NetOrTareLeft("TARA"); });
    OnLeave(weight, [this] { NetOrTareLeft("WEIGHT"); });
    OnLeave(weightb, [this] { GrossLeft(); });
    AddRow("Тара контейнера, кг.", {tara});
    AddRow("Масса БРУТТО груза, кг.", {weight});
    AddRow("Общая масса, кг.", {weightb});
    AddRow("Отметки перевозчика", {Memo("PRIM", 3)});
    Finish();
}

void TKontEditForm::RefreshLayer() {
    if (!wagons_ || !Item()) return;
    Item()->BeginUpdate();
    wagons_->SetFilter(QStringLiteral("NAKL=%1").arg(Value("NAKL").toLongLong()));
    Item()->EndUpdate();
}

void TKontEditForm::ApplyWag() {
    ApplyLink(wagons_, DBLookupComboBox1->KeyValue(), "WAG", {"WAG"});
}

} // namespace qm
