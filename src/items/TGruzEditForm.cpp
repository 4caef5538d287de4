#include "TGruzEditForm.h"

#include "CheckDigits.h"
#include "DBAlias.h"
#include "DBControls.h"
#include "ParseNumber.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace qm {

namespace {

double Typed(const QLineEdit* edit) {
    double d = 0;
    return ParseTypedNumber(edit->text(), &d) ? d : 0;
}

} // namespace

TGruzEditForm::TGruzEditForm(QWidget* owner, DBAlias* item, DBStreamer* db, int editable)
    : TItemDialog(owner, QStringLiteral("Груз"), item, db, editable) {
    setObjectName(QStringLiteral("GruzEditForm"));
    resize(720, 580);

    auto* gngc = Edit("GNGC", true, 110);
    auto* gngn = Memo("GNGN", 2);
    auto* etsngc = Edit("ETSNGC", true, 110);
    auto* etsngn = Memo("ETSNGN", 2);
    auto* b1 = NsiButton("nsiButton1", [this, gngn] {
        if (Choose(
                "PNSI_CARGO_GNG", "SELECT A.* FROM PNSI_CARGO_GNG A", "ГНГ", "Код", "CODE",
                [this](TNsiSelectForm& f) {
                    f.FillCommon(Item(), "GNGC", "CODE");
                    f.FillLayers(Item(), "GNGN", "NAME");
                },
                gngn))
            ChooseEtsngByGng();
    });
    auto* b2 = NsiButton("nsiButton2", [this, etsngn] {
        Choose(
            "PNSI_CARGO", "SELECT A.* FROM PNSI_CARGO A", "ЕТСНГ", "Код", "CODE",
            [this](TNsiSelectForm& f) {
                f.FillCommon(Item(), "ETSNGC", "CODE");
                f.FillLayers(Item(), "ETSNGN", "NAME");
            },
            etsngn);
    });
    AddRow("ГНГ", {gngc, b1, gngn});
    AddRow("ЕТСНГ", {etsngc, b2, etsngn});
    AddRow(nullptr, {Warning("WarnETSNGC", {etsngc},
                             [etsngc] { return EtsngCodeWarning(CheckEtsngCode(etsngc->text())); })});
    AddRow("Перевозочные\nприспособления", {Edit("TOOLSN", false)});
    AddRow("Знаки, марки", {Edit("MARKS", false)});

    auto* packingc = Edit("PACKINGC", true, 60);
    auto* packings = Edit("PACKINGS", true, 60);
    auto* b3 = NsiButton("nsiButton3", [this] {
        Choose("PNSI_TARE_SMGS", "SELECT A.* FROM PNSI_TARE_SMGS A", "Упаковки", "Код;ИД", "CODE;ID",
               [this](TNsiSelectForm& f) {
                   f.FillCommon(Item(), "PACKINGC;PACKINGS", "CODE;ID");
                   f.FillLayers(Item(), "PACKINGN", "NAME");
               });
    });
    AddRow("Упаковка", {packingc, packings, b3, Edit("PACKINGN", false)});

    auto* placesp = Edit("PLACESP", false, 70);
    OnLeave(placesp, [this] { PACKETExit(); });
    AddRow("Кол. пакетов/мест", {placesp, Label("/"), Edit("PLACES", true, 70), Edit("PLACEST", false)});

    auto* mnet = Edit("MNET", false, 120);
    auto* tara = Edit("TARA", false, 120);
    auto* tools = Edit("TOOLS", false, 120);
    auto* mbrt = Edit("MBRT", false, 120);
    OnLeave(mnet, [this] { MassExit("MNET"); });
    OnLeave(tara, [this] { MassExit("TARA"); });
    OnLeave(tools, [this] { MassExit("TOOLS"); });
    OnLeave(mbrt, [this] { MBRTexit(); });
    AddRow("Масса НЕТТО, кг.", {mnet});
    AddRow("Масса упаковки, кг.", {tara});
    AddRow("Масса\nприспособлений, кг.", {tools});
    auto* balance = Warning("WarnMBRT", {mnet, tara, tools, mbrt}, [mnet, tara, tools, mbrt] {
        return MassesAddUp(Typed(mnet), Typed(tara), Typed(tools), Typed(mbrt)) ? QString()
                                                                                : MassBalanceWarning();
    });
    AddRow("Масса БРУТТО, кг.", {mbrt, balance});

    CheckBox1 = new QCheckBox(QStringLiteral("Опасный груз"), this);
    CheckBox1->setObjectName("CheckBox1");
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        CheckBox1Click();
        Spread({"DANGSIGN"});
    });
    OnLeave(CheckBox1, [this] { Spread({"DANGSIGN"}); });
    AddRow(nullptr, {CheckBox1});

    auto* dangerLabel = Label("Класс опасности");
    auto* dangerc = Edit("DANGERC", true, 60);
    auto* dangern = Edit("DANGERN", false);
    auto* b4 = NsiButton("nsiButton4", [this, dangern] {
        Choose(
            "NSI_DANGER", "SELECT A.* FROM NSI_DANGER A", "Классы опасности", "Код", "CODE",
            [this](TNsiSelectForm& f) {
                f.FillCommon(Item(), "DANGERC", "CODE");
                f.FillLayers(Item(), "DANGERN", "NAME");
            },
            dangern);
    });
    auto* dangerRow = AddRow(dangerLabel, {dangerc, b4, dangern});
    auto* oonLabel = Label("ООН");
    auto* oonc = Edit("OONC", true, 60);
    auto* oonn = Edit("OONN", false);
    auto* b5 = NsiButton("nsiButton5", [this, oonn] {
        Choose(
            "NSI_OON", "SELECT A.* FROM NSI_OON A", "ООН классы опасности", "Код", "CODE",
            [this](TNsiSelectForm& f) {
                f.FillCommon(Item(), "OONC", "CODE");
                f.FillLayers(Item(), "OONN", "NAME");
            },
            oonn);
    });
    auto* oonRow = AddRow(oonLabel, {oonc, b5, oonn});
    auto* signLabel = Label("№ знака опасности");
    auto* open = Label("(");
    auto* close = Label(")");
    auto* dangnom = Edit("DANGNOM", true, 80);
    auto* dangnomd = Edit("DANGNOMD", true, 80);
    auto* signRow = AddRow(signLabel, {dangnom, open, dangnomd, close});
    auto* groupLabel = Label("Группа упаковки,\nаварийная карточка");
    auto* groupRow = AddRow(groupLabel, {Edit("PACKINGG", true, 60), Edit("AVCARD", true, 120)});
    // The packing group and the emergency card belong to dangerous cargo: closed with the rest
    // of the danger data, so nothing is typed there that clearing the box would take away.
    danger_ = {dangerLabel, oonLabel, groupLabel, signLabel, dangerRow, oonRow, signRow, groupRow};
    Finish();
}

