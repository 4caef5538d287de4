#include "ExchangeReader.h"

#include "CharMarks.h"
#include "NoteChars.h"
#include "NoteTables.h"
#include "ParseNumber.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <memory>

namespace qm {

namespace {

bool Named(QStringView name, const char* what) {
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Two fields of the text at 1-based positions as a number; -1 when they are not two digits.
int Field(const QString& text, int from, int length) {
    int v = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text[from - 1 + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// A whole number written in decimal digits with an optional sign.
bool WholeNumber(const QString& text, qlonglong* value) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 20) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) &&
            !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return false;
    }
    bool ok = false;
    *value = t.toLongLong(&ok, 10);
    return ok;
}

// The value of one element for a column, or the reason it cannot be taken.
bool Convert(const QString& text, const ColumnInfo& c, QVariant* out, QString* why) {
    switch (c.cls) {
    case ExchangeClass::Text:
        if ((c.maxChars > 0 && text.size() > c.maxChars) ||
            (c.maxBytes > 0 && text.toUtf8().size() > c.maxBytes)) {
            *why = QStringLiteral("текст длиннее допустимого (%1 знаков)").arg(c.maxChars);
            return false;
        }
        *out = text;
        return true;
    case ExchangeClass::Whole: {
        qlonglong v = 0;
        if (!WholeNumber(text, &v)) {
            *why = QStringLiteral("«%1» не целое число").arg(text.left(40));
            return false;
        }
        if (IsKeyColumn(c.name)) {
            // Keys of the exporting database become temporary keys here: 0 stays 0.
            if (v < 0 || (v == 0 && c.name == QLatin1String("HID"))) {
                *why = QStringLiteral("недопустимый ключ %1").arg(v);
                return false;
            }
            v = -v;
        }
        if (v < c.min || v > c.max) {
            *why = QStringLiteral("число %1 вне допустимого диапазона").arg(text.trimmed().left(40));
            return false;
        }
        *out = v;
        return true;
    }
    case ExchangeClass::Decimal: {
        double d = 0;
        const int whole = std::max(c.precision - c.scale, 0);
        if (!ParseNumber(text, &d) || !std::isfinite(d)) {
            *why = QStringLiteral("«%1» не число").arg(text.left(40));
            return false;
        }
        if (c.precision > 0 && std::fabs(d) >= std::pow(10.0, whole)) {
            *why = QStringLiteral("число %1 вне допустимого диапазона").arg(text.trimmed().left(40));
            return false;
        }
        *out = d;
        return true;
    }
    case ExchangeClass::DateTime: {
        // The fields are taken by position; the separators between them are not looked at.
        const bool dateOnly = text.size() == 10;
        if (text.size() < 19 && !dateOnly) {
            *why = QStringLiteral("«%1» не дата").arg(text.left(40));
            return false;
        }
        const QDate date(Field(text, 7, 4), Field(text, 4, 2), Field(text, 1, 2));
        const QTime time =
            dateOnly ? QTime(0, 0) : QTime(Field(text, 12, 2), Field(text, 15, 2), Field(text, 18, 2));
        if (!date.isValid() || !time.isValid() || date.year() < 1000) {
            *why = QStringLiteral("«%1» не дата").arg(text.left(40));
            return false;
        }
        if (c.dateOnly)
            *out = date;
        else
            *out = QDateTime(date, time, Qt::UTC);
        return true;
    }
    case ExchangeClass::Unknown:
        break;
    }
    return true; // not set
}

class FileReader {
public:
    FileReader(QIODevice* device, const QString& fileName, ImportSet* set, const ReaderLimits& limits)
        : device_(device), fileName_(fileName), set_(set), limits_(limits) {
        x_.setNamespaceProcessing(false);
        x_.setEntityExpansionLimit(1024);
    }

    void TellChunks(const std::function<bool(qint64)>& onChunk) { onChunk_ = onChunk; }

