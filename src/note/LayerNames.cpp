/*
 * Fills the names of a note's new language layer from directory tables. For each entry of
 * LayerNameSources it finds the layer's rows in the matching registered dataset and pairs each
 * with its main row. It reads the codes from that main row and looks up the matching directory row
 * once, through a cache that lasts for the call. FillNamesWhere then copies the names into the
 * layer row. Codes that yield no name are collected once per box and code for the caller, and
 * every directory row loaded during the call is freed when it returns.
 */
#include "LayerNames.h"

#include "DBAlias.h"
#include "DBStreamer.h"
#include "NsiCatalogue.h"
#include "NsiFill.h"

#include <QHash>
#include <map>

namespace qm {

namespace {

// A row of the layer and the main row its codes are read from.
struct LayerRow {
    // Key of the layer row itself; the names are written to the row with this HID.
    qlonglong hid;
    // Index of the main row in the same dataset; the codes are read from it.
    int main;
};

// A missing column reads as key 0 instead of failing the lookup.
qlonglong Key(DBAlias* a, int row, int column) {
    return column < 0 ? 0 : a->ValueAt(row, column).toLongLong();
}

// The rows of the layer in the dataset ("nakl": the layer's own row; an item dataset: the rows of the
// layer), each with its main row.
std::vector<LayerRow> RowsOfLayer(DBAlias* a, bool note, qlonglong layer) {
    const int hid = a->FieldIndex(QStringLiteral("HID"));
    const int parent = a->FieldIndex(QStringLiteral("PARENTID"));
    const int owner = a->FieldIndex(note ? QStringLiteral("HID") : QStringLiteral("NAKL"));
    std::vector<LayerRow> rows;
    // Without any one of the three columns no row can be paired, so the result is empty.
    if (hid < 0 || parent < 0 || owner < 0) return rows;
    for (int r = 0; r < a->RecordCount(); ++r) {
        // For the "nakl" dataset the owner column is HID, so only the layer's own row matches; in
        // an item dataset NAKL picks every row of the layer.
        if (Key(a, r, owner) != layer) continue;
        // The main row is the one whose HID equals this row's PARENTID. Example: with layer 7, a
        // row with HID 11, PARENTID 10 and NAKL 7 pairs with the row of HID 10. A row whose parent
        // is not in the dataset yields no pair, and a parent key held by two rows yields two.
        const qlonglong mainKey = Key(a, r, parent);
        for (int m = 0; m < a->RecordCount(); ++m)
            if (Key(a, m, hid) == mainKey) rows.push_back({Key(a, r, hid), m});
    }
    return rows;
}

// The directory rows looked up while one layer is filled, each once; freed with the object.
class DirectoryRows {
public:
    // The rows loaded here are registered under the prefix, followed by "layer_names_" and a
    // running number.
    DirectoryRows(DBStreamer* db, const QString& prefix) : db_(db), prefix_(prefix) {}
    // Frees every directory row that was loaded; lookups that found nothing are cached as null and
    // skipped.
    ~DirectoryRows() {
        for (DBAlias* a : std::as_const(found_))
            if (a) db_->FreeAlias(a);
    }
    // Not copyable, because two copies would free the same aliases twice.
    DirectoryRows(const DirectoryRows&) = delete;
    DirectoryRows& operator=(const DirectoryRows&) = delete;

