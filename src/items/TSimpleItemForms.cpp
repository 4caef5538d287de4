/*
 * Builds three item dialogs from rows of bound edits, reference-book buttons and date pickers: a
 * payer, a carrier with the stretch it serves, and an attached document. It also defines the
 * carrier choice that the first two share. Each button opens Choose on a reference table, together
 * with a fill callback that copies fields of the chosen row into the item: FillCommon for codes
 * and FillLayers for names. Every constructor sets the dialog size, adds its rows and calls Finish
 * last.
 */
#include "TSimpleItemForms.h"

#include "CheckDigits.h"
#include "DBAlias.h"
#include "DBControls.h"

#include <QLabel>
#include <QToolButton>

namespace qm {

NsiChoice CarrierChoice() {
    NsiChoice c;
    c.table = "PNSI_CARRIER";
    // The LEFT JOIN keeps carriers whose COUNTRY has no row in PNSI_COUNTRYS; for those carriers
    // COUNTRYN is null.
    c.query = "SELECT A.*, B.NAME_RUS AS COUNTRYN FROM PNSI_CARRIER A LEFT JOIN PNSI_COUNTRYS B ON "
              "(A.COUNTRY=B.CODE)";
    c.title = "Перевозчики";
    // Captions and fields pair by position once split at ';': "Страна" heads COUNTRYN, "Код" heads
    // CODE and "Полное наименование" heads FNAME.
    c.captions = "Страна;Код;Полное наименование";
    c.fields = "COUNTRYN;CODE;FNAME";
    return c;
}

// --- payer

TPlatEditForm::TPlatEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Плательщик"), item, db, editable) {
    setObjectName(QStringLiteral("PlatEditForm"));
    resize(600, 300);
    AddRow("Перевозчик", {Edit("PEREVOZC", true, 80),
                          NsiButton("nsiButton1",
                                    [this] {
                                        Choose(CarrierChoice(), [this](TNsiSelectForm& f) {
                                            f.FillCommon(Item(), "PEREVOZC", "CODE");
                                            // The payer dialog takes only the carrier's NAME, into
                                            // PEREVOZS; the carrier dialog also fills PEREVOZN
                                            // from FNAME.
                                            f.FillLayers(Item(), "PEREVOZS", "NAME");
                                        });
                                    }),
                          Edit("PEREVOZS", false)});
    // On this row the payer's name comes before its button, while the code the picker fills,
    // EXPEDITOC, sits on the next row beside EXPEDOC.
    AddRow("Плательщик", {Edit("EXPEDITORO", false), NsiButton("nsiButton2", [this] {
                              Choose("PNSI_FORWARDER", "SELECT A.* FROM PNSI_FORWARDER A", "Плательщики",
                                     "Код", "CODE", [this](TNsiSelectForm& f) {
                                         f.FillCommon(Item(), "EXPEDITOC", "CODE");
                                         f.FillLayers(Item(), "EXPEDITORO", "NAME");
                                     });
                          })});
    AddRow("Код/подкод", {Edit("EXPEDITOC", true, 120), Edit("EXPEDOC", true, 80)});
    AddRow("Способ оплаты", {Edit("PAYTYPE", false)});
    auto* date = DateEdit("DATDOG");
    AddRow("Дата договора", {date, CalendarButton("nsiButton3", date)});
    Finish();
}

// --- carrier

TPerEditForm::TPerEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Перевозчик"), item, db, editable) {
    setObjectName(QStringLiteral("PerEditForm"));
    resize(620, 300);
    // This edit is created before its row so that the button lambda can capture it and hand it to
    // Choose.
    auto* perevozs = Edit("PEREVOZS", false);
    AddRow("Перевозчик", {Edit("PEREVOZC", true, 80),
                          NsiButton("nsiButton1",
                                    [this, perevozs] {
                                        Choose(
                                            CarrierChoice(),
                                            [this](TNsiSelectForm& f) {
                                                f.FillCommon(Item(), "PEREVOZC", "CODE");
                                                f.FillLayers(Item(), "PEREVOZS", "NAME");
                                                f.FillLayers(Item(), "PEREVOZN", "FNAME");
                                            },
                                            perevozs);
                                    }),
                          perevozs});
    // A station and its administration: the code into every layer, the names per layer.
    const auto station = [this](const QString& caption, const QString& button, const QString& code,
                                const QString& name, const QString& adm, const QString& admName) {
        // The parameters are references to temporaries made from the literals at each call. The
        // button lambda below therefore copies code, name, adm and admName by value; references
        // would dangle once the constructor returns and a button is clicked later.
        auto* c = Edit(code, true, 80);
        auto* n = Edit(name, false);
        AddRow(caption, {c,
                         NsiButton(button,
                                   [this, n, code, name, adm, admName] {
                                       Choose(
                                           StationChoice(QString()),
                                           [this, code, name, adm, admName](TNsiSelectForm& f) {
                                               // On the first call, adm + ";" + code is
                                               // "ADMBC;STATIONBC", paired with "ADMC;CODE": ADMBC
                                               // takes the row's ADMC and STATIONBC takes its CODE.
                                               f.FillCommon(Item(), adm + ";" + code, "ADMC;CODE");
                                               f.FillLayers(Item(), name, "NAME");
                                               f.FillLayersFromLinked(Item(), admName, "NAME",
                                                                      "PNSI_MANAGEMENT", "CODE", "ADMC");
                                           },
                                           n);
                                   }),
                         n});
        // The warning is named after its code field, giving "WarnSTATIONBC" and "WarnSTATIONEC",
        // and it reads the code edit c, which it captures by value.
        AddRow(nullptr, {Warning("Warn" + code, {c},
                                 [c] { return StationCodeWarning(CheckStationCode(c->text())); })});
    };
    station("От станции", "nsiButton2", "STATIONBC", "STATIONBN", "ADMBC", "ADMBN");
    station("До станции", "nsiButton3", "STATIONEC", "STATIONEN", "ADMEC", "ADMEN");
    Finish();
}

// --- attached document

TPrilDocEditForm::TPrilDocEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Документ"), item, db, editable) {
    setObjectName(QStringLiteral("PrilDocEditForm"));
    resize(560, 260);
    // NUM is created first because the picker button captures it, although the edit is placed on
    // the "№, дата" row further down.
    auto* num = Edit("NUM", true, 160);
    AddRow("Код", {Edit("EDI_CODE", true, 80), NsiButton("nsiButton1", [this, num] {
                       Choose(
                           "PNSI_ACCOMP_FORMS", "SELECT A.* FROM PNSI_ACCOMP_FORMS A", "Документы", "Код",
                           "CODE",
                           [this](TNsiSelectForm& f) {
                               f.FillCommon(Item(), "EDI_CODE", "CODE");
                               // The document's NAME field takes the reference row's NAME layer by
                               // layer; that field is shown on the next row.
                               f.FillLayers(Item(), "NAME", "NAME");
                           },
                           num);
                   })});
    AddRow("Наименование", {Edit("NAME", false)});
    auto* date = DateEdit("DT");
    AddRow("№, дата", {num, date, CalendarButton("nsiButton27", date)});
    AddRow("Экземпляров", {Edit("KOL", true, 60)});
    Finish();
}

} // namespace qm
