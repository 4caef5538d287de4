#pragma once

#include "Prompts.h"

#include <QStringList>
#include <functional>

namespace qm::test {

// The prompts of a test program: installed once in main(), they answer without a screen.
// Warnings and information messages are collected as "caption | text" (in `warnings` and `infos`),
// questions as their text and answered with `answer` (Yes/No/Cancel ones with `yesNoCancel`), file and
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
    Choice yesNoCancel = Choice::Cancel; // the answer to a Yes/No/Cancel question
    // Choices with several buttons: "caption | text", answered with the button of index `choice`
    // (0, the first way on, by default).
    QStringList choices;
    int choice = 0;
    QStringList choiceButtons; // the words of a choice's buttons, "first|second|…" per question
    QString fileToOpen, fileToSave, folderToChoose;
    QStringList savesProposed; // the file each save dialog proposed, in turn
    QStringList filesToOpen;
    int execs = 0;
    std::function<int(QDialog&)> onExec;

protected:
    void ShowWarning(QWidget* owner, const QString& text, const QString& caption) override;
    void ShowInformation(QWidget* owner, const QString& text, const QString& caption) override;
    bool ShowQuestion(QWidget* owner, const QString& text, const QString& caption) override;
    Choice ShowYesNoCancel(QWidget* owner, const QString& text, const QString& caption) override;
    int ShowChoice(QWidget* owner, const QString& text, const QString& caption,
                   const QStringList& buttons) override;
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
