#include "ExchangeExport.h"

#include "AppPaths.h"
#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "ExchangeTypes.h"
#include "NoteChars.h"
#include "NoteLoad.h"
#include "NoteTables.h"
#include "NoteTexts.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <optional>

namespace qm {

namespace {

const QString kNoteGone = note_text::Gone;

bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The statement that loads the rows of one table of the note with layers L.
QString RowsQuery(const NoteTableInfo& t, const QString& layers) {
    const QString name = t.table;
    if (name == QLatin1String("NAKL_MAR") || name == QLatin1String("NAKL_VAG"))
        return QStringLiteral("SELECT * FROM %1 WHERE (NAKL IN (%2)) ORDER BY PRIORITY,PARENTID,NAKL,HID")
            .arg(name, layers);
    return QStringLiteral("SELECT * FROM %1 WHERE (NAKL IN (%2)) ORDER BY PARENTID,NAKL,HID")
        .arg(name, layers);
}

// The value as the file holds it; a text leaves out the characters no note may hold (they go to
// dropped).
QString ValueText(const QVariant& v, ExchangeClass cls, QString* dropped) {
    if (IsNull(v)) return QString();
    switch (cls) {
    case ExchangeClass::Text:
        return EscapeXml(NoteText(v.toString(), dropped));
    case ExchangeClass::Whole:
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return WholeNumberText(v.toDouble());
    case ExchangeClass::Decimal: {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? DecimalText(d) : QString();
    }
    case ExchangeClass::DateTime:
        return DateTimeText(v);
    case ExchangeClass::Unknown:
        break;
    }
    return QString();
}

// Frees every dataset of the export when it goes out of scope.
class ExportDatasets {
public:
    ExportDatasets(DBStreamer* db, qlonglong hid) : db_(db), prefix_(QStringLiteral("export%1_").arg(hid)) {}
    ~ExportDatasets() {
        for (const QString& name : names_)
            db_->CloseAlias(name);
    }
    DBAlias* Load(const QString& sql, const QString& suffix) {
        const QString name = prefix_ + suffix;
        db_->CloseAlias(name);
        DBAlias* a = db_->LoadQuery(sql, name);
        if (a) names_ << name;
        return a;
    }
    ExportDatasets(const ExportDatasets&) = delete;
    ExportDatasets& operator=(const ExportDatasets&) = delete;

private:
    DBStreamer* db_;
    QString prefix_;
    QStringList names_;
};

// The column descriptions of the note tables, read from the server's catalogue once for a database and
// kept for the notes exported after: they change only when the database is upgraded. A column of a
// note's rows that they do not know (the database changed meanwhile) has them read again.
class ColumnCache {
public:
    const std::vector<std::vector<ColumnInfo>>* Get(DBStreamer* db, const std::vector<DBAlias*>& rows,
                                                    QString* error) {
        const bool same = db == db_ && db->Location() == location_ && db->DatabaseName() == database_;
        if (same && KnowsEvery(rows)) return &columns_;
        db_ = nullptr;
        if (!LoadNoteColumns(db, &columns_, error)) return nullptr;
        db_ = db;
        location_ = db->Location();
        database_ = db->DatabaseName();
        return &columns_;
    }

private:
    bool KnowsEvery(const std::vector<DBAlias*>& rows) const {
        for (size_t t = 0; t < rows.size() && t < columns_.size(); ++t)
            for (const FieldDef& f : rows[t]->Fields()) {
                bool known = false;
                for (const ColumnInfo& c : columns_[t])
                    known = known || c.name == f.name;
                if (!known) return false;
            }
        return true;
    }

