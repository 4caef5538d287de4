/*
 * Checks text decoding, the TMDLang translation lists, the walk that translates windows, the
 * language menu, prompt translation and the shipped English file. DecodeText detects byte order
 * marks and otherwise chooses between plain UTF-8 and Windows-1251. TMDLang keeps one set of
 * pairs, queried through static calls such as Load, LoadText, Count and Living. Each TMDLang
 * object is created on a window and must be Applied before it translates anything. The LangTest
 * fixture gives each test a fresh folder and calls TMDLang::Reset, so pairs loaded by one test
 * never reach the next. LanguageMenuTest adds an active window and a TLanguageMenu built over that
 * folder.
 */
#include "IniFile.h"
#include "TLanguageMenu.h"
#include "TMDLang.h"
#include "TestPrompts.h"
#include "TestSupport.h"
#include "TextDecode.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace qm;

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Builds the reverse map by decoding each of the 256 single bytes through DecodeWindows1251, so
// the bytes produced are exactly the ones that decoder reads back. A character with no byte
// becomes '?'. Where two bytes decode to the same character, the later insert wins.
QByteArray ToCp1251(const QString& text) {
    // the inverse of the decoder's table, so the test needs no codec of the system
    QHash<QChar, char> table;
    for (int b = 0; b < 256; ++b)
        table.insert(DecodeWindows1251(QByteArray(1, char(b)))[0], char(b));
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(table.value(c, '?'));
    return bytes;
}

// ASSERT_TRUE returns from this helper, not from the calling test, but it still marks the test as
// failed.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Two pairs, each a source line followed by its translation, with CRLF breaks; tests that load
// only this text expect Count() to be 2.
const QString kPairs = QStringLiteral("Отмена\r\nCancel\r\nСохранить\r\nSave\r\n");

} // namespace

// Each case encodes the same text differently. DecodeText must return that text and report,
// through the out-parameter, which encoding it picked. The last two cases carry no mark, so the
// choice between Utf8 and Windows1251 rests on the bytes alone.
TEST(TextDecode, ByteOrderMarksAndFallback) {
    const QString text = QStringLiteral("Отмена\nCancel");
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const struct {
        QByteArray bytes;
        TextEncoding expected;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TextEncoding::Utf8Bom},
        {QByteArray("\xFF\xFE") + QByteArray(le(text)), TextEncoding::Utf16LE},
        {QByteArray("\xFE\xFF") + QByteArray(be(text)), TextEncoding::Utf16BE},
        {text.toUtf8(), TextEncoding::Utf8},
        {ToCp1251(text), TextEncoding::Windows1251},
    };
    for (const auto& c : cases) {
        // Value-initialised for each case, so a result left over from an earlier case cannot
        // satisfy the second check.
        TextEncoding used{};
        EXPECT_EQ(DecodeText(c.bytes, &used), text);
        EXPECT_EQ(used, c.expected);
    }
}

TEST(TextDecode, Windows1251TableAgreesWithTheSystemCodec) {
    // The table is compared with Qt's own codec only where the platform provides one; otherwise
    // the test is skipped rather than failed.
    QStringDecoder system("windows-1251");
    if (!system.isValid()) GTEST_SKIP() << "no Windows-1251 codec in this Qt";
    for (int b = 0x80; b < 0x100; ++b) {
        if (b == 0x98) continue; // the one byte without a character
        const QByteArray byte(1, char(b));
        EXPECT_EQ(DecodeWindows1251(byte), QString(system(byte))) << "byte " << b;
    }
}

TEST(TextDecode, SplitLinesTakesEveryLineBreak) {
    // A CRLF counts as one break, and a lone CR or LF counts as one each. A final break adds no
    // empty last line, a blank line in the middle is kept, and empty input yields an empty list.
    EXPECT_EQ(SplitLines(QStringLiteral("a\r\nb\nc\rd\n")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(SplitLines(QString()).isEmpty());
}

class LangTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshFolder(QStringLiteral("languages"));
        TMDLang::Reset();
    }
    QString folder;
};

