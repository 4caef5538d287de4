#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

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
// false, changing nothing, when the language's file does not exist or cannot be read (too large).
// `error`, when given, says why a file that is there could not be used (empty when it is missing).
bool SwitchLanguage(const QString& language, const QString& folder = LanguagesFolder(),
                    QString* error = nullptr);

// A text through the interface translation in force (unchanged while the interface is Russian).
// A text of several lines that is not listed as a whole is translated line by line.
QString TranslateText(const QString& text);

// Qt's own translation (the buttons of message boxes, the file and folder dialogs) for an interface
// language: Russian for "Русский" and "Russian", otherwise the language whose English or native
// name the language's name is. None for English or where Qt ships no translation. Looked up in
// `folder` (Qt's translations folder by default). Returns the file put in force, empty for none.
QString UseQtTranslation(const QString& language, const QString& folder = QString());
// The file of Qt's translation in force, empty when none.
QString QtTranslationInForce();

// The locale of the interface language in force: Russian while the interface is Russian, the
// language a translation file is named after otherwise (C when Qt knows no such language).
QLocale InterfaceLocale();
// Every calendar of the program (the pop-up of a date field, a calendar window) names its months
// and days in the interface language. Installed once on the application.
void InstallCalendarLanguage();

} // namespace qm