void TGruzEditForm::RefreshLayer() {
    CheckBox1->setChecked(Number("DANGSIGN") > 0);
    EnableDangerFields();
}

void TGruzEditForm::EnableDangerFields() {
    for (QWidget* w : danger_)
        w->setEnabled(CheckBox1->isChecked());
}

void TGruzEditForm::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    EnableDangerFields();
    if (!Editable() || !Item()) return;
    if ((Number("DANGSIGN") > 0) != on) SetValue("DANGSIGN", on ? 1 : 0);
    if (on) return;
    DBAlias* item = Item();
    const QString filter = item->Filter();
    const QVariant hid = Value("HID");
    const QVariant lang = Value("LANGID");
    item->BeginUpdate();
    item->SetFilter(QString());
    for (const char* c : {"DANGERC", "DANGERN", "OONC", "OONN", "DANGNOM", "DANGNOMD", "PACKINGG", "AVCARD"})
        if (item->FieldIndex(c) >= 0) item->SetValueAll(c, QVariant());
    item->SetFilter(filter);
    item->Locate("HID;LANGID", {hid, lang});
    item->EndUpdate();
}

void TGruzEditForm::MassExit(const QString& column) {
    if (!Editable() || !Item()) return;
    SetValue("MBRT", Number("MNET") + Number("TARA") + Number("TOOLS"));
    Spread({column, "MBRT"});
}

void TGruzEditForm::MBRTexit() {
    if (!Editable() || !Item()) return;
    SetValue("MNET", Number("MBRT") - Number("TARA") - Number("TOOLS"));
    Spread({"MNET", "MBRT"});
}

void TGruzEditForm::PACKETExit() {
    if (!Editable() || !Item()) return;
    if (Number("PLACESP") > 0) {
        SetValue("PACKINGCP", "62");
        SetValue("PACKINGNP", "пакет");
    } else {
        SetValue("PACKINGCP", QVariant());
        SetValue("PACKINGNP", QVariant());
    }
    Spread({"PLACESP"});
}

void TGruzEditForm::ChooseEtsngByGng() {
    const QString gng = Value("GNGC").toString();
    if (gng.trimmed().isEmpty()) return;
    QString code = gng;
    // The code goes into the statement as a quoted literal, its quotes and backslashes doubled.
    code.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    code.replace(QLatin1Char('\''), QLatin1String("''"));
    NsiChoice c;
    c.table = "PNSI_CARGO";
    c.query =
        "SELECT A.* FROM PNSI_CARGO A LEFT JOIN PNSI_CARGO_ETSNG_GNG B ON (A.`CODE`=B.ETSNG) WHERE (B.GNG='" +
        code + "')";
    c.title = "ЕТСНГ";
    c.captions = "Код";
    c.fields = "CODE";
    Choose(
        c,
        [this](TNsiSelectForm& f) {
            f.FillCommon(Item(), "ETSNGC", "CODE");
            f.FillLayers(Item(), "ETSNGN", "NAME");
        },
        findChild<QWidget*>("ETSNGN"));
}

} // namespace qm
