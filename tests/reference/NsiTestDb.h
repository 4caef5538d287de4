#pragma once

#include "DBStreamer.h"
#include "NsiHooks.h"
#include "TestDatabase.h"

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

// A directory test: the database is there, the hooks answer without a screen (messages are
// collected, questions get `answer`, modal windows go to `onExec`), and every named dataset is
// closed afterwards.
class NsiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NsiDb() && NsiDb()->Connected()) << NsiDb()->ErrorDetail().toStdString();
        NsiHooks& h = NsiHooks::Current();
        h.warn = [this](QWidget*, const QString& text, const QString& caption) {
            messages << caption + " | " + text;
        };
        h.ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer;
        };
        h.openFile = [this](QWidget*, const QString&, const QString&) { return fileToOpen; };
        h.saveFile = [this](QWidget*, const QString&, const QString&) { return fileToSave; };
        h.exec = [this](QDialog& d) {
            ++execs;
            return onExec ? onExec(d) : int(QDialog::Rejected);
        };
    }
    void TearDown() override {
        NsiHooks::Restore();
        db()->CloseAll();
    }
    DBStreamer* db() { return NsiDb(); }
    qlonglong Count(const QString& sql) { return db()->ExecuteScalar(sql).toLongLong(); }
    QString Scalar(const QString& sql) { return db()->ExecuteScalar(sql).toString(); }

    QStringList messages;
    QStringList questions;
    bool answer = true;
    QString fileToOpen, fileToSave;
    int execs = 0;
    std::function<int(QDialog&)> onExec;
};

} // namespace qm::test
