#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;

namespace qm {

// The name of the language the interface is written in, and of its menu item.
inline const QString kRussianLanguage = QStringLiteral("Русский");

// A widget whose translatable texts live outside Qt's own properties (a grid keeping its column
// titles itself) offers them to the translation walk through this interface.
class TTranslatableTexts {
public:
    virtual ~TTranslatableTexts() = default;
    virtual int TranslatableCount() const = 0;
    virtual QString TranslatableText(int index) const = 0;
    virtual void SetTranslatableText(int index, const QString& text) = 0;
};

// Marks a widget, menu or action so that the translation leaves it and everything it owns alone
// (language-layer buttons, language boxes, language menu items).
void SetNoTranslate(QObject* object);
bool IsNoTranslate(const QObject* object);

// The translation of one window. Every window creates its object when it is created and applies it
// at once; texts the program builds at run time go through Translate before they are shown.
// All objects share one list of Russian texts and their translations.
class TMDLang : public QObject {
    Q_OBJECT
public:
    // Registers the object for the window; the window owns it (it goes with the window).
    explicit TMDLang(QWidget* window);
    ~TMDLang() override;

    // Sets the active flag and replaces every text of the window that the lists hold.
    void Apply();
    // Clears the active flag and puts the Russian texts back.
    void Withdraw();
    // The translation of a text when active and listed; otherwise the text unchanged.
    QString Translate(const QString& text) const;

    bool Active() const { return active_; }
    QWidget* Window() const { return window_; }

    // Empties the shared lists and fills them from a translation file. A file that cannot be read
    // leaves the lists empty and returns false with the reason.
    static bool Load(const QString& fileName, QString* error = nullptr);
    // Fills the shared lists from the text of a translation file (lines in pairs).
    static void LoadText(const QString& text);
    // Empties the shared lists.
    static void Reset();
    static int Count();
    static int Living();
    static const QList<TMDLang*>& Objects();

    // Every text of a window that the walk would look up (for checking that a translation file
    // covers a window); empty texts left out, each text once.
    static QStringList CollectTexts(QWidget* window);

private:
    QPointer<QWidget> window_;
    bool active_ = false;
};

// The folder "Languages" next to the program file.
QString LanguagesFolder();

// The languages installed in a folder: the base names of its "*.lng" files, sorted, with
// "Русский" added when neither "Russian" nor "Русский" is among them.
QStringList InstalledLanguages(const QString& folder = LanguagesFolder());

// Switches every open window to a language: "Русский" withdraws the translations and empties the
// lists; another name loads its file from the folder and translates the windows again. Returns
// false, changing nothing, when the language's file does not exist.
bool SwitchLanguage(const QString& language, const QString& folder = LanguagesFolder());

// The main window's language menu (LanguageMenu): one radio item per installed language.
class TLanguageMenu : public QObject {
    Q_OBJECT
public:
    // The menu belongs to the main window; `lang` is the main window's translation object, used
    // for the warning.
    TLanguageMenu(QWidget* mainWindow, TMDLang* lang);

    QMenu* Menu() const { return menu_; }
    // The current interface language (kept in "Общие параметры"/"Язык интерфейса").
    QString Language() const { return language_; }

    // Builds the items from the folder and marks the one of `language`; when none is marked,
    // "Russian" (which then becomes the language) or "Русский" is marked. Then applies the
    // current language to the open windows.
    void Build(const QString& language, const QString& folder = LanguagesFolder());

    // The choice of a language item.
    void LanguageClick(QAction* item);

    // Shows the warning of a missing language; the message box by default. Tests replace it.
    std::function<void(const QString& text, const QString& caption)> warn;

signals:
    void LanguageChanged(const QString& language);

private:
    void ApplyLanguage();

    QPointer<QWidget> mainWindow_;
    QPointer<TMDLang> lang_;
    QMenu* menu_;
    QActionGroup* group_;
    QString language_;
    QString folder_;
};

} // namespace qm
