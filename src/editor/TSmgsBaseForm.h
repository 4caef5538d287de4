#pragma once

#include "NoteLoad.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace qm {

class DBStreamer;
class TMDLang;

// The choice of what a copy from a sample takes ("Выбор копируемых данных"): one tickable line per
// group of NSI_COPY_ITEMS (document "SMGS"), each naming NAKL columns and markers ("::LANGS",
// "::VAG" …). The groups of the saved choice start ticked.
class TSmgsBaseForm : public QDialog {
    Q_OBJECT
public:
    TSmgsBaseForm(QWidget* owner, const QString& savedChoice, DBStreamer* db);
    ~TSmgsBaseForm() override;

    void BitBtn3Click(); // Ок
    bool Confirmed() const { return confirmed_; }
    // After "Ок": the ticked groups' lists in tree order (its text is kept in the settings file as
    // "Копируемые поля"), the NAKL columns and the markers among them, each once.
    const CopyChoice& Choice() const { return choice_; }

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // Ок
    QPushButton* BitBtn2 = nullptr; // Отмена

private:
    TMDLang* lang_ = nullptr;
    bool confirmed_ = false;
    CopyChoice choice_;
};

// The copy command's choice of boxes: the dialog opens with the choice kept in the settings file
// ("Накладная"/"Копируемые поля"), goes through the prompts (tests answer it there) and, after "Ок",
// keeps the new choice there. False when it is left without "Ок".
bool ChooseCopyFields(QWidget* owner, DBStreamer* db, const QString& settingsPath, CopyChoice* choice);

} // namespace qm
