#include "FilledNotes.h"

#include "DBStreamer.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qm {

namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

qlonglong Insert(DBStreamer* db, const char* table, const Values& values) {
    QStringList columns;
    QStringList quoted;
    for (const auto& [column, value] : values) {
        columns << QLatin1Char('`') + QLatin1String(column) + QLatin1Char('`');
        quoted << db->Quote(value);
    }
    db->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(table), columns.join(','), quoted.join(',')));
    return db->LastInsertId();
}

// One item in every layer: the main row, then its rows in the further layers pointing at it. The
// values of a layer come from `values(layer)`; NAKL and PARENTID are set here. Returns the keys of
// the item's rows, layer by layer: a link to the item from another item's row of a layer names the
// item's row of that same layer, as the item dialogs link them.
template <typename F>
std::vector<qlonglong> Item(DBStreamer* db, const char* table, const std::vector<qlonglong>& layers,
                            F values) {
    std::vector<qlonglong> rows;
    for (size_t l = 0; l < layers.size(); ++l) {
        Values v = values(int(l));
        v.push_back({"NAKL", layers[l]});
        v.push_back({"PARENTID", rows.empty() ? 0 : rows.front()});
        rows.push_back(Insert(db, table, v));
    }
    return rows;
}

const char* const kLangs[] = {"RUS", "ENG", "DEU"};

QString In(int layer, const char* rus, const char* eng, const char* deu) {
    return QString::fromUtf8(layer == 0 ? rus : layer == 1 ? eng : deu);
}

} // namespace

