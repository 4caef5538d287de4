#include "TNsiSelectForm.h"

#include "DBAlias.h"
#include "DBError.h"
#include "DBStreamer.h"
#include "DataSourceModel.h"
#include "FilterExpr.h"
#include "NsiHooks.h"
#include "TDBGrid.h"
#include "TMDLang.h"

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

    auto* bottom = new QHBoxLayout();
    boxArea_ = new QWidget(this);
    boxArea_->setObjectName(QStringLiteral("Panel1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Очистить все слои и заполнить выбранные"), boxArea_);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    bottom->addWidget(boxArea_);
    bottom->addStretch(1);
    BitBtn2 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {BitBtn2, BitBtn1}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    column->addLayout(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, &TNsiSelectForm::Confirm);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Confirm(); });
    DBGrid1->installEventFilter(this);

    resize(820, 560);
    Translate(QStringLiteral("Выбор из справочника"), title);
    CheckBox1->adjustSize();
    CheckBox1->move(0, 4);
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
    Edit1Change(Edit1);
}

// The k-th box stands 55 pixels after the (k-1)-th, starting 5 pixels right of CheckBox1.
void TNsiSelectForm::AddLanguageBox(const QString& code) {
    const int k = int(boxes_.size());
    auto* box = new QCheckBox(code, boxArea_);
    box->setObjectName(QStringLiteral("LangBox_") + code);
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
    if (!HasCurrentRow()) return; // nothing to choose from
    chosen_ = true;
    accept();
}

void TNsiSelectForm::done(int result) {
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
    return db_ ? db_->FindAlias(name) : nullptr;
}

bool TNsiSelectForm::Ready(DBAlias* item, const QStringList& targets, const QStringList& sources) const {
    DBAlias* rows = Rows();
    return item && rows && !targets.isEmpty() && !sources.isEmpty() && rows->CurrentRow() >= 0;
}

void TNsiSelectForm::Frame(DBAlias* item, const std::function<void()>& work) {
    item->BeginUpdate();
    const int hid = item->FieldIndex(QStringLiteral("HID"));
    const int lang = item->FieldIndex(QStringLiteral("LANGID"));
    const int row = item->CurrentRow();
    QVariantList key;
    if (row >= 0 && hid >= 0) {
        key << item->ValueAt(row, hid);
        if (lang >= 0) key << item->ValueAt(row, lang);
    }
    const QString filter = item->Filter();
    try {
        item->SetFilter(QString());
        work();
    } catch (const DBError&) {
        // a write the item refused leaves the rest as it was
    }
    if (!filter.isEmpty()) item->SetFilter(filter);
    if (!key.isEmpty()) {
        const QString columns = lang >= 0 ? QStringLiteral("HID;LANGID") : QStringLiteral("HID");
        if (!item->Locate(columns, key) && row < item->RecordCount()) item->MoveTo(row);
    } else if (row >= 0) {
        item->MoveTo(row);
    }
    item->EndUpdate();
}

void TNsiSelectForm::ClearTargets(DBAlias* item, const QStringList& targets) {
    for (const QString& t : targets) {
        if (t.isEmpty() || item->FieldIndex(t) < 0) continue;
        try {
            item->SetValueAll(t, QVariant());
        } catch (const DBError&) {
            // an error on one target is ignored
        }
    }
}

static QString LayerFilter(const QString& code) {
    return QStringLiteral("LANGID='") + FilterQuote(code) + '\'';
}

void TNsiSelectForm::FillCommon(DBAlias* item, const QString& targets, const QString& sources) {
    const QStringList t = NsiEntries(targets), s = NsiEntries(sources);
    if (!Ready(item, t, s) || TickedCodes().isEmpty()) return; // every box cleared: not even the codes
    DBAlias* rows = Rows();
    Frame(item, [&] {
        for (int i = 0; i < t.size() && i < s.size(); ++i) {
            if (t[i].isEmpty() || s[i].isEmpty() || item->FieldIndex(t[i]) < 0 || rows->FieldIndex(s[i]) < 0)
                continue;
            item->SetValueAll(t[i], rows->FieldByName(s[i])->Value());
        }
    });
}

