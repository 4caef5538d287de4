#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace qm {

// The places where the directory windows wait for the user: message boxes, questions, file
// choices and modal windows. By default they show the platform's dialogs; tests (and the tests of
// later callers) replace them to answer without a screen. Texts and captions arrive translated.
struct NsiHooks {
    std::function<void(QWidget* owner, const QString& text, const QString& caption)> warn;
    std::function<bool(QWidget* owner, const QString& text, const QString& caption)> ask; // Yes / No
    // A file to read or write; empty when the user cancels.
    std::function<QString(QWidget* owner, const QString& caption, const QString& filter)> openFile;
    std::function<QString(QWidget* owner, const QString& caption, const QString& filter)> saveFile;
    // Shows a modal window and returns its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog& dialog)> exec;

    // The hooks in force.
    static NsiHooks& Current();
    // Puts the platform's dialogs back.
    static void Restore();
};

} // namespace qm
