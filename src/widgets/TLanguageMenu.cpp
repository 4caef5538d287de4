#include "TLanguageMenu.h"

#include "Prompts.h"
#include "TMDLang.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace qm {

TLanguageMenu::TLanguageMenu(QWidget* mainWindow)
    : QObject(mainWindow), mainWindow_(mainWindow), menu_(new QMenu(mainWindow)),
      group_(new QActionGroup(menu_)) {
    menu_->setObjectName(QStringLiteral("LanguageMenu"));
    SetNoTranslate(menu_);
    group_->setExclusive(true);
}

void TLanguageMenu::Build(const QString& language, const QString& folder) {
    folder_ = folder.isEmpty() ? LanguagesFolder() : folder;
    language_ = language;
    for (QAction* action : group_->actions()) {
        group_->removeAction(action);
        delete action;
    }
    menu_->clear();

    const QStringList names = InstalledLanguages(folder_);
    bool marked = false;
    for (const QString& name : names) {
        auto* item = new QAction(name, group_);
        item->setToolTip(name);
        item->setData(name);
        item->setCheckable(true);
        SetNoTranslate(item);
        if (!marked && name.toUpper() == language_.toUpper()) {
            item->setChecked(true);
            marked = true;
            language_ = name; // the file's own spelling
        }
        connect(item, &QAction::triggered, this, [this, item] { LanguageClick(item); });
        menu_->addAction(item);
    }
    if (!marked) {
        const QString fallback =
            names.contains(QStringLiteral("Russian")) ? QStringLiteral("Russian") : kRussianLanguage;
        for (QAction* item : group_->actions()) {
            if (item->data().toString() == fallback) item->setChecked(true);
        }
        if (fallback == QStringLiteral("Russian")) language_ = fallback;
    }
    // Until a language is applied the interface is Russian, and so are Qt's own texts.
    if (QtTranslationInForce().isEmpty()) UseQtTranslation(kRussianLanguage);
    ApplyLanguage();
}

void TLanguageMenu::LanguageClick(QAction* item) {
    if (!item) return;
    item->setChecked(true);
    language_ = item->data().toString();
    ApplyLanguage();
    emit LanguageChanged(language_);
}

void TLanguageMenu::ApplyLanguage() {
    QString reason;
    if (SwitchLanguage(language_, folder_, &reason)) return;
    // A file that is there but cannot be used says why; a missing one is "not found".
    Prompts::Warn(mainWindow_,
                  reason.isEmpty() ? QStringLiteral("Выбранный язык не найден.")
                                   : TranslateText(QStringLiteral("Файл выбранного языка не прочитан:")) +
                                         QLatin1Char('\n') + reason,
                  QStringLiteral("Изменение языка."));
}

} // namespace qm
