/*
 * Holds the fixed list of reference directories and the helpers the directory windows build on.
 * These cover lookup by menu item or table, splitting of ";"-lists, language lists, grid columns
 * with one column per language, and column widths kept in OPT_COLUMNS_WIDTH. A definition's
 * captions and fields are parallel lists split by NsiEntries. NsiColumns expands their "lang_"
 * entries against a list from MainLanguageList or LayerLanguageList. Widths are keyed by
 * NsiWidthKey and go through an alias opened on the DBStreamer that is freed before each function
 * returns.
 */
#include "NsiCatalogue.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"

#include <memory>

namespace qm {

namespace {

// The directories in the order of the directory menus (by caption).
const std::vector<NsiDefinition> kCatalogue = {
    {"NSI_013", "Администрации ЖД", "Администрации ЖД", "PNSI_MANAGEMENT",
     "Код страны;Код;Полное наименование;Наименование", "COUNTRYC;CODE;FNAME;lang_NAME"},
    {"NSI_008", "Грузы ГНГ", "Грузы ГНГ", "PNSI_CARGO_GNG", "Код;Наименование", "CODE;lang_NAME"},
    {"NSI_007", "Грузы ЕТСНГ", "Грузы ЕТСНГ", "PNSI_CARGO", "Код;Наименование", "CODE;lang_NAME"},
    {"NSI_006", "Документы", "Документы", "PNSI_ACCOMP_FORMS", "Код;Наименование", "CODE;lang_NAME"},
    {"NSI_015", "Дороги", "Дороги", "PNSI_ROAD", "Код администрации;Код;Наименование", "ADMC;CODE;lang_NAME"},
    {"NSI_002", "Клиенты", "Клиенты (отправители/получатели)", "NSI_CLIENTS",
     "Код;Наименование;Мнемокод страны;Страна;Регион;Город;Индекс;Улица;Дом;ОКПО;УНП(ИНН и "
     "т.п.);МФО;Р/С;Банк;"
     "Город банка;Полный адрес",
     "CODE;lang_NAME;COUNTRYC;lang_COUNTR;lang_REGION;lang_CITY;INDEX;lang_STREET;HOUS;OKPO;UNP;MFO;RS;lang_"
     "BANK;"
     "lang_BANKT;lang_ADDR"},
    {"NSI_003", "Классы опасности", "Классы опасности", "NSI_DANGER", "Код;Наименование", "CODE;lang_NAME"},
    {"NSI_004", "Опасные грузы ООН", "Опасные грузы ООН", "NSI_OON", "Код;Наименование", "CODE;lang_NAME"},
    {"NSI_005", "Перевозчики", "Перевозчики", "PNSI_CARRIER",
     "Код страны;Код;Полное наименование;Наименование", "COUNTRY;CODE;FNAME;lang_NAME"},
    {"NSI_011", "Плательщики", "Плательщики", "PNSI_FORWARDER", "Код перевозчика;Код;Наименование",
     "PEREVOZC;CODE;lang_NAME"},
    {"NSI_018", "Род вагонов", "Род вагонов", "PNSI_VAGON_KIND", "Код;Полное наименование;Наименование",
     "CODE;FNAME;lang_NAME"},
    {"NSI_009", "Соответствия ЕТСНГ и ГНГ", "Соответствия ЕТСНГ и ГНГ", "PNSI_CARGO_ETSNG_GNG",
     "Код ЕТСНГ;Код ГНГ", "ETSNG;GNG"},
    {"NSI_014", "Способы определения массы", "Способы определения массы", "PNSI_MASS", "Код;Наименование",
     "CODE;lang_NAME"},
    {"NSI_016", "Станции", "Станции", "PNSI_STA", "Код администрации;Код дороги;Код;Параграф;Наименование",
     "ADMC;RAILC;CODE;PARAGRAPH;lang_NAME"},
    {"NSI_010", "Страны", "Страны", "PNSI_COUNTRYS", "Код;Мнемокод;Буквенный код;Наименование",
     "CODE;ID;ID3;lang_NAME"},
    {"NSI_012", "Типы пломб", "Типы пломб", "PNSI_LOCKING_ARM", "Код;Мнемокод;Наименование",
     "CODE;ID;lang_NAME"},
    {"NSI_017", "Упаковки", "Упаковки", "PNSI_TARE_SMGS", "Код;Мнемокод;Наименование", "CODE;ID;lang_NAME"},
};

// Its length, five, is what NsiColumns strips to get the base name of a language field.
const QString kLangPrefix = QStringLiteral("lang_");

// The code is trimmed and upper-cased before the duplicate test, so " eng" and "ENG" count once.
// The first occurrence keeps its place, and blank codes are dropped.
void AppendCode(QStringList& codes, const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (!c.isEmpty() && !codes.contains(c)) codes << c;
}

} // namespace

// The table name is put in as the catalogue spells it, without quoting.
QString NsiDefinition::Query() const {
    return QStringLiteral("SELECT A.* FROM %1 A").arg(Table());
}

// The captions are stored as UTF-8 and split with empty entries kept, so caption i still belongs
// to field i after translation.
QString NsiDefinition::Captions(const std::function<QString(const QString&)>& translate) const {
    QStringList out;
    for (const QString& c : NsiEntries(QString::fromUtf8(captions)))
        out << (translate ? translate(c) : c);
    return out.join(';');
}

const std::vector<NsiDefinition>& NsiCatalogue() {
    return kCatalogue;
}

// A linear scan over the catalogue. The returned pointer points into the static vector and stays
// valid for the program's run.
const NsiDefinition* FindNsi(const QString& menuItemOrTable) {
    for (const NsiDefinition& d : kCatalogue)
        if (menuItemOrTable.compare(QLatin1String(d.menuItem), Qt::CaseInsensitive) == 0 ||
            menuItemOrTable.compare(QLatin1String(d.table), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QStringList NsiEntries(const QString& list) {
    // Without this check, splitting an empty string would give one empty entry instead of none.
    if (list.isEmpty()) return {};
    return list.split(';');
}

// Seeding the list with "RUS" makes AppendCode drop a later "rus" from NSI_LANGS, so "RUS" stays
// first.
QString MainLanguageList(DBStreamer* db) {
    QStringList codes{QStringLiteral("RUS")};
    if (db && db->Connected()) {
        // A name of its own so that two windows opening at once do not collide.
        const QString alias = QStringLiteral("NSI_LANGUAGE_LIST");
        if (DBAlias* langs = db->LoadQuery(QStringLiteral("SELECT DISTINCT NAME FROM NSI_LANGS"), alias)) {
            for (langs->First(); !langs->Eof(); langs->Next())
                AppendCode(codes, langs->FieldByIndex(0)->AsString());
            // The alias is freed only when LoadQuery returned one. A failed query leaves just
            // "RUS".
            db->FreeAlias(langs);
        }
    }
    return codes.join(';');
}

QString LayerLanguageList(const QStringList& layerCodes) {
    QStringList codes;
    for (const QString& c : layerCodes)
        AppendCode(codes, c);
    return codes.join(';');
}

// Example: fields "CODE;lang_NAME", captions "Код;Наименование" and languages "RUS;ENG" give CODE
// "Код", NAME_RUS "Наименование (RUS)" and NAME_ENG "Наименование (ENG)". NAME_ENG is left out
// when rows has no such column.
std::vector<NsiColumn> NsiColumns(const QString& captions, const QString& fields, const QString& languages,
                                  const DBAlias* rows) {
    std::vector<NsiColumn> out;
    const QStringList f = NsiEntries(fields);
    const QStringList c = NsiEntries(captions);
    const QStringList codes = NsiEntries(languages);
    for (int i = 0; i < f.size(); ++i) {
        const QString field = f[i];
        // A captions list shorter than the fields gives the remaining columns empty titles.
        const QString caption = i < c.size() ? c[i] : QString();
        // The skip comes after the caption lookup, so the positions of the two lists stay paired.
        if (field.isEmpty()) continue;
        if (!field.startsWith(kLangPrefix)) {
            out.push_back({field, caption, {}});
            continue;
        }
        const QString base = field.mid(kLangPrefix.size());
        for (const QString& code : codes) {
            if (code.isEmpty()) continue;
            const QString column = base + '_' + code;
            // The null test comes first, so without rows no column is dropped.
            if (rows && rows->FieldIndex(column) < 0) continue;
            out.push_back({column, caption + QStringLiteral(" (") + code + ')', code});
        }
    }
    return out;
}

QString NsiWidthKey(const QString& table, const QString& field) {
    return table + '.' + field;
}

// Each key is looked up separately with Locate on NAME. WIDTH is fetched again after every Locate
// so that it reads the row just found.
QHash<QString, int> ReadColumnWidths(DBStreamer* db, const QString& aliasName, const QStringList& keys) {
    QHash<QString, int> out;
    if (!db || keys.isEmpty()) return out;
    DBAlias* widths = db->OpenTable(QStringLiteral("OPT_COLUMNS_WIDTH"), aliasName);
    if (!widths) return out;
    for (const QString& key : keys) {
        if (!widths->Locate(QStringLiteral("NAME"), key)) continue;
        DBField* w = widths->FieldByName(QStringLiteral("WIDTH"));
        // Null, zero or negative widths are left out, so the caller keeps its default for them.
        if (w && !w->IsNull() && w->AsInteger() > 0) out.insert(key, int(w->AsInteger()));
    }
    db->FreeAlias(widths);
    return out;
}

// A row is edited in place or appended, then posted one key at a time, so each width is stored by
// its own Post.
void WriteColumnWidths(DBStreamer* db, const QString& aliasName, const QList<QPair<QString, int>>& widths) {
    if (!db || widths.isEmpty()) return;
    DBAlias* table = db->OpenTable(QStringLiteral("OPT_COLUMNS_WIDTH"), aliasName);
    if (!table) return;
    try {
        for (const auto& [key, width] : widths) {
            if (table->Locate(QStringLiteral("NAME"), key)) {
                table->Edit();
            } else {
                table->Append();
                table->SetValue(QStringLiteral("NAME"), key);
            }
            table->SetValue(QStringLiteral("WIDTH"), width);
            table->Post();
        }
    } catch (const DBError&) {
        // Widths posted before the failure stay written; only the pending edit or append is
        // dropped.
        table->Cancel(); // widths are a convenience: the window closes all the same
    }
    // The alias is freed on both the normal and the failed path.
    db->FreeAlias(table);
}

} // namespace qm
