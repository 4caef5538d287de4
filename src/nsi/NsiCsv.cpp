/*
 * Loads a directory list from a CSV file into a reference table, and writes a table's rows out as
 * CSV. The import runs in steps. The bytes are read and decoded, ParseCsv splits the text into
 * notes, header and rows, and PlanNsiImport compares the rows with the table and sorts them into
 * additions, changes and unchanged ones. ApplyNsiImport then writes the plan inside a lease and a
 * transaction, after checking the additions again. Rows match by CODE when the table has that
 * column; otherwise they match by all planned columns joined with QChar(0x1f), and the plan and
 * the recheck build this key the same way. Export produces ";"-separated UTF-8 with a byte-order
 * mark.
 */
#include "NsiCsv.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBGuards.h"
#include "DBStreamer.h"
#include "Leases.h"
#include "NsiCatalogue.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>

namespace qm {

namespace {

// The message literals are UTF-8 Russian text. They are passed through tr only when one is given.
QString T(const NsiTranslate& tr, const char* text) {
    const QString s = QString::fromUtf8(text);
    return tr ? tr(s) : s;
}

// The start of the header line: past the notes.
qsizetype HeaderStart(const QString& text) {
    // Only a '#' in the first position of a line marks a note. A note without a final newline ends
    // the text, which gives text.size().
    qsizetype at = 0;
    while (at < text.size() && text[at] == '#') {
        const qsizetype end = text.indexOf('\n', at);
        at = end < 0 ? text.size() : end + 1;
    }
    return at;
}

// Counts ';' and ',' on the header line outside quotes and stops at the first line end outside
// quotes. "CODE,NAME" gives ','. A tie, as with "CODE" alone, gives ';'.
QChar GuessSeparator(const QString& text) {
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : QStringView(text).mid(HeaderStart(text))) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == ',')
            ++commas;
    }
    return commas > semicolons ? QChar(',') : QChar(';');
}

bool NullText(const QString& s) {
    return s.trimmed().isEmpty();
}