qlonglong InsertFilledNote(DBStreamer* db, const QString& number) {
    DBTransaction tx(db);
    std::vector<qlonglong> layers;
    for (int l = 0; l < 3; ++l) {
        Values v{{"PARENTID", layers.empty() ? 0 : layers.front()},
                 {"LANGID", kLangs[l]},
                 {"SMGSDAT", QDateTime(QDate(2026, 12, 10), QTime(9, 30))},
                 {"DSPDOC", 80},
                 {"DSPDOCN", "СМГС"},
                 {"LINKTYPE", 1},
                 {"SMGS", number},
                 {"TRAIN", "2101"},
                 {"SCODE", "7711"},
                 {"SNAME", In(l, "ОАО «Белорусский металлургический завод»", "OJSC Byelorussian Steel Works",
                              "OAG Belarussisches Stahlwerk")},
                 {"SADDRIND", "247210"},
                 {"SCOUNTRYN", In(l, "Беларусь", "Belarus", "Belarus")},
                 {"SADDRCITY", In(l, "Жлобин", "Zhlobin", "Schlobin")},
                 {"SADDRUL", In(l, "ул. Промышленная", "Promyshlennaya str.", "Industriestr.")},
                 {"SADDRDOM", "37"},
                 {"SOKPO", "00186025"},
                 {"SUNPN", "УНП"},
                 {"SUNP", "400074854"},
                 {"SBANK", In(l, "ОАО «Беларусбанк»", "Belarusbank", "Belarusbank")},
                 {"SMFO", "153001795"},
                 {"SRS", "3012000000001"},
                 {"SMGSFIO", In(l, "Иванов И. И.", "I. Ivanov", "I. Iwanow")},
                 {"RCODE", "8812"},
                 {"RNAME", In(l, "ООО «Северсталь-Метиз»", "Severstal-Metiz LLC", "Severstal-Metiz GmbH")},
                 {"RADDR", In(l, "162600, Россия, г. Череповец, ул. 50-летия Октября, 1/33",
                              "162600, Russia, Cherepovets, 50-letiya Oktyabrya str., 1/33",
                              "162600, Russland, Tscherepowez, 50-letija-Oktjabrja-Str. 1/33")},
                 {"STATIONOC", "143004"},
                 {"STATIONON", In(l, "Жлобин", "Zhlobin", "Schlobin")},
                 {"ADMON", In(l, "БЧ", "BCh", "BCh")},
                 {"STATIONNC", "310005"},
                 {"STATIONNN", In(l, "Череповец I", "Cherepovets I", "Tscherepowez I")},
                 {"ADMNN", In(l, "РЖД", "RZD", "RZD")},
                 {"PUT_VIGR", In(l, "путь 5", "track 5", "Gleis 5")},
                 {"DECLARE", In(l, "Груз погружен в исправный вагон, упакован по стандарту.",
                                "Cargo loaded into a sound wagon, packed to the standard.",
                                "Ladung in einen einwandfreien Wagen verladen.")},
                 {"PRICETXT", "184 500 USD"},
                 {"LOADING", "4"},
                 {"WDEFN", In(l, "На вагонных весах", "Wagon scales", "Gleiswaage")},
                 {"POGR_VES", "±2%"},
                 {"NDOG", "12/2026"},
                 {"RAILMARKS", In(l, "Контракт 77-БМЗ от 01.02.2026", "Contract 77-BMZ of 01.02.2026",
                                  "Vertrag 77-BMZ vom 01.02.2026")},
                 {"DATO", QDate(2026, 12, 10)},
                 {"DATN", QDate(2026, 12, 14)},
                 {"TAMMARKS", In(l, "Таможенный пост Жлобин, декларация 10/101220/0001234",
                                 "Customs post Zhlobin, declaration 10/101220/0001234",
                                 "Zollstelle Schlobin, Anmeldung 10/101220/0001234")},
                 {"RM", In(l, "Отметок нет", "No remarks", "Keine Vermerke")},
                 {"G91", In(l, "Тариф по ЕТТ", "Tariff ETT", "Tarif ETT")},
                 {"PLACES", 60},
                 {"MNET", "120000.000"},
                 {"TARA", "47000.000"},
                 {"MBRT", "167000.000"}};
        layers.push_back(Insert(db, "NAKL", v));
    }
    // Two border crossings: exit and entry station of each.
    const struct {
        const char* code;
        const char* rus;
        const char* eng;
        const char* adm;
    } stations[] = {{"130007", "Брест-Центральный", "Brest-Tsentralny", "БЧ"},
                    {"170108", "Смоленск", "Smolensk", "РЖД"},
                    {"204200", "Суземка", "Suzemka", "РЖД"},
                    {"328808", "Зёрново", "Zernovo", "РЖД"}};
    for (int s = 0; s < 4; ++s)
        Item(db, "NAKL_MAR", layers, [&](int l) {
            return Values{{"TYPE", s % 2 + 1},
                          {"PRIORITY", s + 1},
                          {"STATIONC", stations[s].code},
                          {"STATIONN", l == 0 ? stations[s].rus : stations[s].eng},
                          {"ADMN", stations[s].adm}};
        });
    std::vector<std::vector<qlonglong>> wagons; // the rows of each wagon, layer by layer
    for (int w = 0; w < 2; ++w)
        wagons.push_back(Item(db, "NAKL_VAG", layers, [&](int l) {
            return Values{{"NWAG", w == 0 ? "61234563" : "73910572"},
                          {"PRIORITY", w + 1},
                          {"OWNTYPE", w == 0 ? 1 : 3},
                          {"OWNERN", In(l, "БЧ", "BCh", "BCh")},
                          {"KLIENTN", In(l, "БМЗ", "BMZ", "BMZ")},
                          {"GP", "69.5"},
                          {"AXES", 4},
                          {"TARA", "23.5"},
                          {"PLACES", 30},
                          {"WEIGHT", "60000"},
                          {"PRIM", l == 0 ? QVariant(QStringLiteral("Вагон осмотрен")) : QVariant()}};
        }));
    // The container rides on the first wagon.
    const std::vector<qlonglong> container = Item(db, "NAKL_KONT", layers, [&](int l) {
        return Values{{"PRIN", "CSQU"}, {"NKON", "3054383"}, {"WAG", wagons[0][size_t(l)]},
                      {"KIND", "22G1"}, {"GP", "30.48"},     {"TARA", "2200"}};
    });
    const struct {
        const char* gng;
        const char* rus;
        const char* eng;
        const char* mass;
    } cargo[] = {{"72083900", "Прокат листовой горячекатаный", "Hot-rolled flat steel", "60000.000"},
                 {"72142000", "Арматура стальная", "Steel reinforcing bars", "40000.000"},
                 {"72171010", "Проволока стальная", "Steel wire", "20000.000"}};
    for (const auto& c : cargo)
        Item(db, "NAKL_GRUZ", layers, [&](int l) {
            return Values{{"GNGC", c.gng},
                          {"GNGN", l == 2 ? QVariant() : QVariant(QString::fromUtf8(l == 0 ? c.rus : c.eng))},
                          {"ETSNGC", "312012"},
                          {"PACKINGN", In(l, "пакеты", "bundles", "Bündel")},
                          {"PLACES", 20},
                          {"MNET", c.mass},
                          {"MBRT", c.mass}};
        });
    for (int s = 0; s < 4; ++s)
        Item(db, "NAKL_PLOMB", layers, [&](int l) {
            return Values{{"KOL", s == 3 ? 2 : 1},
                          {"TYPEN", "ЗПУ"},
                          {"NUM", QString::number(771200 + s)},
                          {"ADMN", "БЧ"},
                          {"WAG", s < 3 ? wagons[size_t(s % 2)][size_t(l)] : 0},
                          {"KONT", s == 3 ? container[size_t(l)] : 0}};
        });
    const struct {
        const char* code;
        const char* rus;
        const char* eng;
        const char* from;
        const char* to;
    } carriers[] = {{"21", "БЧ", "BCh", "143004", "130007"},
                    {"20", "РЖД", "RZD", "170108", "204200"},
                    {"22", "УЗ", "UZ", "328808", "310005"}};
    for (const auto& c : carriers)
        Item(db, "NAKL_PEREVOZ", layers, [&](int l) {
            return Values{{"PEREVOZC", c.code},
                          {"PEREVOZS", l == 0 ? c.rus : c.eng},
                          {"STATIONBC", c.from},
                          {"STATIONBN", In(l, "начало участка", "section start", "Abschnittsbeginn")},
                          {"STATIONEC", c.to},
                          {"STATIONEN", In(l, "конец участка", "section end", "Abschnittsende")}};
        });
    Item(db, "NAKL_PLAT", layers, [&](int l) {
        return Values{
            {"ADMC", "21"},
            {"PEREVOZC", "21"},
            {"PEREVOZS", In(l, "БЧ", "BCh", "BCh")},
            {"EXPEDITORO", In(l, "ООО «Трансэкспедиция»", "Transexpedition LLC", "Transexpedition GmbH")},
            {"EXPEDITOC", "4455"},
            {"PAYTYPE", 1}};
    });
    for (int d = 0; d < 2; ++d)
        Item(db, "NAKL_PRIL_DOC", layers, [&](int l) {
            return Values{
                {"NAME", d == 0 ? In(l, "Сертификат качества", "Quality certificate", "Qualitätszeugnis")
                                : In(l, "Упаковочный лист", "Packing list", "Packliste")},
                {"NUM", d == 0 ? "СК-5521" : "12/1"},
                {"DT", QDate(2026, 12, 9)},
                {"KOL", d + 1}};
        });
    // Boxes 4 and 28 go to the additional sheet.
    for (const char* flag : {"DOP_G4", "DOP_G28"})
        Insert(db, "NAKL_PRN_PARAM", {{"NAKL", layers.front()}, {"NAME", flag}, {"PARAMTP", 1}});
    tx.Commit();
    return layers.front();
}

