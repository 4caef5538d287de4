#pragma once

#include "DBStreamer.h"
#include "TestDatabase.h"
#include "TestPrompts.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qm::test {

// The delivered database of this test program.
inline DBStreamer* NsiDb() {
    return EmbeddedDb();
}

// A directory test: the database is there, the prompts answer without a screen (messages are
// collected, questions get `answer`, modal windows go to `onExec`), and every named dataset is
// closed afterwards.
class NsiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NsiDb() && NsiDb()->Connected()) << NsiDb()->ErrorDetail().toStdString();
        TestPrompts::Get().Clear();
    }
    void TearDown() override {
        TestPrompts::Get().Clear();
        db()->CloseAll();
    }
    DBStreamer* db() { return NsiDb(); }
    qlonglong Count(const QString& sql) { return db()->ExecuteScalar(sql).toLongLong(); }
    QString Scalar(const QString& sql) { return db()->ExecuteScalar(sql).toString(); }

    // What the prompts of this test program collected, and how they answer.
    QStringList& messages = TestPrompts::Get().warnings;
    QStringList& questions = TestPrompts::Get().questions;
    bool& answer = TestPrompts::Get().answer;
    QString& fileToOpen = TestPrompts::Get().fileToOpen;
    QString& fileToSave = TestPrompts::Get().fileToSave;
    int& execs = TestPrompts::Get().execs;
    std::function<int(QDialog&)>& onExec = TestPrompts::Get().onExec;
};

} // namespace qm::test
