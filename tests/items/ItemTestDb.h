#pragma once

#include "DBAlias.h"
#include "DBControls.h"
#include "DBStreamer.h"
#include "TItemDialog.h"
#include "TestDatabase.h"
#include "TestPrompts.h"
#include "Upgrade.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {

// The layer rows of a note in memory: layer i has the note row key -(10 + i).
inline qlonglong LayerKey(int layer) {
    return -(10 + layer);
}

// An item dialog test on the delivered database: prompts answer without a screen, every named
// dataset is closed afterwards.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db() && db()->Connected()) << db()->ErrorDetail().toStdString();
        // The program brings its database up to date at start; the dialogs expect that structure.
        static const bool upgraded = (UpgradeDatabase(db()), true);
        Q_UNUSED(upgraded);
        TestPrompts::Get().Clear();
    }
    void TearDown() override {
        TestPrompts::Get().Clear();
        db()->CloseAll();
    }
    static DBStreamer* db() { return EmbeddedDb(); }

    // An item dataset as the list commands hand it over: every column of `table` plus LANGID, one
    // row per layer; `key` 0 makes a new item (every HID 0), otherwise the main row has `key`
    // and the further rows key - 1, key - 2 … with PARENTID `key`. The row of `shown` is current.
    DBAlias* Item(const QString& table, const QStringList& layers, const QString& shown, qlonglong key = 0,
                  const QString& name = "_item", int type = 0) {
        DBAlias* structure = db()->FindAlias("s_" + table)
                                 ? db()->FindAlias("s_" + table)
                                 : db()->OpenQuery("SELECT * FROM " + table + " WHERE (HID=0)", "s_" + table);
        EXPECT_TRUE(structure) << db()->LastError().toStdString();
        if (!structure) return nullptr;
        DBAlias* item = structure->CopyTo(name, "HID=0", QString());
        item->AddField("LANGID", FieldType::String, 0, 10);
        for (int i = 0; i < layers.size(); ++i) {
            item->Append();
            item->SetValue("HID", key == 0 ? 0 : key - i);
            item->SetValue("PARENTID", key == 0 || i == 0 ? 0 : key);
            item->SetValue("NAKL", LayerKey(i));
            item->SetValue("LANGID", layers[i]);
            if (type) item->SetValue("TYPE", type);
            item->Post();
        }
        item->Locate("LANGID", shown);
        return item;
    }
    // A column of a layer's row ("<null>" for null, "<no layer>" without the row), whatever the
    // dataset's filter and cursor.
    static QString At(DBAlias* data, const QString& layer, const QString& column) {
        const QString filter = data->Filter();
        const int row = data->CurrentRow();
        data->SetFilter(QString());
        QString out = "<no layer>";
        for (int r = 0; r < data->RecordCount(); ++r)
            if (data->ValueAt(r, data->FieldIndex("LANGID")).toString() == layer) {
                const QVariant v = data->ValueAt(r, data->FieldIndex(column));
                out = v.isNull() || !v.isValid() ? QString("<null>") : DisplayText(v);
                break;
            }
        data->SetFilter(filter);
        data->MoveTo(row);
        return out;
    }
    // Writes a value into a column of a layer's row.
    static void Put(DBAlias* data, const QString& layer, const QString& column, const QVariant& value) {
        const QString filter = data->Filter();
        const int row = data->CurrentRow();
        data->SetFilter(QString());
        if (data->Locate("LANGID", layer)) data->SetValue(column, value);
        data->SetFilter(filter);
        data->MoveTo(row);
    }
    // Types into a control as the clerk does, then leaves it.
    static void Type(TItemDialog& dialog, const QString& control, const QString& text) {
        QWidget* w = dialog.findChild<QWidget*>(control);
        ASSERT_TRUE(w) << control.toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
            if (text.isEmpty()) {
                QTest::keyClick(e, Qt::Key_Delete);
            } else if (text.toLatin1() == text.toUtf8()) {
                QTest::keyClicks(e, text);
            } else { // key clicks take Latin-1 only: insert as an input method does
                e->insert(text);
                emit e->textEdited(e->text());
            }
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->selectAll();
            if (text.isEmpty())
                QTest::keyClick(m, Qt::Key_Delete);
            else
                QTest::keyClicks(m, text);
        }
        dialog.Leave(w);
    }
    static QString Text(TItemDialog& dialog, const QString& control) {
        QWidget* w = dialog.findChild<QWidget*>(control);
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
        return "<no control>";
    }

    QStringList& messages = TestPrompts::Get().warnings;
    std::function<int(QDialog&)>& onExec = TestPrompts::Get().onExec;
};

} // namespace qm::test
