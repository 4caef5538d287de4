// The layer dialog of the editor: adding, renaming and removing the language layers of a note.

#include "DBAlias.h"
#include "DBField.h"
#include "DataSourceModel.h"
#include "EditorFixture.h"
#include "NoteLoad.h"
#include "TBoxView.h"
#include "TDBGrid.h"
#include "TNsiSelectForm.h"
#include "TSmgsEditForm.h"
#include "TSmgsLangForm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace qm::test {
namespace {

// Fixture for the layer dialog: notes are built in the editor's aliases, the dialog is driven
// through TestPrompts::onExec, and rows are then counted per layer key.
class LangLayerTest : public EditorTest {
protected:
    // RUS and ENG, two wagons, a container on the second and a seal on that container.
    void TwoWagonsContainerSeal() {
        NewNote();
        Layer(-2, -1, QStringLiteral("ENG"));
        // RUS is layer -1 and ENG is layer -2. With the shift of -2, the RUS wagons get -1 and -2
        // and the ENG wagons get -3 and -4, each pointing at its RUS wagon.
        for (qlonglong layer : {-1, -2}) {
            const qlonglong parentWag1 = layer == -1 ? 0 : -1;
            const qlonglong shift = layer == -1 ? 0 : -2;
            Append(alias("nakl_vag"), {{"HID", -1 + shift},
                                       {"PARENTID", parentWag1},
                                       {"NAKL", layer},
                                       {"NWAG", "11111111"},
                                       {"PRIORITY", 1}});
            Append(alias("nakl_vag"), {{"HID", -2 + shift},
                                       {"PARENTID", layer == -1 ? 0 : -2},
                                       {"NAKL", layer},
                                       {"NWAG", "22222222"},
                                       {"PRIORITY", 2}});
        }
        // The container and the seal sit on the second wagon of their own layer: WAG -2 in RUS and
        // -4 in ENG. The seal is also on the container of its layer.
        Append(alias("nakl_kont"),
               {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -2}, {"NKON", "1234567"}});
        Append(alias("nakl_kont"),
               {{"HID", -2}, {"PARENTID", -1}, {"NAKL", -2}, {"WAG", -4}, {"NKON", "1234567"}});
        Append(alias("nakl_plomb"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -2}, {"KONT", -1}});
        Append(alias("nakl_plomb"), {{"HID", -2}, {"PARENTID", -1}, {"NAKL", -2}, {"WAG", -4}, {"KONT", -2}});
    }
    // Runs the layer dialog of the editor with what the clerk does in it.
    void InDialog(TSmgsEditForm& editor, const std::function<void(TSmgsLangForm&)>& act) {
        // `act` is captured by reference; this is valid because the hook is cleared before
        // InDialog returns. Any dialog other than the layer form is rejected.
        TestPrompts::Get().onExec = [&act](QDialog& d) {
            auto* form = qobject_cast<TSmgsLangForm*>(&d);
            if (!form) return int(QDialog::Rejected);
            act(*form);
            // form->result() passes on whatever Ок or cancel inside `act` set, so LangLayerClick
            // sees the clerk's choice.
            return form->result();
        };
        editor.LangLayerClick();
        TestPrompts::Get().onExec = nullptr;
    }
    static void Add(TSmgsLangForm& form, const QString& code) {
        // BitBtn3 adds a row to the layer list; the code is then written into that current row and
        // posted.
        form.BitBtn3Click();
        DBAlias* langs = form.Langs();
        langs->Edit();
        langs->SetValue("LANGID", code);
        langs->Post();
    }
    static void Select(TSmgsLangForm& form, const QString& code) {
        ASSERT_TRUE(form.Langs()->Locate("LANGID", code));
    }
    int Rows(const char* suffix, qlonglong layer) {
        DBAlias* a = alias(QLatin1String(suffix));
        int n = 0;
        for (int r = 0; r < a->RecordCount(); ++r)
            n += a->ValueAt(r, a->FieldIndex("NAKL")).toLongLong() == layer;
        return n;
    }
    // Returns the nakl key of the layer with this code, or 0 when no such layer exists.
    qlonglong LayerKey(const QString& lang) {
        DBAlias* nakl = alias("nakl");
        for (int r = 0; r < nakl->RecordCount(); ++r)
            if (nakl->ValueAt(r, nakl->FieldIndex("LANGID")).toString() == lang)
                return nakl->ValueAt(r, nakl->FieldIndex("HID")).toLongLong();
        return 0;
    }
};

TEST_F(LangLayerTest, ANewLayerReachesMenuViewsAndDatabaseAndEveryBoxShowsThreeLayersWhenReopened) {
    TwoWagonsContainerSeal();
    qlonglong saved = 0;
    {
        TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
        ASSERT_EQ(editor.LanguageList(), "RUS;ENG");
        InDialog(editor, [](TSmgsLangForm& form) {
            EXPECT_EQ(form.windowTitle(), "Языковые слои документа");
            // Adding DEU and pressing Ок copies the note's rows into the new layer.
            Add(form, "DEU");
            form.BitBtn2Click();
            EXPECT_TRUE(form.Confirmed);
        });
        EXPECT_EQ(editor.LanguageList(), "RUS;ENG;DEU");
        // The layer list alias exists only while the dialog is open.
        EXPECT_EQ(db()->FindAlias(P + "langs"), nullptr) << "the layer list goes with the dialog";
        const qlonglong deu = LayerKey("DEU");
        // DEU got its own copies: two wagons, the container and the seal.
        EXPECT_EQ(Rows("nakl_vag", deu), 2);
        EXPECT_EQ(Rows("nakl_kont", deu), 1);
        EXPECT_EQ(Rows("nakl_plomb", deu), 1);
        editor.SelectLangClick(editor.LayerItems().at(2));
        EXPECT_TRUE(editor.windowTitle().contains("[DEU]"));
        // Showing DEU switches both the title and the view filters to the DEU key.
        EXPECT_EQ(alias("nakl_vag_view")->Filter(), "NAKL=" + QString::number(deu)) << "the boxes show DEU";
        editor.SaveClick();
        ASSERT_EQ(TestPrompts::Get().infos.value(0), "Сохранение. | Документ сохранен.");
        // The saved key of the main row is the one to reload.
        saved = LayerKey("RUS");
    }
    ASSERT_GT(saved, 0);
    // Every alias is closed so that the reload reads the three layers back from the database.
    for (const QString& name : db()->AliasNames())
        db()->CloseAlias(name);
    const NoteLoadResult reopened = LoadNoteForEdit(db(), saved);
    ASSERT_EQ(reopened.status, NoteLoadResult::Done) << reopened.error.toStdString();
    P = reopened.prefix;
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
    EXPECT_EQ(editor.LanguageList(), "RUS;ENG;DEU");
    for (QAction* layer : editor.LayerItems()) {
        editor.SelectLangClick(layer);
        const qlonglong key = LayerKey(layer->text());
        EXPECT_EQ(alias("nakl_vag_view")->Filter(), "NAKL=" + QString::number(key));
        EXPECT_EQ(Rows("nakl_vag", key), 2) << layer->text().toStdString();
        EXPECT_EQ(Rows("nakl_kont", key), 1) << layer->text().toStdString();
        EXPECT_EQ(Rows("nakl_plomb", key), 1) << layer->text().toStdString();
    }
    const QString deu = QString::number(LayerKey("DEU"));
    // In DEU the seal's container and wagon links point at DEU rows, namely wagon 22222222 of DEU,
    // not at the keys of the layer it was copied from.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL_PLOMB WHERE NAKL=" + deu +
                    " AND KONT IN (SELECT HID FROM NAKL_KONT WHERE NAKL=" + deu +
                    ") AND WAG IN (SELECT HID FROM NAKL_VAG WHERE NAKL=" + deu + " AND NWAG='22222222')"),
              1);

    // ENG goes: its rows leave every list, the menu and, once saved, the database.
    const qlonglong eng = LayerKey("ENG");
    editor.SelectLangClick(editor.LayerItems().at(1));
    // Clear empties the recorded prompts so that only this removal's question is counted.
    TestPrompts::Get().Clear();
    InDialog(editor, [](TSmgsLangForm& form) {
        Select(form, "ENG");
        form.BitBtn5Click();
        form.BitBtn2Click();
    });
    EXPECT_EQ(TestPrompts::Get().questions, QStringList{"Подтверждаете удаление записи?"});
    EXPECT_EQ(editor.LanguageList(), "RUS;DEU");
    // ENG was the shown layer; after its removal DEU, the layer after it, is shown.
    EXPECT_EQ(editor.CheckedLayer()->text(), "DEU") << "the shown layer's neighbour is shown";
    for (const char* suffix : {"nakl_vag", "nakl_kont", "nakl_plomb"})
        EXPECT_EQ(Rows(suffix, eng), 0) << suffix;
    editor.SaveClick();
    // After the save no row of the removed layer remains in any of the three item tables or in
    // NAKL.
    for (const char* table : {"NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NAKL=%2").arg(table).arg(eng)), 0)
            << table;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM NAKL WHERE HID=" + QString::number(eng)), 0);
}

// A new layer takes the names of the note's codes in its language from the delivered directories, and
// the clerk is told which boxes stayed empty; box 4 of the new layer labels its numbers in Latin
// letters. QM_LAYER_SHOT names a PNG file for a picture of the English layer.
TEST_F(LangLayerTest, ANewEnglishLayerTakesItsNamesAndSaysWhichBoxesStayEmpty) {
    // the recipient of the delivered samples, under a code of this test's own
    db()->Execute("DELETE FROM NSI_CLIENTS WHERE CODE='T28'");
    // A recipient with English names under code T28. It is deleted first so that a rerun starts
    // clean, and deleted again at the end.
    db()->Execute(
        "INSERT INTO NSI_CLIENTS (CODE, COUNTRYC, OKPO, UNP, NAME_RUS, NAME_ENG, REGION_ENG, CITY_ENG, "
        "STREET_ENG, BANK_ENG, BANKT_ENG) VALUES ('T28', 'BY', '20000002', '100000002', "
        "'ОАО «Минский станкозавод» (образец)', 'Minsk Machine Tool Plant OJSC (sample)', 'Minsk Region', "
        "'Minsk', 'Zavodskoy Ave.', 'Sample Bank OJSC', 'Minsk')");
    NewNote();
    DBAlias* nakl = alias("nakl");
    nakl->First();
    nakl->Edit();
    // Station 999999 and cargo 99999999 are meant to have no English names, so the info lists them
    // as empty boxes.
    for (const auto& [column, value] : Values{{"STATIONOC", "130007"},
                                              {"ADMOC", "21"},
                                              {"STATIONNC", "999999"},
                                              {"RCODE", "T28"},
                                              {"RCOUNTRYC", "BY"},
                                              {"RNAME", "ОАО «Минский станкозавод» (образец)"},
                                              {"ROKPO", "20000002"},
                                              {"RUNP", "100000002"}})
        nakl->SetValue(QLatin1String(column), value);
    nakl->Post();
    Append(alias("nakl_gruz"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"GNGC", "99999999"}});
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
    InDialog(editor, [](TSmgsLangForm& form) {
        Add(form, "ENG");
        form.BitBtn2Click();
    });
    // One info lists every box of the new layer left empty, one line per box.
    EXPECT_EQ(TestPrompts::Get().infos,
              QStringList{"Языковые слои документа | Новые слои заполнены названиями из справочников. В "
                          "справочниках нет названий на языке слоя для этих граф, они остались пустыми:\n"
                          "ENG, графа 5, станция назначения: 999999\nENG, графа 15, груз по ГНГ: 99999999"});
    editor.SelectLangClick(editor.LayerItems().at(1));
    const qlonglong eng = LayerKey("ENG");
    ASSERT_TRUE(nakl->Locate("HID", eng));
    // The departure station code was filled with its English name from the directory.
    EXPECT_EQ(nakl->FieldByName("STATIONON")->AsString(), "Brest-Tsentralny");
    EXPECT_EQ(nakl->FieldByName("RNAME")->AsString(), "Minsk Machine Tool Plant OJSC (sample)");
    const QString box4 = editor.BoxView("G4_2")->Text();
    // From the second line on, box 4 holds the recipient in English with OKPO and INN labels, and
    // the regex makes sure no Cyrillic letter is left.
    EXPECT_EQ(box4.section('\n', 1),
              "Minsk Machine Tool Plant OJSC (sample), Belarus BY Minsk Region Minsk Zavodskoy Ave., "
              "OKPO - 20000002, INN - 100000002, Sample Bank OJSC Minsk");
    EXPECT_FALSE(box4.section('\n', 1).contains(QRegularExpression("[А-Яа-яЁё]"))) << box4.toStdString();

    const QString shot = qEnvironmentVariable("QM_LAYER_SHOT");
    // The picture is taken only when QM_LAYER_SHOT is set. The waits give the window time to
    // paint.
    if (!shot.isEmpty()) {
        editor.resize(1400, 1000);
        editor.show();
        QTest::qWait(300);
        EXPECT_TRUE(editor.grab().save(shot));
        editor.findChild<QToolButton*>("ToolButton2")->click(); // the boxes as they print
        QTest::qWait(300);
        // The second picture goes next to the first, with "_boxes" added before ".png".
        EXPECT_TRUE(editor.grab().save(QString(shot).replace(".png", "_boxes.png")));
    }
    db()->Execute("DELETE FROM NSI_CLIENTS WHERE CODE='T28'");
}

// Removing layers, the one shown among them: the nearest staying layer after it is shown, else the
// nearest before it, down to the main layer.
TEST_F(LangLayerTest, RemovingTheShownLayerShowsItsNearestStayingNeighbour) {
    // Layers RUS, ENG, DEU. ENG shown, ENG removed: DEU, the next layer, is shown. DEU shown, DEU
    // removed: nothing follows, so ENG is shown. When both are removed only RUS stays. Removing
    // another layer keeps the shown one.
    const struct {
        const char* shown;
        QStringList removed;
        const char* after;
    } cases[] = {
        {"ENG", {"DEU", "ENG"}, "RUS"}, {"DEU", {"ENG", "DEU"}, "RUS"}, {"ENG", {"ENG"}, "DEU"},
        {"DEU", {"DEU"}, "ENG"},        {"ENG", {"DEU"}, "ENG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " shown, removed " + c.removed.join(',').toStdString());
        // Each case starts from a fresh saved note. Its layers have keys 100, 101 and 102, and
        // each holds one cargo row.
        SavedNote(QStringLiteral("edit100_"), {"RUS", "ENG", "DEU"});
        Append(alias("nakl_gruz"), {{"HID", 7}, {"PARENTID", 0}, {"NAKL", 100}});
        Append(alias("nakl_gruz"), {{"HID", 8}, {"PARENTID", 7}, {"NAKL", 101}});
        Append(alias("nakl_gruz"), {{"HID", 9}, {"PARENTID", 7}, {"NAKL", 102}});
        {
            TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::Edit);
            for (QAction* layer : editor.LayerItems())
                if (layer->text() == QLatin1String(c.shown)) editor.SelectLangClick(layer);
            InDialog(editor, [&c](TSmgsLangForm& form) {
                for (const QString& code : c.removed) {
                    Select(form, code);
                    form.BitBtn5Click();
                }
                form.BitBtn2Click();
            });
            ASSERT_TRUE(editor.CheckedLayer());
            EXPECT_EQ(editor.CheckedLayer()->text(), c.after);
            EXPECT_TRUE(editor.windowTitle().contains(QStringLiteral("[%1]").arg(c.after)));
            EXPECT_EQ(alias("nakl_gruz_view")->RecordCount(), 1) << "the cargo of the layer shown";
            // One cargo row goes with each removed layer, so 3 minus the number removed.
            EXPECT_EQ(alias("nakl_gruz")->RecordCount(), 3 - int(c.removed.size()));
        }
        TearDown();
    }
}

TEST_F(LangLayerTest, TheMainLayerCanBeNeitherRemovedNorRenamed) {
    TwoWagonsContainerSeal();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
    auto& prompts = TestPrompts::Get();
    InDialog(editor, [&prompts](TSmgsLangForm& form) {
        Select(form, "RUS");
        // Deleting the main layer only warns; no question is asked and nothing is removed.
        form.BitBtn5Click();
        EXPECT_EQ(prompts.warnings, QStringList{"Удаление. | Основной языковой слой удалить невозможно!"});
        EXPECT_TRUE(prompts.questions.isEmpty());
        // AfterEditLang refuses a change of the main row's code with the second warning. EditClick
        // on RUS only adds a third warning.
        EXPECT_FALSE(form.AfterEditLang());
        EXPECT_EQ(prompts.warnings.value(1), "Изменение. | Язык основного слоя изменить невозможно!");
        form.EditClick();
        EXPECT_EQ(prompts.warnings.size(), 3) << "the grid does not start editing RUS";
        Select(form, "ENG");
        // The code of a further layer may be changed.
        EXPECT_TRUE(form.AfterEditLang());
        form.BitBtn2Click();
    });
    EXPECT_EQ(editor.LanguageList(), "RUS;ENG");
    EXPECT_EQ(alias("nakl")->RecordCount(), 2);
    EXPECT_EQ(alias("nakl_vag")->RecordCount(), 4);
}

TEST_F(LangLayerTest, ADuplicateEmptyOrUnknownCodeIsRefusedAndTheDialogStaysOpen) {
    TwoWagonsContainerSeal();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
    auto& prompts = TestPrompts::Get();
    InDialog(editor, [&prompts](TSmgsLangForm& form) {
        // Add writes ENG into a new row, which duplicates the existing ENG layer. Ок then warns
        // and leaves the dialog open.
        Add(form, "ENG");
        form.BitBtn2Click();
        EXPECT_FALSE(form.Confirmed);
        EXPECT_EQ(prompts.warnings.value(0),
                  "Языковые слои документа | Языковой слой с таким кодом уже есть! (ENG)");
        // The same new row is changed in turn to an unknown code and then to an empty one. Each
        // attempt warns and is refused.
        form.Langs()->Edit();
        form.Langs()->SetValue("LANGID", "QQQ");
        form.Langs()->Post();
        form.BitBtn2Click();
        EXPECT_EQ(prompts.warnings.value(1),
                  "Языковые слои документа | Языка с таким кодом нет в справочнике языков! (QQQ)");
        form.Langs()->Edit();
        form.Langs()->SetValue("LANGID", "");
        form.Langs()->Post();
        form.BitBtn2Click();
        EXPECT_EQ(prompts.warnings.value(2), "Языковые слои документа | Не указан код языкового слоя!");
        EXPECT_FALSE(form.Confirmed);
        // Cancel after the refused attempts leaves the layers and the wagons as they were.
        form.BitBtn1Click();
    });
    EXPECT_EQ(editor.LanguageList(), "RUS;ENG");
    EXPECT_EQ(alias("nakl")->RecordCount(), 2) << "cancel leaves the note as it was";
    EXPECT_EQ(alias("nakl_vag")->RecordCount(), 4);
}

TEST_F(LangLayerTest, ViewModeShowsTheLayersAndChangesNothing) {
    TwoWagonsContainerSeal();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::View);
    auto& prompts = TestPrompts::Get();
    InDialog(editor, [&prompts](TSmgsLangForm& form) {
        EXPECT_FALSE(form.BitBtn2->isVisibleTo(&form));
        EXPECT_EQ(form.BitBtn1->text(), "Закрыть");
        for (QToolButton* b : {form.BitBtn3, form.BitBtn4, form.BitBtn5})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(form.Langs()->RecordCount(), 2);
        // In view mode the slots do nothing even when called directly: no row is added or deleted
        // and nothing is confirmed.
        form.BitBtn3Click();
        Select(form, "ENG");
        form.BitBtn5Click();
        form.BitBtn2Click();
        EXPECT_EQ(form.Langs()->RecordCount(), 2);
        EXPECT_FALSE(form.Confirmed);
        const QModelIndex cell = form.DBGrid1->model()->index(0, 0);
        // The grid model marks the cells as not editable.
        EXPECT_FALSE(form.DBGrid1->model()->flags(cell) & Qt::ItemIsEditable);
        form.BitBtn1Click();
    });
    EXPECT_TRUE(prompts.warnings.isEmpty());
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(editor.LanguageList(), "RUS;ENG");
    EXPECT_EQ(alias("nakl")->RecordCount(), 2);
    EXPECT_EQ(alias("nakl_vag")->RecordCount(), 4);
}

TEST_F(LangLayerTest, ACodeTypedInTheGridIsTakenByOk) {
    TwoWagonsContainerSeal();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
    InDialog(editor, [](TSmgsLangForm& form) {
        // The form is shown so that the grid can open its cell editor in the viewport.
        form.show();
        form.BitBtn3Click();
        auto* typing = form.DBGrid1->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(typing) << "Создать opens the new row's code for typing";
        // The code is typed in lowercase; Ок takes the open editor's text, and the layer appears
        // as DEU.
        typing->setText("deu");
        form.BitBtn2Click();
        EXPECT_TRUE(form.Confirmed);
    });
    EXPECT_EQ(editor.LanguageList(), "RUS;ENG;DEU");
}

TEST_F(LangLayerTest, ALayerFromTheDirectoryAndARenamedLayerFollowInTheMenu) {
    TwoWagonsContainerSeal();
    TSmgsEditForm editor(nullptr, db(), P, TSmgsEditForm::New);
    editor.SelectLangClick(editor.LayerItems().at(1));
    InDialog(editor, [](TSmgsLangForm& form) {
        // The nested directory dialog replaces the hook while the layer dialog runs. It confirms
        // the language whose NAME is "CHI" and rejects if it finds none.
        TestPrompts::Get().onExec = [](QDialog& d) {
            auto* select = qobject_cast<TNsiSelectForm*>(&d);
            DBAlias* langs = select ? select->Rows() : nullptr;
            if (!langs || !langs->Locate("NAME", "CHI")) return int(QDialog::Rejected);
            select->Confirm();
            return int(QDialog::Accepted);
        };
        form.BitBtn4Click();
        EXPECT_EQ(form.Langs()->FieldByName("LANGID")->AsString(), "CHI");
        Select(form, "ENG");
        const QModelIndex cell = form.DBGrid1->model()->index(form.Langs()->CurrentRow(), 0);
        // ENG is renamed through the grid model to "lav", which becomes LAV.
        EXPECT_TRUE(form.DBGrid1->model()->setData(cell, "lav"));
        form.BitBtn2Click();
        EXPECT_TRUE(form.Confirmed);
    });
    EXPECT_EQ(editor.LanguageList(), "RUS;LAV;CHI") << "the directory's spelling";
    EXPECT_EQ(editor.CheckedLayer()->text(), "LAV");
    // The renamed layer keeps its key (-2) and its rows, and stays the shown layer; the directory
    // layer CHI got copies of the two wagons.
    EXPECT_EQ(LayerKey("LAV"), -2) << "renaming keeps the layer's rows";
    EXPECT_EQ(Rows("nakl_vag", LayerKey("CHI")), 2);
}

} // namespace
} // namespace qm::test
