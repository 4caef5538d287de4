#include "TSmgsPrintForm.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "DBAlias.h"
#include "DBError.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "NumberField.h"
#include "ParseNumber.h"
#include "PrintItems.h"
#include "Prompts.h"
#include "TMDLang.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace qm {

namespace {

constexpr int kFieldsRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

bool occursIn(const QString& fields, const QString& list) {
    return !fields.isEmpty() && (QLatin1Char(',') + list + QLatin1Char(','))
                                    .contains(QLatin1Char(',') + fields + QLatin1Char(','));
}

// The tree of print items: it tells the window of a press (or the second press of a double click)
// once it has handled it itself, so that the window knows whether the press opened or closed a
// node; Space marks the current item as a press on its picture would.
class PrintTreeView : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(Qt::MouseButton, const QPoint&)> pressed;
    std::function<void()> before;
    std::function<void(QTreeWidgetItem*)> space;

    // Where the picture of an item is drawn.
    QRect ImageRect(QTreeWidgetItem* item) const {
        const QModelIndex index = indexFromItem(item);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
        option.icon = item->icon(0);
        option.text = item->text(0);
        option.features |= QStyleOptionViewItem::HasDisplay;
        return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (before) before();
        QTreeWidget::mousePressEvent(e);
        if (pressed) pressed(e->button(), e->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (before) before();
        QTreeWidget::mouseDoubleClickEvent(e);
        if (pressed) pressed(e->button(), e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space && currentItem() && space) {
            space(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }
};

// The two pictures of the tree: an empty box (not printed) and a ticked one (printed).
QIcon markImage(QWidget* widget, bool on) {
    const int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, size, size);
    option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

void walk(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& visit) {
    const std::function<void(QTreeWidgetItem*)> down = [&](QTreeWidgetItem* item) {
        visit(item);
        for (int i = 0; i < item->childCount(); ++i)
            down(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        down(tree->topLevelItem(i));
}

} // namespace

TSmgsPrintForm::TSmgsPrintForm(QWidget* owner, const QString& copyMarks, const QString& excludedPages,
                               const QString& docName, const QStringList& datasets,
                               const QString& aliasPrefix, DBStreamer* db)
    : QDialog(owner), copyMarks_(copyMarks), excludedPages_(excludedPages), docName_(docName),
      datasets_(datasets), prefix_(aliasPrefix), db_(db) {
    setObjectName(QStringLiteral("SmgsPrintForm"));
    ReportFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Reports");
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));
    BuildWindow();
    lang_ = new TMDLang(this);
    lang_->Apply();

    AppSettings held = AppSettings::Defaults();
    const AppSettings* settings = HeldSettings();
    if (!settings) {
        LoadAppSettings(held, SettingsFilePath());
        settings = &held;
    }
    Edit1->setText(QString::number(settings->shiftX));
    Edit2->setText(QString::number(settings->shiftY));

    LoadItems();
    LoadTemplates();
}

TSmgsPrintForm::~TSmgsPrintForm() {
    if (lang_) lang_->Withdraw();
}

QString TSmgsPrintForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

void TSmgsPrintForm::BuildWindow() {
    setWindowTitle(QStringLiteral("Печать"));
    auto* column = new QVBoxLayout(this);

    auto* templates = new QHBoxLayout();
    templates->addWidget(new QLabel(QStringLiteral("Шаблон:"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(21);
    templates->addWidget(ComboBox1, 1);
    auto tool = [this](const char* name, const char* hint, QStyle::StandardPixmap picture) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(picture));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = tool("BitBtn1", "Сохранить", QStyle::SP_DialogSaveButton);
    BitBtn2 = tool("BitBtn2", "Удалить", QStyle::SP_TrashIcon);
    templates->addWidget(BitBtn1);
    templates->addWidget(BitBtn2);
    column->addLayout(templates);

    auto* tree = new PrintTreeView(this);
    TreeView1 = tree;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(20);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMinimumSize(420, 420);
    images_[0] = markImage(TreeView1, false);
    images_[1] = markImage(TreeView1, true);
    tree->before = [this] { expanding_ = false; };
    tree->pressed = [this](Qt::MouseButton b, const QPoint& at) { TreeView1MouseDown(b, at); };
    tree->space = [this](QTreeWidgetItem* item) { Toggle(item); };
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this] { TreeView1Expanding(); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this] { TreeView1Expanding(); });
    column->addWidget(TreeView1, 1);

    auto* shift = new QHBoxLayout();
    auto* shiftLabel =
        new QLabel(QStringLiteral("Общий сдвиг всех страниц по горизонтали/вертикали, см.:"), this);
    shiftLabel->setObjectName(QStringLiteral("Label1"));
    shift->addWidget(shiftLabel);
    for (QLineEdit** e : {&Edit1, &Edit2}) {
        *e = new QLineEdit(QStringLiteral("00.00"), this);
        (*e)->setObjectName(e == &Edit1 ? QStringLiteral("Edit1") : QStringLiteral("Edit2"));
        (*e)->setAlignment(Qt::AlignCenter);
        (*e)->setFixedWidth(64);
        MakeNumberField(*e, false);
        shift->addWidget(*e);
    }
    shift->addStretch(1);
    column->addLayout(shift);

    auto* buttons = new QHBoxLayout();
    BitBtn5 = new QPushButton(style()->standardIcon(QStyle::SP_DriveFDIcon),
                              QStringLiteral("Сохранить в PDF"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setAutoDefault(false);
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Ок"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setDefault(true);
    BitBtn4 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    buttons->addWidget(BitBtn5);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    column->addLayout(buttons);

    connect(ComboBox1, &QComboBox::activated, this, &TSmgsPrintForm::ComboBox1Change);
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TSmgsPrintForm::SaveTemplateClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TSmgsPrintForm::DeleteTemplateClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TSmgsPrintForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSmgsPrintForm::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TSmgsPrintForm::SavePdfClick);
    resize(520, 640);
}

// ---------------------------------------------------------------- the tree

int TSmgsPrintForm::Image(const QTreeWidgetItem* item) {
    return item ? item->data(0, kImageRole).toInt() : 0;
}

QString TSmgsPrintForm::Fields(const QTreeWidgetItem* item) {
    return item ? item->data(0, kFieldsRole).toString() : QString();
}

void TSmgsPrintForm::SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, images_[image ? 1 : 0]);
}

// The items of the document kind in their order: an item whose parent is made already goes under
// it, any other is a top item. The pages the note does not need and the copy marks start unmarked.
void TSmgsPrintForm::LoadItems() {
    TreeView1->clear();
    PrintTree items;
    QString error;
    if (!db_ || !items.load(db_, docName_, &error)) return; // no items: an empty tree prints everything
    QVector<QTreeWidgetItem*> nodes(items.items().size(), nullptr);
    QVector<QTreeWidgetItem*> parents;
    for (int i = 0; i < items.items().size(); ++i) {
        const PrintItem& item = items.items()[i];
        QTreeWidgetItem* parent = nullptr;
        if (item.parent > 0)
            for (int j = 0; j < i && !parent; ++j)
                if (items.items()[j].hid == item.parent) parent = nodes[j];
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        node->setText(0, item.caption);
        node->setData(0, kFieldsRole, item.fields);
        SetImage(node, occursIn(item.fields, excludedPages_) || occursIn(item.fields, copyMarks_) ? 0 : 1);
        nodes[i] = node;
        if (parent && !parents.contains(parent)) parents << parent;
    }
    for (QTreeWidgetItem* p : parents)
        p->setExpanded(true);
    if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    expanding_ = false; // the opening's own expanding is no click of the clerk's
}

void TSmgsPrintForm::TreeView1Expanding() {
    expanding_ = true;
}

// A press on an item's picture marks or unmarks it, and its children and grandchildren follow; a
// press that opened or closed a node does nothing more.
void TSmgsPrintForm::TreeView1MouseDown(Qt::MouseButton, const QPoint& position) {
    if (expanding_) {
        expanding_ = false;
        return;
    }
    QTreeWidgetItem* item = TreeView1->itemAt(position);
    if (!item) return;
    if (!ImageRect(item).contains(position)) return;
    Toggle(item);
}

// The item takes the other mark, and its children and grandchildren take it too.
void TSmgsPrintForm::Toggle(QTreeWidgetItem* item) {
    const int image = Image(item) == 0 ? 1 : 0;
    SetImage(item, image);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        SetImage(child, image);
        for (int j = 0; j < child->childCount(); ++j)
            SetImage(child->child(j), image);
    }
    TreeView1->viewport()->update();
}