// A blank cell becomes an invalid QVariant, which stands for NULL. Any other cell keeps its
// trimmed text.
QVariant CellValue(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The caption under which the directory windows show a column: the catalogue's caption, with the
// language code for a language column ("Наименование (RUS)"); the column's name when the catalogue
// has none.
QString ColumnCaption(const QString& table, const QString& column, const NsiTranslate& tr) {
    const NsiDefinition* d = FindNsi(table);
    if (!d) return column;
    const QStringList fields = NsiEntries(d->Fields()), captions = NsiEntries(d->Captions(tr));
    // The loop stops at the shorter list. fields[i].mid(5) removes "lang_", so for NAME_ENG and
    // lang_NAME the base is "NAME_" and the code after it is upper-cased into the caption.
    for (int i = 0; i < fields.size() && i < captions.size(); ++i) {
        if (fields[i].compare(column, Qt::CaseInsensitive) == 0) return captions[i];
        if (!fields[i].startsWith(QLatin1String("lang_"))) continue;
        const QString base = fields[i].mid(5) + '_';
        if (column.startsWith(base, Qt::CaseInsensitive) && column.size() > base.size())
            return captions[i] + QStringLiteral(" (") + column.mid(base.size()).toUpper() + ')';
    }
    return column;
}

// Checks one value of the file against its column before anything is written: a text no longer
// than the column holds, a number where the column keeps numbers. A decimal comma becomes a point.
bool CheckValue(QVariant& value, const FieldDef& def, int line, const QString& caption, QString* error,
                const NsiTranslate& tr) {
    // A NULL value passes whatever the column's class.
    if (!value.isValid()) return true;
    QString text = value.toString();
    switch (def.cls) {
    case FieldClass::Text:
        // A memo column, or one whose size is zero or less, has no length limit. The length is
        // counted in QChar units.
        if (def.memo || def.size <= 0 || text.size() <= def.size) return true;
        if (error)
            *error = T(tr, "Строка %1: значение в столбце «%2» длиннее %3 знаков.")
                         .arg(line)
                         .arg(caption)
                         .arg(def.size);
        return false;
    case FieldClass::Integer: {
        bool ok = false;
        // The value arrives trimmed, so "12" passes while "12.0" and "12,5" fail.
        text.toLongLong(&ok);
        if (ok) return true;
        if (error)
            *error = T(tr, "Строка %1: в столбце «%2» должно стоять целое число.").arg(line).arg(caption);
        return false;
    }
    case FieldClass::Decimal:
    case FieldClass::Float: {
        // "3,5" becomes "3.5". Only this branch writes the value back, so the database gets the
        // point form.
        text.replace(',', '.');
        bool ok = false;
        text.toDouble(&ok);
        if (!ok) {
            if (error)
                *error = T(tr, "Строка %1: в столбце «%2» должно стоять число.").arg(line).arg(caption);
            return false;
        }
        value = text;
        return true;
    }
    // Columns of any other class are taken as they stand.
    default:
        return true;
    }
}

// Quotes are doubled inside the wrapper, so a"b is written as "a""b". Leading or trailing blanks
// also cause wrapping.
QString CsvField(const QString& value, QChar separator) {
    if (value.contains(separator) || value.contains('"') || value.contains('\n') || value.contains('\r') ||
        value != value.trimmed())
        return '"' + QString(value).replace('"', QStringLiteral("\"\"")) + '"';
    return value;
}

// The plan's additions checked against the table as it is now (another workstation may have
// loaded the same list since the plan was made): a code now present becomes a change of that row,
// a whole row now present (tables without codes) is left out.
void RecheckAdditions(DBStreamer* db, const NsiImportPlan& plan, QList<QVariantList>* additions,
                      QList<NsiImportPlan::Change>* changes) {
    // This is the position of the match column among the planned columns, or -1 when rows match by
    // all columns.
    const int codeInPlan = plan.matchColumn.isEmpty() ? -1 : int(plan.columns.indexOf(plan.matchColumn));
    QStringList names;
    for (const QString& c : plan.columns)
        names << DBStreamer::QuoteName(c);
    // Must build keys exactly as tableKey in PlanNsiImport does; otherwise rows already present
    // would be taken as new.
    auto planKey = [&](const QVariantList& values) {
        if (codeInPlan >= 0) return DisplayText(values[codeInPlan]).trimmed();
        QStringList parts;
        for (const QVariant& v : values)
            parts << DisplayText(v).trimmed();
        return parts.join(QChar(0x1f));
    };
    QHash<QString, qlonglong> present;
    additions->reserve(plan.additions.size());
    // The table is read only when there is something to add.
    if (!plan.additions.isEmpty()) {
        // With a code, only HID and the code are read, and present maps code to HID. Without a
        // code, all planned columns are read, and the stored 0 is never used.
        const QString sql =
            codeInPlan >= 0
                ? QStringLiteral("SELECT HID, %1 FROM %2")
                      .arg(names[codeInPlan], DBStreamer::QuoteName(plan.table))
                : QStringLiteral("SELECT %1 FROM %2").arg(names.join(','), DBStreamer::QuoteName(plan.table));
        DBReader reader(db, sql);
        // The DBError reaches ApplyNsiImport, which reports it without reaching the transaction's
        // commit.
        if (!reader.Ok()) throw DBError(reader.Error());
        while (reader.Next()) {
            if (codeInPlan >= 0) {
                present.insert(reader.Text(1).trimmed(), reader.Integer(0));
            } else {
                QStringList parts;
                for (int c = 0; c < names.size(); ++c)
                    parts << DisplayText(reader.Value(c)).trimmed();
                present.insert(parts.join(QChar(0x1f)), 0);
            }
        }
    }
    // An addition whose code has appeared meanwhile becomes an UPDATE of the row found. Without
    // codes, an addition already present is simply left out.
    for (const QVariantList& values : plan.additions) {
        const auto found = present.constFind(planKey(values));
        if (found == present.constEnd())
            *additions << values;
        else if (codeInPlan >= 0)
            *changes << NsiImportPlan::Change{*found, values};
    }
}

} // namespace

