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
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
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

// Appends the text with the characters XML gives a meaning escaped; a carriage return is written as
// a reference, which a reader keeps (a bare one it would turn into a line feed).
void AppendEscaped(QString* out, QStringView text) {
    qsizetype plain = 0; // the start of the run of characters that go as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1String escaped;
        switch (text[i].unicode()) {
        case '<':
            escaped = QLatin1String("&lt;");
            break;
        case '>':
            escaped = QLatin1String("&gt;");
            break;
        case '&':
            escaped = QLatin1String("&amp;");
            break;
        case '"':
            escaped = QLatin1String("&quot;");
            break;
        case '\'':
            escaped = QLatin1String("&apos;");
            break;
        case '\r':
            escaped = QLatin1String("&#13;");
            break;
        default:
            continue;
        }
        out->append(text.mid(plain, i - plain));
        out->append(escaped);
        plain = i + 1;
    }
    out->append(text.mid(plain));
}

// Appends the value as the file holds it; a text leaves out the characters no note may hold (they go
// to dropped). decimalPoint: the locale's.
void AppendValue(QString* out, const QVariant& v, ExchangeClass cls, QChar decimalPoint, QString* dropped) {
    if (IsNull(v)) return;
    switch (cls) {
    case ExchangeClass::Text:
        AppendEscaped(out, NoteText(v.toString(), dropped));
        return;
    case ExchangeClass::Whole:
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            out->append(QString::number(v.toLongLong()));
        else
            out->append(WholeNumberText(v.toDouble()));
        return;
    case ExchangeClass::Decimal: {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (!ok || !std::isfinite(d)) return;
        QString text = QString::number(d, 'g', 15);
        if (decimalPoint != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimalPoint);
        out->append(text);
        return;
    }
    case ExchangeClass::DateTime:
        out->append(DateTimeText(v));
        return;
    case ExchangeClass::Unknown:
        break;
    }
}

// The locale's decimal separator: a comma or a point.
QChar DecimalPoint() {
    return QLocale().decimalPoint() == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
}

// The rows of one note table as the export reads them: its columns and each row's values, read
// straight from the server without a dataset (nothing is registered, nothing is kept after).
struct TableRows {
    std::vector<FieldDef> fields;
    std::vector<std::vector<QVariant>> rows;
    int Column(const QString& name) const {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
};

// Reads every row of the query into *out; false with the reason.
bool ReadRows(DBStreamer* db, const QString& sql, TableRows* out, QString* error) {
    DBReader r(db, sql);
    if (!r.Ok()) {
        *error = r.Error();
        return false;
    }
    out->fields = r.Fields();
    const int columns = int(out->fields.size());
    while (r.Next()) {
        std::vector<QVariant>& row = out->rows.emplace_back();
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(r.Value(c));
    }
    return true;
}

// How a column of a note table goes into the file: its tags and its class.
struct ColumnOut {
    QString name, open, close; // "NAME", "<NAME>", "</NAME>"
    ExchangeClass cls = ExchangeClass::Unknown;
};
using TableOut = std::vector<ColumnOut>;

// The classes of the note tables' columns, read from the server's catalogue once for a database and
// kept for the notes exported after, with each table's tags for the columns its rows came with: they
// change only when the database is upgraded. Rows with a column they do not know (the database
// changed meanwhile) have them read again.
class ColumnCache {
public:
    // Each table's columns in the order of its rows' fields; null with the reason when the catalogue
    // cannot be read.
    const std::vector<TableOut>* Get(DBStreamer* db, const std::vector<TableRows>& rows, QString* error) {
        const bool same = db == db_ && db->Location() == location_ && db->DatabaseName() == database_;
        if (same && Fit(rows)) return &tables_;
        db_ = nullptr;
        std::vector<std::vector<ColumnInfo>> columns;
        if (!LoadNoteColumns(db, &columns, error)) return nullptr;
        classes_.assign(columns.size(), {});
        for (size_t t = 0; t < columns.size(); ++t)
            for (const ColumnInfo& c : columns[t])
                classes_[t].insert(c.name, c.cls);
        tables_.assign(columns.size(), {});
        Fit(rows);
        db_ = db;
        location_ = db->Location();
        database_ = db->DatabaseName();
        return &tables_;
    }

private:
    // Makes each table's columns those of its rows; false when a column's class is not known.
    bool Fit(const std::vector<TableRows>& rows) {
        for (size_t t = 0; t < rows.size() && t < classes_.size(); ++t) {
            const std::vector<FieldDef>& fields = rows[t].fields;
            TableOut& out = tables_[t];
            bool same = out.size() == fields.size();
            for (size_t c = 0; same && c < fields.size(); ++c)
                same = out[c].name == fields[c].name;
            if (same) continue;
            out.clear();
            for (const FieldDef& f : fields) {
                const auto known = classes_[t].constFind(f.name);
                if (known == classes_[t].constEnd()) return false;
                out.push_back({f.name, QLatin1Char('<') + f.name + QLatin1Char('>'),
                               QLatin1String("</") + f.name + QLatin1Char('>'), *known});
            }
        }
        return true;
    }

