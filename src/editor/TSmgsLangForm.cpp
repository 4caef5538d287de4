#include "TSmgsLangForm.h"

#include "AppPaths.h"
#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "Icons.h"
#include "NoteLayers.h"
#include "Prompts.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TNsiSelectForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kMain = QStringLiteral("RUS");

// The layer list with its one column of codes editable in place.
class LangListModel : public DataSourceModel {
public:
    LangListModel(TSmgsLangForm* form) : DataSourceModel(form), form_(form) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = DataSourceModel::flags(index);
        if (index.isValid() && form_->Editable()) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::EditRole) return CellText(index.row(), index.column());
        return DataSourceModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        DBAlias* list = DataSet();
        if (role != Qt::EditRole || !list || !form_->Editable() || !list->MoveTo(index.row())) return false;
        const QString code = value.toString().trimmed();
        if (code == CellText(index.row(), index.column())) return true;
        list->Edit();
        list->SetValue(FieldName(index.column()), code);
        list->Post();
        return true;
    }

private:
    TSmgsLangForm* form_;
};

// The grid of the list: an edit in place starts only where the list allows it.
class LangGrid : public TDBGrid {
public:
    LangGrid(TSmgsLangForm* form) : TDBGrid(form), form_(form) {}

    bool Editing() const { return state() == EditingState; }
    // The code being typed goes into the list and the editor closes.
    void Commit() {
        if (!Editing()) return;
        QWidget* editor = nullptr; // the open editor is the viewport's child not hidden
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden()) editor = w;
        if (!editor) return;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool starts = index.isValid() && state() != EditingState &&
                            (trigger == AllEditTriggers || (editTriggers() & trigger));
        if (starts && (!form_->Editable() || !form_->AfterEditLang())) return false;
        return TDBGrid::edit(index, trigger, event);
    }

private:
    TSmgsLangForm* form_;
};

LangGrid* Grid(TDBGrid* grid) {
    return static_cast<LangGrid*>(grid); // the form's grid is always one
}

QToolButton* CommandButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(WithDisabledLook(parent->style()->standardIcon(icon)));
    b->setAutoRaise(true);
    return b;
}

} // namespace

TSmgsLangForm::TSmgsLangForm(QWidget* owner, const QString& prefix, DBStreamer* db, int editable)
    : QDialog(owner), prefix_(prefix), db_(db), editable_(editable) {
    setObjectName(QStringLiteral("SmgsLangForm"));
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    if (db_) {
        if (DBAlias* old = db_->FindAlias(prefix_ + "langs")) db_->FreeAlias(old);
        if (DBAlias* nakl = db_->FindAlias(prefix_ + "nakl"))
            langs_ = nakl->CopyTo(prefix_ + "langs", QString(), QStringLiteral("HID,LANGID"));
        if (langs_) langs_->First();
    }

    BitBtn3 = CommandButton(this, "BitBtn3", "Создать", QStyle::SP_FileIcon);
    BitBtn4 = CommandButton(this, "BitBtn4", "Создать из справочника", QStyle::SP_FileDialogContentsView);
    BitBtn5 = CommandButton(this, "BitBtn5", "Удалить", QStyle::SP_TrashIcon);
    connect(BitBtn3, &QToolButton::clicked, this, &TSmgsLangForm::BitBtn3Click);
    connect(BitBtn4, &QToolButton::clicked, this, &TSmgsLangForm::BitBtn4Click);
    connect(BitBtn5, &QToolButton::clicked, this, &TSmgsLangForm::BitBtn5Click);

    auto* grid = new LangGrid(this);
    DBGrid1 = grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    source_ = new LangListModel(this);
    source_->AddColumn(QStringLiteral("LANGID"), QStringLiteral("Наименование языка"), 200);
    source_->SetDataSet(langs_);
    DBGrid1->SetDataSource(source_);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->installEventFilter(this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("Создать")), &QAction::triggered, this,
            &TSmgsLangForm::BitBtn3Click);
    connect(PopupMenu1->addAction(QStringLiteral("Создать из справочника")), &QAction::triggered, this,
            &TSmgsLangForm::BitBtn4Click);
    connect(PopupMenu1->addAction(QStringLiteral("Изменить")), &QAction::triggered, this,
            &TSmgsLangForm::EditClick);
    connect(PopupMenu1->addAction(QStringLiteral("Удалить")), &QAction::triggered, this,
            &TSmgsLangForm::BitBtn5Click);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    BitBtn2 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TSmgsLangForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSmgsLangForm::BitBtn1Click);

    auto* commands = new QHBoxLayout();
    commands->addWidget(BitBtn3);
    commands->addWidget(BitBtn4);
    commands->addWidget(BitBtn5);
    commands->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(commands);
    column->addWidget(DBGrid1, 1);
    column->addLayout(buttons);
    resize(320, 300);

    if (!editable_) {
        BitBtn2->setVisible(false);
        BitBtn1->setText(QStringLiteral("Закрыть"));
        for (QToolButton* b : {BitBtn3, BitBtn4, BitBtn5})
            b->setEnabled(false);
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    lang_ = new TMDLang(this);
    lang_->Apply();
    setWindowTitle(Tr(QStringLiteral("Языковые слои документа")));
    FitColumn();
}

TSmgsLangForm::~TSmgsLangForm() {
    if (lang_) lang_->Withdraw();
    FreeLangs();
}

QString TSmgsLangForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