// The separator is guessed from the header line once and used for every record.
bool ParseCsv(const QString& text, CsvData* out, QString* error, const NsiTranslate& tr) {
    CsvData data;
    data.separator = GuessSeparator(text);
    const QChar sep = data.separator;
    int line = 1;
    int i = 0;
    const int n = int(text.size());
    bool haveHeader = false;
    while (i < n) {
        // Notes are recognised only before the header. A '#' line after it is an ordinary record.
        if (!haveHeader && text[i] == '#') { // a note: the rest of its line
            int end = int(text.indexOf('\n', i));
            if (end < 0) end = n;
            data.notes << text.mid(i + 1, end - i - 1).trimmed();
            // When the note has no newline, i goes past n and the outer loop ends.
            i = end + 1;
            ++line;
            continue;
        }
        // One record from position i.
        const int startLine = line;
        QStringList fields;
        QString field;
        bool quoted = false, wasQuoted = false, quotedEver = false;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == '"') {
                    // Two quotes in a row inside a quoted field give one quote, so "a""b" reads as
                    // a"b.
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        quoted = false;
                    }
                } else {
                    // A "\r\n" pair is counted once, at its '\n'. A lone '\r' counts by itself.
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n'))) ++line;
                    field += c;
                }
                continue;
            }
            // A quote opens a field only when nothing but blanks precede it, and those blanks are
            // dropped. wasQuoted stops a second opening in the same field.
            if (c == '"' && !wasQuoted && field.trimmed().isEmpty()) {
                quoted = wasQuoted = quotedEver = true;
                field.clear();
            } else if (c == sep) {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (c == '\r' || c == '\n') {
                // A "\r\n" pair is consumed as one line end. i is moved past it here because break
                // skips the loop's own ++i.
                if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
                ++i;
                ++line;
                break;
            } else if (wasQuoted) {
                // After a closing quote only blanks may follow before the separator, and they are
                // not added to the field.
                if (!c.isSpace()) {
                    if (error)
                        *error =
                            T(tr, "Строка %1: после закрывающей кавычки стоит лишний текст.").arg(startLine);
                    return false;
                }
            } else if (c.isSpace()) {
                field += c; // blanks before a quote still let the field be quoted
            } else {
                // The rest of an unquoted field in one piece, up to its separator or the line's end:
                // a quote inside it is an ordinary letter.
                int end = i + 1;
                while (end < n && text[end] != sep && text[end] != '\r' && text[end] != '\n')
                    ++end;
                field += QStringView(text).mid(i, end - i);
                // end - 1 is used because the loop's ++i then lands on the separator or line end.
                i = end - 1;
            }
        }
        // A quote still open at the end of the text.
        if (quoted) {
            if (error) *error = T(tr, "Строка %1: не закрыты кавычки.").arg(startLine);
            return false;
        }
        // The last field is appended here, so k separators always give k + 1 fields.
        fields << field;
        // A blank line is skipped. A line holding only "" is a record with one empty field.
        if (!quotedEver && fields.size() == 1 && fields[0].trimmed().isEmpty()) continue; // an empty line
        if (!haveHeader) {
            // Header names are trimmed. Data fields keep their blanks until CellValue trims them.
            for (QString& h : fields)
                h = h.trimmed();
            data.header = fields;
            haveHeader = true;
            continue;
        }
        // Example: with a three-column header, the line "1;a" has two values and fails.
        if (fields.size() != data.header.size()) {
            if (error)
                *error = T(tr, "Строка %1: значений %2, а столбцов в заголовке %3.")
                             .arg(startLine)
                             .arg(fields.size())
                             .arg(data.header.size());
            return false;
        }
        data.rows << fields;
        data.lines << startLine;
    }
    // A text with only notes and blank lines has no header.
    if (!haveHeader) {
        if (error) *error = T(tr, "Файл пуст.");
        return false;
    }
    // out is written only on success, so a failed parse leaves the caller's data as it was.
    if (out) *out = std::move(data);
    return true;
}