// Every variant overwrites the same file. Count stays 2 after each Load, which shows that a load
// replaces the lists instead of adding to them.
TEST_F(LangTest, LoadsFilesInEveryEncoding) {
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    const QByteArray variants[] = {
        QByteArray("\xEF\xBB\xBF") + kPairs.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(le(kPairs)),
        QByteArray("\xFE\xFF") + QByteArray(be(kPairs)),
        kPairs.toUtf8(),
        ToCp1251(kPairs),
    };
    QWidget window;
    TMDLang lang(&window);
    lang.Apply();
    for (const QByteArray& bytes : variants) {
        WriteFile(folder + "/x.lng", bytes);
        ASSERT_TRUE(TMDLang::Load(folder + "/x.lng"));
        EXPECT_EQ(TMDLang::Count(), 2);
        EXPECT_EQ(lang.Translate(QStringLiteral("Отмена")), "Cancel");
        EXPECT_EQ(lang.Translate(QStringLiteral("Сохранить")), "Save");
    }
}

// The trailing line has no partner, so it is dropped and Count is 2. Lookup matches whole texts
// only, which is why "Отмена!" comes back unchanged.
TEST_F(LangTest, TranslateLooksUpWholeTextsIgnoringCase) {
    QWidget window;
    TMDLang lang(&window);
    TMDLang::LoadText(kPairs + QStringLiteral("Лишняя строка без перевода"));
    // Before Apply, Translate returns its input even though the pairs are loaded.
    EXPECT_EQ(lang.Translate(QStringLiteral("Отмена")), QStringLiteral("Отмена")) << "inactive";
    lang.Apply();
    EXPECT_EQ(lang.Translate(QStringLiteral("ОТМЕНА")), "Cancel");
    EXPECT_EQ(lang.Translate(QStringLiteral("Отмена!")), QStringLiteral("Отмена!"));
    EXPECT_EQ(lang.Translate(QStringLiteral("Неизвестный текст")), QStringLiteral("Неизвестный текст"));
    EXPECT_EQ(lang.Translate(QStringLiteral("Лишняя строка без перевода")),
              QStringLiteral("Лишняя строка без перевода"));
    EXPECT_EQ(TMDLang::Count(), 2);
}

// A failed Load also empties pairs that were loaded before it, and it fills the reason.
TEST_F(LangTest, UnreadableFileLeavesTheListsEmpty) {
    TMDLang::LoadText(kPairs);
    QString error;
    EXPECT_FALSE(TMDLang::Load(folder + "/missing.lng", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TMDLang::Count(), 0);
}

// A pair whose translation line is blank keeps the Russian text on the window instead of
// emptying it.
TEST_F(LangTest, BlankTranslationsKeepTheOriginalText) {
    QWidget window;
    auto* save = new QPushButton(QStringLiteral("Сохранить"), &window);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), &window);
    TMDLang lang(&window);
    // The first pair has an empty translation and the third a whitespace-only one. Both pairs are
    // dropped, which leaves Count at 1.
    TMDLang::LoadText(QStringLiteral("Отмена\r\n\r\nСохранить\r\nSave\r\nЗакрыть\r\n   \r\n"));
    lang.Apply();
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(lang.Translate(QStringLiteral("Закрыть")), QStringLiteral("Закрыть"));
    // The free TranslateText function goes through the same lists, so it also keeps the source
    // text.
    EXPECT_EQ(TranslateText(QStringLiteral("Отмена")), QStringLiteral("Отмена"));
    EXPECT_EQ(TMDLang::Count(), 1);
}

// A settings or translation file far larger than any the program writes is refused with a reason
// instead of being read whole: the settings take their defaults, the language is not switched.
TEST_F(LangTest, HugeFilesAreRefusedWithAReason) {
    // The pairs are followed by kMaxTextFileBytes filler bytes, which puts the file over the
    // limit. The ini file wraps the same bytes after a valid section.
    QByteArray huge = kPairs.toUtf8();
    huge += QByteArray(int(kMaxTextFileBytes), 'x');
    WriteFile(folder + "/Huge.lng", huge);
    WriteFile(folder + "/huge.ini", "[Main]\r\nLanguage=Huge\r\n" + huge);

    QString error;
    EXPECT_FALSE(TMDLang::Load(folder + "/Huge.lng", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("больше 4 МБ"))) << error.toStdString();
    EXPECT_EQ(TMDLang::Count(), 0);

    QWidget window;
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), &window);
    TMDLang lang(&window);
    // The refused file makes SwitchLanguage fail. The window's TMDLang stays inactive and the
    // button keeps its Russian text.
    EXPECT_FALSE(SwitchLanguage(QStringLiteral("Huge"), folder));
    EXPECT_FALSE(lang.Active());
    EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));

    IniFile ini;
    error.clear();
    EXPECT_FALSE(ini.Load(folder + "/huge.ini", &error));
    EXPECT_FALSE(error.isEmpty());
    // Because the load failed, the value comes from the default argument, not from the file's
    // Language entry.
    EXPECT_EQ(ini.ReadString("Main", "Language", "Русский"), QStringLiteral("Русский"));

    // Just under the limit is read as usual.
    WriteFile(folder + "/Big.lng", kPairs.toUtf8() + QByteArray(int(kMaxTextFileBytes) - 100, '\n'));
    // kPairs takes 48 bytes in UTF-8 (12 + 6 + 18 + 4 text bytes plus four CRLFs), so the file is
    // kMaxTextFileBytes − 52 bytes. The blank lines that follow add no pairs.
    EXPECT_TRUE(TMDLang::Load(folder + "/Big.lng"));
    EXPECT_EQ(TMDLang::Count(), 2);
}