    const DBStreamer* db_ = nullptr;
    QString location_, database_;
    std::vector<std::vector<ColumnInfo>> columns_;
};

ExportResult Failed(const QString& error) {
    ExportResult r;
    r.status = ExportResult::Failed;
    r.error = error;
    return r;
}

} // namespace

QString ExportFailedCaption() {
    return QStringLiteral("Экспорт документа невозможен.");
}

QString EscapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '\r': // a reader turns a bare carriage return into a line feed, a reference it keeps
            out += QLatin1String("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString WholeNumberText(double value) {
    if (!std::isfinite(value)) return QString();
    // The default rounding of the floating point unit: to the nearest, halves to the even number.
    const double r = std::nearbyint(value);
    if (std::fabs(r) < 9.2e18) return QString::number(qlonglong(r));
    return QString::number(r, 'f', 0);
}

QString DecimalText(double value) {
    if (!std::isfinite(value)) return QString();
    QString s = QString::number(value, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point == QLatin1String(",")) s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString DateTimeText(const QVariant& value) {
    if (IsNull(value)) return QString();
    QDateTime dt;
    if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    else if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else
        return QString();
    if (!dt.isValid()) return QString();
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

ExportResult NoteFileName(DBStreamer* db, qlonglong hid, QString* name) {
    if (!db || !db->Connected()) return Failed(QStringLiteral("Нет соединения с БД."));
    DBReader r(db, QStringLiteral("SELECT SMGS, SMGSDAT FROM NAKL WHERE HID=%1 AND PARENTID=0").arg(hid));
    if (!r.Ok()) return Failed(r.Error());
    if (!r.Next()) {
        ExportResult gone;
        gone.status = ExportResult::NoteDeleted;
        gone.error = kNoteGone;
        return gone;
    }
    QString number;
    for (const QChar c : r.Text(0).trimmed())
        number +=
            c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') ? c : QLatin1Char('_');
    const QDate date = r.Value(1).toDate();
    QStringList parts{QStringLiteral("SMGS")};
    if (!number.isEmpty()) parts << number;
    if (date.isValid()) parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    *name = parts.join(QLatin1Char('_')) + QStringLiteral(".xml");
    ExportResult done;
    done.status = ExportResult::Done;
    return done;
}

ExportResult BuildNoteXml(DBStreamer* db, qlonglong hid, QByteArray* text) {
    if (!db || !db->Connected()) return Failed(QStringLiteral("Нет соединения с БД."));
    ExportDatasets sets(db, hid);
    // The note's tables are read one by one at one moment: what another workstation changes meanwhile
    // is not half in the file.
    std::optional<NoteReadSnapshot> snapshot;
    try {
        snapshot.emplace(db);
    } catch (const DBError& e) {
        return Failed(e.Message());
    }
    const std::vector<NoteTableInfo>& tables = NoteTables();
    std::vector<DBAlias*> rows(tables.size(), nullptr);
    rows[0] = sets.Load(
        QStringLiteral("SELECT * FROM NAKL WHERE (HID=%1) OR (PARENTID=%1) ORDER BY PARENTID, HID").arg(hid),
        "nakl");
    if (!rows[0]) return Failed(db->LastError());
    NoteTableRead(NoteTable::Nakl);
    // The main row must be among them: layers whose main row is gone are not a note.
    bool found = false;
    const int hidColumn = rows[0]->FieldIndex(QStringLiteral("HID"));
    const int parentColumn = rows[0]->FieldIndex(QStringLiteral("PARENTID"));
    QStringList layers;
    for (int r = 0; hidColumn >= 0 && parentColumn >= 0 && r < rows[0]->RecordCount(); ++r) {
        const qlonglong key = rows[0]->ValueAt(r, hidColumn).toLongLong();
        found = found || (key == hid && rows[0]->ValueAt(r, parentColumn).toLongLong() == 0);
        layers << QString::number(key);
    }
    if (!found) {
        ExportResult r;
        r.status = ExportResult::NoteDeleted;
        r.error = kNoteGone;
        return r;
    }
    const QString list = layers.join(QLatin1Char(','));
    const int smgs = rows[0]->FieldIndex(QStringLiteral("SMGS"));
    const QString number = smgs >= 0 ? rows[0]->ValueAt(0, smgs).toString().trimmed() : QString();
    const QString noteName = number.isEmpty() ? QStringLiteral("Документ без номера (ключ %1)").arg(hid)
                                              : QStringLiteral("Документ № %1").arg(number);
    for (size_t t = 1; t < tables.size(); ++t) {
        rows[t] = sets.Load(RowsQuery(tables[t], list), tables[t].suffix);
        if (!rows[t]) return Failed(db->LastError());
        NoteTableRead(tables[t].id);
    }
    snapshot.reset();
    static ColumnCache cache;
    QString error;
    const std::vector<std::vector<ColumnInfo>>* known = cache.Get(db, rows, &error);
    if (!known) return Failed(error);
    const std::vector<std::vector<ColumnInfo>>& columns = *known;

    QStringList warnings;
    QString out;
    out.reserve(4096);
    out += QLatin1String(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc name=\"SMGS_MULTI_LANG\" version=\"1\">");
    for (size_t t = 0; t < tables.size(); ++t) {
        DBAlias* a = rows[t];
        std::vector<ExchangeClass> classes;
        QStringList names;
        for (const FieldDef& f : a->Fields()) {
            ExchangeClass cls = ExchangeClass::Unknown;
            for (const ColumnInfo& c : columns[t])
                if (c.name == f.name) cls = c.cls;
            classes.push_back(cls);
            names << f.name;
        }
        out += QLatin1String("<table name=\"") + tables[t].table + QLatin1String("\"><types>");
        for (size_t c = 0; c < classes.size(); ++c)
            out += QLatin1Char('<') + names[qsizetype(c)] + QLatin1Char('>') + TypeCode(classes[c]) +
                   QLatin1String("</") + names[qsizetype(c)] + QLatin1Char('>');
        out += QLatin1String("</types>");
        std::vector<QString> dropped(classes.size());
        for (int r = 0; r < a->RecordCount(); ++r) {
            out += QLatin1String("<data>");
            for (size_t c = 0; c < classes.size(); ++c)
                out += QLatin1Char('<') + names[qsizetype(c)] + QLatin1Char('>') +
                       ValueText(a->ValueAt(r, int(c)), classes[c], &dropped[c]) + QLatin1String("</") +
                       names[qsizetype(c)] + QLatin1Char('>');
            out += QLatin1String("</data>");
        }
        for (size_t c = 0; c < classes.size(); ++c)
            if (!dropped[c].isEmpty())
                warnings << QStringLiteral("%1, таблица %2, поле %3: не записаны знаки, "
                                           "недопустимые в файле обмена: %4.")
                                .arg(noteName, tables[t].table, names[qsizetype(c)], CharCodes(dropped[c]));
        out += QLatin1String("</table>");
    }
    out += QLatin1String("</doc>");
    *text = out.toUtf8();
    ExportResult r;
    r.status = ExportResult::Done;
    r.warnings = warnings;
    return r;
}

ExportResult ExportNote(DBStreamer* db, qlonglong hid, const QString& fileName) {
    QByteArray text;
    ExportResult r = BuildNoteXml(db, hid, &text);
    if (r.status != ExportResult::Done) return r;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(SharedFilePermissions()))
        return Failed(QStringLiteral("Не удалось создать файл «%1»: %2").arg(fileName, file.errorString()));
    if (file.write(text) != text.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failed(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, why));
    }
    if (!file.commit())
        return Failed(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, file.errorString()));
    return r;
}

bool ExportNotesIntoFolder(DBStreamer* db, const QList<qlonglong>& keys, const QString& folder,
                           const NoteExported& told, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Не удалось создать папку «%1».").arg(folder);
        return false;
    }
    QStringList used;
    for (qlonglong hid : keys) {
        QString name;
        ExportResult r = NoteFileName(db, hid, &name);
        if (r.status == ExportResult::Done) {
            if (used.contains(name, Qt::CaseInsensitive))
                name.insert(name.size() - 4, QStringLiteral("_%1").arg(hid));
            used << name;
            r = ExportNote(db, hid, QDir(folder).filePath(name));
        }
        if (told) told(hid, QDir(folder).filePath(name), r);
    }
    return true;
}

} // namespace qm