// The whole table is loaded under the alias table + "_CSV_PLAN". FreedAtEnd frees it on every
// return below.
bool PlanNsiImport(DBStreamer* db, const QString& table, const CsvData& data, NsiImportPlan* plan,
                   QString* error, const NsiTranslate& tr, const NsiProgress& progress) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!db) return fail(T(tr, "Нет соединения с БД."));
    const QString alias = table + QStringLiteral("_CSV_PLAN");
    DBAlias* current =
        db->LoadQuery(QStringLiteral("SELECT * FROM %1").arg(DBStreamer::QuoteName(table)), alias);
    if (!current) return fail(tr ? tr(db->LastError()) : db->LastError());
    const FreedAtEnd freeLater(db, current);

    NsiImportPlan p;
    p.table = table;
    p.notes = data.notes;
    QList<int> fileColumns;  // position in the file of each planned column
    QList<int> tableColumns; // its index in the table
    for (int k = 0; k < data.header.size(); ++k) {
        const QString name = data.header[k];
        // A HID column in the file is ignored, so row identity always comes from the table.
        if (name.compare(QLatin1String("HID"), Qt::CaseInsensitive) == 0) continue;
        // An empty header name skips the lookup and fails like an unknown column.
        const int c = name.isEmpty() ? -1 : current->FieldIndex(name);
        if (c < 0) return fail(T(tr, "Строка %1: в таблице %2 нет столбца «%3».").arg(1).arg(table, name));
        // The column is kept as the table spells it. The duplicate test ignores case, so "code"
        // and "CODE" clash.
        const QString spelled = current->Fields()[size_t(c)].name;
        if (p.columns.contains(spelled, Qt::CaseInsensitive))
            return fail(T(tr, "Строка %1: столбец «%2» указан дважды.").arg(1).arg(name));
        p.columns << spelled;
        fileColumns << k;
        tableColumns << c;
    }
    if (p.columns.isEmpty())
        return fail(T(tr, "Строка %1: в заголовке нет ни одного столбца таблицы.").arg(1));
    const int hidColumn = current->FieldIndex(QStringLiteral("HID"));
    const int codeInTable = current->FieldIndex(QStringLiteral("CODE"));
    int codeInPlan = -1;
    // When the table has CODE, the file must supply it, and CODE becomes the column rows are
    // matched on.
    if (codeInTable >= 0) {
        codeInPlan = int(p.columns.indexOf(current->Fields()[size_t(codeInTable)].name));
        if (codeInPlan < 0) return fail(T(tr, "Строка %1: в файле нет столбца CODE.").arg(1));
        p.matchColumn = p.columns[codeInPlan];
    }

    // The table's rows by their key text: the code, or every planned column.
    auto tableKey = [&](int row) {
        if (codeInTable >= 0) return DisplayText(current->ValueAt(row, codeInTable)).trimmed();
        QStringList parts;
        for (int c : tableColumns)
            parts << DisplayText(current->ValueAt(row, c)).trimmed();
        return parts.join(QChar(0x1f));
    };
    QStringList captions; // of the planned columns, for the messages
    for (int c : tableColumns)
        captions << ColumnCaption(table, current->Fields()[size_t(c)].name, tr);
    QHash<QString, int> existing;
    // Walking backwards lets the earliest row overwrite later rows with the same key.
    for (int r = current->RecordCount() - 1; r >= 0; --r)
        existing.insert(tableKey(r), r); // the first wins
    QHash<QString, int> seenInFile;
    seenInFile.reserve(data.rows.size());
    p.additions.reserve(data.rows.size());

    for (int r = 0; r < data.rows.size(); ++r) {
        // Progress is asked at rows 0, 5000, 10000 and so on. A false answer ends the planning.
        if (progress && r % 5000 == 0 && !progress(r, int(data.rows.size())))
            return fail(T(tr, "Загрузка прервана."));
        const QStringList& fields = data.rows[r];
        QVariantList values;
        QStringList keyParts;
        values.reserve(fileColumns.size());
        keyParts.reserve(fileColumns.size());
        for (int k = 0; k < fileColumns.size(); ++k) {
            // CheckValue may rewrite a decimal comma, but keyParts below keeps the file's trimmed
            // text, and the key and the comparison use that text.
            QVariant value = CellValue(fields[fileColumns[k]]);
            const FieldDef& def = current->Fields()[size_t(tableColumns[k])];
            QString why;
            if (!CheckValue(value, def, data.lines[r], captions[k], &why, tr)) return fail(why);
            values << value;
            keyParts << fields[fileColumns[k]].trimmed();
        }
        // Example: a code cell " 12 " gives the key "12".
        QString key = codeInPlan >= 0 ? keyParts[codeInPlan] : keyParts.join(QChar(0x1f));
        if (codeInPlan >= 0) {
            if (key.isEmpty()) return fail(T(tr, "Строка %1: не указан код.").arg(data.lines[r]));
            // The message cites the line where the code was first seen.
            if (seenInFile.contains(key))
                return fail(T(tr, "Строка %1: код %2 уже встречался в строке %3.")
                                .arg(data.lines[r])
                                .arg(key)
                                .arg(seenInFile.value(key)));
        }
        // Only tables without codes reach here with a repeated key, because a repeated code has
        // already failed.
        const bool repeatedRow = codeInPlan < 0 && seenInFile.contains(key);
        seenInFile.insert(key, data.lines[r]);
        const auto found = existing.constFind(key);
        if (found == existing.constEnd()) {
            if (repeatedRow)
                ++p.unchanged; // the same row twice in a file without codes goes in once
            else
                p.additions << values;
            continue;
        }
        bool differs = false;
        for (int k = 0; k < tableColumns.size() && !differs; ++k) {
            const QString now = DisplayText(current->ValueAt(*found, tableColumns[k])).trimmed();
            // Both sides are compared as trimmed text. A NULL in the table and a blank in the file
            // count as equal.
            differs = now != keyParts[k] && !(NullText(now) && NullText(keyParts[k]));
        }
        if (!differs) {
            ++p.unchanged;
            continue;
        }
        NsiImportPlan::Change change;
        change.hid = hidColumn >= 0 ? current->ValueAt(*found, hidColumn).toLongLong() : 0;
        change.values = values;
        // The missing HID is detected only when some row actually needs a change.
        if (hidColumn < 0) return fail(T(tr, "В таблице %1 нет столбца HID.").arg(table));
        p.changes << change;
    }
    if (plan) *plan = std::move(p);
    return true;
}

