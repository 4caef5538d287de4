#pragma once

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
    // After "Ок": the ticked groups' lists in tree order joined by "," (kept in the settings file
    // as "Копируемые поля"), the NAKL columns and the markers among them, each once.
    QString Choice() const { return choice_; }
    QString Columns() const { return columns_; }
    QString Markers() const { return markers_; }

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // Ок
    QPushButton* BitBtn2 = nullptr; // Отмена

private:
    TMDLang* lang_ = nullptr;
    bool confirmed_ = false;
    QString choice_, columns_, markers_;
};

// The columns and markers of a choice text: items beginning with "::" are markers, the others
// columns; each once, in their order.
void SplitCopyChoice(const QString& choice, QString* columns, QString* markers);

} // namespace qm