    bool Read(QString* error) {
        fileIndex_ = int(set_->files.size());
        set_->files << fileName_;
        int depth = 0;
        bool inDoc = false;
        int table = -1;
        while (!x_.atEnd()) {
            const QXmlStreamReader::TokenType token = Next();
            if (token == QXmlStreamReader::DTD) {
                if (!x_.entityDeclarations().isEmpty() || !x_.notationDeclarations().isEmpty())
                    return Fail(error,
                                QStringLiteral("файл объявляет свои сущности, такие файлы не принимаются"));
            } else if (token == QXmlStreamReader::EntityReference) {
                return Fail(error, QStringLiteral("ссылка на неизвестную сущность «%1»").arg(x_.name()));
            } else if (token == QXmlStreamReader::StartElement) {
                if (++depth > limits_.maxDepth)
                    return Fail(error, QStringLiteral("слишком глубокая вложенность"));
                if (depth == 1) {
                    inDoc = Named(x_.name(), "doc");
                } else if (depth == 2 && inDoc && Named(x_.name(), "table")) {
                    table = NoteTableIndex(Attribute("name"));
                } else if (depth == 3 && table >= 0 && Named(x_.name(), "data")) {
                    if (!ReadRow(size_t(table), error)) return false;
                    --depth; // the row's end element was read with it
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 2) table = -1;
                --depth;
            }
        }
        if (Stopped()) return Fail(error, ParseError());
        return true;
    }

private:
    bool Stopped() const { return tooLong_ || cancelled_ || x_.hasError(); }

    // The next token; the file is fed to the parser piece by piece, and a stretch of text without
    // markup longer than any value may be ends the reading before it is held in memory.
    QXmlStreamReader::TokenType Next() {
        while (true) {
            const QXmlStreamReader::TokenType token = x_.readNext();
            if (token != QXmlStreamReader::Invalid ||
                x_.error() != QXmlStreamReader::PrematureEndOfDocumentError || device_->atEnd() || tooLong_ ||
                cancelled_)
                return token;
            const QByteArray chunk = device_->read(1 << 16);
            if (chunk.isEmpty()) return token;
            if (onChunk_ && !onChunk_(device_->pos())) {
                cancelled_ = true;
                return token;
            }
            for (const char c : chunk) {
                run_ = c == '<' ? 0 : run_ + 1;
                // An escaped character takes at most six bytes ("&quot;").
                if (run_ > limits_.maxValueBytes * 6 + 1024) {
                    tooLong_ = true;
                    return token;
                }
            }
            x_.addData(marks_.Feed(chunk, device_->atEnd()));
        }
    }

    QString ParseError() const {
        if (cancelled_) return QStringLiteral("чтение прервано");
        if (tooLong_) return TooLong();
        if (!x_.hasError()) return QStringLiteral("файл оборван");
        return QStringLiteral("файл повреждён или не является файлом обмена: %1").arg(x_.errorString());
    }

    QString TooLong() const {
        return QStringLiteral("слишком длинное значение (больше %1 байт)").arg(limits_.maxValueBytes);
    }

    QString Attribute(const char* name) const {
        for (const QXmlStreamAttribute& a : x_.attributes())
            if (Named(a.name(), name)) return a.value().toString();
        return QString();
    }

    bool Fail(QString* error, const QString& why) const {
        if (error)
            *error = QStringLiteral("Файл «%1», строка %2: %3.").arg(fileName_).arg(x_.lineNumber()).arg(why);
        return false;
    }

