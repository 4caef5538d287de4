#include "TMDLang.h"

#include "TextDecode.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <optional>

namespace qm {

namespace {

// A listed text with places for values ("Не удалось записать файл %1: %2"): it matches a text
// built from it at run time, whatever stands in the places.
struct Pattern {
    QRegularExpression match; // the whole text, each place a group
    QList<int> places;        // the number of the place of each group, in order
    int position = 0;         // of the text in the lists
    qsizetype fixed = 0;      // letters outside the places: the more, the narrower the match
};

// The lists every translation object shares: Russian texts and translations at equal positions,
// with an index of the first position of each text, compared without regard to case.
struct SharedLists {
    QStringList sources;
    QStringList translations;
    QHash<QString, int> sourceIndex;
    QHash<QString, int> translationIndex;
    QList<Pattern> patterns;
    QList<TMDLang*> objects;

    void Clear() {
        sources.clear();
        translations.clear();
        sourceIndex.clear();
        translationIndex.clear();
        patterns.clear();
    }
};

SharedLists& Shared() {
    static SharedLists lists;
    return lists;
}

QString Key(const QString& text) {
    return text.toCaseFolded();
}

// One direction of the lookup: from the Russian texts (apply) or back from the translations.
class Lookup {
public:
    virtual ~Lookup() = default;
    // The replacement of a text; none when the text is not listed.
    virtual std::optional<QString> Find(const QString& text) = 0;
};

class ListLookup : public Lookup {
public:
    explicit ListLookup(bool forward) : forward_(forward) {}
    std::optional<QString> Find(const QString& text) override {
        const SharedLists& s = Shared();
        const auto& index = forward_ ? s.sourceIndex : s.translationIndex;
        const auto it = index.constFind(Key(text));
        if (it == index.constEnd()) return std::nullopt;
        return forward_ ? s.translations[*it] : s.sources[*it];
    }

private:
    bool forward_;
};

class CollectLookup : public Lookup {
public:
    std::optional<QString> Find(const QString& text) override {
        if (!text.isEmpty() && !seen_.contains(text)) {
            seen_.insert(text);
            texts.append(text);
        }
        return std::nullopt;
    }
    QStringList texts;

private:
    QSet<QString> seen_;
};

// Replaces a text through a setter only when the lookup finds it.
template <typename Getter, typename Setter> void Replace(Lookup& lookup, Getter get, Setter set) {
    const std::optional<QString> found = lookup.Find(get());
    if (found && *found != get()) set(*found);
}

class Walker {
public:
    Walker(Lookup& lookup, bool backwards) : lookup_(lookup), backwards_(backwards) {}

