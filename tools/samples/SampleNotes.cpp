#include "SampleNotes.h"

#include "DBStreamer.h"

#include <QStringList>
#include <random>

namespace qm {

namespace {

struct Station {
    const char* code;
    const char* rus;
    const char* eng;
    const char* adm;
};
const Station kStations[] = {{"130007", "Брест-Центральный", "Brest-Tsentralny", "БЧ"},
                             {"708507", "Достык", "Dostyk", "КЗХ"},
                             {"204200", "Суземка", "Suzemka", "РЖД"},
                             {"328808", "Зёрново", "Zernovo", "РЖД"},
                             {"170108", "Смоленск", "Smolensk", "РЖД"},
                             {"944702", "Борзя", "Borzya", "РЖД"},
                             {"076300", "Лужская", "Luzhskaya", "РЖД"}};
struct Party {
    const char* code;
    const char* rus;
    const char* eng;
};
const Party kParties[] = {{"12345678", "ООО «Стройгруз»", "Stroygruz LLC"},
                          {"23456789", "АО «Северный лес»", "Severny Les JSC"},
                          {"34567890", "ТОО «Казахский зерновой терминал»", "Kazakh Grain Terminal LLP"},
                          {"45678901", "ООО «Балттранс»", "Balttrans LLC"},
                          {"56789012", "ЗАО «Уральская сталь»", "Ural Steel CJSC"}};
struct Cargo {
    const char* gng;
    const char* etsng;
    const char* rus;
    const char* eng;
};
const Cargo kCargo[] = {{"44071100", "081005", "Пиломатериалы хвойных пород", "Coniferous sawn timber"},
                        {"10019900", "011005", "Пшеница", "Wheat"},
                        {"72083900", "312012", "Прокат листовой горячекатаный", "Hot-rolled flat steel"},
                        {"31021010", "434047", "Удобрения азотные", "Nitrogen fertilisers"},
                        {"27011200", "161005", "Уголь каменный", "Hard coal"}};
// A transaction holds this many notes: a large sample does not keep one huge transaction open.
constexpr int kNotesPerTransaction = 10000;

const char* kWagons[] = {"61234563", "73910572", "52345673", "94567894", "24567894", "61234571"};

// The rows of one table, written many to a statement under keys counted on from the table's
// highest: a million notes are made in minutes, not hours.
class BulkRows {
public:
    BulkRows(DBStreamer* db, const QString& table, const QStringList& columns)
        : db_(db), head_(QStringLiteral("INSERT INTO %1 (HID,%2) VALUES ").arg(table, columns.join(','))),
          next_(db->ExecuteScalar("SELECT COALESCE(MAX(HID),0)+1 FROM " + table).toLongLong()) {}