// The pairs are shared by every TMDLang. Destroying a widget destroys the TMDLang created on it.
// The lists survive while one object lives and are freed with the last one.
TEST_F(LangTest, TheLastObjectFreesTheLists) {
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    new TMDLang(first.get());
    new TMDLang(second.get());
    TMDLang::LoadText(kPairs);
    first.reset();
    EXPECT_EQ(TMDLang::Count(), 2);
    second.reset();
    EXPECT_EQ(TMDLang::Living(), 0);
    EXPECT_EQ(TMDLang::Count(), 0);
}

// A grid that keeps its column titles itself.
class TitledGrid : public QTableView, public TTranslatableTexts {
public:
    // Through TTranslatableTexts, the walk reaches texts held outside any Qt property, reading and
    // writing them by index from 0 to TranslatableCount() - 1.
    QStringList titles{QStringLiteral("Груз"), QStringLiteral("Вагоны")};
    int TranslatableCount() const override { return int(titles.size()); }
    QString TranslatableText(int i) const override { return titles[i]; }
    void SetTranslatableText(int i, const QString& t) override { titles[i] = t; }
};

// A window with one control of each kind the walk knows.
struct SampleWindow {
    QWidget window;
    QPushButton* button;
    QLabel* label;
    QCheckBox* check;
    QRadioButton* radio;
    QGroupBox* group;
    QTabWidget* tabs;
    QToolButton* tool;
    QAction* action;
    QMenu* menu;
    QComboBox* combo;
    QLineEdit* edit;
    QListWidget* list;
    QStandardItemModel* model;
    QTableView* view;
    TitledGrid* grid;
    QPushButton* layer;  // tag -1
    QGroupBox* layerBox; // tag -1 with a control inside
    QLabel* insideLayerBox;

    // Every control is parented to window, directly or through layerBox, so it goes away with the
    // struct. The grid gets its parent after construction.
    SampleWindow() {
        window.setWindowTitle(QStringLiteral("Главное окно"));
        auto* layout = new QVBoxLayout(&window);
        // Upper case, while the pairs list "отмена" in lower case; this checks both the
        // case-insensitive lookup and which spelling Withdraw restores.
        button = new QPushButton(QStringLiteral("ОТМЕНА"), &window);
        button->setToolTip(QStringLiteral("Отменить"));
        label = new QLabel(QStringLiteral("Груз"), &window);
        check = new QCheckBox(QStringLiteral("Вагоны"), &window);
        radio = new QRadioButton(QStringLiteral("Поиск"), &window);
        group = new QGroupBox(QStringLiteral("Фильтр"), &window);
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Груз"));
        tabs->setTabToolTip(0, QStringLiteral("Вагоны"));
        tool = new QToolButton(&window);
        action = new QAction(QStringLiteral("Создать"), &window);
        action->setToolTip(QStringLiteral("Создать новый документ"));
        tool->setDefaultAction(action);
        menu = new QMenu(QStringLiteral("Документы"), &window);
        menu->addAction(QStringLiteral("Удалить"));
        tool->setMenu(menu);
        combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("Поиск"), QStringLiteral("Фильтр"), QStringLiteral("Прочее")});
        // Index 1 is current, so the test can check that translating items keeps the selection.
        combo->setCurrentIndex(1);
        edit = new QLineEdit(&window);
        edit->setToolTip(QStringLiteral("Строка поиска"));
        list = new QListWidget(&window);
        list->addItems({QStringLiteral("Груз"), QStringLiteral("Прочее")});
        model = new QStandardItemModel(0, 2, &window);
        model->setHorizontalHeaderLabels({QStringLiteral("Груз"), QStringLiteral("Прочее")});
        view = new QTableView(&window);
        view->setModel(model);
        grid = new TitledGrid;
        grid->setParent(&window);
        layer = new QPushButton(QStringLiteral("Груз"), &window);
        // The button and the box are marked with SetNoTranslate. The label inside the box shows
        // that the mark also covers children.
        SetNoTranslate(layer);
        layerBox = new QGroupBox(QStringLiteral("Груз"), &window);
        SetNoTranslate(layerBox);
        insideLayerBox = new QLabel(QStringLiteral("Вагоны"), layerBox);
        for (QWidget* w : std::initializer_list<QWidget*>{button, label, check, radio, group, tabs, tool,
                                                          combo, edit, list, view, grid, layer, layerBox})
            layout->addWidget(w);
    }
};

