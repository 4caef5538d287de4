/*
 * Shows a modal dialog that lists copy groups as tickable lines and returns the groups the clerk
 * ticked. The constructor loads the groups from the database, stores each group's field list on
 * its line and ticks the groups found in the saved choice. On "Ок", BitBtn3Click collects the
 * field lists of the ticked lines in tree order, builds the choice and accepts. ChooseCopyFields
 * wraps the whole round trip: it reads the saved choice from the settings file, runs the dialog
 * through Prompts, and writes the new choice's text back only after a confirmed "Ок".
 */
#include "TSmgsBaseForm.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "DBStreamer.h"
#include "Prompts.h"
#include "TMDLang.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

TSmgsBaseForm::TSmgsBaseForm(QWidget* owner, const QString& savedChoice, DBStreamer* db) : QDialog(owner) {
    setObjectName(QStringLiteral("SmgsBaseForm"));
    setWindowTitle(QStringLiteral("Выбор копируемых данных"));
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BitBtn3 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn3, &QPushButton::clicked, this, &TSmgsBaseForm::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(TreeView1, 1);
    column->addLayout(buttons);
    resize(420, 420);

    QVector<CopyGroup> groups;
    // With no streamer, or when loading fails, the tree stays empty. Pressing "Ок" then builds a
    // choice from an empty list.
    if (db && LoadCopyGroups(db, &groups, nullptr)) {
        for (const CopyGroup& group : groups) {
            auto* node = new QTreeWidgetItem(TreeView1, {group.name});
            // The field list is stored on the line under Qt::UserRole, so BitBtn3Click can read it
            // back without loading the groups again.
            node->setData(0, Qt::UserRole, group.fields);
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            node->setCheckState(0, CopyGroupTicked(group.fields, savedChoice) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // When at least one group exists, the first line becomes current and keyboard navigation
    // starts there.
    if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    lang_ = new TMDLang(this);
    lang_->Apply();
}

// The destructor withdraws the translator that the constructor applied.
TSmgsBaseForm::~TSmgsBaseForm() {
    if (lang_) lang_->Withdraw();
}

// "Отмена" goes straight to reject, so confirmed_ stays false and choice_ keeps its default.
void TSmgsBaseForm::BitBtn3Click() {
    QStringList ticked;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView1->topLevelItem(i);
        if (node->checkState(0) == Qt::Checked) ticked << node->data(0, Qt::UserRole).toString();
    }
    choice_ = MakeCopyChoice(ticked);
    confirmed_ = true;
    accept();
}

bool ChooseCopyFields(QWidget* owner, DBStreamer* db, const QString& settingsPath, CopyChoice* choice) {
    // An empty QString is the default when nothing is saved yet, so every group then starts
    // unticked unless CopyGroupTicked decides otherwise.
    const QString saved = ReadSetting(ini::kNote, ini::kCopiedFields, QString(), settingsPath);
    TSmgsBaseForm form(owner, saved, db);
    Prompts::Exec(form);
    // A cancelled or closed dialog leaves both the settings file and *choice untouched.
    if (!form.Confirmed()) return false;
    // The new text is written even when the caller passes no choice pointer.
    WriteSetting(ini::kNote, ini::kCopiedFields, form.Choice().text, settingsPath);
    if (choice) *choice = form.Choice();
    return true;
}

} // namespace qm