    void Walk(QObject* object) {
        if (!object || seen_.contains(object) || IsNoTranslate(object)) return;
        seen_.insert(object);

        QList<QObject*> owned = object->children();
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            for (QAction* action : widget->actions())
                owned.append(action);
            if (auto* tool = qobject_cast<QToolButton*>(widget)) owned.append(tool->menu());
        }
        if (auto* action = qobject_cast<QAction*>(object)) owned.append(action->menu());
        if (backwards_) std::reverse(owned.begin(), owned.end());
        for (QObject* child : owned) {
            try {
                Walk(child);
            } catch (...) {
                // a failure on one component leaves the others translated
            }
        }
        Texts(object);
    }

private:
    void Texts(QObject* object) {
        Lookup& l = lookup_;
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (action->isSeparator()) return;
            Replace(
                l, [&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
            Replace(
                l, [&] { return action->toolTip(); }, [&](const QString& t) { action->setToolTip(t); });
            return;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget) return;

        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            Replace(
                l, [&] { return menu->title(); }, [&](const QString& t) { menu->setTitle(t); });
        } else if (widget->isWindow() || qobject_cast<QToolBar*>(widget)) {
            Replace(
                l, [&] { return widget->windowTitle(); },
                [&](const QString& t) { widget->setWindowTitle(t); });
        }
        Replace(
            l, [&] { return widget->toolTip(); }, [&](const QString& t) { widget->setToolTip(t); });

        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            Replace(
                l, [&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            Replace(
                l, [&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            Replace(
                l, [&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (IsNoTranslate(tabs->widget(i))) continue;
                Replace(
                    l, [&] { return tabs->tabText(i); }, [&](const QString& t) { tabs->setTabText(i, t); });
                Replace(
                    l, [&] { return tabs->tabToolTip(i); },
                    [&](const QString& t) { tabs->setTabToolTip(i, t); });
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            const int current = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i)
                Replace(
                    l, [&] { return combo->itemText(i); },
                    [&](const QString& t) { combo->setItemText(i, t); });
            if (combo->isEditable())
                Replace(
                    l, [&] { return combo->currentText(); },
                    [&](const QString& t) { combo->setEditText(t); });
            if (combo->currentIndex() != current) combo->setCurrentIndex(current);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            Replace(
                l, [&] { return edit->placeholderText(); },
                [&](const QString& t) { edit->setPlaceholderText(t); });
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                Replace(
                    l, [&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
            }
        } else if (qobject_cast<QTableView*>(widget) || qobject_cast<QTreeView*>(widget)) {
            Titles(static_cast<QAbstractItemView*>(widget));
        }

        if (auto* own = dynamic_cast<TTranslatableTexts*>(widget)) {
            for (int i = 0; i < own->TranslatableCount(); ++i)
                Replace(
                    l, [&] { return own->TranslatableText(i); },
                    [&](const QString& t) { own->SetTranslatableText(i, t); });
        }
    }

    // Column titles of a grid or a list view, held by its model.
    void Titles(QAbstractItemView* view) {
        if (dynamic_cast<TTranslatableTexts*>(view)) return; // the grid keeps its titles itself
        QAbstractItemModel* model = view->model();
        if (!model) return;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
            if (title.typeId() != QMetaType::QString) continue;
            Replace(
                lookup_, [&] { return title.toString(); },
                [&](const QString& t) { model->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole); });
        }
    }

    Lookup& lookup_;
    bool backwards_;
    QSet<QObject*> seen_;
};

void AddToIndex(QHash<QString, int>& index, const QString& text, int position) {
    const QString key = Key(text);
    if (!index.contains(key)) index.insert(key, position);
}

const QRegularExpression& PlaceMark() {
    static const QRegularExpression mark(QStringLiteral("%([1-9])"));
    return mark;
}

// The pattern of a listed text with places for values; none for a text without places.
std::optional<Pattern> PatternOf(const QString& source, int position) {
    Pattern p;
    p.position = position;
    QString expression = QStringLiteral("\\A");
    qsizetype from = 0;
    for (auto it = PlaceMark().globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        expression += QRegularExpression::escape(source.mid(from, m.capturedStart() - from));
        expression += QStringLiteral("(.*?)");
        p.places.append(m.captured(1).toInt());
        p.fixed += m.capturedStart() - from;
        from = m.capturedEnd();
    }
    if (p.places.isEmpty()) return std::nullopt;
    p.fixed += source.size() - from;
    expression += QRegularExpression::escape(source.mid(from)) + QStringLiteral("\\z");
    p.match.setPattern(expression);
    p.match.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                              QRegularExpression::DotMatchesEverythingOption);
    return p;
}

std::optional<QString> TranslateValue(const QString& text, int depth);

// A text built from a listed text with places: its translation with the same values, each value
// translated in turn when it is a listed text itself (a reason inside a message).
std::optional<QString> TranslateByPattern(const QString& text, int depth) {
    const SharedLists& s = Shared();
    for (const Pattern& p : s.patterns) {
        const QRegularExpressionMatch m = p.match.match(text);
        if (!m.hasMatch()) continue;
        QHash<int, QString> values;
        for (int g = 0; g < p.places.size(); ++g) {
            const QString value = m.captured(g + 1);
            if (!values.contains(p.places[g]))
                values.insert(p.places[g],
                              depth > 0 ? TranslateValue(value, depth - 1).value_or(value) : value);
        }
        const QString& translation = s.translations[p.position];
        QString out;
        qsizetype from = 0;
        for (auto it = PlaceMark().globalMatch(translation); it.hasNext();) {
            const QRegularExpressionMatch place = it.next();
            out += translation.mid(from, place.capturedStart() - from);
            out += values.value(place.captured(1).toInt(), place.captured(0));
            from = place.capturedEnd();
        }
        return out + translation.mid(from);
    }
    return std::nullopt;
}

// A text as listed, or built from a listed text with places.
std::optional<QString> TranslateValue(const QString& text, int depth) {
    if (auto found = ListLookup(true).Find(text)) return found;
    return TranslateByPattern(text, depth);
}

} // namespace

void SetNoTranslate(QObject* object) {
    if (object) object->setProperty("tag", -1);
}

bool IsNoTranslate(const QObject* object) {
    if (!object) return false;
    const QVariant tag = object->property("tag");
    return tag.isValid() && tag.toInt() == -1;
}

TMDLang::TMDLang(QWidget* window) : QObject(window), window_(window) {
    Shared().objects.append(this);
}

TMDLang::~TMDLang() {
    SharedLists& s = Shared();
    s.objects.removeAll(this);
    if (s.objects.isEmpty()) s.Clear(); // the last object frees the lists
}

void TMDLang::Apply() {
    active_ = true;
    ListLookup lookup(true);
    Walker(lookup, false).Walk(window_);
}

void TMDLang::Withdraw() {
    active_ = false;
    ListLookup lookup(false);
    Walker(lookup, true).Walk(window_);
}

QString TMDLang::Translate(const QString& text) const {
    if (!active_) return text;
    ListLookup lookup(true);
    return lookup.Find(text).value_or(text);
}

bool TMDLang::Load(const QString& fileName, QString* error) {
    Reset();
    QString text;
    if (!ReadTextFile(fileName, &text, error)) return false;
    LoadText(text);
    return true;
}

void TMDLang::LoadText(const QString& text) {
    SharedLists& s = Shared();
    s.Clear();
    const QStringList lines = SplitLines(text);
    // An unpaired last line has no translation and is left out; so is a pair whose translation is
    // blank (the text then stays as it is rather than vanish from the window).
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i + 1].trimmed().isEmpty()) continue;
        const int position = int(s.sources.size());
        s.sources.append(lines[i]);
        s.translations.append(lines[i + 1]);
        AddToIndex(s.sourceIndex, lines[i], position);
        AddToIndex(s.translationIndex, lines[i + 1], position);
        if (auto pattern = PatternOf(lines[i], position)) s.patterns.append(*pattern);
    }
    // The narrowest pattern that fits a text is its source ("Файл «%1»: документ не записан…"
    // before "Файл «%1»: %2.").
    std::stable_sort(s.patterns.begin(), s.patterns.end(),
                     [](const Pattern& a, const Pattern& b) { return a.fixed > b.fixed; });
}