    // The text of the current element (no child elements), bounded in length.
    bool ElementText(QString* text, QString* error) {
        text->clear();
        while (!x_.atEnd()) {
            const QXmlStreamReader::TokenType token = Next();
            if (token == QXmlStreamReader::Characters) {
                *text += x_.text();
                // A character takes at least one byte in UTF-8 and at most three for every UTF-16
                // unit: the bytes need counting only past a third of the limit.
                if (text->size() > limits_.maxValueBytes) return Fail(error, TooLong());
            } else if (token == QXmlStreamReader::EndElement) {
                if (text->size() > limits_.maxValueBytes / 3 &&
                    QStringView(*text).toUtf8().size() > limits_.maxValueBytes)
                    return Fail(error, TooLong());
                return true;
            } else if (token == QXmlStreamReader::StartElement) {
                return Fail(error, QStringLiteral("элемент «%1» внутри значения").arg(x_.name()));
            } else if (token == QXmlStreamReader::EntityReference) {
                return Fail(error, QStringLiteral("ссылка на неизвестную сущность «%1»").arg(x_.name()));
            }
        }
        return Fail(error, ParseError());
    }

    bool ReadRow(size_t t, QString* error) {
        ImportTable& table = set_->tables[t];
        const QString tableName = NoteTables()[t].table;
        std::vector<QVariant>& values = values_;
        values.assign(table.columns.size(), QVariant());
        std::vector<char> seen(table.columns.size(), 0);
        while (!x_.atEnd()) {
            const QXmlStreamReader::TokenType token = Next();
            if (token == QXmlStreamReader::EndElement) break;
            if (token == QXmlStreamReader::EntityReference)
                return Fail(error, QStringLiteral("ссылка на неизвестную сущность «%1»").arg(x_.name()));
            if (token != QXmlStreamReader::StartElement) continue;
            const int c = table.Column(x_.name().toString().toUpper());
            QString text;
            if (!ElementText(&text, error)) return false;
            if (c < 0) continue; // a column this database does not have
            QString dropped;
            text = WithoutMarks(text, &dropped);
            if (!dropped.isEmpty())
                set_->warnings << QStringLiteral("Файл «%1», таблица %2, поле %3: убраны знаки, недопустимые "
                                                 "в тексте документа: %4.")
                                      .arg(fileName_, tableName, table.columns[size_t(c)].name,
                                           CharCodes(dropped));
            if (seen[size_t(c)])
                return Fail(error, QStringLiteral("поле %1 таблицы %2 повторяется")
                                       .arg(table.columns[size_t(c)].name, tableName));
            seen[size_t(c)] = 1;
            if (text.isEmpty()) continue;
            QString why;
            if (!Convert(text, table.columns[size_t(c)], &values[size_t(c)], &why))
                return Fail(error, QStringLiteral("поле %1 таблицы %2: %3")
                                       .arg(table.columns[size_t(c)].name, tableName, why));
        }
        if (Stopped()) return Fail(error, ParseError());
        const int hid = table.Column(QStringLiteral("HID"));
        if (hid < 0 || !seen[size_t(hid)]) return true; // a row without a key is not taken
        if (IsNull(values[size_t(hid)]))
            return Fail(error, QStringLiteral("пустой ключ в таблице %1").arg(tableName));
        const qlonglong key = values[size_t(hid)].toLongLong();
        const int known = table.Find(fileIndex_, key);
        if (known >= 0) {
            // The same row twice in the file is taken once; a different row under the same key would
            // mix two notes.
            if (!table.Holds(size_t(known), values))
                return Fail(error,
                            QStringLiteral("запись таблицы %1 с ключом %2 повторяется с другими значениями")
                                .arg(tableName)
                                .arg(-key));
            return true;
        }
        if (++rowCount_ > limits_.maxRows)
            return Fail(
                error,
                QStringLiteral("слишком много записей (больше %1 во всех файлах)").arg(limits_.maxRows));
        if (!CountRow(t, table, values, key, error)) return false;
        table.byKey.insert({fileIndex_, key}, table.Add(values, fileIndex_));
        return true;
    }

