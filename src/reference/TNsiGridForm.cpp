#include "TNsiGridForm.h"

#include "DBAlias.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "FilterExpr.h"
#include "TDBGrid.h"
#include "TMDLang.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace qm {

TNsiGridForm::TNsiGridForm(QWidget* owner, const QString& query, const QString& table,
                           const QString& rowsAlias, const QString& widthsAlias, DBStreamer* db)
    : QDialog(owner), db_(db), table_(table), rowsAlias_(rowsAlias), widthsAlias_(widthsAlias) {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    if (db_ && !query.trimmed().isEmpty()) {
        if (!db_->OpenQuery(query, rowsAlias_)) openError_ = db_->LastError();
    }
    model_ = new DataSourceModel(this);
}

TNsiGridForm::~TNsiGridForm() {
    // The grid lets go of the rows before they are freed.
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    if (model_) model_->SetDataSet(nullptr);
}

DBAlias* TNsiGridForm::Rows() const {
    if (!db_ || !openError_.isEmpty()) return nullptr;
    return db_->FindAlias(rowsAlias_);
}

QString TNsiGridForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

void TNsiGridForm::BuildSearchLine(QHBoxLayout* line) {
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Строка поиска"));
    Edit1->setPlaceholderText(QStringLiteral("Строка поиска"));
    Edit1->setClearButtonEnabled(true);
    RadioButton1 = new QRadioButton(QStringLiteral("Поиск"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Фильтр"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setChecked(true);
    BitBtn3 = new QToolButton(this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Следующее значение поиска [Ctrl+Enter]"));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BitBtn3->setAutoRaise(true);
    BitBtn3->setEnabled(false);
    line->addWidget(Edit1, 1);
    line->addWidget(RadioButton1);
    line->addWidget(RadioButton2);
    line->addWidget(BitBtn3);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setStyleSheet(QStringLiteral("color: #a00000"));
    StatusLabel->setVisible(false);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(Edit1); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { Edit1Change(RadioButton1); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { Edit1Change(RadioButton2); });
    connect(BitBtn3, &QToolButton::clicked, this, [this] { BitBtn3Click(); });
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2)})
        w->installEventFilter(this);
}

void TNsiGridForm::Translate(const QString& formCaption, const QString& title) {
    lang_ = new TMDLang(this);
    lang_->Apply();
    setWindowTitle(Tr(formCaption) + QStringLiteral(" \"") + title + '"');
    if (!openError_.isEmpty()) {
        StatusLabel->setText(Tr(openError_));
        StatusLabel->setVisible(true);
    }
}

// Without a stored width a column is as wide as its title and a short text of its size: codes
// narrow, names (language columns and long texts) wider.
int TNsiGridForm::DefaultWidth(const NsiColumn& column) const {
    const QFontMetrics fm(DBGrid1->font());
    const bool name = !column.code.isEmpty();
    int chars = name ? 36 : 24;
    if (DBAlias* rows = Rows()) {
        const int i = rows->FieldIndex(column.field);
        if (i >= 0) {
            const FieldDef& def = rows->Fields()[size_t(i)];
            if (def.memo || def.size == 0)
                chars = 40;
            else
                chars = std::clamp(def.size, 4, name ? 36 : 24);
        }
    }
    const int forText = fm.averageCharWidth() * chars + 8;
    const int forTitle = fm.horizontalAdvance(column.title) + 16;
    return std::clamp(std::max(forText, forTitle), 40, 360);
}

void TNsiGridForm::BindColumns(const std::vector<NsiColumn>& columns) {
    DBAlias* rows = Rows();
    if (!rows) return;
    QStringList keys;
    for (const NsiColumn& c : columns)
        keys << NsiWidthKey(table_, c.field);
    const QHash<QString, int> stored = ReadColumnWidths(db_, widthsAlias_, keys);
    std::vector<DataSourceModel::Column> shown;
    for (const NsiColumn& c : columns) {
        const int width = stored.value(NsiWidthKey(table_, c.field), DefaultWidth(c));
        shown.push_back({c.field, c.title, width, Qt::AlignLeft, Qt::AlignHCenter});
    }
    model_->SetColumns(std::move(shown));
    model_->SetDataSet(rows);
    DBGrid1->SetDataSource(model_);
    bound_ = true;
    if (rows->RecordCount() > 0 && rows->CurrentRow() < 0) rows->First();
}

void TNsiGridForm::SaveWidthsAndUnbind() {
    if (!bound_) return;
    bound_ = false;
    QList<QPair<QString, int>> widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths.append({NsiWidthKey(table_, model_->FieldName(c)), DBGrid1->columnWidth(c)});
    WriteColumnWidths(db_, widthsAlias_, widths);
    DBGrid1->SetDataSource(nullptr);
    model_->SetDataSet(nullptr);
}

void TNsiGridForm::FreeRows() {
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    model_->SetDataSet(nullptr);
    if (DBAlias* rows = Rows()) db_->FreeAlias(rows);
}

bool TNsiGridForm::HasCurrentRow() const {
    DBAlias* rows = Rows();
    return rows && bound_ && rows->RecordCount() > 0 && rows->CurrentRow() >= 0;
}

void TNsiGridForm::BitBtn3Click() {
    if (RadioButton1->isChecked()) Edit1Change(BitBtn3);
}

// Filter mode narrows the rows to those where any shown column contains the text; search mode
// moves to the next row holding it (from the first row on a new text or mode, from the row after
// the current one for the next match) and stays put when there is none.
void TNsiGridForm::Edit1Change(QObject* sender) {
    BitBtn3->setEnabled(RadioButton1->isChecked());
    const QString text = Edit1->text();
    DBAlias* rows = bound_ ? Rows() : nullptr;
    if (rows) {
        QStringList fields;
        for (int c = 0; c < model_->columnCount(); ++c)
            if (model_->FieldIndex(c) >= 0) fields << model_->FieldName(c);
        if (RadioButton2->isChecked() && !text.isEmpty() && !fields.isEmpty()) {
            QStringList parts;
            const QString literal = FilterQuote(text);
            for (const QString& f : fields)
                parts << f + QStringLiteral(" LIKE '%") + literal + QStringLiteral("%'");
            if (rows->SetFilter(parts.join(QStringLiteral(" OR ")))) rows->First();
        } else {
            rows->SetFilter(QString());
            if (RadioButton1->isChecked() && !text.isEmpty() && !fields.isEmpty()) {
                rows->BeginUpdate();
                const int remembered = rows->CurrentRow();
                bool moved = true;
                if (sender == BitBtn3)
                    moved = rows->Next() > 0;
                else
                    rows->First();
                if (!moved || !rows->Search(fields.join(';'), '%' + text)) rows->MoveTo(remembered);
                rows->EndUpdate();
            }
        }
    }
    DBGrid1->SetHighlight(text);
    DBGrid1->viewport()->update();
}

bool TNsiGridForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress ||
        (watched != Edit1 && watched != RadioButton1 && watched != RadioButton2))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ControlModifier)
            SearchLineCtrlEnter();
        else
            SearchLineEnter();
        return true;
    case Qt::Key_Escape:
        SearchLineEscape();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        DBGrid1->setFocus();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace qm
