/*
 * Implements the selection dialog for a directory, with its rows under dataSetName + table and its
 * widths under dataSetName + "ColumnsWidth". The constructor lays out the search line, grid,
 * status label and an OK/Cancel row. That row's left panel holds the "clear all layers" box, and
 * SetColumns adds one box per language found among the columns. Confirm accepts only with a
 * current row. ChooseFromNsi builds and runs the dialog and, after a choice, hands it to a
 * callback that copies values through the Fill methods. Each Fill call passes the chosen row, the
 * ticked languages and CheckBox1 to the NsiFill functions. StationChoice and FillStation are such
 * a pair for stations.
 */
#include "TNsiSelectForm.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "NsiFill.h"
#include "Prompts.h"
#include "TDBGrid.h"
#include "TMDLang.h"
#include "TSearchLine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace qm {

// Example: dataSetName "X" and table "PNSI_STA" give the rows alias "XPNSI_STA" and the widths
// alias "XColumnsWidth".
TNsiSelectForm::TNsiSelectForm(QWidget* owner, const QString& query, const QString& table,
                               const QString& title, const QString& dataSetName, DBStreamer* db)
    : TNsiGridForm(owner, query, table, dataSetName + table, dataSetName + QStringLiteral("ColumnsWidth"),
                   db),
      dataSetName_(dataSetName) {
    setObjectName(QStringLiteral("NsiSelectForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto* line = new QHBoxLayout();
    BuildSearchLine(line);
    column->addLayout(line);
    column->addWidget(DBGrid1, 1);
    column->addWidget(StatusLabel);

    auto* bottom = new TOkCancelRow(this);
    boxArea_ = new QWidget(bottom);
    boxArea_->setObjectName(QStringLiteral("Panel1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Очистить все слои и заполнить выбранные"), boxArea_);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    // Inserted at index 0, so the panel stands before the buttons.
    bottom->Layout()->insertWidget(0, boxArea_);
    BitBtn2 = bottom->BitBtn2;
    BitBtn1 = bottom->BitBtn1;
    column->addWidget(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, &TNsiSelectForm::Confirm);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Confirm(); });
    // Enter and Escape on the grid are caught here before the grid handles them.
    DBGrid1->installEventFilter(this);

    resize(820, 560);
    Translate(QStringLiteral("Выбор из справочника"), title);
    // CheckBox1 is sized only after Translate, so its size follows the text it has by then.
    CheckBox1->adjustSize();
    CheckBox1->move(0, 4);
    // The panel height is the box plus 4 pixels above (from the move) and 4 below.
    boxArea_->setFixedSize(CheckBox1->width(), CheckBox1->height() + 8);
    Edit1->setFocus();
}

TNsiSelectForm::~TNsiSelectForm() {
    SaveWidthsAndUnbind();
    FreeRows();
}

void TNsiSelectForm::SetColumns(const QString& captions, const QString& fields, const QString& languages,
                                const QString& languageBases, const QString& languageCaptions) {
    DBAlias* rows = Rows();
    if (!rows) return;
    std::vector<NsiColumn> columns;
    const QStringList f = NsiEntries(fields), c = NsiEntries(captions);
    for (int i = 0; i < f.size(); ++i)
        if (!f[i].isEmpty()) columns.push_back({f[i], i < c.size() ? c[i] : QString(), {}});
    const QStringList bases = NsiEntries(languageBases), baseCaptions = NsiEntries(languageCaptions);
    QStringList boxCodes;
    // Example: bases "NAME" and languages "RUS;ENG" give NAME_RUS and NAME_ENG, with captions like
    // "Наименование (RUS)". Each is added only if the data set has that field. A code gets one
    // box, however many bases it has, and only if at least one of its columns exists.
    if (!languageBases.isEmpty()) {
        for (const QString& code : NsiEntries(languages)) {
            if (code.isEmpty()) continue;
            for (int j = 0; j < bases.size(); ++j) {
                const QString field = bases[j] + '_' + code;
                if (bases[j].isEmpty() || rows->FieldIndex(field) < 0) continue;
                const QString caption = j < baseCaptions.size() ? baseCaptions[j] : QString();
                columns.push_back({field, caption + QStringLiteral(" (") + code + ')', code});
                if (!boxCodes.contains(code)) boxCodes << code;
            }
        }
    }
    BindColumns(columns);
    for (const QString& code : boxCodes)
        AddLanguageBox(code);
    // Applies the current search text and mode to the freshly bound columns.
    Edit1Change(Edit1);
}

// The k-th box stands 55 pixels after the (k-1)-th, starting 5 pixels right of CheckBox1.
void TNsiSelectForm::AddLanguageBox(const QString& code) {
    // Example: with CheckBox1 at x 0 and 200 wide, the first box starts at 205 and the second at
    // 260. The panel is widened to the last box's right edge, here 205+50 = 255.
    const int k = int(boxes_.size());
    auto* box = new QCheckBox(code, boxArea_);
    box->setObjectName(QStringLiteral("LangBox_") + code);
    // LanguageCodes and TickedCodes read the code back from the box text, so the text has to stay
    // the code.
    SetNoTranslate(box);
    box->setChecked(true);
    box->setGeometry(CheckBox1->x() + CheckBox1->width() + 5 + 55 * k, CheckBox1->y(), 50,
                     CheckBox1->height());
    box->show();
    boxes_ << box;
    boxArea_->setFixedSize(box->geometry().right() + 1, boxArea_->height());
}

QStringList TNsiSelectForm::LanguageCodes() const {
    QStringList out;
    for (QCheckBox* b : boxes_)
        out << b->text();
    return out;
}

