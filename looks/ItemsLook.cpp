// Draws the item boxes and the attachments of two notes into PNG files, for a look:
//   items_look FOLDER
// writes items_front.png (three layers: two coupled wagons, three cargo lines, four seals, two border
// crossings, three carriers, a payer and two documents, in final view) and, for a note of twelve
// uncoupled wagons and thirty cargo lines, many_front.png, many_wagons.png, many_containers.png,
// many_cargo.png and many_sheet.png.
#include "DBStreamer.h"
#include "TSmgsEditForm.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using namespace qm;

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// The twelve tables each note loads under its prefix.
const char* const kTables[] = {"NAKL",          "NAKL_MAR",   "NAKL_GRUZ", "NAKL_VAG",
                               "NAKL_KONT",     "NAKL_PLOMB", "NAKL_PLAT", "NAKL_DOC",
                               "NAKL_PRIL_DOC", "NAKL_SBOR",  "NAKL_PROV", "NAKL_PEREVOZ"};
// Layer languages by layer index l: 0 is the main layer.
const char* const kLangs[] = {"RUS", "ENG", "DEU"};

// One hand-built note under a prefix. Item keys count down from -1 and are shared by every item
// table of the note, so no two items of one note have the same HID. Item writes NAKL = 1000 + l
// and Open's view row names 1000, so the main NAKL row must have HID 1000 and layer l must have
// 1000 + l.
class Note {
public:
    Note(DBStreamer* db, const QString& prefix) : db_(db), p_(prefix) {
        for (const char* t : kTables)
            db->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(QLatin1String(t)),
                          p_ + QString::fromLatin1(t).toLower());
        db->LoadQuery(QStringLiteral("SELECT * FROM NAKL_PRN_PARAM WHERE (HID=0)"), p_ + "nakl_prn");
    }
    DBAlias* Alias(const char* suffix) const { return db_->FindAlias(p_ + QLatin1String(suffix)); }

    // One row of a dataset.
    void Row(const char* suffix, Values values) {
        DBAlias* a = Alias(suffix);
        a->Append();
        for (const auto& [c, v] : values)
            a->SetValue(QLatin1String(c), v);
        a->Post();
    }
    // One item in every layer: the keys, then the values of layer l (0 is the main layer).
    template <typename F> void Item(const char* suffix, int layers, F values) {
        const int main = key_;
        for (int l = 0; l < layers; ++l) {
            DBAlias* a = Alias(suffix);
            a->Append();
            a->SetValue("HID", key_--);
            a->SetValue("NAKL", 1000 + l);
            a->SetValue("PARENTID", l == 0 ? 0 : main);
            for (const auto& [c, v] : values(l))
                a->SetValue(c, v);
            a->Post();
        }
    }
    // Right after Item with the same count of layers, key_ has gone down by that count, so key_ +
    // layers is the item's main row. For instance, key_ -1 before, -2 after one layer, and
    // LastMain(1) = -1. Any later Item makes this value stale.
    int LastMain(int layers) const { return key_ + layers; }
    // The view row and the editor.
    std::unique_ptr<TSmgsEditForm> Open() {
        Alias("nakl")->First();
        DBAlias* view =
            db_->LoadQuery(QStringLiteral("SELECT HID FROM NAKL WHERE (HID=0)"), p_ + "nakl_view");
        view->Append();
        view->SetValue("HID", 1000);
        view->Post();
        auto form = std::make_unique<TSmgsEditForm>(nullptr, db_, p_, TSmgsEditForm::Edit);
        form->resize(1260, 980);
        form->show();
        return form;
    }

private:
    DBStreamer* db_;
    QString p_;
    // Starts at -1 for each Note.
    int key_ = -1;
};

using Texts = std::vector<std::pair<QString, QVariant>>;

// A page of the editor drawn whole (the statement pages grow with their rows).
void SavePage(QApplication& app, TSmgsEditForm& form, int index, const QString& file) {
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(index);
    app.processEvents();
    QWidget* panel = form.findChild<QWidget*>(QStringLiteral("PagePanel%1").arg(index + 1));
    panel->adjustSize();
    panel->grab().save(file);
}

} // namespace

