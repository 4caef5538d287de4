#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace qm {

// The main window's language menu (LanguageMenu): one radio item per installed language. A
// language whose file is missing is reported through the prompts ("Выбранный язык не найден.").
class TLanguageMenu : public QObject {
    Q_OBJECT
public:
    // The menu belongs to the main window.
    explicit TLanguageMenu(QWidget* mainWindow);

    QMenu* Menu() const { return menu_; }
    // The current interface language (kept in "Общие параметры"/"Язык интерфейса").
    QString Language() const { return language_; }

    // Builds the items from the folder and marks the one of `language`; when none is marked,
    // "Russian" (which then becomes the language) or "Русский" is marked. Then applies the
    // current language to the open windows.
    void Build(const QString& language, const QString& folder = QString());

    // The choice of a language item.
    void LanguageClick(QAction* item);

signals:
    void LanguageChanged(const QString& language);

private:
    void ApplyLanguage();

    QPointer<QWidget> mainWindow_;
    QMenu* menu_;
    QActionGroup* group_;
    QString language_;
    QString folder_;
};

} // namespace qm
