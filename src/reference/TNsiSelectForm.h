#pragma once

#include "NsiFill.h"
#include "TNsiGridForm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QPushButton;

namespace qm {

// The selection dialog ("Выбор из справочника"): offers the rows of a directory, the user confirms
// one, and the caller has values of that row written into its item dataset, which holds every
// language layer of one item (each row with its LANGID). Codes go into every layer; names go into
// each layer from the directory column of that layer's language, for the languages whose boxes
// stay ticked.
class TNsiSelectForm : public TNsiGridForm {
    Q_OBJECT
public:
    // The offered rows are opened at once under `dataSetName` followed by `table`; `title` arrives
    // translated.
    TNsiSelectForm(QWidget* owner, const QString& query, const QString& table, const QString& title,
                   const QString& dataSetName, DBStreamer* db);
    ~TNsiSelectForm() override;

    // Plain columns (fields with the captions at the same positions), then for each code of the
    // language list and each language base name the column base "_" code where the rows have it,
    // titled with the language caption and the code; the first column of a code adds its
    // language box. Lists are ";"-separated; captions arrive translated.
    void SetColumns(const QString& captions, const QString& fields, const QString& languages,
                    const QString& languageBases = QString(), const QString& languageCaptions = QString());

    // Whether the user confirmed a row; the current row of Rows() is the chosen one.
    bool Chosen() const { return chosen_; }
    // Confirms the current row and closes ("Ок", Enter, double click); nothing without a row.
    void Confirm();

    // The fill operations on the caller's item dataset (given itself or by its registered name),
    // with the chosen row and the ticked language boxes (NsiFill.h has the rules).
    // Language-neutral values into every row of the item.
    void FillCommon(DBAlias* item, const QString& targets, const QString& sources);
    // Each ticked language's column of the chosen row into the rows of that layer.
    void FillLayers(DBAlias* item, const QString& targets, const QString& bases);
    // Each ticked language's column of the row of `linkedTable` whose `linkedKey` equals the chosen
    // row's `rowKey`, into the rows of that layer; null when there is no such row.
    void FillLayersFromLinked(DBAlias* item, const QString& targets, const QString& bases,
                              const QString& linkedTable, const QString& linkedKey, const QString& rowKey);
    void FillCommon(const QString& item, const QString& targets, const QString& sources);
    void FillLayers(const QString& item, const QString& targets, const QString& bases);
    void FillLayersFromLinked(const QString& item, const QString& targets, const QString& bases,
                              const QString& linkedTable, const QString& linkedKey, const QString& rowKey);

    // The confirmed row and the ticked boxes, for the fill operations of NsiFill.h.
    NsiFillChoice Choice() const;

    QString DataSetName() const { return dataSetName_; }
    // The language boxes in order, and their codes.
    const QList<QCheckBox*>& LanguageBoxes() const { return boxes_; }
    QStringList LanguageCodes() const;
    QStringList TickedCodes() const;

    QCheckBox* CheckBox1 = nullptr; // "Очистить все слои и заполнить выбранные"
    QPushButton* BitBtn2 = nullptr; // "Ок"
    QPushButton* BitBtn1 = nullptr; // "Отмена"

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SearchLineEnter() override { Confirm(); }
    void SearchLineCtrlEnter() override { BitBtn3Click(); }

private:
    void AddLanguageBox(const QString& code);
    DBAlias* Item(const QString& name) const;

    QString dataSetName_;
    bool chosen_ = false;
    QWidget* boxArea_ = nullptr;
    QList<QCheckBox*> boxes_;
};

// What a caller offers in the selection dialog. Title and captions arrive translated.
struct NsiChoice {
    QString query;
    QString table;
    QString title;
    QString captions;         // ";"-list
    QString fields;           // ";"-list
    QString languages;        // the caller's language list ("RUS;ENG")
    QString languageBases;    // usually "NAME"
    QString languageCaptions; // usually the translated "Наименование"
};

// Shows the selection dialog for the item dataset registered as `dataSetName` and, when the user
// confirms a row, hands the dialog to `fill` (which calls the fill operations) and returns true.
// The dialog goes through Prompts::Exec, so tests answer it there.
bool ChooseFromNsi(QWidget* owner, DBStreamer* db, const QString& dataSetName, const NsiChoice& choice,
                   const std::function<void(TNsiSelectForm&)>& fill);

// The station choice: stations with the Russian names of their administration and road, the
// columns "Администрация", "Дорога", "Код" and the language names.
NsiChoice StationChoice(const QString& languages);
// Fills a border-station item from the chosen station: ADMC, RAILC, STATIONC into every layer,
// STATIONN from the station's names, ADMN and RAILN from the names of its administration and road.
void FillStation(TNsiSelectForm& form, DBAlias* item);

} // namespace qm