QRect TSmgsPrintForm::ImageRect(QTreeWidgetItem* item) const {
    return static_cast<PrintTreeView*>(TreeView1)->ImageRect(item);
}

void TSmgsPrintForm::ApplyTemplate(const QString& items) {
    walk(TreeView1, [&](QTreeWidgetItem* node) {
        const QString fields = Fields(node);
        SetImage(node, occursIn(fields, items) && !occursIn(fields, excludedPages_) ? 1 : 0);
    });
}

QString TSmgsPrintForm::MarkedItems() const {
    QStringList marked;
    walk(TreeView1, [&](QTreeWidgetItem* node) {
        if (Image(node) == 1) marked << Fields(node);
    });
    return marked.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- templates

void TSmgsPrintForm::LoadTemplates() {
    ComboBox1->clear();
    if (!db_) return;
    DBAlias* rows = db_->LoadQuery(QStringLiteral("SELECT * FROM NSI_PRINT_TEMPLATES ORDER BY NAME"),
                                   prefix_ + QStringLiteral("print_templates"));
    if (!rows) return;
    for (rows->First(); !rows->Eof(); rows->Next())
        ComboBox1->addItem(rows->FieldByName(QStringLiteral("NAME"))->AsString(),
                           rows->FieldByName(QStringLiteral("ITEMS"))->AsString());
    db_->FreeAlias(rows);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}

void TSmgsPrintForm::ComboBox1Change(int index) {
    if (index >= 0 && index < ComboBox1->count()) ApplyTemplate(ComboBox1->itemData(index).toString());
}

void TSmgsPrintForm::SaveTemplateClick() {
    const QString caption = QStringLiteral("Сохранение невозможно.");
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        Prompts::Warn(this, QStringLiteral("Введите имя шаблона!"), caption);
        ComboBox1->setFocus();
        return;
    }
    if (!Prompts::Ask(this,
                      Tr(QStringLiteral("Сохранить шаблон")) + QStringLiteral(" \"") + name +
                          QStringLiteral("\"?"),
                      QStringLiteral("Сохранение.")))
        return;
    const QString items = MarkedItems();
    if (!db_) return;
    DBAlias* table =
        db_->OpenTable(QStringLiteral("NSI_PRINT_TEMPLATES"), QStringLiteral("NSI_PRINT_TEMPLATES"));
    if (!table) {
        Prompts::Warn(this, db_->LastError(), caption);
        return;
    }
    try {
        if (table->Locate(QStringLiteral("NAME"), name))
            table->Edit();
        else
            table->Append();
        table->SetValue(QStringLiteral("NAME"), name);
        table->SetValue(QStringLiteral("ITEMS"), items);
        table->Post();
    } catch (const DBError& e) {
        // Nothing was written: the list of templates stays as it was.
        db_->FreeAlias(table);
        Prompts::Warn(this, e.Message(), caption);
        return;
    }
    db_->FreeAlias(table);
    int entry = ComboBox1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (entry < 0) {
        ComboBox1->addItem(name);
        entry = ComboBox1->count() - 1;
    }
    ComboBox1->setItemData(entry, items);
    ComboBox1->setCurrentIndex(entry);
}

