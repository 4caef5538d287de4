/*
 * Implements the shared base of the directory windows. The constructor opens the query under the
 * rows alias and keeps the streamer's error rather than failing, and Rows() then looks the alias
 * up only while no error is kept. A derived window calls BuildSearchLine to create the search
 * line, grid and status label, Translate to set the caption and show any open error, and
 * BindColumns to attach the model to the rows with stored or default widths. The bound_ flag marks
 * that attachment: SaveWidthsAndUnbind stores widths and detaches only once, and FreeRows releases
 * the alias.
 */
#include "TNsiGridForm.h"

#include "DBAlias.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSearchLine.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace qm {

TNsiGridForm::TNsiGridForm(QWidget* owner, const QString& query, const QString& table,
                           const QString& rowsAlias, const QString& widthsAlias, DBStreamer* db)
    : QDialog(owner), db_(db), table_(table), rowsAlias_(rowsAlias), widthsAlias_(widthsAlias) {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // A failed open keeps the streamer's message in openError_, and from then on Rows() returns
    // null for the whole life of the window. A blank query skips the open and leaves openError_
    // empty.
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
    // A missing streamer or a failed open gives null without asking the streamer for the alias.
    if (!db_ || !openError_.isEmpty()) return nullptr;
    return db_->FindAlias(rowsAlias_);
}

QString TNsiGridForm::Tr(const QString& text) const {
    return lang_ ? lang_->Translate(text) : text;
}

void TNsiGridForm::BuildSearchLine(QHBoxLayout* line) {
    SearchLine = new TSearchLine(this, true, true);
    // These members point at the search line's own widgets, so derived windows can reach them by
    // the old names.
    Edit1 = SearchLine->Edit1;
    RadioButton1 = SearchLine->RadioButton1;
    RadioButton2 = SearchLine->RadioButton2;
    BitBtn3 = SearchLine->BitBtn3;
    line->addWidget(SearchLine, 1);

    // Only the search line goes into `line`; the derived window has to place DBGrid1 and
    // StatusLabel itself.
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    SearchLine->SetGrid(DBGrid1);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setStyleSheet(QStringLiteral("color: #a00000"));
    // Stays hidden unless Translate finds an open error.
    StatusLabel->setVisible(false);

    connect(SearchLine, &TSearchLine::Changed, this, &TNsiGridForm::Edit1Change);
    connect(SearchLine, &TSearchLine::NextClicked, this, &TNsiGridForm::BitBtn3Click);
    // Ctrl+Enter goes to SearchLineCtrlEnter, which does nothing by default; plain Enter goes to
    // the pure virtual SearchLineEnter.
    connect(SearchLine, &TSearchLine::EnterPressed, this, [this](Qt::KeyboardModifiers modifiers) {
        if (modifiers & Qt::ControlModifier)
            SearchLineCtrlEnter();
        else
            SearchLineEnter();
    });
    connect(SearchLine, &TSearchLine::EscapePressed, this, [this] { SearchLineEscape(); });
}

void TNsiGridForm::Translate(const QString& formCaption, const QString& title) {
    // Must come after BuildSearchLine, because a kept open error is written into StatusLabel.
    lang_ = new TMDLang(this);
    lang_->Apply();
    // Only the form caption goes through Tr; the title is used exactly as given.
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
    // A column with a language code counts as a name and gets the wider cap.
    const bool name = !column.code.isEmpty();
    int chars = name ? 36 : 24;
    if (DBAlias* rows = Rows()) {
        const int i = rows->FieldIndex(column.field);
        if (i >= 0) {
            const FieldDef& def = rows->Fields()[size_t(i)];
            // Memo fields and fields without a declared size take 40 characters, which is more
            // than either cap.
            if (def.memo || def.size == 0)
                chars = 40;
            else
                chars = std::clamp(def.size, 4, name ? 36 : 24);
        }
    }
    // Example: a name field of size 50 is clamped to 36 characters. With an average character
    // width of 7, that gives 7*36+8 = 260. A title 80 pixels wide needs 96, so the result is 260,
    // which lies inside 40..360.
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
    // All keys are read in one call. A column whose key is absent falls back to DefaultWidth.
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
    // When rows exist but none is current, the cursor is put on the first one, so HasCurrentRow
    // holds and the commands work at once.
    if (rows->RecordCount() > 0 && rows->CurrentRow() < 0) rows->First();
}

void TNsiGridForm::SaveWidthsAndUnbind() {
    // The flag is cleared first, so a second call (the select form calls this from done and again
    // from its destructor) writes nothing.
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
    // With a kept open error, Rows() is null and nothing is freed. The select form calls this
    // after SaveWidthsAndUnbind, so the widths are stored while the grid still shows them.
    if (DBAlias* rows = Rows()) db_->FreeAlias(rows);
}

bool TNsiGridForm::HasCurrentRow() const {
    DBAlias* rows = Rows();
    return rows && bound_ && rows->RecordCount() > 0 && rows->CurrentRow() >= 0;
}

void TNsiGridForm::BitBtn3Click() {
    // In filter mode every change of text already filters, so the button has nothing to do.
    if (SearchLine->SearchMode()) Edit1Change(nullptr);
}

// Filter mode narrows the rows to those where any shown column contains the text; search mode
// moves to the next row holding it (from the first row on a new text or mode, from the row after
// the current one for the next match) and stays put when there is none.
void TNsiGridForm::Edit1Change(QObject* sender) {
    // When the grid is unbound, the search line gets no rows. Only columns whose field exists in
    // the data set are searched.
    DBAlias* rows = bound_ ? Rows() : nullptr;
    QStringList fields;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->FieldIndex(c) >= 0) fields << model_->FieldName(c);
    SearchLine->Apply(rows, fields, sender);
    DBGrid1->viewport()->update();
}

} // namespace qm