int main(int argc, char** argv) {
    test::UseFreshProfile();
    QApplication app(argc, argv);
    const test::LookStart look = test::StartLook(argc, argv);
    // Exit code 1, nothing drawn, when there is no database.
    if (!look.db) return 1;
    const QString& folder = look.folder;
    DBStreamer* db = look.db;

    // Three layers, every item box filled.
    {
        Note n(db, QStringLiteral("edit300_"));
        // NAKL rows 1000, 1001 and 1002, the latter two under 1000. DEU takes the same Latin names
        // as ENG, and only the main layer has cargo information.
        for (int l = 0; l < 3; ++l) {
            const QString tag = QLatin1String(kLangs[l]);
            n.Row("nakl", {{"HID", 1000 + l},
                           {"PARENTID", l == 0 ? 0 : 1000},
                           {"LANGID", tag},
                           {"LINKTYPE", 1},
                           {"SMGS", "40419"},
                           {"SCODE", "7711"},
                           {"SNAME", l == 0 ? "ОАО «БМЗ»" : "OJSC BMZ"},
                           {"RCODE", "8812"},
                           {"RNAME", l == 0 ? "ООО «Северсталь-Метиз»" : "Severstal-Metiz LLC"},
                           {"STATIONOC", "143004"},
                           {"STATIONON", l == 0 ? "Жлобин" : "Zhlobin"},
                           {"STATIONNC", "310005"},
                           {"STATIONNN", l == 0 ? "Череповец I" : "Cherepovets I"},
                           {"PLACES", 3},
                           {"MBRT", 120500},
                           {"CARGOINFO", l == 0 ? "Груз не опасен" : QVariant()}});
        }
        // The two wagons take keys -1 to -3 and -4 to -6, so their main rows are -1 and -4. Their
        // numbers are 52000137 and 53000137... no: 52000137 and 52001137.
        for (int i = 0; i < 2; ++i)
            n.Item("nakl_vag", 3, [&](int l) {
                return Texts{{"NWAG", QString::number(52000137 + 1000 * i)},
                             {"PRIORITY", i + 1},
                             {"KLIENTN", l == 0   ? "БМЗ"
                                         : l == 1 ? "BMZ"
                                                  : QString()},
                             {"OWNERN", "БЧ"},
                             {"OWNTYPE", i == 0 ? 1 : 3},
                             {"GP", 69.5},
                             {"AXES", 4},
                             {"TARA", 23.4}};
            });
        const char* cargo[] = {"Прокат стальной горячекатаный в рулонах", "Катанка стальная", "Проволока"};
        const char* cargoEng[] = {"Hot-rolled steel coils", "Steel wire rod", "Wire"};
        // The cargo lines take keys -7 to -15. The DEU layer gets empty names and packing.
        for (int i = 0; i < 3; ++i)
            n.Item("nakl_gruz", 3, [&](int l) {
                return Texts{{"GNGN", l == 0   ? QString::fromUtf8(cargo[i])
                                      : l == 1 ? QString::fromLatin1(cargoEng[i])
                                               : QString()},
                             {"GNGC", "72083900"},
                             {"ETSNGC", "312065"},
                             {"PACKINGN", l == 0   ? "Рулон"
                                          : l == 1 ? "Coil"
                                                   : QString()},
                             {"PLACES", 10 + i},
                             {"MNET", 40000 + 100 * i},
                             {"MBRT", 40100 + 100 * i}};
            });
        // Four seals in the main layer only, keys -16 to -19. WAG -1 puts the first two on the
        // first wagon and -4 the last two on the second; KOL runs 1, 2, 1, 2.
        for (int i = 0; i < 4; ++i)
            n.Item("nakl_plomb", 1, [&](int) {
                return Texts{{"KOL", 1 + i % 2},
                             {"ADMN", "БЧ"},
                             {"TYPEF", "ЗПУ"},
                             {"NUM", QString("Спрут-777 %1").arg(4711 + i)},
                             {"WAG", i < 2 ? -1 : -4}};
            });
        const char* exits[][2] = {{"Брест-Центральный", "Brest-Tsentralny"}, {"Красное", "Krasnoe"}};
        const char* entries[][2] = {{"Тересполь", "Terespol"}, {"Гусино", "Gusino"}};
        // For each i, one row of TYPE 1 with the exit station and one of TYPE 2 with the entry
        // station. DEU has no station name.
        for (int i = 0; i < 2; ++i) {
            n.Item("nakl_mar", 3, [&](int l) {
                return Texts{{"TYPE", 1},
                             {"PRIORITY", i + 1},
                             {"STATIONN", l < 2 ? QString::fromUtf8(exits[i][l]) : QString()},
                             {"ADMN", l == 0 ? "БЧ" : "BCh"},
                             {"STATIONC", i == 0 ? "130007" : "170108"}};
            });
            n.Item("nakl_mar", 3, [&](int l) {
                return Texts{{"TYPE", 2},
                             {"PRIORITY", i + 1},
                             {"STATIONN", l < 2 ? QString::fromUtf8(entries[i][l]) : QString()},
                             {"ADMN", l == 0 ? "ПКП" : "PKP"},
                             {"STATIONC", i == 0 ? "540014" : "172004"}};
            });
        }
        const char* carriers[][2] = {{"БЧ", "BCh"}, {"РЖД", "RZD"}, {"ПКП", "PKP"}};
        for (int i = 0; i < 3; ++i)
            n.Item("nakl_perevoz", 3, [&](int l) {
                return Texts{{"PEREVOZS", l < 2 ? QString::fromUtf8(carriers[i][l]) : QString()},
                             {"PEREVOZC", QString::number(21 + i)},
                             {"STATIONBN", l == 0   ? "Жлобин"
                                           : l == 1 ? "Zhlobin"
                                                    : QString()},
                             {"STATIONEN", l == 0   ? "Красное"
                                           : l == 1 ? "Krasnoe"
                                                    : QString()},
                             {"STATIONBC", "143004"},
                             {"STATIONEC", "170108"}};
            });
        // A single payer, in all three layers.
        n.Item("nakl_plat", 3, [&](int l) {
            return Texts{{"PEREVOZS", l == 0 ? "БЧ" : QString()},
                         {"EXPEDITORO", l == 0   ? "ТЭК «Транзит»"
                                        : l == 1 ? "Transit TEK"
                                                 : QString()},
                         {"PAYTYPE", l == 0 ? "по договору" : QString()},
                         {"EXPEDITOC", "00571"},
                         {"EXPEDOC", "12"}};
        });
        for (int i = 0; i < 2; ++i)
            n.Item("nakl_pril_doc", 3, [&](int l) {
                return Texts{{"EDI_CODE", i == 0 ? "380" : "861"},
                             {"NAME", l == 0 ? (i == 0 ? "Счёт-фактура" : "Сертификат качества")
                                      : l == 1 ? (i == 0 ? "Invoice" : "Quality certificate")
                                               : QString()},
                             {"NUM", QString::number(1207 + i)},
                             {"DT", "10.12.2026"},
                             {"KOL", i + 1}};
            });
        // The editor is opened only after every row is in place.
        auto form = n.Open();
        app.processEvents();
        form->findChild<QToolButton*>("ToolButton2")->click(); // final view
        app.processEvents();
        form->findChild<QWidget*>("PagePanel1")->grab().save(folder + "/items_front.png");
        form->close();
    }

    // Twelve uncoupled wagons and thirty cargo lines: everything goes to the attachments.
    {
        // A new Note, so the keys start again at -1.
        Note n(db, QStringLiteral("edit400_"));
        // The column must exist in the dataset before the container rows set it.
        n.Alias("nakl_kont")->AddField("VED_CARGO", FieldType::WideMemo, 0, 0); // added by the upgrade
        n.Row("nakl", {{"HID", 1000},
                       {"PARENTID", 0},
                       {"LANGID", "RUS"},
                       {"SMGS", "40420"},
                       {"DECLARE", "Груз погружен в исправные вагоны, опломбирован запорно-пломбировочными "
                                   "устройствами отправителя."},
                       {"PLACES", 465},
                       {"MNET", 1206000},
                       {"TARA", 8800},
                       {"MBRT", 1214800}});
        // Per wagon, its seal follows it, and for the first three a container and the container's
        // seal. LastMain(1) is read right after each Item, so it names that item. For i = 0: wagon
        // -1, seal -2, container -3, container seal -4 with WAG -1 and KONT -3. The wagon numbers
        // start at 52000137, and OWNTYPE is 3 for i = 0, 3, 6 and 9.
        for (int i = 0; i < 12; ++i) {
            n.Item("nakl_vag", 1, [&](int) {
                return Texts{{"NWAG", QString::number(52000000 + 137 * (i + 1))},
                             {"PRIORITY", i + 1},
                             {"KLIENTN", "БМЗ"},
                             {"OWNERN", "БЧ"},
                             {"OWNTYPE", i % 3 == 0 ? 3 : 1},
                             {"GP", 69.5},
                             {"AXES", 4},
                             {"TARA", 23.4},
                             {"PRIM", i == 0 ? "Вагон после ремонта" : QString()}};
            });
            const int wagon = n.LastMain(1);
            n.Item("nakl_plomb", 1, [&](int) {
                return Texts{{"KOL", 2}, {"NUM", QString("ЗПУ %1").arg(70000 + 10 * i)}, {"WAG", wagon}};
            });
            if (i < 3) { // a container on each of the first three wagons, sealed
                n.Item("nakl_kont", 1, [&](int) {
                    return Texts{
                        {"PRIN", "TKRU"}, {"NKON", QString::number(4123450 + i)},
                        {"KIND", "45G1"}, {"GP", 30},
                        {"WAG", wagon},   {"VED_CARGO", i == 1 ? "Катанка стальная 721310" : QString()}};
                });
                const int container = n.LastMain(1);
                n.Item("nakl_plomb", 1, [&](int) {
                    return Texts{{"KOL", 1},
                                 {"NUM", QString("К %1").arg(880 + i)},
                                 {"WAG", wagon},
                                 {"KONT", container}};
                });
            }
        }
        // This container has no WAG.
        n.Item("nakl_kont", 1, [&](int) {
            return Texts{{"PRIN", "TKRU"}, {"NKON", "4123499"}, {"KIND", "22G1"}};
        }); // without a wagon: last
        // Thirty lines with 15, 16 and 17 places in turn.
        for (int i = 0; i < 30; ++i)
            n.Item("nakl_gruz", 1, [&](int) {
                return Texts{{"GNGN", QString("Прокат стальной, партия %1").arg(i + 1)},
                             {"GNGC", "72083900"},
                             {"ETSNGC", "312065"},
                             {"PACKINGN", "Рулон"},
                             {"PLACES", 15 + i % 3},
                             {"MNET", 40200},
                             {"MBRT", 40493.33}};
            });
        n.Row("nakl_prn", {{"PARAMTP", 1}, {"NAME", "DOP_G3"}});
        auto form = n.Open();
        app.processEvents();
        form->findChild<QToolButton*>("ToolButton2")->click();
        app.processEvents();
        form->findChild<QWidget*>("PagePanel1")->grab().save(folder + "/many_front.png");
        // Indexes 3 to 6 draw PagePanel4 to PagePanel7.
        SavePage(app, *form, 3, folder + "/many_wagons.png");
        SavePage(app, *form, 4, folder + "/many_containers.png");
        SavePage(app, *form, 5, folder + "/many_cargo.png");
        SavePage(app, *form, 6, folder + "/many_sheet.png");
        form->close();
    }
    // Runs after both blocks have ended, so neither editor still exists.
    test::AtTestProgramEnd();
    return 0;
}
