#include "TSmgsBaseForm.h"

#include "AppPaths.h"
#include "DBStreamer.h"
#include "TMDLang.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

void SplitCopyChoice(const QString& choice, QString* columns, QString* markers) {
    QStringList c, m;
    for (const QString& raw : choice.split(',', Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        QStringList& list = item.startsWith(QLatin1String("::")) ? m : c;
        if (!list.contains(item)) list << item;
    }
    if (columns) *columns = c.join(',');
    if (markers) *markers = m.join(',');
}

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

    if (db) {
        DBAlias* items =
            db->LoadQuery(QStringLiteral("SELECT * FROM NSI_COPY_ITEMS WHERE (DOCNAME='SMGS') ORDER BY HID"),
                          QStringLiteral("copy_items"));
        if (items) {
            const QString saved = ',' + savedChoice + ',';
            for (items->First(); !items->Eof(); items->Next()) {
                const QString fields = items->FieldByName(QStringLiteral("GFIELDS"))->AsString();
                auto* node =
                    new QTreeWidgetItem(TreeView1, {items->FieldByName(QStringLiteral("GNAME"))->AsString()});
                node->setData(0, Qt::UserRole, fields);
                node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                const bool ticked =
                    !fields.isEmpty() && !savedChoice.isEmpty() && saved.contains(',' + fields + ',');
                node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
            }
            db->FreeAlias(items);
        }
    }
    if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    lang_ = new TMDLang(this);
    lang_->Apply();
}

TSmgsBaseForm::~TSmgsBaseForm() {
    if (lang_) lang_->Withdraw();
}

void TSmgsBaseForm::BitBtn3Click() {
    QStringList ticked;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView1->topLevelItem(i);
        if (node->checkState(0) == Qt::Checked) ticked << node->data(0, Qt::UserRole).toString();
    }
    choice_ = ticked.join(',');
    SplitCopyChoice(choice_, &columns_, &markers_);
    confirmed_ = true;
    accept();
}

} // namespace qm
