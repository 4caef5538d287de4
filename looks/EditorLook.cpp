// Draws the editor over a filled note of two layers into PNG files, for a look at the boxes:
//   editor_look FOLDER
// writes front_panels.png, front_final.png, front_borders.png, final_panel_g4.png, panel_g1.png,
// back1_final.png, window.png, window_after_wheel.png (three turns of the wheel over box 20: the page
// scrolls, "Погружено" stays), lang_dialog.png (DEU and CHI being added), front_final_chi.png,
// layers_removed.png (DEU and CHI removed while CHI is shown), panel_g15.png (the cargo grid and the
// cargo information), panel_g2_wrong_code.png and panel_g2_g5_typed_codes.png (station codes typed
// into boxes 2 and 5: a wrong check digit warned, known codes filling the names), close_question.png
// (closing the changed note), and wagon_statement.png with
// wagon_statement_window.png (a note of 12 wagons on its statement page).
#include "DBStreamer.h"
#include "Prompts.h"
#include "TSmgsEditForm.h"
#include "TSmgsLangForm.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "TestSupport.h"
#include "TurnWheel.h"
#include "WheelGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace qm;

// Builds one note of two layers by hand, opens it in the editor and saves pictures in a fixed
// order. Each step leaves the form as the next one expects: the view toggled, panels shown or
// hidden, layers added and removed. A later step that is moved or dropped changes what the
// pictures after it show. Returns 1, with nothing drawn, when the look has no database.
int main(int argc, char** argv) {
    test::UseFreshProfile();
    QApplication app(argc, argv);
    // Installed before any editor exists, so the three turns of the wheel over box 20 further down
    // run with it in place.
    InstallWheelGuard();
    const test::LookStart look = test::StartLook(argc, argv);
    if (!look.db) return 1;
    const QString& folder = look.folder;
    DBStreamer* db = look.db;
    // Every dataset of this note is named with this prefix and the table in lower case, for
    // instance "edit100_nakl_vag". The editor is given the same prefix, so these are the datasets
    // it works on.
    const QString p = QStringLiteral("edit100_");
    // Each table is loaded through a query for HID 0, giving every dataset the editor opens under
    // the prefix; the note's rows are then appended here by hand.
    for (const char* t : {"NAKL", "NAKL_MAR", "NAKL_GRUZ", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_PLAT",
                          "NAKL_DOC", "NAKL_PRIL_DOC", "NAKL_SBOR", "NAKL_PROV", "NAKL_PEREVOZ"})
        db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(QLatin1String(t)),
                      p + QString::fromLatin1(t).toLower());
    db->LoadQuery(QStringLiteral("SELECT * FROM NAKL_PRN_PARAM WHERE (HID=0)"), p + "nakl_prn");
    DBAlias* nakl = db->FindAlias(p + "nakl");
    // Appends one NAKL row and posts it. HID names the layer, PARENTID ties it to the main layer
    // (0 for the main layer itself), and the listed columns follow. Columns that are not listed
    // are left unset.
    auto layer = [&](int hid, int parent, const char* lang,
                     std::initializer_list<std::pair<const char*, QVariant>> v) {
        nakl->Append();
        nakl->SetValue("HID", hid);
        nakl->SetValue("PARENTID", parent);
        nakl->SetValue("LANGID", QLatin1String(lang));
        for (const auto& [c, value] : v)
            nakl->SetValue(QLatin1String(c), value);
        nakl->Post();
    };
    layer(100, 0, "RUS",
          {{"SMGS", "40417"},
           {"TRAIN", "2101"},
           {"SCODE", "7711"},
           {"SNAME", "ОАО «Белорусский металлургический завод»"},
           {"SADDRIND", "247210"},
           {"SCOUNTRYN", "Беларусь"},
           {"SADDRCITY", "Жлобин"},
           {"SADDRUL", "ул. Промышленная"},
           {"SADDRDOM", "37"},
           {"SOKPO", "00186025"},
           {"SUNPN", "УНП"},
           {"SUNP", "400074854"},
           {"RCODE", "8812"},
           {"RNAME", "ООО «Северсталь-Метиз»"},
           {"RADDR", "162600, Россия, г. Череповец, ул. 50-летия Октября, 1/33"},
           {"STATIONOC", "143004"},
           {"STATIONON", "Жлобин"},
           {"ADMON", "БЧ"},
           {"STATIONNC", "310005"},
           {"STATIONNN", "Череповец I"},
           {"ADMNN", "РЖД"},
           {"PUT_VIGR", "путь 5"},
           {"DECLARE", "Груз погружен в исправный вагон."},
           {"LOADING", "4"},
           {"WDEFN", "На вагонных весах"},
           {"POGR_VES", "±2%"},
           {"NDOG", "12/2026"},
           {"RAILMARKS", "Контракт 77-БМЗ от 01.02.2026"},
           {"DATO", QDate(2026, 12, 10)},
           {"DATN", QDate(2026, 12, 14)},
           {"TAMMARKS", "Таможенный пост Жлобин"},
           {"RM", "Отметок нет"},
           {"G91", "Тариф по ЕТТ"}});
    // The English layer points to 100 through PARENTID and holds only the translated texts.
    // Numbers and codes stay in the main row alone.
    layer(101, 100, "ENG",
          {{"SNAME", "OJSC Byelorussian Steel Works"},
           {"SCOUNTRYN", "Belarus"},
           {"SADDRCITY", "Zhlobin"},
           {"SADDRUL", "Promyshlennaya str."},
           {"RNAME", "Severstal-Metiz LLC"},
           {"RADDR", "Cherepovets, Russia"},
           {"STATIONON", "Zhlobin"},
           {"ADMON", "BCh"},
           {"STATIONNN", "Cherepovets I"},
           {"ADMNN", "RZD"},
           {"WDEFN", "Wagon scales"},
           {"RAILMARKS", "Contract 77-BMZ"}});
    // Back to the first row of the note before the editor is made.
    nakl->First();
    // The view dataset holds the HID of the note being edited: one row with 100.
    DBAlias* view = db->LoadQuery(QStringLiteral("SELECT HID FROM NAKL WHERE (HID=0)"), p + "nakl_view");
    view->Append();
    view->SetValue("HID", 100);
    view->Post();

    TSmgsEditForm form(nullptr, db, p, TSmgsEditForm::Edit);
    // A fixed size, so the fixed rectangles grabbed below fall on the same part of the page on
    // each run.
    form.resize(1260, 980);
    form.show();
    app.processEvents();
    auto* front = form.findChild<QWidget*>("PagePanel1");
    // With QM_LOOK_DEBUG set, debug.txt in the folder gets the geometry and minimum sizes of the
    // panels of boxes 1, 2 and 5 and of each of their direct children.
    if (qEnvironmentVariableIsSet("QM_LOOK_DEBUG")) {
        QFile f(folder + "/debug.txt");
        f.open(QIODevice::WriteOnly);
        QDebug d(&f);
        for (const char* n : {"Panel_G1", "Panel_G2", "Panel_G5"}) {
            QWidget* w = form.Panel(QLatin1String(n));
            d << n << w->geometry() << w->minimumSize() << w->layout()->minimumSize() << "\n";
            for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                d << "  " << c->objectName() << c->minimumSizeHint() << c->minimumSize() << c->geometry()
                  << "\n";
        }
    }
    front->grab().save(folder + "/front_panels.png");
    form.grab().save(folder + "/window.png");
    // A turn of the wheel over box 20 scrolls the page and leaves "Погружено" as it was.
    if (auto* loading = form.findChild<QComboBox*>("DBLookupComboBox3")) {
        const QString before = loading->currentText();
        for (int notch = 0; notch < 3; ++notch)
            test::TurnWheel(loading);
        app.processEvents();
        form.grab().save(folder + "/window_after_wheel.png");
        qInfo().noquote() << "box 20 before and after the wheel:" << before << "/" << loading->currentText();
    }
    // ToolButton2 switches between the panels and the final view. This click gives the final view;
    // the click before box 15 gives the panels back.
    form.findChild<QToolButton*>("ToolButton2")->click();
    app.processEvents();
    front->grab().save(folder + "/front_final.png");
    // ToolButton8 is checked and the page redrawn through ToolButton7Click for front_borders.png.
    // It is then unchecked and redrawn again, so the pictures after it go back to the plain final
    // view.
    form.findChild<QToolButton*>("ToolButton8")->setChecked(true);
    form.ToolButton7Click();
    app.processEvents();
    front->grab().save(folder + "/front_borders.png");
    form.findChild<QToolButton*>("ToolButton8")->setChecked(false);
    form.ToolButton7Click();
    form.activateWindow();
    form.DBRichEnter(form.BoxView("G4_2")); // a click on box 4 in the final view
    app.processEvents();
    // Only the top-left 1174 by 620 of the front page is grabbed.
    front->grab(QRect(0, 0, 1174, 620)).save(folder + "/final_panel_g4.png");
    form.Panel("Panel_G1")->show();
    app.processEvents();
    // The panel's geometry is grown by 20 on every side, so the picture has a margin of 20 around
    // the panel.
    front->grab(form.Panel("Panel_G1")->geometry().adjusted(-20, -20, 20, 20)).save(folder + "/panel_g1.png");
    form.findChild<QWidget*>("PagePanel2")->grab().save(folder + "/back1_final.png");

    // The layer dialog adds DEU and CHI; the Chinese names typed in the CHI layer show in the boxes.
    form.Panel("Panel_G1")->hide();
    // The two panels opened above are hidden again before the layer pictures.
    form.Panel("Panel_G4")->hide();
    // The hook stands in for running a dialog. Any dialog other than the layer dialog is rejected.
    // The layer dialog gets one row each for DEU and CHI, is shown and grabbed, then BitBtn2Click
    // ends it; its result becomes the result of the dialog.
    test::TestPrompts::Install().onExec = [&](QDialog& d) {
        auto* langs = qobject_cast<TSmgsLangForm*>(&d);
        if (!langs) return int(QDialog::Rejected);
        for (const char* code : {"DEU", "CHI"}) {
            langs->Langs()->Append();
            langs->Langs()->SetValue("HID", 0);
            langs->Langs()->SetValue("LANGID", QLatin1String(code));
            langs->Langs()->Post();
        }
        langs->show();
        app.processEvents();
        langs->grab().save(folder + "/lang_dialog.png");
        langs->BitBtn2Click();
        return langs->result();
    };
    // Opens the layer dialog, which the hook above fills and closes.
    form.LangLayerClick();
    // When no CHI row is found, nothing is typed and front_final_chi.png shows the CHI layer
    // without the Chinese names.
    if (nakl->Locate("LANGID", QStringLiteral("CHI"))) {
        nakl->Edit();
        nakl->SetValue("SNAME", QStringLiteral("白俄罗斯钢铁厂股份公司"));
        nakl->SetValue("SCOUNTRYN", QStringLiteral("白俄罗斯"));
        nakl->SetValue("SADDRCITY", QStringLiteral("日洛宾"));
        nakl->SetValue("RNAME", QStringLiteral("北方钢铁金属制品有限责任公司"));
        nakl->SetValue("RADDR", QStringLiteral("俄罗斯，切列波韦茨"));
        nakl->SetValue("STATIONON", QStringLiteral("日洛宾"));
        nakl->SetValue("STATIONNN", QStringLiteral("切列波韦茨一站"));
        nakl->Post();
    }
    // Picks CHI from the layer items; the boxes are then composed again so the CHI texts show.
    for (QAction* item : form.LayerItems())
        if (item->text() == QLatin1String("CHI")) form.SelectLangClick(item);
    form.ComposeBoxes(QString());
    app.processEvents();
    front->grab(QRect(0, 0, 1174, 620)).save(folder + "/front_final_chi.png");

    // DEU and CHI removed while CHI is shown: the nearest layer that stays is shown afterwards.
    test::TestPrompts::Install().onExec = [&](QDialog& d) {
        auto* langs = qobject_cast<TSmgsLangForm*>(&d);
        if (!langs) return int(QDialog::Rejected);
        for (const char* code : {"DEU", "CHI"})
            if (langs->Langs()->Locate("LANGID", QLatin1String(code))) langs->BitBtn5Click();
        langs->BitBtn2Click();
        return langs->result();
    };
    form.LangLayerClick();
    app.processEvents();
    // Only the top strip of the window, 700 by 60, is kept.
    form.grab(QRect(0, 0, 700, 60)).save(folder + "/layers_removed.png");

    // Box 15's panel with the cargo information printed at the foot of the box.
    form.findChild<QToolButton*>("ToolButton2")->click(); // the panels again
    // The cargo information goes into the first row. Only boxes 15 and 18 are composed again
    // before box 15 is entered.
    nakl->First();
    nakl->Edit();
    nakl->SetValue("CARGOINFO", QStringLiteral("Груз не опасен. Вагон очищен."));
    nakl->Post();
    form.ComposeBoxes(QStringLiteral("G15,G18"));
    form.activateWindow();
    form.DBRichEnter(form.BoxView("G15_1"));
    app.processEvents();
    // 20 of margin on the sides and at the top, 60 below, so the cargo information at the foot of
    // the box is in the picture.
    front->grab(form.Panel("Panel_G15")->geometry().adjusted(-20, -20, 20, 60))
        .save(folder + "/panel_g15.png");

    // Codes typed by hand: a station code with a wrong check digit in box 2, a code the directory
    // knows in box 5 (its name, administration and road filled when the field is left).
    const auto type = [&app, &form](const char* name, const char* code, QWidget* next) {
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(code));
        next->setFocus();
        app.processEvents();
    };
    form.activateWindow();
    form.DBRichEnter(form.BoxView("G2_1"));
    type("DBEdit28", "169008", form.findChild<QWidget*>("DBEdit29"));
    // One rectangle around both panels, so the two pictures frame the same area.
    const QRect heads = form.Panel("Panel_G2")->geometry().united(form.Panel("Panel_G5")->geometry());
    front->grab(heads.adjusted(-20, -20, 20, 40)).save(folder + "/panel_g2_wrong_code.png");
    // The right code is typed over the wrong one before box 5 is filled.
    type("DBEdit28", "169007", form.findChild<QWidget*>("DBEdit29"));
    type("DBEdit23", "708403", form.findChild<QWidget*>("DBEdit24"));
    front->grab(heads.adjusted(-20, -20, 20, 40)).save(folder + "/panel_g2_g5_typed_codes.png");

    // Closing the changed note: the question with the platform's own message box, answered "Отмена".
    nakl->Edit();
    nakl->SetValue("SNAME", QStringLiteral("ОАО «БМЗ» — управляющая компания холдинга"));
    nakl->Post();
    // The test prompts are taken out so that the platform's message box appears. They are kept and
    // put back right after the close.
    std::unique_ptr<Prompts> testPrompts = Prompts::Replace(nullptr);
    // The timer fires while the close question runs its own loop: it grabs the active modal widget
    // and clicks "Отмена". When no modal widget is up by then, nothing is grabbed or clicked.
    QTimer::singleShot(800, &app, [&] {
        QWidget* question = QApplication::activeModalWidget();
        if (!question) return;
        question->grab().save(folder + "/close_question.png");
        for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Отмена")) b->click();
    });
    // A cancelled question should leave the editor open, so close() is expected to return false
    // here.
    const bool closedAtCancel = form.close();
    Prompts::Replace(std::move(testPrompts));
    // With the test prompts back and answering No, the second close is expected to go through.
    // Either result going the other way gives the warning.
    test::TestPrompts::Get().yesNoCancel = Prompts::Choice::No;
    if (closedAtCancel || !form.close()) qWarning("the close question did not keep or let go the editor");

    // A note of 12 uncoupled wagons: box 7 points to the wagon statement, whose page lists them all.
    const QString w = QStringLiteral("edit200_");
    for (const char* t : {"NAKL", "NAKL_MAR", "NAKL_GRUZ", "NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_PLAT",
                          "NAKL_DOC", "NAKL_PRIL_DOC", "NAKL_SBOR", "NAKL_PROV", "NAKL_PEREVOZ"})
        db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(QLatin1String(t)),
                      w + QString::fromLatin1(t).toLower());
    db->LoadQuery(QStringLiteral("SELECT * FROM NAKL_PRN_PARAM WHERE (HID=0)"), w + "nakl_prn");
    DBAlias* note = db->FindAlias(w + "nakl");
    note->Append();
    for (const auto& [c, value] : std::initializer_list<std::pair<const char*, QVariant>>{{"HID", 200},
                                                                                          {"PARENTID", 0},
                                                                                          {"LANGID", "RUS"},
                                                                                          {"SMGS", "40418"},
                                                                                          {"PLACES", 12},
                                                                                          {"MBRT", 804000}})
        note->SetValue(QLatin1String(c), value);
    note->Post();
    DBAlias* wagons = db->FindAlias(w + "nakl_vag");
    DBAlias* seals = db->FindAlias(w + "nakl_plomb");
    // Wagon i gets HID -i and a number of 52000000 + 137·i: i = 1 gives 52000137, i = 12 gives
    // 52001644. OWNTYPE is 3 for i = 3, 6, 9 and 12, and 1 for the others.
    for (int i = 1; i <= 12; ++i) {
        wagons->Append();
        for (const auto& [c, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"HID", -i},
                 {"PARENTID", 0},
                 {"NAKL", 200},
                 {"PRIORITY", i},
                 {"NWAG", QString::number(52000000 + 137 * i)},
                 {"KLIENTN", "БМЗ"},
                 {"OWNERN", "БЧ"},
                 {"OWNTYPE", i % 3 == 0 ? 3 : 1},
                 {"GP", 69.5},
                 {"AXES", 4},
                 {"TARA", 23.4}})
            wagons->SetValue(QLatin1String(c), value);
        wagons->Post();
        // Odd wagons get one seal and even wagons two: 6 + 12 = 18 seals. Seal k of wagon i has
        // HID -100·i − k and WAG -i; i = 4, k = 1 gives HID -401, number "ЗПУ 70041".
        for (int k = 0; k < (i % 2 ? 1 : 2); ++k) {
            seals->Append();
            seals->SetValue("HID", -100 * i - k);
            seals->SetValue("PARENTID", 0);
            seals->SetValue("NAKL", 200);
            seals->SetValue("WAG", -i);
            seals->SetValue("KOL", 1);
            seals->SetValue("NUM", QStringLiteral("ЗПУ %1").arg(70000 + 10 * i + k));
            seals->Post();
        }
    }
    note->First();
    // The view row names HID 200, the note just built.
    DBAlias* noteView = db->LoadQuery(QStringLiteral("SELECT HID FROM NAKL WHERE (HID=0)"), w + "nakl_view");
    noteView->Append();
    noteView->SetValue("HID", 200);
    noteView->Post();
    TSmgsEditForm statement(nullptr, db, w, TSmgsEditForm::Edit);
    statement.resize(1260, 980);
    statement.show();
    // Page index 3 is drawn by PagePanel4.
    statement.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(3);
    app.processEvents();
    statement.findChild<QWidget*>("PagePanel4")->grab().save(folder + "/wagon_statement.png");
    statement.grab().save(folder + "/wagon_statement_window.png");
    statement.close();
    // Runs after the statement editor is closed, as the last step before leaving.
    test::AtTestProgramEnd();
    return 0;
}
