#pragma once

#include "Prompts.h"

#include <QStringList>
#include <functional>

namespace qm::test {

// The prompts of a test program: installed once in main(), they answer without a screen.
// Warnings and information messages are collected as "caption | text" (in `warnings` and `infos`),
// questions as their text and answered with `answer` (Yes/No/Cancel ones with `choice`, their first
// two buttons' texts kept in `choiceButtons`), file and
// folder choices (filesToOpen for several) return what the test set, and modal windows go to
// `onExec` (rejected without one).
class TestPrompts : public Prompts {
public:
    static TestPrompts& Install();
    static TestPrompts& Get();
    // Forgets what was said and puts the answers back to their defaults.
    void Clear();

    QStringList warnings;
    QStringList infos;
    QStringList questions;
    bool answer = true;
    Choice choice = Choice::Cancel; // the answer to a Yes/No/Cancel question
    QStringList choiceButtons;      // the texts of the first two buttons of the last such question
    QString fileToOpen, fileToSave, folderToChoose;
    QStringList filesToOpen;
    int execs = 0;
    std::function<int(QDialog&)> onExec;

protected:
    void ShowWarning(QWidget* owner, const QString& text, const QString& caption) override;
    void ShowInformation(QWidget* owner, const QString& text, const QString& caption) override;
    bool ShowQuestion(QWidget* owner, const QString& text, const QString& caption) override;
    Choice ShowChoice(QWidget* owner, const QString& text, const QString& caption, const QString& yes,
                      const QString& no) override;
    QString ShowOpenFile(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& folder) override;
    QStringList ShowOpenFiles(QWidget* owner, const QString& caption, const QString& filter,
                              const QString& folder) override;
    QString ShowSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& folder) override;
    QString ShowChooseFolder(QWidget* owner, const QString& caption, const QString& folder) override;
    int ShowModal(QDialog& dialog) override;
};

} // namespace qm::test