void TMDLang::Reset() {
    Shared().Clear();
}

int TMDLang::Count() {
    return int(Shared().sources.size());
}

int TMDLang::Living() {
    return int(Shared().objects.size());
}

const QList<TMDLang*>& TMDLang::Objects() {
    return Shared().objects;
}

QStringList TMDLang::CollectTexts(QWidget* window) {
    CollectLookup lookup;
    Walker(lookup, false).Walk(window);
    return lookup.texts;
}

QString LanguagesFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Languages");
}

QStringList InstalledLanguages(const QString& folder) {
    QStringList names;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    if (!names.contains(QStringLiteral("Russian")) && !names.contains(kRussianLanguage))
        names.append(kRussianLanguage);
    names.sort();
    return names;
}

namespace {

QString& LanguageInForce() {
    static QString language = kRussianLanguage;
    return language;
}

} // namespace

bool SwitchLanguage(const QString& language, const QString& folder, QString* error) {
    const QList<TMDLang*> objects = TMDLang::Objects();
    if (language == kRussianLanguage) {
        for (TMDLang* lang : objects)
            lang->Withdraw();
        TMDLang::Reset();
        UseQtTranslation(language);
        LanguageInForce() = language;
        return true;
    }
    // The file of the language, its name compared without regard to case as on Windows.
    QString file;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.completeBaseName() == language) {
            file = info.filePath();
            break;
        }
        if (file.isEmpty() && info.completeBaseName().compare(language, Qt::CaseInsensitive) == 0)
            file = info.filePath();
    }
    if (file.isEmpty()) return false;
    QString text;
    if (!ReadTextFile(file, &text, error)) return false; // unreadable or too large: nothing changes
    for (TMDLang* lang : objects)
        lang->Withdraw();
    TMDLang::LoadText(text);
    for (TMDLang* lang : objects)
        lang->Apply();
    UseQtTranslation(language);
    LanguageInForce() = language;
    return true;
}