// Newline-separated pairs. "Прочее" is deliberately absent, so the third combo item and the second
// header column stay unchanged.
const QString kWindowPairs = QStringLiteral(
    "Главное окно\nMain window\nотмена\nCancel\nОтменить\nUndo\nГруз\nCargo\nВагоны\nWagons\n"
    "Поиск\nSearch\nФильтр\nFilter\nСоздать\nCreate\nСоздать новый документ\nCreate a new document\n"
    "Документы\nDocuments\nУдалить\nDelete\nСтрока поиска\nSearch line\n");

// Apply rewrites every kind of text the walk knows. Withdraw puts back the source line of the
// matching pair, not the control's original spelling.
TEST_F(LangTest, ApplyAndWithdrawWalkEveryKindOfControl) {
    SampleWindow w;
    TMDLang::LoadText(kWindowPairs);
    auto* lang = new TMDLang(&w.window);
    lang->Apply();

    EXPECT_EQ(w.window.windowTitle(), "Main window");
    EXPECT_EQ(w.button->text(), "Cancel") << "the comparison ignores case";
    EXPECT_EQ(w.button->toolTip(), "Undo");
    EXPECT_EQ(w.label->text(), "Cargo");
    EXPECT_EQ(w.check->text(), "Wagons");
    EXPECT_EQ(w.radio->text(), "Search");
    EXPECT_EQ(w.group->title(), "Filter");
    EXPECT_EQ(w.tabs->tabText(0), "Cargo");
    EXPECT_EQ(w.tabs->tabToolTip(0), "Wagons");
    EXPECT_EQ(w.action->text(), "Create");
    EXPECT_EQ(w.action->toolTip(), "Create a new document");
    EXPECT_EQ(w.tool->text(), "Create");
    EXPECT_EQ(w.menu->title(), "Documents");
    EXPECT_EQ(w.menu->actions().at(0)->text(), "Delete");
    EXPECT_EQ(w.combo->itemText(0), "Search");
    EXPECT_EQ(w.combo->itemText(2), QStringLiteral("Прочее")) << "not listed, unchanged";
    EXPECT_EQ(w.combo->currentIndex(), 1) << "the selected item stays";
    EXPECT_EQ(w.combo->currentText(), "Filter");
    EXPECT_EQ(w.edit->toolTip(), "Search line");
    EXPECT_EQ(w.list->item(0)->text(), "Cargo");
    EXPECT_EQ(w.model->headerData(0, Qt::Horizontal).toString(), "Cargo");
    EXPECT_EQ(w.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Прочее"));
    EXPECT_EQ(w.grid->titles, (QStringList{"Cargo", "Wagons"}));
    EXPECT_EQ(w.layer->text(), QStringLiteral("Груз")) << "tag -1 is never translated";
    EXPECT_EQ(w.layerBox->title(), QStringLiteral("Груз"));
    EXPECT_EQ(w.insideLayerBox->text(), QStringLiteral("Вагоны")) << "nor what it owns";

    lang->Withdraw();
    EXPECT_FALSE(lang->Active());
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Главное окно"));
    EXPECT_EQ(w.button->text(), QStringLiteral("отмена")) << "the source text as the file lists it";
    EXPECT_EQ(w.action->text(), QStringLiteral("Создать"));
    EXPECT_EQ(w.menu->actions().at(0)->text(), QStringLiteral("Удалить"));
    EXPECT_EQ(w.combo->currentText(), QStringLiteral("Фильтр"));
    EXPECT_EQ(w.model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Груз"));
    EXPECT_EQ(w.grid->titles, (QStringList{QStringLiteral("Груз"), QStringLiteral("Вагоны")}));
}

// Both sources share one translation. Withdraw maps "Close" back to the source of the first pair
// that has it, so the label that started as "Выход" ends as "Закрыть".
TEST_F(LangTest, WithdrawingASharedTranslationRestoresTheFirstSource) {
    QWidget window;
    auto* a = new QLabel(QStringLiteral("Закрыть"), &window);
    auto* b = new QLabel(QStringLiteral("Выход"), &window);
    TMDLang::LoadText(QStringLiteral("Закрыть\nClose\nВыход\nClose\n"));
    auto* lang = new TMDLang(&window);
    lang->Apply();
    EXPECT_EQ(a->text(), "Close");
    EXPECT_EQ(b->text(), "Close");
    lang->Withdraw();
    EXPECT_EQ(a->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(b->text(), QStringLiteral("Закрыть"));
}

// CollectTexts needs no loaded pairs. It returns each text once, even "Груз", which several
// controls show, and skips empty texts such as the line edit's. Unlisted texts like "Прочее" are
// included too.
TEST_F(LangTest, CollectTextsListsWhatTheWalkLooksUp) {
    SampleWindow w;
    const QStringList texts = TMDLang::CollectTexts(&w.window);
    for (const char* expected :
         {"Главное окно", "ОТМЕНА", "Отменить", "Груз", "Вагоны", "Поиск", "Фильтр", "Создать",
          "Создать новый документ", "Документы", "Удалить", "Прочее", "Строка поиска"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(texts.count(QStringLiteral("Груз")), 1);
    EXPECT_FALSE(texts.contains(QString()));
}

class LanguageMenuTest : public LangTest {
protected:
    void SetUp() override {
        // The window title is a source text of kPairs, and the window gets an active TMDLang
        // before the menu exists. Prompts are cleared after construction so that only Build and
        // the triggers add warnings.
        LangTest::SetUp();
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Отмена"));
        lang = new TMDLang(window.get());
        lang->Apply();
        menu = new TLanguageMenu(window.get());
        test::TestPrompts::Get().Clear();
    }
    // Resetting the window destroys it along with its TMDLang and the menu, which is parented to
    // it.
    void TearDown() override { window.reset(); }
    // Returns the texts of the menu actions in menu order.
    QStringList Items() const {
        QStringList names;
        for (QAction* a : menu->Menu()->actions())
            names.append(a->text());
        return names;
    }
    // Returns the text of the first checked action, or an empty string when none is checked.
    QString Marked() const {
        for (QAction* a : menu->Menu()->actions())
            if (a->isChecked()) return a->text();
        return QString();
    }

    std::unique_ptr<QWidget> window;
    TMDLang* lang = nullptr;
    TLanguageMenu* menu = nullptr;
    QStringList& warnings = test::TestPrompts::Get().warnings;
};

TEST_F(LanguageMenuTest, EmptyFolderOffersRussianOnly) {
    // With no .lng files, only the built-in Russian entry is offered and checked, although
    // "English" is the saved choice. Every entry is marked no-translate, so language names stay as
    // written.
    menu->Build(QStringLiteral("English"), folder);
    EXPECT_EQ(Items(), QStringList{kRussianLanguage});
    EXPECT_EQ(Marked(), kRussianLanguage);
    for (QAction* a : menu->Menu()->actions())
        EXPECT_TRUE(IsNoTranslate(a));
}

// An empty Russian.lng is a language of its own. When the saved language is missing it is chosen
// without a warning, and the title stays Russian because that file has no pairs.
TEST_F(LanguageMenuTest, RussianFileIsChosenWhenTheSavedLanguageIsNotInstalled) {
    WriteFile(folder + "/English.lng", kPairs.toUtf8());
    WriteFile(folder + "/Russian.lng", QByteArray());
    menu->Build(QStringLiteral("Deutsch"), folder);
    EXPECT_EQ(Items(), (QStringList{"English", "Russian"}));
    EXPECT_EQ(Marked(), "Russian");
    EXPECT_EQ(menu->Language(), "Russian");
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Отмена"));
}

// Without a Russian.lng, the built-in kRussianLanguage is marked and one warning is raised. The
// warning is recorded as caption, " | ", then text.
TEST_F(LanguageMenuTest, MissingSavedLanguageWarnsAndStaysRussian) {
    WriteFile(folder + "/English.lng", kPairs.toUtf8());
    menu->Build(QStringLiteral("Deutsch"), folder);
    EXPECT_EQ(Marked(), kRussianLanguage);
    EXPECT_EQ(menu->Language(), "Deutsch") << "kept for the settings file";
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Изменение языка. | Выбранный язык не найден."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Отмена"));
}

TEST_F(LanguageMenuTest, SwitchingLanguagesTranslatesEveryOpenWindow) {
    WriteFile(folder + "/English.lng", kPairs.toUtf8());
    // The saved "english" matches English.lng despite the case. Actions come in the order English,
    // kRussianLanguage, so index 1 below is Russian.
    menu->Build(QStringLiteral("english"), folder);
    EXPECT_EQ(Marked(), "English") << "the saved name is compared in upper case";
    EXPECT_EQ(window->windowTitle(), "Cancel");

    QWidget other;
    other.setWindowTitle(QStringLiteral("Сохранить"));
    auto* otherLang = new TMDLang(&other);
    otherLang->Apply();
    EXPECT_EQ(other.windowTitle(), "Save") << "a window opened later is translated at creation";

    QString changed;
    QObject::connect(menu, &TLanguageMenu::LanguageChanged, [&](const QString& l) { changed = l; });
    QAction* russian = menu->Menu()->actions().at(1);
    // Switching to Russian withdraws the translation from every window with an active TMDLang and
    // empties the lists.
    russian->trigger();
    EXPECT_EQ(changed, kRussianLanguage);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Отмена"));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Сохранить"));
    EXPECT_EQ(TMDLang::Count(), 0);

    // The menu was built while the file existed. Triggering English now fails with one warning and
    // leaves every title Russian.
    QFile::remove(folder + "/English.lng");
    menu->Menu()->actions().at(0)->trigger();
    EXPECT_EQ(warnings.size(), 1) << "the file went away after the menu was built";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Отмена"));
}

// Callers pass Russian texts; the prompts translate text and caption once, a text of several lines
// line by line, and leave a text they do not list (one built from translated parts) as it is.
TEST_F(LangTest, PromptsTranslateWhatTheyShow) {
    QWidget window;
    TMDLang::LoadText(
        QStringLiteral("Отмена\nCancel\nСохранить\nSave\nНичего не записано.\nNothing was written.\n"));
    auto* lang = new TMDLang(&window);
    lang->Apply();
    auto& prompts = test::TestPrompts::Get();
    prompts.Clear();
    // Warn takes the text before the caption and records them as caption, " | ", text. "Отмена"
    // and "Сохранить" are both listed, giving "Cancel | Save".
    Prompts::Warn(&window, QStringLiteral("Сохранить"), QStringLiteral("Отмена"));
    // The caption "Save" is not a listed source and stays as is. The text is looked up line by
    // line: the first line is unlisted and the second is translated.
    Prompts::Warn(&window, QStringLiteral("Строка 3: что-то\nНичего не записано."), QStringLiteral("Save"));
    prompts.answer = false;
    // With an empty caption, only the translated text is recorded among the questions. The
    // prepared answer false is what Ask returns.
    EXPECT_FALSE(Prompts::Ask(&window, QStringLiteral("Сохранить"), QString()));
    EXPECT_EQ(
        prompts.warnings,
        (QStringList{"Cancel | Save", QStringLiteral("Save | Строка 3: что-то\nNothing was written.")}));
    EXPECT_EQ(prompts.questions, QStringList{"Save"});
    lang->Withdraw();
    prompts.Clear();
    Prompts::Warn(&window, QStringLiteral("Сохранить"), QStringLiteral("Отмена"));
    EXPECT_EQ(prompts.warnings, QStringList{QStringLiteral("Отмена | Сохранить")}) << "Russian: as passed";
    // The prompts are shared across tests, so they are cleared before leaving.
    prompts.Clear();
}

// A message built at run time from a listed text with places (a path, a reason) reads in the
// interface language with its values, a listed reason inside it translated too.
TEST_F(LangTest, TextsBuiltFromListedTextsKeepTheirValues) {
    QWidget window;
    TMDLang::LoadText(QStringLiteral("Не удалось записать файл %1: %2\nCould not write the file %1: %2\n"
                                     "нет права записи в папку %1.\nno permission to write into %1.\n"
                                     "Строка %1: столбец «%2» указан дважды.\nLine %1: \"%2\" twice.\n"
                                     "Порядок %2 и %1\n%1 then %2\n"
                                     "Отмена\nCancel\n"));
    auto* lang = new TMDLang(&window);
    EXPECT_EQ(TranslateText(QStringLiteral("Не удалось записать файл /tmp/a.pdf: x")),
              QStringLiteral("Не удалось записать файл /tmp/a.pdf: x"))
        << "inactive: as passed";
    lang->Apply();
    // A captured value that is itself a listed text (the permission reason) is translated too. A
    // capital-letter text still matches. Each line of a multi-line text is looked up on its own. A
    // text missing its places, or with extra words after the pattern, stays as passed.
    const struct {
        QString text, expected;
    } cases[] = {
        {QStringLiteral("Не удалось записать файл /home/клерк/Мои отчёты/1.pdf: Permission denied"),
         "Could not write the file /home/клерк/Мои отчёты/1.pdf: Permission denied"},
        {QStringLiteral("Не удалось записать файл /x/1.pdf: нет права записи в папку /x."),
         "Could not write the file /x/1.pdf: no permission to write into /x."},
        {QStringLiteral("НЕ УДАЛОСЬ ЗАПИСАТЬ ФАЙЛ a: b"), "Could not write the file a: b"},
        {QStringLiteral("Строка 7: столбец «NAME» указан дважды.\nОтмена"),
         "Line 7: \"NAME\" twice.\nCancel"},
        {QStringLiteral("Порядок B и A"), "A then B"},
        {QStringLiteral("Не удалось записать файл"), QStringLiteral("Не удалось записать файл")},
        {QStringLiteral("Строка 7: столбец «NAME» указан дважды. Ещё"),
         QStringLiteral("Строка 7: столбец «NAME» указан дважды. Ещё")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateText(c.text), c.expected) << qPrintable(c.text);
}

// Every calendar (a date field's pop-up, a calendar of its own) names months and days in the
// interface language, also after a switch while it exists.
TEST_F(LanguageMenuTest, CalendarsFollowTheInterfaceLanguage) {
    // The calendar language hook is installed before any calendar exists. The menu starts in
    // Russian with English.lng available as action 0.
    InstallCalendarLanguage();
    WriteFile(folder + "/English.lng", kPairs.toUtf8());
    menu->Build(kRussianLanguage, folder);
    EXPECT_EQ(InterfaceLocale().language(), QLocale::Russian);
    auto* field = new QDateEdit(window.get());
    field->setCalendarPopup(true);
    QCalendarWidget own;
    own.show();
    field->calendarWidget()->ensurePolished();
    EXPECT_EQ(own.locale().language(), QLocale::Russian);
    EXPECT_EQ(field->calendarWidget()->locale().language(), QLocale::Russian);

    menu->Menu()->actions().at(0)->trigger(); // English
    EXPECT_EQ(InterfaceLocale().language(), QLocale::English);
    // Hiding and showing again makes the existing calendar pick up the language switched while it
    // was open. A calendar created afterwards starts in the current language.
    own.hide();
    own.show();
    EXPECT_EQ(own.locale().language(), QLocale::English);
    QCalendarWidget later;
    later.ensurePolished();
    EXPECT_EQ(later.locale().language(), QLocale::English);
    EXPECT_EQ(later.locale().monthName(1), "January");

    menu->Menu()->actions().at(1)->trigger(); // Russian again
    own.hide();
    own.show();
    EXPECT_EQ(own.locale().language(), QLocale::Russian);
}

// Qt's own texts (the Yes and No of every question, the file dialogs) follow the interface:
// Russian whenever the interface is Russian, the language's own where Qt ships it, none for English.
TEST_F(LanguageMenuTest, QtsOwnTextsFollowTheInterfaceLanguage) {
    // Built as a lambda so that every call looks the text up again under whichever Qt translation
    // is installed at that moment.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    WriteFile(folder + "/English.lng", kPairs.toUtf8());
    WriteFile(folder + "/Deutsch.lng", QByteArray("Отмена\nAbbrechen\n"));
    // Actions here come as Deutsch, English, kRussianLanguage, which is why index 1 is English and
    // index 0 is Deutsch below.
    menu->Build(kRussianLanguage, folder);
    EXPECT_TRUE(QtTranslationInForce().endsWith("qtbase_ru.qm")) << qPrintable(QtTranslationInForce());
    EXPECT_EQ(yes(), QStringLiteral("&Да"));

    menu->Menu()->actions().at(1)->trigger(); // English
    EXPECT_TRUE(QtTranslationInForce().isEmpty());
    EXPECT_EQ(yes(), "&Yes");

    menu->Menu()->actions().at(0)->trigger(); // Deutsch
    EXPECT_TRUE(QtTranslationInForce().endsWith("qtbase_de.qm")) << qPrintable(QtTranslationInForce());

    // A saved language whose file is missing leaves the interface, and Qt's texts, Russian.
    UseQtTranslation("English");
    menu->Build("Français", folder);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(QtTranslationInForce().endsWith("qtbase_ru.qm"));
}

// Reads English.lng from the source tree. Lines must come in pairs with no blank side, and no
// translation may contain a character in the range U+0400–U+04FF. Each source must appear once
// after case folding, the same way lookups ignore case. The listed shared messages must be
// present.
TEST(EnglishFile, IsWellFormedAndCoversTheSharedMessages) {
    const QString path = qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QStringList lines = SplitLines(DecodeText(file.readAll()));
    ASSERT_EQ(lines.size() % 2, 0) << "every text has its translation";
    QSet<QString> sources;
    const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        EXPECT_FALSE(lines[i].trimmed().isEmpty()) << "line " << i + 1;
        EXPECT_FALSE(lines[i + 1].trimmed().isEmpty()) << "line " << i + 2;
        EXPECT_FALSE(lines[i + 1].contains(cyrillic)) << qPrintable(lines[i + 1]);
        EXPECT_FALSE(sources.contains(lines[i].toCaseFolded())) << "twice: " << qPrintable(lines[i]);
        sources.insert(lines[i].toCaseFolded());
    }
    for (const char* text :
         {"Выбранный язык не найден.", "Изменение языка.", "Ошибка соединения с БД.", "Нет соединения с БД.",
          "Не указано имя таблицы.", "SQL запрос пуст.", "Указанное имя алиаса уже используется.",
          "Отсутствует или не доступна указанная таблица.", "SQL запрос выполнен с ошибкой."})
        EXPECT_TRUE(sources.contains(QString::fromUtf8(text).toCaseFolded())) << text;
}

// The English interface reads as English: the words the clerk sees, and the messages that carry a
// path, as the program builds them.
TEST_F(LangTest, EnglishReadsAsEnglish) {
    QWidget window;
    ASSERT_TRUE(TMDLang::Load(qEnvironmentVariable("QM_SOURCE_DIR") + "/resources/Languages/English.lng"));
    auto* lang = new TMDLang(&window);
    lang->Apply();
    const QString path = QStringLiteral("/home/клерк/Документы/1.pdf");
    const struct {
        QString russian, english;
    } cases[] = {
        {QStringLiteral("Языки"), "Languages"},
        {QStringLiteral("Погрешность"), "Tolerance"},
        {QStringLiteral("Не удалось записать файл %1: нет права записи в папку /home/клерк.").arg(path),
         "Could not write the file " + path + ": no permission to write into the folder /home/клерк."},
        {QStringLiteral("Не удалось записать файл %1: папка /нет не существует.").arg(path),
         "Could not write the file " + path + ": the folder /нет does not exist."},
        {QStringLiteral("Не удалось записать файл «%1»: Permission denied").arg(path),
         "Could not write the file \"" + path + "\": Permission denied"},
        {QStringLiteral("Не удалось создать файл «%1»: No space left on device").arg(path),
         "Could not create the file \"" + path + "\": No space left on device"},
        {QStringLiteral("Файл «%1»: документ не записан в базу данных: Нет соединения с БД.").arg(path),
         "File \"" + path + "\": the note was not written to the database: No connection to the database."},
        {QStringLiteral(
             "В папке «/srv/БД» нет базы данных документов.\nСоздать в ней новую пустую базу данных?"),
         QString()},
        {QStringLiteral("Папка базы данных «/srv/БД» занята другой программой."),
         "The database folder \"/srv/БД\" is in use by another program."},
    };
    for (const auto& c : cases) {
        // A case with an empty english string has no fixed expectation. Its check is only that,
        // once the folder name is removed, no Cyrillic letter is left.
        const QString english = TranslateText(c.russian);
        if (c.english.isEmpty()) {
            // the folder is the only Russian left
            EXPECT_FALSE(
                QString(english).remove(QStringLiteral("/srv/БД")).contains(QRegularExpression("[А-Яа-яЁё]")))
                << qPrintable(english);
        } else {
            EXPECT_EQ(english, c.english);
        }
    }
    // Withdrawn before the window goes away, so the shared lists are not left active for the tests
    // that follow.
    lang->Withdraw();
}