qlonglong InsertLargeNote(DBStreamer* db, const QString& number, int wagonCount, int cargoLines) {
    DBTransaction tx(db);
    const std::vector<qlonglong> layers{Insert(db, "NAKL",
                                               {{"PARENTID", 0},
                                                {"LANGID", "RUS"},
                                                {"SMGSDAT", QDateTime(QDate(2026, 12, 11), QTime(14, 0))},
                                                {"DSPDOC", 80},
                                                {"DSPDOCN", "СМГС"},
                                                {"SMGS", number},
                                                {"SCODE", "1001"},
                                                {"SNAME", "ООО «Альфа-Транс Логистик»"},
                                                {"RCODE", "2002"},
                                                {"RNAME", "ТОО «Бета»"},
                                                {"STATIONOC", "130007"},
                                                {"STATIONON", "Брест-Центральный"},
                                                {"STATIONNC", "708507"},
                                                {"STATIONNN", "Достык"},
                                                {"PLACES", 450},
                                                {"MNET", "780000.000"},
                                                {"TARA", "280800.000"},
                                                {"MBRT", "804000.000"}})};
    std::vector<std::vector<qlonglong>> wagons;
    for (int i = 1; i <= wagonCount; ++i) {
        wagons.push_back(Item(db, "NAKL_VAG", layers, [&](int) {
            return Values{{"NWAG", QString::number(52000000 + 137 * i)},
                          {"PRIORITY", i},
                          {"OWNTYPE", i % 3 == 0 ? 3 : 1},
                          {"OWNERN", "БЧ"},
                          {"KLIENTN", "БМЗ"},
                          {"GP", "69.5"},
                          {"AXES", 4},
                          {"TARA", "23.4"},
                          {"PLACES", 30 + i},
                          {"WEIGHT", QString::number(60000 + 100 * i)},
                          {"PRIM", i == 5
                                       ? QVariant(QStringLiteral("Вагон после ремонта, осмотрен на станции "
                                                                 "отправления, замечаний нет"))
                                       : QVariant()}};
        }));
        Item(db, "NAKL_PLOMB", layers, [&](int l) {
            return Values{{"KOL", 1},
                          {"NUM", QStringLiteral("ЗПУ %1").arg(70000 + 10 * i)},
                          {"WAG", wagons.back()[size_t(l)]}};
        });
    }
    // The first two containers ride on the first two wagons; the third on none.
    for (int k = 0; k < 3; ++k)
        Item(db, "NAKL_KONT", layers, [&](int l) {
            const bool carried = k < 2 && k < int(wagons.size());
            return Values{{"PRIN", "TGHU"},
                          {"NKON", QString::number(8812340 + k)},
                          {"WAG", carried ? QVariant(wagons[size_t(k)][size_t(l)]) : QVariant()},
                          {"KIND", "45G1"},
                          {"GP", "30.48"},
                          {"TARA", "3900"},
                          {"PLACES", 10},
                          {"WEIGHT", "24000"}};
        });
    for (int g = 1; g <= cargoLines; ++g)
        Item(db, "NAKL_GRUZ", layers, [&](int) {
            return Values{{"GNGC", QString::number(44071100 + g)},
                          {"GNGN", QStringLiteral("Пиломатериалы хвойных пород, партия %1").arg(g)},
                          {"ETSNGC", "081005"},
                          {"PACKINGN", "пакеты"},
                          {"PLACES", 15},
                          {"MNET", QString::number(26000 + 10 * g) + ".000"},
                          {"MBRT", QString::number(26800 + 10 * g) + ".000"}};
        });
    tx.Commit();
    return layers.front();
}

} // namespace qm
