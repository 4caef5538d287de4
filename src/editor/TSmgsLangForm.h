#pragma once

#include "LayerNames.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace qm {

class DBAlias;
class DBStreamer;
class DataSourceModel;
class TDBGrid;
class TMDLang;

// "Языковые слои документа": the layers of the note open in the editor, as a list of their codes
// (prefix + "langs", columns HID and LANGID; a new layer has HID 0). The clerk adds layers by typing
// a code or choosing a language from the directory, changes codes in place and removes layers; the
// main layer RUS can be neither removed nor renamed. "Ок" checks the codes and carries the list into
// the note's working datasets; nothing is written to the database here (saving the note does that).
class TSmgsLangForm : public QDialog {
    Q_OBJECT
public:
    // editable 0: the layers are only shown ("Закрыть", commands disabled).
    TSmgsLangForm(QWidget* owner, const QString& prefix, DBStreamer* db, int editable);
    ~TSmgsLangForm() override;

    bool Confirmed = false;
    DBAlias* Langs() const { return langs_; }
    bool Editable() const { return editable_ != 0; }

    void BitBtn3Click(); // "Создать"
    void BitBtn4Click(); // "Создать из справочника"
    void EditClick();    // "Изменить": the code of the current layer in place
    void BitBtn5Click(); // "Удалить"
    void BitBtn2Click(); // "Ок"
    void BitBtn1Click(); // "Отмена" / "Закрыть"
    // Before a code is edited in place: false (with the warning) for the main layer.
    bool AfterEditLang();

    TDBGrid* DBGrid1 = nullptr;
    QToolButton* BitBtn3 = nullptr;
    QToolButton* BitBtn4 = nullptr;
    QToolButton* BitBtn5 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FreeLangs();
    void FitColumn();
    void FocusCode(bool edit);
    void TellUnnamed(const std::vector<UnnamedBox>& unnamed);
    QString Tr(const QString& text) const;

    QString prefix_;
    QPointer<DBStreamer> db_;
    int editable_;
    DBAlias* langs_ = nullptr;
    DataSourceModel* source_ = nullptr;
    TMDLang* lang_ = nullptr;
};

} // namespace qm
