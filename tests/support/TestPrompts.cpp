#include "TestPrompts.h"

#include <QDialog>
#include <memory>

namespace qm::test {

namespace {
TestPrompts* g_prompts = nullptr;
}

TestPrompts& TestPrompts::Install() {
    if (!g_prompts) {
        auto prompts = std::make_unique<TestPrompts>();
        g_prompts = prompts.get();
        Prompts::Replace(std::move(prompts));
    }
    return *g_prompts;
}

TestPrompts& TestPrompts::Get() {
    return Install();
}

void TestPrompts::Clear() {
    warnings.clear();
    infos.clear();
    questions.clear();
    answer = true;
    yesNoCancel = Choice::Cancel;
    choices.clear();
    choice = 0;
    choiceButtons.clear();
    savesProposed.clear();
    fileToOpen.clear();
    filesToOpen.clear();
    fileToSave.clear();
    folderToChoose.clear();
    execs = 0;
    onExec = nullptr;
}

void TestPrompts::ShowWarning(QWidget*, const QString& text, const QString& caption) {
    warnings << caption + QStringLiteral(" | ") + text;
}

void TestPrompts::ShowInformation(QWidget*, const QString& text, const QString& caption) {
    infos << caption + QStringLiteral(" | ") + text;
}

bool TestPrompts::ShowQuestion(QWidget*, const QString& text, const QString&) {
    questions << text;
    return answer;
}

Prompts::Choice TestPrompts::ShowYesNoCancel(QWidget*, const QString& text, const QString&) {
    questions << text;
    return yesNoCancel;
}

int TestPrompts::ShowChoice(QWidget*, const QString& text, const QString& caption,
                            const QStringList& buttons) {
    choices << caption + QStringLiteral(" | ") + text;
    choiceButtons << buttons.join(QLatin1Char('|'));
    return choice;
}

QString TestPrompts::ShowOpenFile(QWidget*, const QString&, const QString&, const QString&) {
    return fileToOpen;
}

QStringList TestPrompts::ShowOpenFiles(QWidget*, const QString&, const QString&, const QString&) {
    return filesToOpen;
}

QString TestPrompts::ShowSaveFile(QWidget*, const QString&, const QString&, const QString& folder) {
    savesProposed << folder;
    return fileToSave;
}

QString TestPrompts::ShowChooseFolder(QWidget*, const QString&, const QString&) {
    return folderToChoose;
}

int TestPrompts::ShowModal(QDialog& dialog) {
    ++execs;
    return onExec ? onExec(dialog) : int(QDialog::Rejected);
}

} // namespace qm::test
