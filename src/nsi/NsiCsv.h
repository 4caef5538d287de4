#pragma once

#include "CsvEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qm {

class DBAlias;
class DBStreamer;

// Official lists (stations, cargo codes) arrive as CSV files: a header row naming the table's
// columns, then one row per directory row; comma or semicolon; UTF-8 or Windows-1251.

// Texts of the messages pass through this (the interface translation); none: unchanged.
using NsiTranslate = std::function<QString(const QString&)>;

struct CsvData {
    QStringList notes; // the lines before the header that begin with "#" (sources, licence), without it
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // the line number (from 1) where each row begins
    QChar separator;
};

// Splits a CSV text. The separator is the one of ";" and "," that the header line holds more of
// outside quotes (";" on a tie). Fields may be quoted, with "" for a quote inside, and may then
// span lines. Empty lines are skipped. Lines before the header that begin with "#" are the file's
// notes: kept, not loaded. A row with another number of fields than the header, or a
// quote left open, is an error naming its line; nothing is returned then.
bool ParseCsv(const QString& text, CsvData* out, QString* error, const NsiTranslate& tr = {});

// How far a long step of a load is (rows done of all); returning false stops it.
using NsiProgress = std::function<bool(int done, int total)>;

// What loading a file into a directory table will do.
struct NsiImportPlan {
    QString table;
    QStringList columns; // the table's columns the file fills, as the table spells them
    QList<QVariantList> additions;
    struct Change {
        qlonglong hid = 0;
        QVariantList values;
    };
    QList<Change> changes;
    int unchanged = 0;
    QString matchColumn; // "CODE", or empty when rows are matched on every column of the file
    QStringList notes;   // the file's notes, shown to the clerk before the load
    // How long the write waits for another workstation's load of the same directory to end.
    int lockWaitSeconds = 10;
};

// Compares the file with the table. A row is matched by CODE where the table has that column
// (then the file must have it too, and a code may appear once in the file); otherwise by all the
// columns the file gives. A matched row whose values differ is a change, an unmatched row an
// addition. An empty field is null; HID in the header is ignored (the database gives keys). A
// column the table does not have is an error naming line 1; a text longer than its column, or a
// column of numbers holding something else, is an error naming the file's line and the column's
// caption, so nothing reaches the database that it would refuse part way.
// `progress`, when given, hears how many of the file's rows are compared and may stop the plan.
bool PlanNsiImport(DBStreamer* db, const QString& table, const CsvData& data, NsiImportPlan* plan,
                   QString* error, const NsiTranslate& tr = {}, const NsiProgress& progress = {});

// Writes the plan in one transaction: all of it or, on any failure, nothing. Loads of the same
// directory take turns under a server lock, and the additions are checked again under it: a code
// another workstation stored since the plan was made is changed, not stored a second time.
// `progress`, when given, hears how many of the plan's rows are written (after each batch) and
// may return false to stop: the transaction is then rolled back and the error says so.
bool ApplyNsiImport(DBStreamer* db, const NsiImportPlan& plan, QString* error,
                    const NsiProgress& progress = {});

// Reads the bytes of a list file; a file that cannot be read gives false and the reason.
bool ReadNsiCsvBytes(const QString& path, QByteArray* bytes, QString* error, const NsiTranslate& tr = {});

// Plans the load of a file's bytes read in the given encoding.
bool PlanNsiCsvBytes(const QByteArray& bytes, CsvEncoding encoding, DBStreamer* db, const QString& table,
                     NsiImportPlan* plan, QString* error, const NsiTranslate& tr = {},
                     const NsiProgress& progress = {});

// Reads a file's bytes in the encoding they most likely have (see GuessCsvEncoding) and plans the
// load.
bool ReadNsiCsvFile(const QString& path, DBStreamer* db, const QString& table, NsiImportPlan* plan,
                    QString* error, const NsiTranslate& tr = {});

// The shown rows of a dataset (its filter and order) as CSV: a header of the column names, ";" as
// separator, fields quoted where needed.
QString NsiCsvText(DBAlias* rows, const QStringList& columns);
// The same written to a file as UTF-8 with a byte-order mark (as spreadsheets expect it).
bool SaveNsiCsv(const QString& path, DBAlias* rows, const QStringList& columns, QString* error);

} // namespace qm
