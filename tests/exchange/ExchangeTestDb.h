/*
 * Gives the exchange tests a shared fixture over the embedded database. The suite setup fixes the
 * C locale and makes sure NAKL_DOC carries a floating column. Each test then gets its own fresh
 * folder and starts with every note table emptied, so the keys that Insert and SampleNote return
 * are the only rows present. The helpers insert rows, count them, read and write files under the
 * folder, and build one sample note with two layers. TearDown calls CloseAll on the streamer that
 * EmbeddedDb shares across all tests.
 */
#pragma once

#include "DBAlias.h"
#include "DBStreamer.h"
#include "NoteTables.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <utility>

// gtest finds PrintTo by argument-dependent lookup, so for QString it is declared in the global
// namespace, where QString lives; failed assertions then show the text as quoted UTF-8.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// The test program's database with the note tables; every test starts without notes.
class ExchangeTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The ALTER is guarded by an information_schema check, so
    // later runs on the same embedded database don't fail on a column that already exists.
    static void SetUpTestSuite() {
        // The C locale makes the decimal separator a point, which lets exported decimals be
        // compared with fixed strings; ValuesTravelInTheirClass switches to Russian briefly and
        // sets C back.
        QLocale::setDefault(QLocale::c());
        DBStreamer* d = EmbeddedDb();
        // A failure here ends the suite setup and reports the streamer's error detail.
        ASSERT_TRUE(d && d->Connected()) << d->ErrorDetail().toStdString();
        // A floating column among the columns the program carries without naming them.
        if (!d->ExecuteScalar(
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                 "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='NAKL_DOC' AND COLUMN_NAME='RATE'"))
                 .toLongLong())
            d->Execute(QStringLiteral(
                "ALTER TABLE NAKL_DOC ADD COLUMN RATE DOUBLE NULL, ADD COLUMN NOTE VARCHAR(50) NULL"));
    }
    void SetUp() override {
        // ++counter_ numbers the folders 1, 2, 3 and so on across the run, so one test's files
        // never meet another's; Path builds on this folder.
        folder = FreshFolder(QStringLiteral("exchange-%1").arg(++counter_));
        // Deleting from every note table, not only NAKL, leaves Count and AllRows at zero when
        // each test begins.
        for (const NoteTableInfo& t : NoteTables())
            db()->Execute(QStringLiteral("DELETE FROM %1").arg(t.table));
    }
    void TearDown() override { db()->CloseAll(); }

    static DBStreamer* db() { return EmbeddedDb(); }

    // Inserts a row and returns its key.
    qlonglong Insert(const char* table, Values values) {
        QStringList names, quoted;
        for (const auto& [column, value] : values) {
            names << DBStreamer::QuoteName(QLatin1String(column));
            quoted << db()->Quote(value);
        }
        db()->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(table), names.join(','), quoted.join(',')));
        // SampleNote feeds this key into the PARENTID and NAKL columns of later rows.
        return db()->LastInsertId();
    }
    qlonglong Count(const QString& tableAndWhere) {
        // The argument is pasted after FROM unquoted, so it may carry a condition, e.g. "NAKL_VAG
        // WHERE NAKL=5".
        return db()->ExecuteScalar("SELECT COUNT(*) FROM " + tableAndWhere).toLongLong();
    }
    qlonglong AllRows() {
        QStringList counts;
        for (const NoteTableInfo& t : NoteTables())
            counts << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(t.table);
        // Sums one scalar subquery per note table, e.g. SELECT (SELECT COUNT(*) FROM NAKL)+(SELECT
        // COUNT(*) FROM NAKL_MAR)..., so the total comes from a single statement.
        return db()->ExecuteScalar("SELECT " + counts.join('+')).toLongLong();
    }
    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QByteArray Read(const QString& path) {
        QFile f(path);
        // Uses EXPECT because the function returns a value, where ASSERT can't be used; if the
        // open fails, readAll gives empty bytes and the test goes on.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    void Write(const QString& path, const QByteArray& data) {
        QFile f(path);
        // ASSERT is allowed here because the function returns void; on failure it leaves this
        // helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // A note of two layers (RUS, ENG), one wagon each, a container on no wagon, a seal on the main
    // wagon and on the container, a cargo line with masses with fractions, print parameters and
    // two further documents with a floating value; returns the main row's key.
    qlonglong SampleNote(const QString& smgs = QStringLiteral("12345678")) {
        const qlonglong main =
            Insert("NAKL", {{"PARENTID", 0},
                            {"LANGID", "RUS"},
                            {"SMGS", smgs},
                            {"SMGSDAT", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)},
                            {"DATO", QDate(2026, 3, 1)},
                            {"SNAME", "ООО \"Альфа\" <Транс> & 'Ко'\nвторая строка"},
                            {"STATIONON", "Брест"},
                            {"MNET", "2.5"},
                            {"MBRT", "20000.125"},
                            {"PLACES", 12},
                            {"DSPDOC", "80"}});
        const qlonglong eng =
            Insert("NAKL", {{"PARENTID", main}, {"LANGID", "ENG"}, {"SNAME", "Alfa"}, {"MNET", "2.5"}});
        const qlonglong w1 = Insert("NAKL_VAG", {{"PARENTID", 0},
                                                 {"NAKL", main},
                                                 {"NWAG", "12345678"},
                                                 {"PRIORITY", 1},
                                                 {"GP", "68.5"},
                                                 {"VED_3", "0.8125"},
                                                 {"OWNERN", "РЖД"}});
        Insert("NAKL_VAG",
               {{"PARENTID", w1}, {"NAKL", eng}, {"NWAG", "12345678"}, {"PRIORITY", 1}, {"OWNERN", "RZD"}});
        // WAG 0 puts the container on no wagon; the seal below ties it and the main wagon together
        // through WAG and KONT.
        const qlonglong k1 =
            Insert("NAKL_KONT",
                   {{"PARENTID", 0}, {"NAKL", main}, {"PRIN", "ABCU"}, {"NKON", "1234567"}, {"WAG", 0}});
        Insert("NAKL_KONT",
               {{"PARENTID", k1}, {"NAKL", eng}, {"PRIN", "ABCU"}, {"NKON", "1234567"}, {"WAG", 0}});
        Insert("NAKL_PLOMB", {{"PARENTID", 0},
                              {"NAKL", main},
                              {"WAG", w1},
                              {"KONT", k1},
                              {"KOL", 2},
                              {"ADDDATE", QDate(2026, 2, 28)}});
        Insert(
            "NAKL_GRUZ",
            {{"PARENTID", 0}, {"NAKL", main}, {"GNGC", "01012100"}, {"GNGN", "Лошади"}, {"MNET", "1000.5"}});
        Insert("NAKL_PRN_PARAM",
               {{"PARENTID", 0}, {"NAKL", main}, {"NAME", "G4_2"}, {"FSIZE", 9}, {"LEFT", "0.25"}});
        // RATE 2.5 and 3.5 are halfway cases, which export as 2 and 4 under rounding half to even.
        Insert("NAKL_DOC", {{"PARENTID", 0}, {"NAKL", main}, {"RATE", 2.5}, {"NOTE", "a"}});
        Insert("NAKL_DOC", {{"PARENTID", 0}, {"NAKL", main}, {"RATE", 3.5}, {"NOTE", "b"}});
        return main;
    }

    QString folder;

private:
    // One counter shared by every fixture derived from ExchangeTest, so folder names stay unique
    // across suites within the run.
    static inline int counter_ = 0;
};

} // namespace qm::test
