#include "Upgrade.h"

#include "DBStreamer.h"
#include "Leases.h"

#include <QDebug>
#include <exception>
#include <functional>
#include <optional>

namespace qm {

namespace {

const QString kVersionAlias = QStringLiteral("version");

struct PrintItem {
    int idx;
    const char* gname;
    const char* gfields;
    int parentId;
};

const char kBox64[] = "64. Отметки для исчисления и взимания провозных платежей";
const char kCopyMark[] = "Бланк как дополнительный образец";

const PrintItem kPrintItems[] = {
    {35500, kBox64, "SMGS0102_G64", 34},
    {70500, kBox64, "SMGS0202_G64", 69},
    {147500, kBox64, "SMGS0402_G64", 146},
    {182500, kBox64, "SMGS0502_G64", 181},
    {3500, kCopyMark, "SMGS0101_DOP1,SMGS0101_DOP2", 2},
    {38500, kCopyMark, "SMGS0201_DOP1,SMGS0201_DOP2", 37},
    {73500, kCopyMark, "SMGS0301_DOP1,SMGS0301_DOP2", 72},
    {115500, kCopyMark, "SMGS0401_DOP1,SMGS0401_DOP2", 114},
    {150500, kCopyMark, "SMGS0501_DOP1,SMGS0501_DOP2", 149},
    {185500, kCopyMark, "SMGS0601_DOP1,SMGS0601_DOP2", 184},
};

struct Carrier {
    const char* country;
    const char* code;
    const char* name;
    const char* fullName;
};

// The railway carriers of the SMGS members, exactly as the carriers' own lists write them (row 1
// ends with a doubled closing quotation mark; the last letter of "MVА" is the Cyrillic А).
const Carrier kCarriers[] = {
    {"643", "0020", "ОАО «РЖД»", "Открытое акционерное общество «Российские железные дороги»»"},
    {"112", "0021", "БЧ", "Белорусская железная дорога"},
    {"804", "0022", "УЗ", "Укрзализныця"},
    {"498", "0023", "ЧФМ", "Государственное предприятие «Железная дорога Молдовы»"},
    {"440", "0024", "ЛГ", "Акционерное общество «Литовские железные дороги»"},
    {"398", "0027", "АО «НК «КТЖ»", "Акционерное общество «Национальная компания «Казакстан темiр жолы»"},
    {"268", "0028", "ГР", "Акционерное общество «Грузинская железная дорога»"},
    {"860", "0029", "ГАЖК «УТИ»",
     "Государственно-акционерная железнодорожная компания «Узбекистон темир йуллари»"},
    {"496", "0031", "УБЖД", "Акционерное общество «Улан-Баторская железная дорога»"},
    {"031", "0057", "ЗАО «АЖД»", "Закрытое Акционерное Общество «Азербайджанские Железные Дороги»"},
    {"417", "0059", "КРГ", "Государственное предприятие «Национальная компания «Кыргыз темир жолу»"},
    {"762", "0066", "ГУП «РОТ»", "Государственное унитарное предприятие «Рохи охани Точикистон»"},
    {"233", "2126", "АО ЭВР Карго", "Акционерное общество «ЭВР Карго»"},
    {"616", "2151", "АО «ПКП КАРГО»", "Акционерное общество «ПКП КАРГО»"},
    {"100", "2152", "БДЖ - ТП", "ЕООО «БДЖ – Грузовые перевозки»"},
    {"348", "2155", "RCH", "Rail Cargo Hungaria Zrt. (ЗАО Рэйл Карго Хунгария)"},
    {"703", "2156", "АО ЗССК КАРГО", "Акционерное общество Железнодорожное общество Карго Словакия"},
    {"616", "2251", "ООО «ПКП ЛХС»",
     "Общество с ограниченной ответственностью «ПКП Металлургическая ширококолейная дорога»"},
    {"428", "3005", "BTS", "Акционерное общество «BALTIJAS TRANZITA SERVISS»"},
    {"428", "3006", "ВЕ", "Акционерное общество «Baltijas Ekspresis»"},
    {"348", "3024", "MMV", "Magyar Maganvasut Zrt. (ЗАО «Венгерская частная железная дорога»)"},
    {"348", "3056", "SZDS",
     "Slovenska zeleznicna dopravna spolocnost, a.s. (АО «Словацкая железнодорожная транспортная компания»)"},
    {"348", "3085", "CER CO",
     "CER Hungary Kozeh-Europai Vasuti Arufuvarozasi, Kereskedelmi es Szolgaltato Zrt. («ЦЕР Хунгари» "
     "Среднеевропейское закрытое акционерное общество по железнодорожным грузовым перевозкам, торговле и "
     "услугам)"},
    {"348", "3124", "Train Hungary",
     "Train Hungary Maganvasut Ipari, Kereskedelmi es Szolgaltato korlatolt felelossegu tarsasag (ООО «Трейн "
     "Хунгари Частная железная дорога», промышленное, торговое и сервисное общество с ограниченной "
     "ответственностью)"},
    {"348", "3133", "H-AWTHU", "AWT RAIL HU Zrt. (ЗАО «АВТ РАИЛ ХУ)"},
    {"348", "3228", "MVА",
     "Magyar Vasuti Aruszallitas Kft. (ООО «Венгерские железнодорожные грузовые перевозки»)"},
    {"348", "3231", "DBSHU", "DB Schenker Rail Hungaria Kft. (ООО «ДБ Шенкер Раил Хунгария»)"},
    {"233", "3289", "АО Э.Р.С.", "Акционерное общество «Эстониан Рэйлвэй Сервисез»"},
};

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A dataset a step opens: freed when the step ends. On the way out of a failed step its pending
// row is dropped rather than written.
class StepAlias {
public:
    StepAlias(DBStreamer* db, DBAlias* alias) : db_(db), alias_(alias) {
        if (!alias_) throw DBError(db->LastError() + ' ' + db->ErrorDetail());
    }
    ~StepAlias() {
        if (!alias_) return;
        if (alias_->Editing()) alias_->Cancel();
        db_->FreeAlias(alias_);
    }
    DBAlias* operator->() const { return alias_; }
    // Posts the pending row (its failure fails the step) and frees the dataset.
    void Close() {
        if (alias_->Editing()) alias_->Post();
        db_->FreeAlias(alias_);
        alias_ = nullptr;
    }
    StepAlias(const StepAlias&) = delete;
    StepAlias& operator=(const StepAlias&) = delete;

private:
    DBStreamer* db_;
    DBAlias* alias_;
};

// Adds a column when the table has none of that name.
void AddColumnWhenMissing(DBStreamer* db, const QString& table, const QString& column, const QString& type) {
    StepAlias probe(db, db->LoadQuery("SELECT * FROM " + table + " WHERE HID=-1", table));
    const bool missing = probe->FieldIndex(column) < 0;
    probe.Close();
    if (missing) db->Execute("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
}

// Every step is safe to repeat after a process killed at any of its statements: the statements that
// commit by themselves (adding a column, making a table) check first or are the same when done
// twice, and the rows a step writes go in one transaction, with the new version when the step ends
// with them.

// "1.0": the order key of the print items and the items of box 64 and of the copy marks.
void PrintItemsColumns(DBStreamer* db) {
    AddColumnWhenMissing(db, QStringLiteral("NSI_PRINT_ITEMS"), QStringLiteral("IDX"),
                         QStringLiteral("DECIMAL(10,0)"));
}

void PrintItemsRows(DBStreamer* db) {
    try {
        // Only items without a key get one: the items this step adds carry theirs.
        db->Execute(QStringLiteral("UPDATE NSI_PRINT_ITEMS SET IDX=HID*1000 WHERE IDX IS NULL"));
    } catch (const DBError&) {
        if (!db->Connected()) throw;
        // The order keys are a convenience; the items are what this step is for.
    }
    StepAlias items(db, db->OpenTable(QStringLiteral("NSI_PRINT_ITEMS")));
    for (const PrintItem& item : kPrintItems) {
        if (items->Locate(QStringLiteral("IDX"), item.idx)) continue;
        items->Append();
        items->SetValue(QStringLiteral("BASIC"), 1);
        items->SetValue(QStringLiteral("IDX"), item.idx);
        items->SetValue(QStringLiteral("DOCNAME"), QStringLiteral("SMGS"));
        items->SetValue(QStringLiteral("GNAME"), Text(item.gname));
        items->SetValue(QStringLiteral("GFIELDS"), Text(item.gfields));
        items->SetValue(QStringLiteral("PARENTID"), item.parentId);
    }
    items.Close();
}

// "1.1": the carriers, their countries, and the carrier directory PNSI_CARRIER.
void CarrierColumns(DBStreamer* db) {
    AddColumnWhenMissing(db, QStringLiteral("NSI_PEREVOZ"), QStringLiteral("COUNTRY"),
                         QStringLiteral("CHAR(3)"));
}

void CarrierRows(DBStreamer* db) {
    StepAlias carriers(db, db->OpenTable(QStringLiteral("NSI_PEREVOZ")));
    for (const Carrier& c : kCarriers) {
        if (carriers->Locate(QStringLiteral("CODE"), Text(c.code))) {
            DBField* basic = carriers->FieldByName(QStringLiteral("BASIC"));
            if (basic && !basic->IsNull() && basic->AsInteger() == 1) continue;
            carriers->Edit();
        } else {
            carriers->Append();
        }
        carriers->SetValue(QStringLiteral("BASIC"), 1);
        carriers->SetValue(QStringLiteral("COUNTRY"), Text(c.country));
        carriers->SetValue(QStringLiteral("CODE"), Text(c.code));
        carriers->SetValue(QStringLiteral("FNAME"), Text(c.fullName));
        carriers->SetValue(QStringLiteral("NAME_RUS"), Text(c.name));
        carriers->Post();
    }
    carriers.Close();
}

void CarrierDirectory(DBStreamer* db) {
    db->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PNSI_CARRIER (SELECT * FROM NSI_PEREVOZ)"));
    // A table made from a SELECT keeps HID's values but not its key: without the key and the
    // automatic numbering every carrier added later would get HID 0.
    const QString where = QStringLiteral(" WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='PNSI_CARRIER'");
    const bool keyed = db->ExecuteScalar("SELECT COUNT(*) FROM information_schema.STATISTICS" + where +
                                         " AND INDEX_NAME='PRIMARY'")
                           .toLongLong() > 0;
    const bool numbered = db->ExecuteScalar("SELECT COUNT(*) FROM information_schema.COLUMNS" + where +
                                            " AND COLUMN_NAME='HID' AND EXTRA LIKE '%auto_increment%'")
                              .toLongLong() > 0;
    if (!keyed)
        db->Execute(QStringLiteral(
            "ALTER TABLE PNSI_CARRIER MODIFY HID INT NOT NULL AUTO_INCREMENT, ADD PRIMARY KEY (HID)"));
    else if (!numbered)
        db->Execute(QStringLiteral("ALTER TABLE PNSI_CARRIER MODIFY HID INT NOT NULL AUTO_INCREMENT"));
}

// "1.2": carrier names of up to 50 characters in the notes and in the carrier directory (changing a
// column to the type it has already changes nothing).
void CarrierNameColumns(DBStreamer* db) {
    const QString change =
        QStringLiteral("ALTER TABLE %1 CHANGE %2 %2 VARCHAR(50) CHARSET utf8 COLLATE utf8_general_ci NULL");
    db->Execute(change.arg(QStringLiteral("NAKL_PEREVOZ"), QStringLiteral("PEREVOZS")));
    db->Execute(change.arg(QStringLiteral("NAKL_PLAT"), QStringLiteral("PEREVOZS")));
    for (const char* column : {"NAME_RUS", "NAME_LAV", "NAME_POL", "NAME_CHI", "NAME_DEU", "NAME_ENG"})
        db->Execute(change.arg(QStringLiteral("PNSI_CARRIER"), QLatin1String(column)));
}

// "1.3": the cargo statement of a container.
void ContainerCargoColumn(DBStreamer* db) {
    AddColumnWhenMissing(db, QStringLiteral("NAKL_KONT"), QStringLiteral("VED_CARGO"),
                         QStringLiteral("TEXT"));
}

// "1.4": the indexes a note is found by from anywhere in the database: its number, its sender's name
// and code, its wagons, containers and seals, and the words of the sender's name and of the seal
// signs. An index already there is left as it is.
void FindNoteIndexes(DBStreamer* db) {
    const struct {
        const char* kind;
        const char* name;
        const char* table;
        const char* column;
    } indexes[] = {
        {"", "IDX_NAKL_SMGS", "NAKL", "SMGS"},
        {"", "IDX_NAKL_SNAME", "NAKL", "SNAME"},
        {"", "IDX_NAKL_SCODE", "NAKL", "SCODE"},
        {"", "IDX_NAKL_VAG_NWAG", "NAKL_VAG", "NWAG"},
        {"", "IDX_NAKL_KONT_NKON", "NAKL_KONT", "NKON"},
        {"", "IDX_NAKL_PLOMB_NUM", "NAKL_PLOMB", "NUM"},
        {"FULLTEXT ", "FT_NAKL_SNAME", "NAKL", "SNAME"},
        {"FULLTEXT ", "FT_NAKL_PLOMB_NUM", "NAKL_PLOMB", "NUM"},
    };
    for (const auto& i : indexes)
        db->Execute(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                        .arg(QLatin1String(i.kind), QLatin1String(i.name), QLatin1String(i.table),
                             QLatin1String(i.column)));
}

// "1.5": the leases of the workstations (a note open for editing, the upgrade under way), seen on
// every node of a cluster.
void WorkstationLeases(DBStreamer* db) {
    EnsureLeaseTable(db);
}

QString CurrentVersion(DBAlias* version) {
    DBField* f = version->FieldByName(QStringLiteral("VERSION"));
    return f ? f->AsString() : QString();
}

} // namespace

QString UpgradeDatabase(DBStreamer* db) {
    if (!db || !db->Connected()) return QString();
    std::optional<HeldLease> lease;
    try {
        const QVariant stored = db->ExecuteScalar(
            QStringLiteral("SELECT VERSION FROM VERSION WHERE NAME='database' ORDER BY HID DESC LIMIT 1"));
        if (stored.isNull() || stored.toString() == kDatabaseVersion) return QString();
        // One workstation at a time runs the upgrade, on one server or on a cluster: the others wait
        // for it and then find the database upgraded.
        lease.emplace(db, QStringLiteral("database.upgrade"), 300000);
        if (!lease->Held()) throw DBError(QStringLiteral("the upgrade is held by ") + lease->Holder());
    } catch (const DBError& e) {
        if (e.Code() == 1146) return QString(); // no VERSION: not a database of this program
        qWarning().noquote() << "Quillmark: the database upgrade could not start:" << e.Message();
        return QStringLiteral("Не удалось обновить базу данных до версии %1: %2")
            .arg(kDatabaseVersion, e.Message());
    }
    DBAlias* version =
        db->OpenQuery(QStringLiteral("SELECT * FROM VERSION WHERE NAME='database'"), kVersionAlias);
    if (!version) return QString();
    if (version->RecordCount() == 0) {
        db->FreeAlias(version);
        return QString();
    }
    QString problem;
    version->Last();

    // A step: statements that commit by themselves, then its rows in one transaction, then more
    // statements that commit by themselves. The version goes with the last part that has something.
    using Part = std::function<void(DBStreamer*)>;
    struct Step {
        const char* from;
        const char* to;
        Part before;
        Part rows;
        Part after;
    };
    const Step steps[] = {
        {"1.0", "1.1", PrintItemsColumns, PrintItemsRows, nullptr},
        {"1.1", "1.2", CarrierColumns, CarrierRows, CarrierDirectory},
        {"1.2", "1.3", CarrierNameColumns, nullptr, nullptr},
        {"1.3", "1.4", ContainerCargoColumn, nullptr, nullptr},
        {"1.4", "1.5", FindNoteIndexes, nullptr, nullptr},
        {"1.5", "1.6", WorkstationLeases, nullptr, nullptr},
    };
    const auto setVersion = [&](const char* to) {
        version->SetValue(QStringLiteral("VERSION"), QLatin1String(to));
    };
    for (const Step& step : steps) {
        if (CurrentVersion(version) != QLatin1String(step.from)) continue;
        QString failure;
        bool failed = true;
        try {
            if (step.before) step.before(db);
            if (step.rows) {
                DBTransaction tx(db);
                step.rows(db);
                if (!step.after) setVersion(step.to);
                tx.Commit();
            }
            if (step.after) step.after(db);
            if (!step.rows || step.after) setVersion(step.to);
            failed = false;
        } catch (const DBError& e) {
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        if (!failed) continue;
        qWarning().noquote() << "Quillmark: the database upgrade from" << step.from << "stopped:" << failure;
        problem = QStringLiteral("Не удалось обновить базу данных с версии %1 до версии %2: %3")
                      .arg(QLatin1String(step.from), kDatabaseVersion, failure);
        if (version->Editing()) version->Cancel();
        break;
    }
    db->FreeAlias(version);
    return problem;
}

} // namespace qm