    // Counts a new row against the limits of the file: notes in it, rows of each note. A row is
    // counted with its note through the layer its NAKL names (a layer row through its main row);
    // rows that name no note of the file are counted together (the import refuses them later).
    bool CountRow(size_t t, const ImportTable& table, const std::vector<QVariant>& values, qlonglong key,
                  QString* error) {
        const int link = table.Column(t == 0 ? QStringLiteral("PARENTID") : QStringLiteral("NAKL"));
        const qlonglong to =
            link >= 0 && !IsNull(values[size_t(link)]) ? values[size_t(link)].toLongLong() : 0;
        int note = -1;
        if (t == 0 && to == 0) {
            if (qsizetype(rowsOfNote_.size()) >= limits_.maxNotesPerFile)
                return Fail(error,
                            QStringLiteral("в файле больше %1 документов, столько в одном файле не бывает")
                                .arg(limits_.maxNotesPerFile));
            note = int(rowsOfNote_.size());
            rowsOfNote_.push_back(0);
        } else {
            note = noteOfLayer_.value(to, -1);
        }
        if (t == 0) noteOfLayer_.insert(key, note);
        qsizetype& rows = note >= 0 ? rowsOfNote_[size_t(note)] : rowsOfNoNote_;
        if (++rows > limits_.maxRowsPerNote)
            return Fail(error,
                        QStringLiteral("в документе больше %1 записей, столько в одном документе не бывает")
                            .arg(limits_.maxRowsPerNote));
        return true;
    }

    QIODevice* device_;
    QXmlStreamReader x_;
    CharMarks marks_;
    qsizetype run_ = 0; // bytes since the last "<"
    bool tooLong_ = false;
    QString fileName_;
    ImportSet* set_;
    ReaderLimits limits_;
    int fileIndex_ = 0;
    qsizetype rowCount_ = 0;
    std::function<bool(qint64)> onChunk_; // told the bytes read after each piece; false stops
    bool cancelled_ = false;
    std::vector<QVariant> values_;      // the row being read, a value per column
    QHash<qlonglong, int> noteOfLayer_; // a layer's key -> its note in this file (-1: none)
    std::vector<qsizetype> rowsOfNote_; // rows of each note of this file
    qsizetype rowsOfNoNote_ = 0;        // rows that name no note of this file
};

// How a value is packed: its column and its kind, then a whole number (a key, a date's day, a
// moment's milliseconds) in as few bytes as it needs, a real in 8 bytes, or a text's length and its
// UTF-8: a value takes about the room it takes in the file.
enum PackKind : char { kWhole = 'i', kReal = 'd', kDate = 'D', kDateTime = 'T', kText = 's' };

// Seven bits a byte, the high bit set on all but the last; negative numbers folded onto odd ones.
void PutWhole(QByteArray* out, qint64 v) {
    quint64 u = (quint64(v) << 1) ^ quint64(v >> 63);
    while (u >= 0x80) {
        out->append(char(u | 0x80));
        u >>= 7;
    }
    out->append(char(u));
}

qint64 TakeWhole(const char** p) {
    quint64 u = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = quint8(*(*p)++);
        u |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    return qint64(u >> 1) ^ -qint64(u & 1);
}

void PackValue(QByteArray* out, size_t column, const QVariant& v) {
    PutWhole(out, qint64(column));
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        out->append(kWhole);
        PutWhole(out, v.toLongLong());
        break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        out->append(kReal);
        out->append(reinterpret_cast<const char*>(&d), sizeof d);
        break;
    }
    case QMetaType::QDate:
        out->append(kDate);
        PutWhole(out, v.toDate().toJulianDay());
        break;
    case QMetaType::QDateTime:
        out->append(kDateTime);
        PutWhole(out, v.toDateTime().toMSecsSinceEpoch());
        break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        out->append(kText);
        PutWhole(out, text.size());
        out->append(text);
    }
    }
}