namespace {

// Thrown out of the writing when the clerk stops a load; the transaction rolls back.
struct LoadCancelled {};

} // namespace

// The messages produced here are fixed Russian text; there is no translate parameter.
bool ApplyNsiImport(DBStreamer* db, const NsiImportPlan& plan, QString* error, const NsiProgress& progress) {
    if (!db || !db->Connected()) {
        if (error) *error = QStringLiteral("Нет соединения с БД.");
        return false;
    }
    QStringList names;
    for (const QString& c : plan.columns)
        names << DBStreamer::QuoteName(c);
    const QString table = DBStreamer::QuoteName(plan.table);
    try {
        // Workstations loading the same directory take turns (on every node of a cluster): the lease
        // is held until the rows are written, and what the plan found in the table is looked at again
        // under it.
        const HeldLease lease(db, QStringLiteral("csv.") + plan.table.toLower(), plan.lockWaitSeconds * 1000);
        if (!lease.Held()) {
            if (error)
                *error = QStringLiteral("Этот справочник сейчас загружает другое рабочее место. "
                                        "Повторите загрузку позже.");
            return false;
        }
        // Commit is the last step inside try. An exception thrown before it leaves the commit
        // unreached.
        DBTransaction tx(db);
        QList<QVariantList> additions;
        QList<NsiImportPlan::Change> changes = plan.changes;
        // Rechecking under the lease means rows another workstation added after the plan was made
        // are updated instead of inserted twice.
        RecheckAdditions(db, plan, &additions, &changes);
        constexpr int kBatch = 500; // rows per INSERT statement
        const int total = int(additions.size() + changes.size());
        int done = 0;
        // step adds the rows just written and asks progress. A false answer throws LoadCancelled.
        auto step = [&](int rows) {
            done += rows;
            if (progress && !progress(done, total)) throw LoadCancelled{};
        };
        // progress is asked once before any row is written, with the total known.
        if (progress && !progress(0, total)) throw LoadCancelled{};
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names.join(','));
        // Example: 1200 additions give three INSERT statements, of 500, 500 and 200 rows.
        for (int from = 0; from < additions.size(); from += kBatch) {
            const int to = std::min(int(additions.size()), from + kBatch);
            QString sql = insert;
            for (int r = from; r < to; ++r) {
                sql += r == from ? QLatin1String("(") : QLatin1String(",(");
                for (int c = 0; c < additions[r].size(); ++c) {
                    if (c > 0) sql += ',';
                    sql += db->Quote(additions[r][c]);
                }
                sql += ')';
            }
            db->Execute(sql);
            step(to - from);
        }
        for (const NsiImportPlan::Change& c : changes) {
            QStringList sets;
            for (int k = 0; k < names.size(); ++k)
                sets << names[k] + '=' + db->Quote(c.values[k]);
            // Every planned column is set, whether or not its value changed.
            db->Execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE HID=%3").arg(table, sets.join(',')).arg(c.hid));
            // done is already counted by ++done, so step(0) only reports. This happens at every
            // 500th change and at the last one.
            if (++done % kBatch == 0 || done == total) step(0);
        }
        tx.Commit();
    } catch (const LoadCancelled&) {
        if (error) *error = QStringLiteral("Загрузка прервана.");
        return false;
    } catch (const DBError& e) {
        if (error) *error = e.Message();
        return false;
    }
    return true;
}