    qlonglong Add(const QVariantList& values) {
        const qlonglong key = next_++;
        values_ += values_.isEmpty() ? QStringLiteral("(") : QStringLiteral(",(");
        values_ += QString::number(key);
        for (const QVariant& v : values)
            values_ += QChar(',') + db_->Quote(v);
        values_ += QChar(')');
        if (values_.size() > kStatementChars) Flush();
        return key;
    }
    void Flush() {
        if (values_.isEmpty()) return;
        db_->Execute(head_ + values_);
        values_.clear();
    }

private:
    static constexpr qsizetype kStatementChars = 512 * 1024;
    DBStreamer* db_;
    QString head_;
    qlonglong next_;
    QString values_;
};

} // namespace

qlonglong InsertSampleNotes(DBStreamer* db, int count, const QDate& last, int days, int seed) {
    std::mt19937 rng{unsigned(seed)};
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    qlonglong first = 0;
    // Dated in the order they are made, as a clerk makes them: newer notes have higher keys.
    const qlonglong span = qlonglong(std::max(days, 1)) * 86400 - 1;
    const QDateTime start(last.addDays(1 - std::max(days, 1)), QTime(0, 0));
    for (int done = 0; done < count;) {
        DBTransaction tx(db);
        BulkRows notes(db, "NAKL",
                       {"PARENTID", "LANGID", "SMGSDAT", "SMGS", "TRAIN", "STATUS", "DSPDOC", "DSPDOCN",
                        "SCODE", "SNAME", "RCODE", "RNAME", "STATIONOC", "STATIONON", "ADMON", "STATIONNC",
                        "STATIONNN", "ADMNN"});
        BulkRows wagons(db, "NAKL_VAG", {"NAKL", "PARENTID", "NWAG", "PRIORITY", "GP", "AXES"});
        BulkRows containers(db, "NAKL_KONT", {"NAKL", "PARENTID", "PRIN", "NKON"});
        BulkRows cargoRows(db, "NAKL_GRUZ", {"NAKL", "PARENTID", "GNGC", "GNGN", "ETSNGC", "MNET", "PLACES"});
        for (const int end = std::min(count, done + kNotesPerTransaction); done < end; ++done) {
            const int i = done;
            const QDateTime when = start.addSecs(span * i / std::max(count, 1));
            const Station& from = kStations[pick(7)];
            const Station& to = kStations[pick(7)];
            const Party& sender = kParties[pick(5)];
            const Party& recipient = kParties[pick(5)];
            const QString number = QString::number(100000 + pick(900000));
            const QString train = pick(3) == 0 ? QString::number(2000 + pick(999)) : QString();
            const QStringList langs =
                i % 3 == 0 ? QStringList{"RUS", "ENG", "DEU"} : QStringList{"RUS", "ENG"};
            qlonglong mainNote = 0;
            std::vector<qlonglong> layerKeys;
            for (int l = 0; l < langs.size(); ++l) {
                const bool rus = langs[l] == "RUS";
                const bool deu = langs[l] == "DEU";
                const qlonglong key = notes.Add(QVariantList{
                    mainNote, langs[l], when, number, train, l == 0 ? QVariant("") : QVariant(), 80,
                    QString("СМГС"), QString(sender.code),
                    deu ? QVariant() : QVariant(rus ? sender.rus : sender.eng), QString(recipient.code),
                    deu ? QVariant() : QVariant(rus ? recipient.rus : recipient.eng), QString(from.code),
                    QString(rus ? from.rus : from.eng), rus ? QVariant(from.adm) : QVariant(),
                    QString(to.code), QString(rus ? to.rus : to.eng), rus ? QVariant(to.adm) : QVariant()});
                if (l == 0) {
                    mainNote = key;
                    if (!first) first = key;
                }
                layerKeys.push_back(key);
            }
            // Items exist once per layer: the main row, then its translations pointing at it.
            const int wagon = pick(5);
            const int cargo = pick(3);
            for (int w = 0; w < 2; ++w) {
                qlonglong parent = 0;
                for (size_t l = 0; l < layerKeys.size(); ++l) {
                    const qlonglong k = wagons.Add(QVariantList{
                        layerKeys[l], parent, QString(kWagons[wagon + w]), w + 1, QString("68.000"), 4});
                    if (l == 0) parent = k;
                }
            }
            for (int k = 0; k < 2; ++k) {
                qlonglong parent = 0;
                for (size_t l = 0; l < layerKeys.size(); ++l) {
                    const qlonglong key = containers.Add(QVariantList{
                        layerKeys[l], parent, QString("CSQU"), QString(k == 0 ? "3054383" : "3054070")});
                    if (l == 0) parent = key;
                }
            }
            for (int g = 0; g < 3; ++g) {
                const Cargo& c = kCargo[(cargo + g) % 5];
                qlonglong parent = 0;
                for (size_t l = 0; l < layerKeys.size(); ++l) {
                    const bool rus = l == 0;
                    const bool deu = langs[int(l)] == "DEU";
                    const qlonglong key = cargoRows.Add(
                        QVariantList{layerKeys[l], parent, QString(c.gng),
                                     deu ? QVariant() : QVariant(rus ? c.rus : c.eng), QString(c.etsng),
                                     QString::number(20000 + pick(40000)) + ".500", 1 + pick(30)});
                    if (l == 0) parent = key;
                }
            }
        }
        for (BulkRows* t : {&notes, &wagons, &containers, &cargoRows})
            t->Flush();
        tx.Commit();
    }
    return first;
}

} // namespace qm