// Walks the packed values: visit(column, value) for each, in the order of the columns.
template <typename Visit> void Unpack(QByteArrayView packed, Visit visit) {
    const char* p = packed.constData();
    const char* end = p + packed.size();
    while (p < end) {
        const auto column = size_t(TakeWhole(&p));
        const char kind = *p++;
        switch (kind) {
        case kWhole:
            visit(column, QVariant(qlonglong(TakeWhole(&p))));
            break;
        case kReal: {
            double d = 0;
            std::memcpy(&d, p, sizeof d);
            p += sizeof d;
            visit(column, QVariant(d));
            break;
        }
        case kDate:
            visit(column, QVariant(QDate::fromJulianDay(TakeWhole(&p))));
            break;
        case kDateTime:
            visit(column, QVariant(QDateTime::fromMSecsSinceEpoch(TakeWhole(&p), Qt::UTC)));
            break;
        default: {
            const auto size = qsizetype(TakeWhole(&p));
            visit(column, QVariant(QString::fromUtf8(p, size)));
            p += size;
        }
        }
    }
}

QByteArray PackRow(const std::vector<QVariant>& values) {
    QByteArray packed;
    for (size_t c = 0; c < values.size(); ++c)
        if (!IsNull(values[c])) PackValue(&packed, c, values[c]);
    return packed;
}

} // namespace

int ImportTable::Add(const std::vector<QVariant>& values, int file) {
    rows.push_back({0, 0, 0, file});
    Store(rows.size() - 1, PackRow(values));
    return int(rows.size()) - 1;
}

void ImportTable::Store(size_t row, const QByteArray& packed) {
    constexpr qsizetype kBlock = 1 << 20;
    if (blocks_.empty() || blocks_.back().size() + packed.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlock, packed.size()));
    }
    QByteArray& block = blocks_.back();
    rows[row].block = quint32(blocks_.size() - 1);
    rows[row].at = quint32(block.size());
    rows[row].size = quint32(packed.size());
    block += packed;
}

QByteArrayView ImportTable::Packed(size_t row) const {
    const ImportRow& r = rows[row];
    return QByteArrayView(blocks_[r.block].constData() + r.at, qsizetype(r.size));
}

QVariant ImportTable::Value(size_t row, size_t column) const {
    QVariant found;
    Unpack(Packed(row), [&](size_t c, const QVariant& v) {
        if (c == column) found = v;
    });
    return found;
}

std::vector<QVariant> ImportTable::Values(size_t row) const {
    std::vector<QVariant> values(columns.size());
    Unpack(Packed(row), [&](size_t c, const QVariant& v) {
        if (c < values.size()) values[c] = v;
    });
    return values;
}

// The row's values are stored anew; the few rows that change (links set to 0) leave their old bytes
// behind.
void ImportTable::SetValue(size_t row, size_t column, const QVariant& v) {
    std::vector<QVariant> values = Values(row);
    if (column >= values.size()) return;
    values[column] = v;
    Store(row, PackRow(values));
}

bool ImportTable::SameValues(size_t a, size_t b) const {
    return Packed(a) == Packed(b);
}

bool ImportTable::Holds(size_t row, const std::vector<QVariant>& values) const {
    return Packed(row) == QByteArrayView(PackRow(values));
}

int ImportTable::Column(const QString& upperName) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == upperName) return int(i);
    return -1;
}

ImportSet MakeImportSet(const std::vector<std::vector<ColumnInfo>>& columns) {
    ImportSet set;
    set.tables.resize(columns.size());
    for (size_t t = 0; t < columns.size(); ++t)
        set.tables[t].columns = columns[t];
    return set;
}

bool ReadExchangeData(const QByteArray& data, const QString& fileName, ImportSet* set, QString* error,
                      const ReaderLimits& limits) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    FileReader reader(&buffer, fileName, set, limits);
    return reader.Read(error);
}

bool ReadExchangeFile(const QString& fileName, ImportSet* set, QString* error, const ReaderLimits& limits,
                      const std::function<bool(qint64)>& onChunk) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл «%1»: %2.").arg(fileName, file.errorString());
        return false;
    }
    FileReader reader(&file, fileName, set, limits);
    reader.TellChunks(onChunk);
    return reader.Read(error);
}

} // namespace qm
