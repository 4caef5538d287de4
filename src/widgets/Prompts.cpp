#include "Prompts.h"

#include "TMDLang.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qm {

namespace {

std::unique_ptr<Prompts>& Slot() {
    static std::unique_ptr<Prompts> current = std::make_unique<Prompts>();
    return current;
}

} // namespace

Prompts& Prompts::Current() {
    return *Slot();
}

std::unique_ptr<Prompts> Prompts::Replace(std::unique_ptr<Prompts> prompts) {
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
    return Current().ShowYesNoCancel(owner, TranslateText(text), TranslateText(caption));
}

int Prompts::Choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& buttons) {
    QStringList translated;
    for (const QString& b : buttons)
        translated << TranslateText(b);
    return Current().ShowChoice(owner, TranslateText(text), TranslateText(caption), translated);
}

QString Prompts::OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                          const QString& folder) {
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

Prompts::Choice Prompts::ShowYesNoCancel(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.button(QMessageBox::Yes)->setText(TranslateText(QStringLiteral("Да")));
    box.button(QMessageBox::No)->setText(TranslateText(QStringLiteral("Нет")));
    box.button(QMessageBox::Cancel)->setText(TranslateText(QStringLiteral("Отмена")));
    box.setDefaultButton(QMessageBox::Yes);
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

int Prompts::ShowChoice(QWidget* owner, const QString& text, const QString& caption,
                        const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QList<QAbstractButton*> pressed;
    for (int i = 0; i < buttons.size(); ++i)
        pressed << box.addButton(buttons[i],
                                 i + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (!pressed.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(pressed.first()));
        box.setEscapeButton(pressed.last());
    }
    box.exec();
    const int index = int(pressed.indexOf(box.clickedButton()));
    return index < 0 ? int(buttons.size()) - 1 : index;
}

QString Prompts::ShowOpenFile(QWidget* owner, const QString& caption, const QString& filter,
                              const QString& folder) {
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
