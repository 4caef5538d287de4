/*
 * Routes every prompt through one replaceable Prompts object. The static methods translate texts,
 * captions, button words and filters with TranslateText, then hand them to the virtual Show
 * methods of Current(); the base versions open the standard Qt message boxes and file dialogs.
 * Replace swaps the object held in a function-local unique_ptr, so a derived object can answer
 * without a screen. Folders and dialogs pass through untranslated.
 */
#include "Prompts.h"

#include "TMDLang.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qm {

namespace {

std::unique_ptr<Prompts>& Slot() {
    // Made on first use, so a prompt works before any window exists; Replace never leaves the slot
    // null.
    static std::unique_ptr<Prompts> current = std::make_unique<Prompts>();
    return current;
}

} // namespace

Prompts& Prompts::Current() {
    return *Slot();
}

std::unique_ptr<Prompts> Prompts::Replace(std::unique_ptr<Prompts> prompts) {
    // The old object is moved out first and handed back to the caller, who then owns it. A null
    // argument installs a fresh default object, so Current can always dereference the slot.
    std::unique_ptr<Prompts> old = std::move(Slot());
    Slot() = prompts ? std::move(prompts) : std::make_unique<Prompts>();
    return old;
}

void Prompts::Warn(QWidget* owner, const QString& text, const QString& caption) {
    Current().ShowWarning(owner, TranslateText(text), TranslateText(caption));
}

void Prompts::Inform(QWidget* owner, const QString& text, const QString& caption) {
    Current().ShowInformation(owner, TranslateText(text), TranslateText(caption));
}

bool Prompts::Ask(QWidget* owner, const QString& text, const QString& caption) {
    return Current().ShowQuestion(owner, TranslateText(text), TranslateText(caption));
}

Prompts::Choice Prompts::AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption) {
    // The default button words go through the five-argument overload, where they are translated
    // like any words a caller passes.
    return AskYesNoCancel(owner, text, caption, QStringLiteral("Да"), QStringLiteral("Нет"));
}

Prompts::Choice Prompts::AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption,
                                        const QString& yes, const QString& no) {
    return Current().ShowChoice(owner, TranslateText(text), TranslateText(caption), TranslateText(yes),
                                TranslateText(no));
}

QString Prompts::OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                          const QString& folder) {
    // The filter is translated too, because its descriptions are shown to the clerk; the folder is
    // a path and passes as it is.
    return Current().ShowOpenFile(owner, TranslateText(caption), TranslateText(filter), folder);
}

QStringList Prompts::OpenFiles(QWidget* owner, const QString& caption, const QString& filter,
                               const QString& folder) {
    return Current().ShowOpenFiles(owner, TranslateText(caption), TranslateText(filter), folder);
}

QString Prompts::SaveFile(QWidget* owner, const QString& caption, const QString& filter,
                          const QString& folder) {
    return Current().ShowSaveFile(owner, TranslateText(caption), TranslateText(filter), folder);
}

QString Prompts::ChooseFolder(QWidget* owner, const QString& caption, const QString& folder) {
    return Current().ShowChooseFolder(owner, TranslateText(caption), folder);
}

int Prompts::Exec(QDialog& dialog) {
    // Nothing is translated here; the dialog carries its own texts.
    return Current().ShowModal(dialog);
}

void Prompts::ShowWarning(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox::warning(owner, caption, text);
}

void Prompts::ShowInformation(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox::information(owner, caption, text);
}

bool Prompts::ShowQuestion(QWidget* owner, const QString& text, const QString& caption) {
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

Prompts::Choice Prompts::ShowChoice(QWidget* owner, const QString& text, const QString& caption,
                                    const QString& yes, const QString& no) {
    // A box of its own rather than the static helper, so the three buttons can be renamed before
    // it is shown.
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.button(QMessageBox::Yes)->setText(yes);
    box.button(QMessageBox::No)->setText(no);
    // The Cancel word is translated here, since only the yes and no words arrive already
    // translated.
    box.button(QMessageBox::Cancel)->setText(TranslateText(QStringLiteral("Отмена")));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape presses Cancel. The default branch below turns any result other than Yes or No into
    // Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    default:
        return Choice::Cancel;
    }
}

QString Prompts::ShowOpenFile(QWidget* owner, const QString& caption, const QString& filter,
                              const QString& folder) {
    // Qt takes the folder before the filter, the reverse of this class's parameter order.
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
}

QStringList Prompts::ShowOpenFiles(QWidget* owner, const QString& caption, const QString& filter,
                                   const QString& folder) {
    return QFileDialog::getOpenFileNames(owner, caption, folder, filter);
}

QString Prompts::ShowSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                              const QString& folder) {
    return QFileDialog::getSaveFileName(owner, caption, folder, filter);
}

QString Prompts::ShowChooseFolder(QWidget* owner, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(owner, caption, folder);
}

int Prompts::ShowModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace qm
