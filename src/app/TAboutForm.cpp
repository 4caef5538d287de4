#include "TAboutForm.h"

#include "AppPaths.h"
#include "TMDLang.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef QM_VERSION
#define QM_VERSION "0.0.0"
#endif

namespace qm {

QString TAboutForm::Version() {
    return QStringLiteral(QM_VERSION);
}

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    const QString icon = IconFilePath();
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    auto* title = new QLabel(QStringLiteral("Quillmark"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);

    auto* purpose = new QLabel(QStringLiteral("Подготовка накладных СМГС"), this);
    purpose->setObjectName(QStringLiteral("Label2"));
    auto* versionCaption = new QLabel(QStringLiteral("Версия программы:"), this);
    versionCaption->setObjectName(QStringLiteral("Label3"));
    auto* version = new QLabel(Version(), this);
    version->setObjectName(QStringLiteral("LabelVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* contacts = new QLabel(QStringLiteral("По вопросам работы программы обращайтесь в службу "
                                               "технической поддержки вашей организации."),
                                this);
    contacts->setObjectName(QStringLiteral("Label4"));
    contacts->setWordWrap(true);
    // The station lists delivered and offered for loading hold OpenStreetMap data, whose licence
    // asks for this credit wherever the data is used.
    auto* credit = new QLabel(QStringLiteral("Коды ЕСР и названия станций сети 1520 мм: © OpenStreetMap "
                                             "contributors, лицензия ODbL 1.0."),
                              this);
    credit->setObjectName(QStringLiteral("LabelCredit"));
    credit->setWordWrap(true);

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(versionCaption);
    versionRow->addWidget(version, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(purpose);
    layout->addLayout(versionRow);
    layout->addSpacing(8);
    layout->addWidget(contacts);
    layout->addSpacing(8);
    layout->addWidget(credit);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    lang_ = new TMDLang(this);
    lang_->Apply();
}

} // namespace qm
