/*
 * Builds the seal-group dialog from labelled rows of bound edits, reference-book pickers and two
 * lookups that tie the group to a wagon or to a container of the same note. The constructor first
 * gives the container list a joined number column that the container lookup displays, so that step
 * must come before the lookup is made. RefreshLayer narrows both lists to the item's current NAKL.
 * The two click handlers pass the chosen key to ApplyLink, which keeps at most one of the WAG and
 * KONT links set.
 */
#include "TPlombEditForm.h"

#include "CheckDigits.h"
#include "DBAlias.h"
#include "DBControls.h"

#include <QLabel>
#include <QToolButton>

namespace qm {

TPlombEditForm::TPlombEditForm(QWidget* owner, DBAlias* containers, DBAlias* wagons, DBAlias* item,
                               DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Пломбы"), item, db, editable), containers_(containers),
      wagons_(wagons) {
    setObjectName(QStringLiteral("PlombEditForm"));
    resize(620, 460);

    // The container lookup shows the whole number, prefix and number joined.
    if (containers_) {
        // The column is added only when it is absent, so opening the dialog again on the same
        // container list does not add it twice; its values are still refilled for every row.
        if (containers_->FieldIndex("PRINNKON") < 0)
            containers_->AddField("PRINNKON", FieldType::String, 0, 20);
        containers_->BeginUpdate();
        for (int r = 0; r < containers_->RecordCount(); ++r) {
            containers_->MoveTo(r);
            // Each row gets PRIN and NKON joined with nothing between them: a PRIN of "AB" and an
            // NKON of "123" give "AB123".
            containers_->SetValue("PRINNKON", containers_->FieldByName("PRIN")->AsString() +
                                                  containers_->FieldByName("NKON")->AsString());
        }
        // Moving back to the first row after the loop leaves the list at its start rather than on
        // the last row filled.
        containers_->First();
        containers_->EndUpdate();
    }

    AddRow("Количество", {Edit("KOL", true, 60)});
    auto* typef = Edit("TYPEF", false);
    AddRow("Тип", {Edit("TYPEC", true, 80),
                   NsiButton("nsiButton1",
                             [this] {
                                 // The chosen type's CODE and ID go into TYPEC and TYPEN, and its
                                 // NAME goes into TYPEF layer by layer.
                                 Choose("PNSI_LOCKING_ARM", "SELECT A.* FROM PNSI_LOCKING_ARM A",
                                        "Типы пломб", "Код;Мнемокод", "CODE;ID", [this](TNsiSelectForm& f) {
                                            f.FillCommon(Item(), "TYPEC;TYPEN", "CODE;ID");
                                            f.FillLayers(Item(), "TYPEF", "NAME");
                                        });
                             }),
                   typef});
    AddRow("Знаки", {Edit("NUM", true)});
    auto* stationc = Edit("STATIONC", true, 80);
    auto* stationn = Edit("STATIONN", false);
    auto* b3 = NsiButton("nsiButton3", [this, stationn] {
        Choose(
            StationChoice(QString()),
            [this](TNsiSelectForm& f) {
                // The station's ADMC and CODE fill ADMC and STATIONC together, so choosing a
                // station also fills the administration row below; ADMN is then taken from
                // PNSI_MANAGEMENT, matched through ADMC.
                f.FillCommon(Item(), "ADMC;STATIONC", "ADMC;CODE");
                f.FillLayers(Item(), "STATIONN", "NAME");
                f.FillLayersFromLinked(Item(), "ADMN", "NAME", "PNSI_MANAGEMENT", "CODE", "ADMC");
            },
            stationn);
    });
    AddRow("Станция установки", {stationc, b3, stationn});
    // This row has no caption and sits under the station row; its text is recomputed from
    // CheckStationCode on whatever stationc holds.
    AddRow(nullptr, {Warning("WarnSTATIONC", {stationc},
                             [stationc] { return StationCodeWarning(CheckStationCode(stationc->text())); })});
    auto* admn = Edit("ADMN", false);
    AddRow("Дорога установки", {Edit("ADMC", true, 80),
                                NsiButton("nsiButton2",
                                          [this, admn] {
                                              Choose(
                                                  "PNSI_MANAGEMENT", "SELECT A.* FROM PNSI_MANAGEMENT A",
                                                  "Администрации ЖД", "Код", "CODE",
                                                  [this](TNsiSelectForm& f) {
                                                      f.FillCommon(Item(), "ADMC", "CODE");
                                                      f.FillLayers(Item(), "ADMN", "NAME");
                                                  },
                                                  admn);
                                          }),
                                admn});
    auto* date = DateEdit("ADDDATE");
    AddRow("Дата установки", {date, CalendarButton("nsiButton4", date)});
    // The item's WAG field is chosen from wagons_, and each entry is shown by its NWAG.
    DBLookupComboBox1 = LinkLookup("DBLookupComboBox1", "WAG", wagons_, "NWAG");
    DBLookupComboBox1->setMinimumWidth(160);
    // QComboBox::activated fires only on a user's choice, so filling or refreshing the lookup does
    // not reach the link handler.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    AddRow("Вагон", {DBLookupComboBox1});
    DBLookupComboBox2 = LinkLookup("DBLookupComboBox2", "KONT", containers_, "PRINNKON");
    DBLookupComboBox2->setMinimumWidth(160);
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] { DBLookupComboBox2Click(); });
    AddRow("Контейнер", {DBLookupComboBox2});
    Finish();
}

void TPlombEditForm::RefreshLayer() {
    if (!Item()) return;
    // A NAKL of 42 gives the filter "NAKL=42"; a value that is not a number gives "NAKL=0".
    const QString filter = QStringLiteral("NAKL=%1").arg(Value("NAKL").toLongLong());
    Item()->BeginUpdate();
    if (wagons_) wagons_->SetFilter(filter);
    if (containers_) containers_->SetFilter(filter);
    Item()->EndUpdate();
}

// A seal group is on a wagon or on a container: choosing one takes the other away; the empty line
// takes away only its own link (a container link stays when the wagon line is emptied).
void TPlombEditForm::DBLookupComboBox1Click() {
    const QVariant wagon = DBLookupComboBox1->KeyValue();
    // KeyValue is an invalid QVariant for the empty line, and then no other field is passed for
    // clearing.
    ApplyLink(wagons_, wagon, "WAG", wagon.isValid() ? QStringList{"KONT"} : QStringList());
}

void TPlombEditForm::DBLookupComboBox2Click() {
    const QVariant container = DBLookupComboBox2->KeyValue();
    ApplyLink(containers_, container, "KONT", container.isValid() ? QStringList{"WAG"} : QStringList());
}

} // namespace qm