    // The row whose keys hold the codes (null when none, or the directory cannot be read).
    DBAlias* Find(const QString& table, const QStringList& keys, const QStringList& codes) {
        // Each key position gives one condition: the alternatives of a key are joined by OR, and
        // the positions by AND. Keys or codes beyond the shorter list are ignored. Example: keys
        // ADMC and CODE with codes 20 and 17 give (ADMC='20') AND (CODE='17'), and key CODE|ID|ID3
        // with code X1 gives (CODE='X1' OR ID='X1' OR ID3='X1').
        QStringList conditions;
        for (int i = 0; i < keys.size() && i < codes.size(); ++i) {
            QStringList either;
            for (const QString& key : keys[i].split('|'))
                either << DBStreamer::QuoteName(key) + '=' + db_->Quote(codes[i]);
            conditions << '(' + either.join(QStringLiteral(" OR ")) + ')';
        }
        // When several directory rows share the code, ORDER BY HID LIMIT 1 makes the lowest-keyed
        // one win.
        const QString sql = "SELECT * FROM " + table + " WHERE " + conditions.join(QStringLiteral(" AND ")) +
                            " ORDER BY HID LIMIT 1";
        // The SQL text is the cache key, so the same codes in the same table are queried once per
        // call, even when different sources ask for them.
        if (!found_.contains(sql)) {
            // The running number gives each loaded alias a name of its own.
            DBAlias* rows = db_->LoadQuery(sql, prefix_ + "layer_names_" + QString::number(found_.size()));
            // An empty result is freed and cached as null, like a failed load, so a code without a
            // directory row is not queried again.
            if (rows && rows->RecordCount() == 0) {
                db_->FreeAlias(rows);
                rows = nullptr;
            }
            if (rows) rows->First();
            found_.insert(sql, rows);
        }
        return found_.value(sql);
    }

private:
    DBStreamer* db_;
    QString prefix_;
    QHash<QString, DBAlias*> found_;
};

} // namespace

// Built on the first call and shared afterwards. Road entries match two codes, the administration
// and the road, against ADMC and CODE together. The sender and recipient entries end in an address
// target, which FillLayerNames treats separately.
const std::vector<LayerNameSource>& LayerNameSources() {
    static const std::vector<LayerNameSource> sources = {
        {"nakl", "SCODE", "NSI_CLIENTS", "CODE", "SNAME;SREGION;SADDRCITY;SADDRUL;SBANK;SBANKT;SADDR",
         "NAME;REGION;CITY;STREET;BANK;BANKT;ADDR", "графа 1, отправитель"},
        {"nakl", "SCOUNTRYC", "PNSI_COUNTRYS", "CODE|ID|ID3", "SCOUNTRYN", "NAME", "графа 1, страна"},
        {"nakl", "STATIONOC", "PNSI_STA", "CODE", "STATIONON", "NAME", "графа 2, станция отправления"},
        {"nakl", "ADMOC", "PNSI_MANAGEMENT", "CODE", "ADMON", "NAME", "графа 2, администрация"},
        {"nakl", "ADMOC;RAILOC", "PNSI_ROAD", "ADMC;CODE", "RAILON", "NAME", "графа 2, дорога"},
        {"nakl", "RCODE", "NSI_CLIENTS", "CODE", "RNAME;RREGION;RADDRCITY;RADDRUL;RBANK;RBANKT;RADDR",
         "NAME;REGION;CITY;STREET;BANK;BANKT;ADDR", "графа 4, получатель"},
        {"nakl", "RCOUNTRYC", "PNSI_COUNTRYS", "CODE|ID|ID3", "RCOUNTRYN", "NAME", "графа 4, страна"},
        {"nakl", "STATIONNC", "PNSI_STA", "CODE", "STATIONNN", "NAME", "графа 5, станция назначения"},
        {"nakl", "ADMNC", "PNSI_MANAGEMENT", "CODE", "ADMNN", "NAME", "графа 5, администрация"},
        {"nakl", "ADMNC;RAILNC", "PNSI_ROAD", "ADMC;CODE", "RAILNN", "NAME", "графа 5, дорога"},
        {"nakl", "WDEFNC", "PNSI_MASS", "CODE", "WDEFN", "NAME", "графа 21, способ определения массы"},
        {"nakl_mar", "STATIONC", "PNSI_STA", "CODE", "STATIONN", "NAME", "графа 6, пограничная станция"},
        {"nakl_mar", "ADMC", "PNSI_MANAGEMENT", "CODE", "ADMN", "NAME", "графа 6, администрация"},
        {"nakl_mar", "ADMC;RAILC", "PNSI_ROAD", "ADMC;CODE", "RAILN", "NAME", "графа 6, дорога"},
        {"nakl_gruz", "GNGC", "PNSI_CARGO_GNG", "CODE", "GNGN", "NAME", "графа 15, груз по ГНГ"},
        {"nakl_gruz", "ETSNGC", "PNSI_CARGO", "CODE", "ETSNGN", "NAME", "графа 15, груз по ЕТСНГ"},
        {"nakl_gruz", "PACKINGC", "PNSI_TARE_SMGS", "CODE", "PACKINGN", "NAME", "графа 16, род упаковки"},
        {"nakl_gruz", "DANGERC", "NSI_DANGER", "CODE", "DANGERN", "NAME", "графа 15, класс опасности"},
        {"nakl_gruz", "OONC", "NSI_OON", "CODE", "OONN", "NAME", "графа 15, номер ООН"},
        {"nakl_vag", "TYPEC", "PNSI_VAGON_KIND", "CODE", "TYPECC", "NAME", "графа 7, род вагона"},
        {"nakl_vag", "OWNERC", "PNSI_MANAGEMENT", "CODE", "OWNERN", "NAME",
         "графа 7, администрация приписки вагона"},
        {"nakl_vag", "KLIENTC", "NSI_CLIENTS", "OKPO", "KLIENTN", "NAME", "графа 7, собственник вагона"},
        {"nakl_kont", "OWNERC", "PNSI_MANAGEMENT", "CODE", "OWNERN", "NAME",
         "контейнер, администрация приписки"},
        {"nakl_plomb", "TYPEC", "PNSI_LOCKING_ARM", "CODE", "TYPEF", "NAME", "графа 19, тип пломбы"},
        {"nakl_plomb", "ADMC", "PNSI_MANAGEMENT", "CODE", "ADMN", "NAME", "графа 19, администрация"},
        {"nakl_plomb", "STATIONC", "PNSI_STA", "CODE", "STATIONN", "NAME", "графа 19, станция"},
        {"nakl_perevoz", "PEREVOZC", "PNSI_CARRIER", "CODE", "PEREVOZS;PEREVOZN", "NAME;FNAME",
         "графа 22, перевозчик"},
        {"nakl_perevoz", "STATIONBC", "PNSI_STA", "CODE", "STATIONBN", "NAME",
         "графа 22, станция начала участка"},
        {"nakl_perevoz", "ADMBC", "PNSI_MANAGEMENT", "CODE", "ADMBN", "NAME",
         "графа 22, администрация начала участка"},
        {"nakl_perevoz", "STATIONEC", "PNSI_STA", "CODE", "STATIONEN", "NAME",
         "графа 22, станция конца участка"},
        {"nakl_perevoz", "ADMEC", "PNSI_MANAGEMENT", "CODE", "ADMEN", "NAME",
         "графа 22, администрация конца участка"},
        {"nakl_plat", "PEREVOZC", "PNSI_CARRIER", "CODE", "PEREVOZS", "NAME", "графа 23, перевозчик"},
        {"nakl_plat", "EXPEDITOC", "PNSI_FORWARDER", "CODE", "EXPEDITORO", "NAME", "графа 23, плательщик"},
        {"nakl_pril_doc", "EDI_CODE", "PNSI_ACCOMP_FORMS", "CODE", "NAME", "NAME", "графа 24, документ"},
    };
    return sources;
}

std::vector<UnnamedBox> FillLayerNames(DBStreamer* db, const QString& prefix, qlonglong layer,
                                       const QString& lang) {
    std::vector<UnnamedBox> unnamed;
    // Without a connection, a layer key or a non-blank language nothing is filled and the result
    // is empty.
    if (!db || layer == 0 || lang.trimmed().isEmpty()) return unnamed;
    // One cache serves the whole call: a directory row found for one source is reused by later
    // ones, and all of them are freed on return.
    DirectoryRows directory(db, prefix);
    for (const LayerNameSource& source : LayerNameSources()) {
        // A source whose dataset is not registered for this note is skipped.
        DBAlias* rows = db->FindAlias(prefix + QLatin1String(source.suffix));
        if (!rows) continue;
        const QStringList codes = NsiEntries(QLatin1String(source.codes));
        const QStringList keys = NsiEntries(QLatin1String(source.keys));
        const QStringList targets = NsiEntries(QLatin1String(source.targets));
        const QStringList bases = NsiEntries(QLatin1String(source.bases));
        // A party given as one address text keeps it; one given in parts keeps its parts.
        const int addressText = rows->FieldIndex(targets.last());
        // Only the sender and recipient entries have a last target ending in ADDR; for them
        // addressText is the whole-address column.
        const bool party = targets.last().endsWith(QLatin1String("ADDR"));
        // In the "nakl" dataset the layer's own row is found by HID; every other dataset is
        // searched by its NAKL column.
        for (const LayerRow& row : RowsOfLayer(rows, qstrcmp(source.suffix, "nakl") == 0, layer)) {
            QStringList values;
            for (const QString& c : codes) {
                const int at = rows->FieldIndex(c);
                // A code column missing from the dataset counts as an empty code.
                values << (at < 0 ? QString() : rows->ValueAt(row.main, at).toString().trimmed());
            }
            if (values.last().isEmpty()) continue; // no code, no name to look for
            // With two codes only the last one is checked above, so a road is still looked up when
            // its administration code is empty.
            QStringList fill = targets, from = bases;
            // Example: for the sender with a non-empty SADDR, only SNAME and SADDR are filled,
            // from NAME and ADDR. With SADDR empty, the six columns from SNAME to SBANKT are
            // filled and SADDR is left as it is.
            if (party && addressText >= 0) {
                const bool asText = !rows->ValueAt(row.main, addressText).toString().trimmed().isEmpty();
                if (asText) {
                    fill = QStringList{targets.first(), targets.last()};
                    from = QStringList{bases.first(), bases.last()};
                } else {
                    fill.removeLast();
                    from.removeLast();
                }
            }
            // Null when the directory has no row for these codes or cannot be read; the box then
            // counts as unnamed.
            DBAlias* names = directory.Find(QLatin1String(source.table), keys, values);
            // The names go only to the layer row picked by its HID; an empty returned list makes
            // the box count as unnamed.
            const QStringList named =
                names ? FillNamesWhere(names, rows, "HID=" + QString::number(row.hid), fill, from, lang)
                      : QStringList();
            // The code is reported as the values joined by a blank, for example "20 17" for a
            // road.
            const UnnamedBox gap{lang, QString::fromUtf8(source.box), values.join(' ')};
            // The language is the same for the whole call, so box and code alone identify a
            // repeat; a code that lacks a name in several rows is reported once.
            const bool told = std::any_of(unnamed.begin(), unnamed.end(), [&](const UnnamedBox& u) {
                return u.box == gap.box && u.code == gap.code;
            });
            if (named.isEmpty() && !told) unnamed.push_back(gap);
        }
    }
    return unnamed;
}

} // namespace qm