    const DBStreamer* db_ = nullptr;
    QString location_, database_;
    std::vector<QHash<QString, ExchangeClass>> classes_; // per note table, by column name
    std::vector<TableOut> tables_;
};

// "SMGS_4711_2026-12-01.xml": the note's number (characters a file name may not hold as "_") and date.
QString FileNameOf(const QString& smgs, const QDate& date) {
    QString number;
    for (const QChar c : smgs.trimmed())
        number +=
            c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') ? c : QLatin1Char('_');
    QStringList parts{QStringLiteral("SMGS")};
    if (!number.isEmpty()) parts << number;
    if (date.isValid()) parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QLatin1Char('_')) + QStringLiteral(".xml");
}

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
    AppendEscaped(&out, text);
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
    QString s;
    AppendValue(&s, value, ExchangeClass::Decimal, DecimalPoint(), nullptr);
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
    *name = FileNameOf(r.Text(0), r.Value(1).toDate());
    ExportResult done;
    done.status = ExportResult::Done;
    return done;
}

ExportResult BuildNoteXml(DBStreamer* db, qlonglong hid, QByteArray* text, QString* fileName) {
    if (!db || !db->Connected()) return Failed(QStringLiteral("Нет соединения с БД."));
    // The note's tables are read one by one at one moment: what another workstation changes meanwhile
    // is not half in the file.
    std::optional<NoteReadSnapshot> snapshot;
    try {
        snapshot.emplace(db);
    } catch (const DBError& e) {
        return Failed(e.Message());
    }
    const std::vector<NoteTableInfo>& tables = NoteTables();
    std::vector<TableRows> rows(tables.size());
    QString readError;
    if (!ReadRows(db,
                  QStringLiteral("SELECT * FROM NAKL WHERE (HID=%1) OR (PARENTID=%1) ORDER BY PARENTID, HID")
                      .arg(hid),
                  &rows[0], &readError))
        return Failed(readError);
    NoteTableRead(NoteTable::Nakl);
    // The main row must be among them: layers whose main row is gone are not a note.
    bool found = false;
    const TableRows& notes = rows[0];
    const int hidColumn = notes.Column(QStringLiteral("HID"));
    const int parentColumn = notes.Column(QStringLiteral("PARENTID"));
    QStringList layers;
    for (size_t r = 0; hidColumn >= 0 && parentColumn >= 0 && r < notes.rows.size(); ++r) {
        const qlonglong key = notes.rows[r][size_t(hidColumn)].toLongLong();
        found = found || (key == hid && notes.rows[r][size_t(parentColumn)].toLongLong() == 0);
        layers << QString::number(key);
    }
    if (!found) {
        ExportResult r;
        r.status = ExportResult::NoteDeleted;
        r.error = kNoteGone;
        return r;
    }
    const QString list = layers.join(QLatin1Char(','));
    // The main row comes first (its PARENTID is 0).
    const int smgs = notes.Column(QStringLiteral("SMGS"));
    const QString number = smgs >= 0 ? notes.rows[0][size_t(smgs)].toString().trimmed() : QString();
    const QString noteName = number.isEmpty() ? QStringLiteral("Документ без номера (ключ %1)").arg(hid)
                                              : QStringLiteral("Документ № %1").arg(number);
    if (fileName) {
        const int date = notes.Column(QStringLiteral("SMGSDAT"));
        *fileName = FileNameOf(number, date >= 0 ? notes.rows[0][size_t(date)].toDate() : QDate());
    }
    for (size_t t = 1; t < tables.size(); ++t) {
        if (!ReadRows(db, RowsQuery(tables[t], list), &rows[t], &readError)) return Failed(readError);
        NoteTableRead(tables[t].id);
    }
    snapshot.reset();
    static ColumnCache cache;
    QString error;
    const std::vector<TableOut>* known = cache.Get(db, rows, &error);
    if (!known) return Failed(error);

    QStringList warnings;
    const QChar point = DecimalPoint();
    QString out;
    out.reserve(16384);
    out += QLatin1String(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><doc name=\"SMGS_MULTI_LANG\" version=\"1\">");
    for (size_t t = 0; t < tables.size(); ++t) {
        const TableRows& a = rows[t];
        const TableOut& columns = (*known)[t];
        out += QLatin1String("<table name=\"");
        out += tables[t].table;
        out += QLatin1String("\"><types>");
        for (const ColumnOut& c : columns) {
            out += c.open;
            out += TypeCode(c.cls);
            out += c.close;
        }
        out += QLatin1String("</types>");
        std::vector<QString> dropped(columns.size());
        for (const std::vector<QVariant>& row : a.rows) {
            out += QLatin1String("<data>");
            for (size_t c = 0; c < columns.size(); ++c) {
                out += columns[c].open;
                AppendValue(&out, row[c], columns[c].cls, point, &dropped[c]);
                out += columns[c].close;
            }
            out += QLatin1String("</data>");
        }
        for (size_t c = 0; c < columns.size(); ++c)
            if (!dropped[c].isEmpty())
                warnings << QStringLiteral("%1, таблица %2, поле %3: не записаны знаки, "
                                           "недопустимые в файле обмена: %4.")
                                .arg(noteName, tables[t].table, columns[c].name, CharCodes(dropped[c]));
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
    const ExportResult r = BuildNoteXml(db, hid, &text);
    return r.status == ExportResult::Done ? WriteNoteFile(fileName, text, r) : r;
}

ExportResult WriteNoteFile(const QString& fileName, const QByteArray& text, const ExportResult& r) {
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
    QSet<QString> used; // in lower case
    for (qlonglong hid : keys) {
        QString name;
        QByteArray text;
        ExportResult r = BuildNoteXml(db, hid, &text, &name);
        if (r.status == ExportResult::Done) {
            if (used.contains(name.toLower())) name.insert(name.size() - 4, QStringLiteral("_%1").arg(hid));
            used.insert(name.toLower());
            r = WriteNoteFile(QDir(folder).filePath(name), text, r);
        }
        if (told) told(hid, QDir(folder).filePath(name), r);
    }
    return true;
}

} // namespace qm