void TNsiSelectForm::FillLayers(DBAlias* item, const QString& targets, const QString& bases) {
    const QStringList t = NsiEntries(targets), b = NsiEntries(bases);
    const QStringList ticked = TickedCodes();
    if (!Ready(item, t, b) || ticked.isEmpty()) return;
    DBAlias* rows = Rows();
    Frame(item, [&] {
        if (CheckBox1->isChecked()) ClearTargets(item, t);
        for (const QString& code : ticked) {
            for (int i = 0; i < t.size() && i < b.size(); ++i) {
                const QString source = b[i] + '_' + code;
                if (t[i].isEmpty() || b[i].isEmpty() || item->FieldIndex(t[i]) < 0 ||
                    rows->FieldIndex(source) < 0)
                    continue;
                try {
                    item->SetValueWhere(t[i], LayerFilter(code), rows->FieldByName(source)->Value());
                } catch (const DBError&) {
                    // an item without LANGID has no layers to fill
                }
            }
        }
    });
}

void TNsiSelectForm::FillLayersFromLinked(DBAlias* item, const QString& targets, const QString& bases,
                                          const QString& linkedTable, const QString& linkedKey,
                                          const QString& rowKey) {
    const QStringList t = NsiEntries(targets), b = NsiEntries(bases);
    const QStringList ticked = TickedCodes();
    if (!Ready(item, t, b) || ticked.isEmpty() || linkedTable.isEmpty()) return;
    DBAlias* rows = Rows();
    DBAlias* linked = db_->OpenTable(linkedTable, dataSetName_ + linkedTable);
    Frame(item, [&] {
        if (CheckBox1->isChecked()) ClearTargets(item, t);
        if (!linked || rows->FieldIndex(rowKey) < 0 || linked->FieldIndex(linkedKey) < 0) return;
        const QVariant keyValue = rows->FieldByName(rowKey)->Value();
        for (const QString& code : ticked) {
            for (int i = 0; i < t.size() && i < b.size(); ++i) {
                const QString source = b[i] + '_' + code;
                if (t[i].isEmpty() || b[i].isEmpty() || item->FieldIndex(t[i]) < 0 ||
                    linked->FieldIndex(source) < 0)
                    continue;
                const bool found = linked->Locate(linkedKey, keyValue);
                const QVariant value = found ? linked->FieldByName(source)->Value() : QVariant();
                try {
                    item->SetValueWhere(t[i], LayerFilter(code), value);
                } catch (const DBError&) {
                }
            }
        }
    });
    if (linked) db_->FreeAlias(linked);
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
    auto form =
        std::make_unique<TNsiSelectForm>(owner, choice.query, choice.table, choice.title, dataSetName, db);
    form->SetColumns(choice.captions, choice.fields, choice.languages, choice.languageBases,
                     choice.languageCaptions);
    NsiHooks::Current().exec(*form);
    if (!form->Chosen()) return false;
    if (fill) fill(*form);
    return true;
}

NsiChoice StationChoice(const QString& languages) {
    NsiChoice c;
    c.query =
        QStringLiteral("SELECT A.*, B.HID AS ADM, B.NAME_RUS AS ADMN, C.HID AS RAIL, C.NAME_RUS AS RAILN "
                       "FROM PNSI_STA A LEFT JOIN PNSI_MANAGEMENT B ON (A.ADMC=B.CODE) "
                       "LEFT JOIN PNSI_ROAD C ON (A.RAILC=C.CODE)");
    c.table = QStringLiteral("PNSI_STA");
    c.title = NsiTr(QStringLiteral("Станции"));
    c.captions = QStringList{NsiTr(QStringLiteral("Администрация")), NsiTr(QStringLiteral("Дорога")),
                             NsiTr(QStringLiteral("Код"))}
                     .join(';');
    c.fields = QStringLiteral("ADMN;RAILN;CODE");
    c.languages = languages;
    c.languageBases = QStringLiteral("NAME");
    c.languageCaptions = NsiTr(QStringLiteral("Наименование"));
    return c;
}

void FillStation(TNsiSelectForm& form, DBAlias* item) {
    form.FillCommon(item, QStringLiteral("ADMC;RAILC;STATIONC"), QStringLiteral("ADMC;RAILC;CODE"));
    form.FillLayers(item, QStringLiteral("STATIONN"), QStringLiteral("NAME"));
    form.FillLayersFromLinked(item, QStringLiteral("ADMN"), QStringLiteral("NAME"),
                              QStringLiteral("PNSI_MANAGEMENT"), QStringLiteral("CODE"),
                              QStringLiteral("ADMC"));
    form.FillLayersFromLinked(item, QStringLiteral("RAILN"), QStringLiteral("NAME"),
                              QStringLiteral("PNSI_ROAD"), QStringLiteral("CODE"), QStringLiteral("RAILC"));
}

} // namespace qm