void TSmgsLangForm::FreeLangs() {
    if (source_) source_->SetDataSet(nullptr);
    if (langs_ && db_) db_->FreeAlias(langs_);
    langs_ = nullptr;
}

// The one column fills the grid but for room for the scroll bar.
void TSmgsLangForm::FitColumn() {
    const int width = DBGrid1->width();
    source_->SetColumnWidth(0, width < 26 ? 1 : width - 25);
    DBGrid1->setColumnWidth(0, width < 26 ? 1 : width - 25);
}

void TSmgsLangForm::FocusCode(bool edit) {
    if (!langs_ || langs_->CurrentRow() < 0) return;
    DBGrid1->setFocus();
    const QModelIndex index = source_->index(langs_->CurrentRow(), 0);
    DBGrid1->setCurrentIndex(index);
    if (edit) DBGrid1->edit(index);
}

void TSmgsLangForm::BitBtn3Click() {
    Grid(DBGrid1)->Commit();
    if (!editable_ || !langs_) return;
    langs_->Append();
    langs_->SetValue(QStringLiteral("HID"), 0);
    langs_->Post();
    FocusCode(true);
}

void TSmgsLangForm::BitBtn4Click() {
    Grid(DBGrid1)->Commit();
    if (!editable_ || !langs_ || !db_) return;
    NsiChoice choice;
    choice.query = QStringLiteral("SELECT A.* FROM NSI_LANGS A");
    choice.table = QStringLiteral("NSI_LANGS");
    choice.title = Tr(QStringLiteral("Языки"));
    choice.captions = Tr(QStringLiteral("Код")) + ';' + Tr(QStringLiteral("Наименование"));
    choice.fields = QStringLiteral("CODE;NAME");
    QString name;
    const bool chosen = ChooseFromNsi(this, db_, prefix_ + "langs_", choice, [&name](TNsiSelectForm& form) {
        if (DBAlias* rows = form.Rows())
            if (DBField* f = rows->FieldByName(QStringLiteral("NAME"))) name = f->AsString();
    });
    if (!chosen || !langs_) return;
    langs_->Append();
    langs_->SetValue(QStringLiteral("HID"), 0);
    langs_->SetValue(QStringLiteral("LANGID"), name);
    langs_->Post();
    FocusCode(false);
}

void TSmgsLangForm::EditClick() {
    if (!editable_) return;
    FocusCode(true);
}

bool TSmgsLangForm::AfterEditLang() {
    if (!langs_ || langs_->CurrentRow() < 0) return true;
    if (langs_->FieldByName(QStringLiteral("LANGID"))->AsString() != kMain) return true;
    Prompts::Warn(this, QStringLiteral("Язык основного слоя изменить невозможно!"),
                  QStringLiteral("Изменение."));
    return false;
}

void TSmgsLangForm::BitBtn5Click() {
    Grid(DBGrid1)->Commit();
    if (!editable_ || !langs_) return;
    if (langs_->RecordCount() == 0 || langs_->CurrentRow() < 0) return;
    if (langs_->FieldByName(QStringLiteral("LANGID"))->AsString() == kMain) {
        Prompts::Warn(this, QStringLiteral("Основной языковой слой удалить невозможно!"),
                      QStringLiteral("Удаление."));
        return;
    }
    if (!Prompts::Ask(this, QStringLiteral("Подтверждаете удаление записи?"), QStringLiteral("Удаление.")))
        return;
    langs_->Delete();
}

// The codes are checked first: a list with a layer without a code, a code given twice or a code the
// directory does not know stays open with the reason, as the note could be neither saved nor printed.
void TSmgsLangForm::BitBtn2Click() {
    if (!editable_) return;
    Grid(DBGrid1)->Commit();
    DBGrid1->setFocus();
    if (langs_) {
        QString code;
        const QString problem =
            CheckLayerList(db_, langs_, &code, db_ ? db_->FindAlias(prefix_ + "nakl") : nullptr);
        if (!problem.isEmpty()) {
            Prompts::Warn(this, code.isEmpty() ? Tr(problem) : Tr(problem) + " (" + code + ")",
                          Tr(QStringLiteral("Языковые слои документа")));
            FocusCode(false);
            return;
        }
        std::vector<UnnamedBox> unnamed;
        ApplyLayerList(db_, prefix_, langs_, &unnamed);
        TellUnnamed(unnamed);
    }
    FreeLangs();
    Confirmed = true;
    accept();
}

// The new layers took the names of the note's codes from the directories; the boxes whose code has no
// name in the layer's language are named for the clerk to fill by hand.
void TSmgsLangForm::TellUnnamed(const std::vector<UnnamedBox>& unnamed) {
    if (unnamed.empty()) return;
    QStringList lines;
    for (const UnnamedBox& u : unnamed)
        lines << u.lang + QStringLiteral(", ") + Tr(u.box) + QStringLiteral(": ") + u.code;
    Prompts::Inform(this,
                    Tr(QStringLiteral("Новые слои заполнены названиями из справочников. В справочниках нет "
                                      "названий на языке слоя для этих граф, они остались пустыми:")) +
                        QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
                    Tr(QStringLiteral("Языковые слои документа")));
}

void TSmgsLangForm::BitBtn1Click() {
    reject();
}

void TSmgsLangForm::done(int result) {
    FreeLangs();
    QDialog::done(result);
}

bool TSmgsLangForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1) {
        if (event->type() == QEvent::Resize) FitColumn();
        if (event->type() == QEvent::KeyPress && !Grid(DBGrid1)->Editing()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete) {
                BitBtn5Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm
