// A whole note of two layers filled through the item dialogs only, saved, and opened again in a new
// editor: every item, link, total and composed box must come back in both layers.

#include "DBAlias.h"
#include "EditorFixture.h"
#include "NoteFill.h"
#include "NoteLoad.h"
#include "TItemDialog.h"
#include "TSmgsEditForm.h"
#include "Upgrade.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <map>

namespace qm::test {
namespace {

// Rows of a working dataset as column texts, whatever its filter.
class Rows {
public:
    explicit Rows(DBAlias* a) {
        const QString filter = a->Filter();
        a->SetFilter(QString());
        for (int r = 0; r < a->RecordCount(); ++r) {
            std::map<QString, QString> row;
            for (size_t c = 0; c < a->Fields().size(); ++c) {
                const QVariant v = a->ValueAt(r, int(c));
                row[a->Fields()[c].name] =
                    v.isNull() || !v.isValid() ? QStringLiteral("<null>") : DisplayText(v);
            }
            rows_.push_back(row);
        }
        a->SetFilter(filter);
    }
    int size() const { return int(rows_.size()); }
    // The rows whose column has the value.
    std::vector<std::map<QString, QString>> Where(const QString& column, const QString& value) const {
        std::vector<std::map<QString, QString>> out;
        for (const auto& r : rows_)
            if (r.count(column) && r.at(column) == value) out.push_back(r);
        return out;
    }
    // The one row of a layer (NAKL) whose column has the value; empty when none or several.
    std::map<QString, QString> One(const QString& layer, const QString& column, const QString& value) const {
        std::vector<std::map<QString, QString>> found;
        for (const auto& r : Where(QStringLiteral("NAKL"), layer))
            if (r.at(column) == value) found.push_back(r);
        return found.size() == 1 ? found.front() : std::map<QString, QString>{};
    }

private:
    std::vector<std::map<QString, QString>> rows_;
};

class FillTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The program brings its database up to date at start (the carrier directory comes so).
        static const bool upgraded = (UpgradeDatabase(db()), true);
        Q_UNUSED(upgraded);
    }
    void TearDown() override {
        TestPrompts::Get().Clear();
        EditorTest::TearDown();
    }
    // The key of each layer of the open note, by its code.
    std::map<QString, QString> LayerKeys() {
        std::map<QString, QString> keys;
        Rows nakl(alias("nakl"));
        for (const QString& lang : {QStringLiteral("RUS"), QStringLiteral("ENG")}) {
            const auto rows = nakl.Where("LANGID", lang);
            keys[lang] = rows.size() == 1 ? rows.front().at("HID") : QString();
        }
        return keys;
    }
    // Every box part of the view row but its key.
    std::map<QString, QString> Boxes() {
        std::map<QString, QString> boxes;
        DBAlias* view = alias("nakl_view");
        for (size_t c = 0; view && view->RecordCount() > 0 && c < view->Fields().size(); ++c)
            if (view->Fields()[c].name != QLatin1String("HID"))
                boxes[view->Fields()[c].name] = DisplayText(view->ValueAt(0, int(c)));
        return boxes;
    }
    QString Box(const char* column) {
        DBAlias* view = alias("nakl_view");
        const int c = view ? view->FieldIndex(QLatin1String(column)) : -1;
        return c < 0 || view->RecordCount() == 0 ? QStringLiteral("<no box>")
                                                 : DisplayText(view->ValueAt(0, c));
    }
};

// The note is saved, changed from the ENG layer in the same editor, saved again and opened anew.
TEST_F(FillTest, ANoteFilledThroughTheDialogsComesBackWholeInBothLayers) {
    const FillDirectories directories(db());
    NoteCounter counter;
    const NoteLoadResult fresh = LoadNewNote(db(), counter);
    ASSERT_EQ(fresh.status, NoteLoadResult::Done) << fresh.error.toStdString();
    P = fresh.prefix;
    qlonglong hid = 0;
    std::map<QString, QString> composed; // the boxes as the commands left them before the last save
    {
        TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
        editor.show();
        editor.activateWindow();
        if (!QTest::qWaitForWindowActive(&editor, 2000)) qWarning("the editor is not active");
        NoteFill fill;
        NoteFill::TypeNumber(editor, "40417");
        fill.AddEnglishLayer(editor);
        ASSERT_EQ(editor.LanguageList(), "RUS;ENG");
        fill.FillItems(editor);
        EXPECT_TRUE(fill.missedChoices.isEmpty()) << fill.missedChoices.join('\n').toStdString();
        EXPECT_TRUE(fill.unconfirmed.isEmpty()) << fill.unconfirmed.join(',').toStdString();
        // The wrong numbers are warned of beside their fields, and "Ок" keeps them as typed.
        EXPECT_EQ(fill.wagonWarning, "Контрольная цифра номера вагона не сходится.");
        EXPECT_EQ(fill.containerWarning, "Контрольная цифра номера контейнера не сходится.");
        EXPECT_TRUE(TestPrompts::Get().warnings.isEmpty())
            << TestPrompts::Get().warnings.join('\n').toStdString();
        TestPrompts::Get().warnings.clear();
        editor.SaveClick();
        ASSERT_EQ(TestPrompts::Get().infos, QStringList{"Сохранение. | Документ сохранен."});
        // The clerk goes on in the same editor from the ENG layer: every row of every list opens
        // the item it shows, "Ок" writes it back, one mark is corrected; a second save keeps it all.
        editor.SelectLangClick(editor.LayerItems().at(1));
        QStringList misfits;
        const std::pair<TSmgsEditForm::ItemList, const char*> lists[] = {
            {TSmgsEditForm::Gruz, "nakl_gruz_view"}, {TSmgsEditForm::Kont, "nakl_kont_view"},
            {TSmgsEditForm::Vag, "nakl_vag_view"},   {TSmgsEditForm::Plomb, "nakl_plomb_view"},
            {TSmgsEditForm::Mar, "nakl_mar_view"},   {TSmgsEditForm::Plat, "nakl_plat_view"},
            {TSmgsEditForm::Per, "nakl_per_view"},   {TSmgsEditForm::PrilDoc, "nakl_pril_doc_view"}};
        for (const auto& [list, suffix] : lists) {
            DBAlias* view = alias(QLatin1String(suffix));
            for (int r = 0; r < view->RecordCount(); ++r) {
                view->MoveTo(r);
                const QString pointed = DisplayText(view->ValueAt(r, view->FieldIndex("HID")));
                fill.Change(editor, list, QStringLiteral("%1 %2").arg(suffix).arg(r), [&](TItemDialog& d) {
                    const QString opened = d.Item()->FieldByName("HID")->AsString() + ' ' +
                                           d.Item()->FieldByName("LANGID")->AsString();
                    if (opened != pointed + QStringLiteral(" ENG"))
                        misfits << QStringLiteral("%1 row %2 opened %3").arg(suffix).arg(pointed, opened);
                    if (list == TSmgsEditForm::Gruz && r == 0) {
                        TypeInto(d.findChild<QWidget*>("MARKS"), "BMZ-78");
                        ClickOn(d.findChild<QWidget*>("PLACES"));
                    }
                });
            }
        }
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        EXPECT_TRUE(fill.unconfirmed.isEmpty()) << fill.unconfirmed.join(',').toStdString();
        composed = Boxes();
        editor.SaveClick();
        ASSERT_EQ(TestPrompts::Get().infos.size(), 2) << TestPrompts::Get().warnings.join('\n').toStdString();
        hid = LayerKeys()["RUS"].toLongLong();
        editor.close();
        EXPECT_TRUE(editor.Closed) << "a saved note closes without a question";
    }
    ASSERT_GT(hid, 0);
    const NoteLoadResult reopened = LoadNoteForEdit(db(), hid);
    ASSERT_EQ(reopened.status, NoteLoadResult::Done) << reopened.error.toStdString();
    P = reopened.prefix;
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    ASSERT_EQ(editor.LanguageList(), "RUS;ENG");
    // Each command recomposed the boxes its list feeds: the note opened again composes the same.
    EXPECT_EQ(Boxes(), composed);
    const std::map<QString, QString> layer = LayerKeys();
    ASSERT_FALSE(layer.at("RUS").isEmpty());
    ASSERT_FALSE(layer.at("ENG").isEmpty());

    // Every item in both layers: codes and numbers alike, names in each layer's language.
    struct Expect {
        const char* table;
        const char* key; // column and value that find the item in a layer
        const char* keyValue;
        const char* column;
        const char* rus;
        const char* eng; // nullptr: as in RUS
    };
    const Expect items[] = {
        {"nakl_gruz", "GNGC", "15171090", "ETSNGC", "554043", nullptr},
        {"nakl_gruz", "GNGC", "15171090", "GNGN", "Маргарин прочий, за исключением жидкого маргарина",
         "Margarine, excluding liquid margarine, other"},
        {"nakl_gruz", "GNGC", "15171090", "ETSNGN", "Маргарин", "Margarine"},
        {"nakl_gruz", "GNGC", "15171090", "PACKINGN", "Коробка картонная", "Carton"},
        {"nakl_gruz", "GNGC", "15171090", "PLACES", "1000", nullptr},
        {"nakl_gruz", "GNGC", "15171090", "MBRT", "20000.000", nullptr},
        {"nakl_gruz", "GNGC", "15171090", "MARKS", "БМЗ-77", "BMZ-78"},
        {"nakl_gruz", "GNGC", "27139090", "ETSNGC", "225230", nullptr},
        {"nakl_gruz", "GNGC", "27139090", "MNET", "60000.000", nullptr},
        {"nakl_gruz", "GNGC", "27139090", "DANGSIGN", "1", nullptr},
        {"nakl_gruz", "GNGC", "27139090", "OONN", "ТОПЛИВО ДИЗЕЛЬНОЕ", "DIESEL FUEL"},
        {"nakl_gruz", "GNGC", "27139090", "AVCARD", "305", nullptr},
        {"nakl_vag", "NWAG", NoteFill::kGoodWagon, "TYPECC", "Цистерна", "Tank wagon"},
        {"nakl_vag", "NWAG", NoteFill::kGoodWagon, "WEIGHTB", "84000.000", nullptr},
        {"nakl_vag", "NWAG", NoteFill::kWrongWagon, "OWNERN", "БЧ", "BCh"},
        {"nakl_vag", "NWAG", NoteFill::kWrongWagon, "PRIORITY", "2", nullptr},
        {"nakl_kont", "NKON", NoteFill::kWrongContainer, "PRIN", NoteFill::kContainerOwner, nullptr},
        {"nakl_kont", "NKON", NoteFill::kWrongContainer, "WEIGHTB", "23900.000", nullptr},
        {"nakl_plomb", "TYPEC", "1", "NUM", "ЛЖ 123456, ЛЖ 123457", nullptr},
        {"nakl_plomb", "TYPEC", "1", "STATIONN", "Брест-Центральный", "Brest-Tsentralny"},
        {"nakl_plomb", "TYPEC", "3", "ADDDATE", "09.12.2026", nullptr},
        {"nakl_mar", "TYPE", "1", "STATIONN", "Суземка", "Suzemka"},
        {"nakl_mar", "TYPE", "2", "STATIONC", "328808", nullptr},
        {"nakl_plat", "EXPEDITOC", "1000001", "PAYTYPE", "Безналичный расчёт", "Bank transfer"},
        {"nakl_plat", "EXPEDITOC", "1000001", "DATDOG", "15.01.2026", nullptr},
        {"nakl_perevoz", "PEREVOZC", "0021", "STATIONEN", "Зёрново", "Zernovo"},
        {"nakl_pril_doc", "EDI_CODE", "380", "NAME", "Счет-фактура (инвойс)", "Commercial invoice"},
        {"nakl_pril_doc", "EDI_CODE", "380", "DT", "01.12.2026", nullptr},
    };
    for (const Expect& e : items) {
        const Rows rows(alias(QLatin1String(e.table)));
        for (const char* lang : {"RUS", "ENG"}) {
            const auto row = rows.One(layer.at(lang), e.key, e.keyValue);
            const QString expected = QString::fromUtf8(lang == QLatin1String("ENG") && e.eng ? e.eng : e.rus);
            EXPECT_EQ(row.count(e.column) ? row.at(e.column) : QStringLiteral("<no item>"), expected)
                << e.table << " " << e.keyValue << " " << e.column << " in " << lang;
        }
    }

    // Links point into the same layer: the container to the mistyped wagon, one seal group to the
    // tank wagon, the other to the container and to no wagon.
    const Rows vag(alias("nakl_vag")), kont(alias("nakl_kont")), plomb(alias("nakl_plomb"));
    for (const char* lang : {"RUS", "ENG"}) {
        SCOPED_TRACE(lang);
        const QString l = layer.at(lang);
        const auto flat = vag.One(l, "NWAG", NoteFill::kWrongWagon);
        const auto tank = vag.One(l, "NWAG", NoteFill::kGoodWagon);
        const auto box = kont.One(l, "NKON", NoteFill::kWrongContainer);
        ASSERT_FALSE(flat.empty() || tank.empty() || box.empty());
        EXPECT_EQ(box.at("WAG"), flat.at("HID"));
        const auto onWagon = plomb.One(l, "TYPEC", "1"), onBox = plomb.One(l, "TYPEC", "3");
        ASSERT_FALSE(onWagon.empty() || onBox.empty());
        EXPECT_EQ(onWagon.at("WAG"), tank.at("HID"));
        EXPECT_EQ(onWagon.at("KONT"), "<null>");
        EXPECT_EQ(onBox.at("KONT"), box.at("HID"));
        EXPECT_EQ(onBox.at("WAG"), "<null>");
        // Every layer's note row carries the sums of its own cargo lines.
        const auto note = Rows(alias("nakl")).Where("HID", l).at(0);
        EXPECT_EQ(note.at("MNET"), "79500.000");
        EXPECT_EQ(note.at("TARA"), "500.000");
        EXPECT_EQ(note.at("MBRT"), "80000.000");
        EXPECT_EQ(note.at("PLACES"), "1001");
    }
    for (const char* table : {"nakl_gruz", "nakl_vag", "nakl_plomb", "nakl_mar"})
        EXPECT_EQ(Rows(alias(QLatin1String(table))).size(), 4) << table;
    for (const char* table : {"nakl_kont", "nakl_plat", "nakl_perevoz", "nakl_pril_doc"})
        EXPECT_EQ(Rows(alias(QLatin1String(table))).size(), 2) << table;

    // The grids list the items of the shown layer.
    for (QAction* item : editor.LayerItems()) {
        editor.SelectLangClick(item);
        SCOPED_TRACE(item->text().toStdString());
        for (const auto& [suffix, count] : std::map<const char*, int>{{"nakl_gruz_view", 2},
                                                                      {"nakl_vag_view", 2},
                                                                      {"nakl_kont_view", 1},
                                                                      {"nakl_plomb_view", 2},
                                                                      {"nakl_mar_view", 1},
                                                                      {"nakl_plat_view", 1},
                                                                      {"nakl_per_view", 1},
                                                                      {"nakl_pril_doc_view", 1}})
            EXPECT_EQ(alias(QLatin1String(suffix))->RecordCount(), count) << suffix;
    }

    // The composed boxes carry both layers.
    const auto contains = [this](const char* box, const QStringList& parts) {
        const QString text = Box(box);
        for (const QString& p : parts)
            EXPECT_TRUE(text.contains(p))
                << box << ": " << p.toStdString() << " not in " << text.toStdString();
    };
    contains("G29", {"40417"});
    contains("G6", {"Суземка", "Suzemka", "Зёрново", "Zernovo", "204200", "328808"});
    contains("G7_1", {"Смотри прилагаемую"}); // two wagons go to the wagon statement
    contains("G15_1", {"Маргарин прочий", "Margarine, excluding", "15171090 (554043)", "Other residues",
                       "27139090 (225230)", "ООН1202 ТОПЛИВО ДИЗЕЛЬНОЕ", "DIESEL FUEL"});
    contains("G16", {"Коробка", "Carton", "Наливом", "Bulk, liquid"});
    contains("G15_3", {"CSQU3054384", "45G1"});
    contains("G18_B", {"80000"});
    contains("G22_1_1", {"0021"});
    contains("G22_2_1", {"Суземка", "Suzemka"});
    contains("G22_3_1", {"Зёрново", "Zernovo"});
    contains("G23", {"Безналичный расчёт", "Bank transfer", "Transport Forwarding LLC", "1000001/01"});
    contains("G24", {"Счет-фактура (инвойс)", "Commercial invoice", "INV-77/2026", "01.12.2026"});
    // Box 19 is empty while the wagons are on the statement: the statement carries each wagon's
    // seals, the container's with the wagon that carries it.
    EXPECT_EQ(Box("G19_2_1"), "");
    DBAlias* statement = alias("nakl_vedvag");
    ASSERT_TRUE(statement);
    ASSERT_EQ(statement->RecordCount(), 2);
    QStringList listed;
    for (int r = 0; r < 2; ++r)
        listed << DisplayText(statement->ValueAt(r, statement->FieldIndex("NWAG_VED"))) + " | " +
                      DisplayText(statement->ValueAt(r, statement->FieldIndex("G19_2")));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("73910572 БЧ | ЛЖ 123456, ЛЖ 123457"),
                                   QStringLiteral("41234567 БЧ | CS 778899")}));

    // The wrong wagon number corrected in the ENG layer of the opened note reaches every layer, its
    // warning goes, and the container stays on that wagon.
    editor.SelectLangClick(editor.LayerItems().at(0));
    DBAlias* wagons = alias("nakl_vag_view");
    ASSERT_TRUE(wagons->Locate("HID", vag.One(layer.at("RUS"), "NWAG", NoteFill::kWrongWagon).at("HID")));
    {
        NoteFill change;
        QString before, after;
        change.Change(editor, TSmgsEditForm::Vag, "wagon2", [&](TItemDialog& d) {
            before = d.WarningText("WarnNWAG");
            ClickOn(d.LayerButton("ENG"));
            TypeInto(d.findChild<QWidget*>("NWAG"), "41234568");
            ClickOn(d.findChild<QWidget*>("GP"));
            after = d.WarningText("WarnNWAG");
        });
        EXPECT_TRUE(change.unconfirmed.isEmpty());
        EXPECT_EQ(before, "Контрольная цифра номера вагона не сходится.");
        EXPECT_EQ(after, "");
    }
    TestPrompts::Get().warnings.clear();
    TestPrompts::Get().infos.clear();
    editor.SaveClick();
    ASSERT_EQ(TestPrompts::Get().infos, QStringList{"Сохранение. | Документ сохранен."});
    const QString layers = layer.at("RUS") + "," + layer.at("ENG");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_VAG WHERE NWAG='41234568' AND NAKL IN (" + layers + ")"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_KONT K JOIN NAKL_VAG V ON V.HID=K.WAG AND V.NAKL=K.NAKL "
                    "WHERE V.NWAG='41234568' AND K.NAKL IN (" +
                    layers + ")"),
              2);
    EXPECT_TRUE(Box("G7_1").contains("Смотри прилагаемую"));
}

} // namespace
} // namespace qm::test
