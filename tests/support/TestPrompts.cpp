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
    choice = Choice::Cancel;
    choiceButtons.clear();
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

Prompts::Choice TestPrompts::ShowChoice(QWidget*, const QString& text, const QString&, const QString& yes,
                                        const QString& no) {
    questions << text;
    choiceButtons = QStringList{yes, no};
    return choice;
}

QString TestPrompts::ShowOpenFile(QWidget*, const QString&, const QString&, const QString&) {
    return fileToOpen;
}

QStringList TestPrompts::ShowOpenFiles(QWidget*, const QString&, const QString&, const QString&) {
    return filesToOpen;
}

QString TestPrompts::ShowSaveFile(QWidget*, const QString&, const QString&, const QString&) {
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