QString TranslateText(const QString& text) {
    const SharedLists& s = Shared();
    if (s.sources.isEmpty() ||
        std::none_of(s.objects.begin(), s.objects.end(), [](const TMDLang* l) { return l->Active(); }))
        return text;
    // a value inside a value is looked up too (a reason inside a message), no deeper
    constexpr int kDepth = 1;
    if (auto found = TranslateValue(text, kDepth)) return *found;
    if (!text.contains(QLatin1Char('\n'))) return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = TranslateValue(line, kDepth).value_or(line);
    return lines.join(QLatin1Char('\n'));
}

namespace {

struct QtTranslation {
    std::unique_ptr<QTranslator> translator;
    QString file;
};

QtTranslation& InForce() {
    static QtTranslation t;
    return t;
}

// The locale of an interface language by its name; C when the name is no language Qt knows.
QLocale LocaleOf(const QString& language) {
    if (language == kRussianLanguage || language.compare(QLatin1String("Russian"), Qt::CaseInsensitive) == 0)
        return QLocale(QLocale::Russian);
    for (int l = QLocale::C + 1; l <= int(QLocale::LastLanguage); ++l) {
        const auto lang = QLocale::Language(l);
        const QLocale locale(lang);
        if (locale.language() != lang) continue;
        if (QLocale::languageToString(lang).compare(language, Qt::CaseInsensitive) == 0 ||
            locale.nativeLanguageName().compare(language, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return QLocale::c();
}

} // namespace

QString UseQtTranslation(const QString& language, const QString& folder) {
    QtTranslation& t = InForce();
    if (t.translator) {
        QCoreApplication::removeTranslator(t.translator.get());
        t.translator.reset();
        t.file.clear();
    }
    const QLocale locale = LocaleOf(language);
    if (locale.language() == QLocale::C || locale.language() == QLocale::English) return {};
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) return {};
    t.file = translator->filePath();
    t.translator = std::move(translator);
    QCoreApplication::installTranslator(t.translator.get());
    return t.file;
}

QString QtTranslationInForce() {
    return InForce().file;
}

QLocale InterfaceLocale() {
    return LocaleOf(LanguageInForce());
}

namespace {

// Gives every calendar the interface language as it is laid out (for the first time, and each
// time it shows after a switch of the language).
class CalendarLanguage : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched)) {
                const QLocale locale = InterfaceLocale();
                if (calendar->locale() != locale) calendar->setLocale(locale);
            }
        }
        return false;
    }
};

} // namespace

void InstallCalendarLanguage() {
    static QPointer<CalendarLanguage> installed;
    if (installed || !qApp) return;
    installed = new CalendarLanguage(qApp);
    qApp->installEventFilter(installed);
}

} // namespace qm