QStringList TNsiSelectForm::TickedCodes() const {
    QStringList out;
    for (QCheckBox* b : boxes_)
        if (b->isChecked()) out << b->text();
    return out;
}

void TNsiSelectForm::Confirm() {
    // Enter or a double-click on an empty grid leaves the dialog open.
    if (!HasCurrentRow()) return; // nothing to choose from
    chosen_ = true;
    accept();
}

void TNsiSelectForm::done(int result) {
    // done is reached on accept, reject and Escape alike, so widths are stored on every way out.
    // The destructor's second call then returns at once.
    SaveWidthsAndUnbind();
    QDialog::done(result);
}

bool TNsiSelectForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Confirm();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return TNsiGridForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- filling the caller's item

DBAlias* TNsiSelectForm::Item(const QString& name) const {
    // Looks the caller's item up by alias name in the same streamer.
    return db_ ? db_->FindAlias(name) : nullptr;
}

NsiFillChoice TNsiSelectForm::Choice() const {
    // Built afresh on each fill call, so it reflects the current row, the ticked boxes and
    // CheckBox1 at that moment.
    return NsiFillChoice{Rows(), TickedCodes(), CheckBox1->isChecked(), db_, dataSetName_};
}

void TNsiSelectForm::FillCommon(DBAlias* item, const QString& targets, const QString& sources) {
    qm::FillCommon(Choice(), item, targets, sources);
}

void TNsiSelectForm::FillLayers(DBAlias* item, const QString& targets, const QString& bases) {
    qm::FillLayers(Choice(), item, targets, bases);
}

void TNsiSelectForm::FillLayersFromLinked(DBAlias* item, const QString& targets, const QString& bases,
                                          const QString& linkedTable, const QString& linkedKey,
                                          const QString& rowKey) {
    qm::FillLayersFromLinked(Choice(), item, targets, bases, linkedTable, linkedKey, rowKey);
}

void TNsiSelectForm::FillCommon(const QString& item, const QString& targets, const QString& sources) {
    FillCommon(Item(item), targets, sources);
}

void TNsiSelectForm::FillLayers(const QString& item, const QString& targets, const QString& bases) {
    FillLayers(Item(item), targets, bases);
}

void TNsiSelectForm::FillLayersFromLinked(const QString& item, const QString& targets, const QString& bases,
                                          const QString& linkedTable, const QString& linkedKey,
                                          const QString& rowKey) {
    FillLayersFromLinked(Item(item), targets, bases, linkedTable, linkedKey, rowKey);
}

// ---------------------------------------------------------------- for callers

bool ChooseFromNsi(QWidget* owner, DBStreamer* db, const QString& dataSetName, const NsiChoice& choice,
                   const std::function<void(TNsiSelectForm&)>& fill) {
    // The form lives until return, so the callback runs while the rows alias is still open. The
    // destructor then stores widths and frees it.
    auto form =
        std::make_unique<TNsiSelectForm>(owner, choice.query, choice.table, choice.title, dataSetName, db);
    form->SetColumns(choice.captions, choice.fields, choice.languages, choice.languageBases,
                     choice.languageCaptions);
    Prompts::Exec(*form);
    if (!form->Chosen()) return false;
    // The callback runs only after a confirmed choice, and only if one was given.
    if (fill) fill(*form);
    return true;
}

NsiChoice StationChoice(const QString& languages) {
    NsiChoice c;
    // LEFT JOINs keep stations that have no matching administration or road; for those, ADM, ADMN,
    // RAIL and RAILN are null.
    c.query =
        QStringLiteral("SELECT A.*, B.HID AS ADM, B.NAME_RUS AS ADMN, C.HID AS RAIL, C.NAME_RUS AS RAILN "
                       "FROM PNSI_STA A LEFT JOIN PNSI_MANAGEMENT B ON (A.ADMC=B.CODE) "
                       "LEFT JOIN PNSI_ROAD C ON (A.RAILC=C.CODE)");
    c.table = QStringLiteral("PNSI_STA");
    c.title = NsiTr(QStringLiteral("Станции"));
    c.captions = QStringList{NsiTr(QStringLiteral("Администрация")), NsiTr(QStringLiteral("Дорога")),
                             NsiTr(QStringLiteral("Код"))}
                     .join(';');
    // Captions pair with fields in order: ADMN under "Администрация", RAILN under "Дорога", CODE
    // under "Код". Names come as one NAME_<code> column per language.
    c.fields = QStringLiteral("ADMN;RAILN;CODE");
    c.languages = languages;
    c.languageBases = QStringLiteral("NAME");
    c.languageCaptions = NsiTr(QStringLiteral("Наименование"));
    return c;
}

void FillStation(TNsiSelectForm& form, DBAlias* item) {
    // Codes are copied pairwise: ADMC from ADMC, RAILC from RAILC, STATIONC from CODE.
    form.FillCommon(item, QStringLiteral("ADMC;RAILC;STATIONC"), QStringLiteral("ADMC;RAILC;CODE"));
    form.FillLayers(item, QStringLiteral("STATIONN"), QStringLiteral("NAME"));
    // Administration names are taken from PNSI_MANAGEMENT, passing CODE as its key column and the
    // row's ADMC as the key; road names come the same way from PNSI_ROAD through RAILC.
    form.FillLayersFromLinked(item, QStringLiteral("ADMN"), QStringLiteral("NAME"),
                              QStringLiteral("PNSI_MANAGEMENT"), QStringLiteral("CODE"),
                              QStringLiteral("ADMC"));
    form.FillLayersFromLinked(item, QStringLiteral("RAILN"), QStringLiteral("NAME"),
                              QStringLiteral("PNSI_ROAD"), QStringLiteral("CODE"), QStringLiteral("RAILC"));
}

} // namespace qm
