#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QWidget;

namespace qm {

// The one way the program waits for the clerk: warnings, information, Yes/No questions, choosing a file or a
// folder, and modal windows. It is a process-wide object, there before the first window is made,
// so a constructor may warn from its first line.
//
// Who translates: callers pass the Russian texts; the prompts translate text and caption through
// the active interface translation (a text of several lines that is not listed as a whole line
// by line). A text built from parts at run time is built by the caller from translated parts;
// its lookup then finds nothing and it is shown as it is.
//
// Tests put their own object in place once per test program (Replace) and answer from there.
class Prompts {
public:
    virtual ~Prompts() = default;

    static void Warn(QWidget* owner, const QString& text, const QString& caption);
    // A message with the information icon: something done as asked ("Параметры печати граф
    // сброшены!").
    static void Inform(QWidget* owner, const QString& text, const QString& caption);
    // Yes/No; true for Yes.
    static bool Ask(QWidget* owner, const QString& text, const QString& caption);
    // Yes/No/Cancel ("Да", "Нет", "Отмена"); Cancel also when the clerk closes the question.
    enum class Choice { Yes, No, Cancel };
    static Choice AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption);
    // The same three answers with the first two buttons named for what they do ("Перезаписать",
    // "Открыть заново"); the third is "Отмена".
    static Choice AskYesNoCancel(QWidget* owner, const QString& text, const QString& caption,
                                 const QString& yes, const QString& no);
    // A file to read or write; empty when the clerk cancels. `filter` as Qt's file dialogs take it.
    static QString OpenFile(QWidget* owner, const QString& caption, const QString& filter,
                            const QString& folder = QString());
    // Several files to read; empty when the clerk cancels.
    static QStringList OpenFiles(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& folder = QString());
    static QString SaveFile(QWidget* owner, const QString& caption, const QString& filter,
                            const QString& folder = QString());
    static QString ChooseFolder(QWidget* owner, const QString& caption, const QString& folder = QString());
    // Shows a modal window; its result (QDialog::Accepted or Rejected).
    static int Exec(QDialog& dialog);

    // The object in force, and putting another in its place (returns the one replaced); null
    // puts the platform's dialogs back.
    static Prompts& Current();
    static std::unique_ptr<Prompts> Replace(std::unique_ptr<Prompts> prompts);

protected:
    // What the object does, with texts already translated.
    virtual void ShowWarning(QWidget* owner, const QString& text, const QString& caption);
    virtual void ShowInformation(QWidget* owner, const QString& text, const QString& caption);
    virtual bool ShowQuestion(QWidget* owner, const QString& text, const QString& caption);
    virtual Choice ShowChoice(QWidget* owner, const QString& text, const QString& caption, const QString& yes,
                              const QString& no);
    virtual QString ShowOpenFile(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& folder);
    virtual QStringList ShowOpenFiles(QWidget* owner, const QString& caption, const QString& filter,
                                      const QString& folder);
    virtual QString ShowSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& folder);
    virtual QString ShowChooseFolder(QWidget* owner, const QString& caption, const QString& folder);
    virtual int ShowModal(QDialog& dialog);
};

} // namespace qm