void TSmgsPrintForm::DeleteTemplateClick() {
    const QString caption = QStringLiteral("Удаление невозможно.");
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        Prompts::Warn(this, QStringLiteral("Выберите шаблон!"), caption);
        ComboBox1->setFocus();
        return;
    }
    if (!Prompts::Ask(
            this, Tr(QStringLiteral("Удалить шаблон")) + QStringLiteral(" \"") + name + QStringLiteral("\"?"),
            QStringLiteral("Удаление.")))
        return;
    if (!db_) return;
    DBAlias* table =
        db_->OpenTable(QStringLiteral("NSI_PRINT_TEMPLATES"), QStringLiteral("NSI_PRINT_TEMPLATES"));
    if (!table) {
        Prompts::Warn(this, db_->LastError(), caption);
        return;
    }
    try {
        if (table->Locate(QStringLiteral("NAME"), name)) table->Delete();
    } catch (const DBError& e) {
        db_->FreeAlias(table);
        Prompts::Warn(this, e.Message(), caption);
        return;
    }
    db_->FreeAlias(table);
    const int d = ComboBox1->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (d < 0) return;
    ComboBox1->removeItem(d);
    if (ComboBox1->count() == 0) {
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    } else {
        ComboBox1->setCurrentIndex(d < ComboBox1->count() ? d : d - 1);
    }
}

// Enter in the template's name chooses the template of that name; it does not start the print.
bool TSmgsPrintForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ComboBox1 || watched == ComboBox1->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ComboBox1->view()->isVisible()) {
            const int index = ComboBox1->findText(ComboBox1->currentText().trimmed(),
                                                  Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (index >= 0) {
                ComboBox1->setCurrentIndex(index);
                ComboBox1Change(index);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

double TSmgsPrintForm::ParseShift(const QString& text) {
    double value = 0;
    return ParseTypedNumber(text, &value) ? value : 0;
}

void TSmgsPrintForm::BitBtn4Click() {
    close();
}

void TSmgsPrintForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// The tree's items and the template entries let go of their texts.
void TSmgsPrintForm::FormClose() {
    walk(TreeView1, [](QTreeWidgetItem* node) { node->setData(0, kFieldsRole, QVariant()); });
    for (int i = 0; i < ComboBox1->count(); ++i)
        ComboBox1->setItemData(i, QVariant());
}

} // namespace qm