// A failure to open and a failure to read both give the same message.
bool ReadNsiCsvBytes(const QString& path, QByteArray* bytes, QString* error, const NsiTranslate& tr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = T(tr, "Не удалось открыть файл %1.").arg(path);
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = T(tr, "Не удалось открыть файл %1.").arg(path);
        return false;
    }
    return true;
}

// Decodes with an encoding chosen by the caller instead of the guess, then parses and plans.
bool PlanNsiCsvBytes(const QByteArray& bytes, CsvEncoding encoding, DBStreamer* db, const QString& table,
                     NsiImportPlan* plan, QString* error, const NsiTranslate& tr,
                     const NsiProgress& progress) {
    CsvData data;
    if (!ParseCsv(DecodeCsv(bytes, encoding), &data, error, tr)) return false;
    return PlanNsiImport(db, table, data, plan, error, tr, progress);
}

// Uses the guessed encoding and reports no progress.
bool ReadNsiCsvFile(const QString& path, DBStreamer* db, const QString& table, NsiImportPlan* plan,
                    QString* error, const NsiTranslate& tr) {
    QByteArray bytes;
    if (!ReadNsiCsvBytes(path, &bytes, error, tr)) return false;
    return PlanNsiCsvBytes(bytes, GuessCsvEncoding(bytes), db, table, plan, error, tr);
}

// The header is always written, with "\r\n" line ends. Null rows give the header alone, and a
// column missing from rows gives empty cells.
QString NsiCsvText(DBAlias* rows, const QStringList& columns) {
    const QChar sep(';');
    QString out;
    QStringList header;
    for (const QString& c : columns)
        header << CsvField(c, sep);
    out += header.join(sep) + QStringLiteral("\r\n");
    if (!rows) return out;
    QList<int> indexes;
    for (const QString& c : columns)
        indexes << rows->FieldIndex(c);
    for (int r = 0; r < rows->RecordCount(); ++r) {
        QStringList line;
        for (int c : indexes)
            line << (c < 0 ? QString() : CsvField(DisplayText(rows->ValueAt(r, c)), sep));
        out += line.join(sep) + QStringLiteral("\r\n");
    }
    return out;
}

bool SaveNsiCsv(const QString& path, DBAlias* rows, const QStringList& columns, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // The UTF-8 byte-order mark.
    file.write("\xEF\xBB\xBF");
    file.write(NsiCsvText(rows, columns).toUtf8());
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm
