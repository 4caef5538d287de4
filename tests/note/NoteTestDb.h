#pragma once

#include "ComposeBoxes.h"
#include "DBStreamer.h"
#include "TestDatabase.h"
#include "ViewDatasets.h"

#include <QHash>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <utility>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {

// The delivered database of this test program, made once in main().
inline DBStreamer* NoteDb() {
    return EmbeddedDb();
}

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// A note opened for editing: its working datasets under one prefix, loaded with the structure of the
// note tables and filled row by row by the test; every named dataset is closed afterwards.
class NoteTest : public ::testing::Test {
protected:
    const QString P = QStringLiteral("edit7_");

    void SetUp() override {
        ASSERT_TRUE(NoteDb() && NoteDb()->Connected()) << NoteDb()->ErrorDetail().toStdString();
        for (const char* table : {"NAKL", "NAKL_GRUZ", "NAKL_MAR", "NAKL_PRN_PARAM"}) {
            const QString name = QString::fromLatin1(table).toLower();
            const QString suffix =
                name == QLatin1String("nakl_prn_param") ? QStringLiteral("nakl_prn") : name;
            ASSERT_TRUE(
                db()->LoadQuery(QStringLiteral("SELECT * FROM %1 WHERE (HID=0)").arg(table), P + suffix))
                << db()->LastError().toStdString();
        }
        nakl = db()->FindAlias(P + "nakl");
    }
    void TearDown() override { db()->CloseAll(); }

    DBStreamer* db() { return NoteDb(); }
    DBAlias* alias(const QString& suffix) { return db()->FindAlias(P + suffix); }

    // One layer row of the note: the main row has PARENTID 0, a further layer the main row's key.
    void Layer(qlonglong hid, qlonglong parent, const QString& lang, Values values = {}) {
        Append(nakl, {{"HID", hid}, {"PARENTID", parent}, {"LANGID", lang}});
        nakl->Last();
        nakl->Edit();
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

    // The view row as the note command leaves it (the note's key alone), then as the editor builds it.
    DBAlias* MakeView() {
        DBAlias* view = nakl->CopyTo(P + "nakl_view", QStringLiteral("PARENTID=0"), QStringLiteral("HID"));
        EXPECT_TRUE(view);
        EXPECT_TRUE(BuildViewDatasets(db(), P));
        return view;
    }
    QString View(const QString& column) {
        DBAlias* view = alias("nakl_view");
        return view ? view->FieldByName(column)->AsString() : QString();
    }
    // Composes the boxes of the list with a fresh context.
    bool Compose(const QString& list = QString(), const ComposeDispatcher* dispatcher = nullptr) {
        ComposeContext context;
        context.streamer = db();
        context.prefix = P;
        context.dispatcher = dispatcher;
        QString error;
        const bool done = ComposeBoxes(context, list, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return done;
    }

    DBAlias* nakl = nullptr;
};

} // namespace qm::test
