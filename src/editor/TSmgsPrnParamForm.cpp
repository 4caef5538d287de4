/*
 * Builds the print-parameter dialog for one box, fills it from the dataset row whose NAME is the
 * box name, and on OK checks the numbers, writes them back into that row and applies font and size
 * to the box view. BitBtn2Click validates every field before it touches the dataset or the view,
 * so a refused entry leaves both as they were. Dataset and view are held through QPointer, and
 * each step that uses one is skipped when it is null.
 */
#include "TSmgsPrnParamForm.h"

#include "AppPaths.h"
#include "DBAlias.h"
#include "NumberField.h"
#include "Prompts.h"
#include "TBoxView.h"
#include "TMDLang.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

TSmgsPrnParamForm::TSmgsPrnParamForm(QWidget* owner, TBoxView* control, DBAlias* dataSet)
    : QDialog(owner), control_(control), dataSet_(dataSet) {
    setObjectName(QStringLiteral("SmgsPrnParamForm"));
    // The box name is the control's object name without its first seven characters; it keys the
    // dataset row by NAME and ends the window title, and it is empty without a control.
    BoxName = control ? control->objectName().mid(7) : QString();
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    // Every field takes a number: the size a whole one, shifts and sizes a decimal one.
    auto edit = [this](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), this);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(80);
        MakeNumberField(e, qstrcmp(name, "Edit3") == 0);
        return e;
    };
    auto* font = new QGroupBox(QStringLiteral("Шрифт"), this);
    auto* fontGrid = new QGridLayout(font);
    // These texts ("8", "00.00", "100.00") stay only when the dataset has no row for this box;
    // otherwise the constructor replaces them with the stored values below.
    Edit3 = edit("Edit3", "8");
    fontGrid->addWidget(new QLabel(QStringLiteral("Размер"), font), 0, 0);
    fontGrid->addWidget(Edit3, 0, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Жирный"), font);
    CheckBox2 = new QCheckBox(QStringLiteral("Курсив"), font);
    CheckBox3 = new QCheckBox(QStringLiteral("Подчеркнутый"), font);
    CheckBox4 = new QCheckBox(QStringLiteral("Зачеркнутый"), font);
    // n numbers both the object names CheckBox1 to CheckBox4 and their grid rows 1 to 4, below the
    // size row 0, each box spanning both columns.
    int n = 1;
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        b->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        fontGrid->addWidget(b, n++, 0, 1, 2);
    }
    auto* shift = new QGroupBox(QStringLiteral("Сдвинуть позицию в см. от оригинала"), this);
    auto* shiftGrid = new QGridLayout(shift);
    Edit1 = edit("Edit1", "00.00");
    Edit2 = edit("Edit2", "00.00");
    shiftGrid->addWidget(new QLabel(QStringLiteral("По горизонтали"), shift), 0, 0);
    shiftGrid->addWidget(Edit1, 0, 1);
    shiftGrid->addWidget(new QLabel(QStringLiteral("По вертикали"), shift), 1, 0);
    shiftGrid->addWidget(Edit2, 1, 1);
    auto* size = new QGroupBox(QStringLiteral("Размер в % от оригинала"), this);
    auto* sizeGrid = new QGridLayout(size);
    Edit4 = edit("Edit4", "100.00");
    Edit5 = edit("Edit5", "100.00");
    sizeGrid->addWidget(new QLabel(QStringLiteral("Ширина"), size), 0, 0);
    sizeGrid->addWidget(Edit4, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Высота"), size), 1, 0);
    sizeGrid->addWidget(Edit5, 1, 1);

    BitBtn2 = new QPushButton(QStringLiteral("Ок"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn2, &QPushButton::clicked, this, &TSmgsPrnParamForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSmgsPrnParamForm::BitBtn3Click);

    auto* right = new QVBoxLayout();
    right->addWidget(shift);
    right->addWidget(size);
    auto* groups = new QHBoxLayout();
    groups->addWidget(font);
    groups->addLayout(right);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* column = new QVBoxLayout(this);
    column->addLayout(groups);
    column->addLayout(buttons);
    resize(460, 241);

    // The translator is parented to the dialog and applied before the title is built; the box name
    // is appended to the translated caption untranslated.
    lang_ = new TMDLang(this);
    lang_->Apply();
    setWindowTitle(lang_->Translate(QStringLiteral("Параметры печати графы")) + ' ' + BoxName);

    if (dataSet_ && dataSet_->Locate(QStringLiteral("NAME"), BoxName)) {
        auto text = [this](const char* column) {
            DBField* f = dataSet_->FieldByName(QLatin1String(column));
            return f ? f->AsString() : QString();
        };
        Edit3->setText(text("FSIZE"));
        Edit1->setText(text("LEFT"));
        Edit2->setText(text("TOP"));
        Edit4->setText(text("WIDTH"));
        Edit5->setText(text("HEIGHT"));
        // A flag is checked when its text reads as a non-zero number: "1" checks it, while "0",
        // empty text, a missing column and non-numeric text all read as 0.
        CheckBox1->setChecked(text("FBOLD").toDouble() != 0);
        CheckBox2->setChecked(text("FITALIC").toDouble() != 0);
        CheckBox3->setChecked(text("FUNDER").toDouble() != 0);
        CheckBox4->setChecked(text("FSTRIKE").toDouble() != 0);
    }
}

TSmgsPrnParamForm::~TSmgsPrnParamForm() {
    if (lang_) lang_->Withdraw();
}

void TSmgsPrnParamForm::BitBtn2Click() {
    // A field that is not a number is refused before anything is stored; an empty size is 8.
    double size = 8, left = 0, top = 0, width = 0, height = 0;
    // An empty Edit3 skips parsing, so size keeps 8; the other four must all parse, and the chain
    // stops at the first field that fails, so with a bad Edit2 the later fields are not examined.
    if ((!Edit3->text().trimmed().isEmpty() && !TakeNumberField(Edit3, true, &size)) ||
        !TakeNumberField(Edit1, false, &left) || !TakeNumberField(Edit2, false, &top) ||
        !TakeNumberField(Edit4, false, &width) || !TakeNumberField(Edit5, false, &height))
        return;
    const int fontSize = int(size);
    const QString caption = QStringLiteral("Изменение размера графы.");
    // Width is checked before height, so with both under 10% only the width warning shows and
    // focus goes to Edit4; no upper limit is checked.
    if (width < 10) {
        Prompts::Warn(this, QStringLiteral("Ширина графы не должна быть меньше 10% от оригинала."), caption);
        Edit4->setFocus();
        return;
    }
    if (height < 10) {
        Prompts::Warn(this, QStringLiteral("Высота графы не должна быть меньше 10% от оригинала."), caption);
        Edit5->setFocus();
        return;
    }
    if (dataSet_) {
        // An existing row for this box is edited, otherwise one is appended; either way all eleven
        // columns are written and posted, with PARAMTP always 0. The shifts go only into the row:
        // the box view below gets font and size, not position.
        if (dataSet_->Locate(QStringLiteral("NAME"), BoxName))
            dataSet_->Edit();
        else
            dataSet_->Append();
        dataSet_->SetValue(QStringLiteral("PARAMTP"), 0);
        dataSet_->SetValue(QStringLiteral("NAME"), BoxName);
        dataSet_->SetValue(QStringLiteral("FSIZE"), fontSize);
        dataSet_->SetValue(QStringLiteral("FBOLD"), CheckBox1->isChecked() ? 1 : 0);
        dataSet_->SetValue(QStringLiteral("FITALIC"), CheckBox2->isChecked() ? 1 : 0);
        dataSet_->SetValue(QStringLiteral("FUNDER"), CheckBox3->isChecked() ? 1 : 0);
        dataSet_->SetValue(QStringLiteral("FSTRIKE"), CheckBox4->isChecked() ? 1 : 0);
        dataSet_->SetValue(QStringLiteral("LEFT"), left);
        dataSet_->SetValue(QStringLiteral("TOP"), top);
        dataSet_->SetValue(QStringLiteral("WIDTH"), width);
        dataSet_->SetValue(QStringLiteral("HEIGHT"), height);
        dataSet_->Post();
    }
    if (control_) {
        QFont font = control_->BoxFont();
        // A point size must be positive, so a size under 1 is shown on the box as 8.
        font.setPointSize(fontSize < 1 ? 8 : fontSize);
        font.setBold(CheckBox1->isChecked());
        font.setItalic(CheckBox2->isChecked());
        font.setUnderline(CheckBox3->isChecked());
        font.setStrikeOut(CheckBox4->isChecked());
        control_->SetBoxFont(font);
        const QSize design = control_->DesignSize();
        // The new size is the design size scaled by the percentages and truncated, so repeated
        // edits do not compound: a 200×50 design at 150% and 33.3% becomes 300×16 (50·33.3·0.01 =
        // 16.65).
        control_->resize(int(design.width() * width * 0.01), int(design.height() * height * 0.01));
    }
    Accepted = true;
    accept();
}

void TSmgsPrnParamForm::BitBtn3Click() {
    // Cancel leaves the dataset row and the box untouched.
    Accepted = false;
    reject();
}

} // namespace qm
