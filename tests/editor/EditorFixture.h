#pragma once

#include "DBStreamer.h"
#include "NoteTables.h"
#include "TestDatabase.h"
#include "TestPrompts.h"

#include <QDateTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// The working datasets of a note as the note commands register them: the structure of every note
// table under one prefix, the layer rows the test gives, and the view dataset with the note's key.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db() && db()->Connected()) << db()->ErrorDetail().toStdString();
        TestPrompts::Get().Clear();
        for (const char* t : {"NAKL", "NAKL_PRN_PARAM", "NSI_PRN_PARAM"})
            db()->Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    void TearDown() override {
        for (const QString& name : db()->AliasNames())
            db()->CloseAlias(name);
    }

    static DBStreamer* db() { return EmbeddedDb(); }
    DBAlias* alias(const QString& suffix) { return db()->FindAlias(P + suffix); }

    // Every working dataset empty, with the structure of its table.
    void Register(const QString& prefix) {
        P = prefix;
        for (const NoteTableInfo& t : NoteTables()) {
            ASSERT_TRUE(
                db()->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(t.table), P + t.suffix))
                << db()->LastError().toStdString();
        }
    }
    void Layer(qlonglong hid, qlonglong parent, const QString& lang, Values values = {}) {
        DBAlias* nakl = alias("nakl");
        nakl->Append();
        nakl->SetValue(QStringLiteral("HID"), hid);
        nakl->SetValue(QStringLiteral("PARENTID"), parent);
        nakl->SetValue(QStringLiteral("LANGID"), lang);
        for (const auto& [column, value] : values)
            nakl->SetValue(QLatin1String(column), value);
        nakl->Post();
    }
    static void Append(DBAlias* alias, Values values) {
        alias->Append();
        for (const auto& [column, value] : values)
            alias->SetValue(QLatin1String(column), value);
        alias->Post();
    }
    // The view dataset with the note's key; the first row of "nakl" is the current one.
    void View(qlonglong hid) {
        DBAlias* view =
            db()->LoadQuery(QStringLiteral("SELECT HID FROM NAKL WHERE (HID=0)"), P + "nakl_view");
        ASSERT_TRUE(view);
        Append(view, {{"HID", hid}});
        alias("nakl")->First();
    }
    // A new note: one row with the temporary key -1.
    void NewNote(const QString& prefix = QStringLiteral("new-1_")) {
        Register(prefix);
        Layer(-1, 0, QStringLiteral("RUS"),
              {{"DSPDOC", 80},
               {"DSPDOCN", QStringLiteral("СМГС")},
               {"SUNPN", QStringLiteral("ИНН")},
               {"RUNPN", QStringLiteral("ИНН")},
               {"SMGSDAT", QDateTime::currentDateTime()}});
        View(-1);
    }
    // A saved note (key 100) with the layers given, the first being the main one.
    void SavedNote(const QString& prefix, const QStringList& langs, Values mainValues = {}) {
        Register(prefix);
        for (int i = 0; i < langs.size(); ++i)
            Layer(100 + i, i == 0 ? 0 : 100, langs[i], i == 0 ? mainValues : Values{});
        View(100);
    }
    qlonglong Count(const QString& sql) { return db()->ExecuteScalar(sql).toLongLong(); }

    QString P;
};

} // namespace qm::test
