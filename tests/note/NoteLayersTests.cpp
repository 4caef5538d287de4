// Adding, renaming and removing the language layers of a note in its working datasets, then saving
// and reopening it, on the program's embedded database.

#include "DBAlias.h"
#include "DBField.h"
#include "DBStreamer.h"
#include "LayerNames.h"
#include "NoteLayers.h"
#include "NoteLoad.h"
#include "NoteSave.h"
#include "TestDatabase.h"
#include "Upgrade.h"
#include "ViewDatasets.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace qm::test {
namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

class NoteLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db() && db()->Connected()) << db()->ErrorDetail().toStdString();
        const NoteLoadResult r = LoadNewNote(db(), counter);
        ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        P = r.prefix;
    }
    void TearDown() override { db()->CloseAll(); }

    static DBStreamer* db() { return EmbeddedDb(); }
    DBAlias* A(const QString& suffix) { return db()->FindAlias(P + suffix); }
    static void Add(DBAlias* a, Values values) {
        a->Append();
        for (const auto& [column, value] : values)
            a->SetValue(QLatin1String(column), value);
        a->Post();
    }
    static qlonglong Key(DBAlias* a, int row, const char* column = "HID") {
        return a->ValueAt(row, a->FieldIndex(QLatin1String(column))).toLongLong();
    }
    // The row of the dataset in the layer whose main row is `main`: the main row itself or its copy.
    static int RowOf(DBAlias* a, qlonglong layer, qlonglong main, qlonglong mainLayer) {
        for (int r = 0; r < a->RecordCount(); ++r) {
            if (Key(a, r, "NAKL") != layer) continue;
            if (layer == mainLayer ? Key(a, r) == main : Key(a, r, "PARENTID") == main) return r;
        }
        return -1;
    }
    // The key of the first main-layer row of the dataset.
    static qlonglong MainKey(DBAlias* a) {
        for (int r = 0; r < a->RecordCount(); ++r)
            if (Key(a, r, "PARENTID") == 0) return Key(a, r);
        return 0;
    }
    qlonglong LayerKey(const QString& lang) {
        DBAlias* nakl = A("nakl");
        for (int r = 0; r < nakl->RecordCount(); ++r)
            if (nakl->ValueAt(r, nakl->FieldIndex("LANGID")).toString() == lang) return Key(nakl, r);
        return 0;
    }
    // The layer list the dialog works on.
    DBAlias* Langs() {
        if (DBAlias* old = A("langs")) db()->FreeAlias(old);
        return A("nakl")->CopyTo(P + "langs", QString(), QStringLiteral("HID,LANGID"));
    }
    void SaveAndReopen() {
        const NoteSaveResult saved = SaveNote(db(), P);
        ASSERT_EQ(saved.status, NoteSaveResult::Saved) << saved.error.toStdString();
        FreeNoteDatasets(db(), P);
        const NoteLoadResult r = LoadNoteForEdit(db(), saved.hid);
        ASSERT_EQ(r.status, NoteLoadResult::Done) << r.error.toStdString();
        P = r.prefix;
        note = saved.hid;
    }
    qlonglong Count(const QString& table, const QString& where) {
        return db()->ExecuteScalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toLongLong();
    }
    // A RUS+ENG note with two wagons, a container on the second and a seal on that container, saved.
    void WagonsContainerSeal() {
        Add(A("nakl_vag"),
            {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"NWAG", "11111111"}, {"PRIORITY", 1}});
        Add(A("nakl_vag"), {{"HID", -2},
                            {"PARENTID", 0},
                            {"NAKL", -1},
                            {"NWAG", "22222222"},
                            {"PRIORITY", 2},
                            {"OWNERN", "РЖД"},
                            {"BULKUP", 3}});
        Add(A("nakl_kont"), {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -2}, {"NKON", "1234567"}});
        Add(A("nakl_plomb"),
            {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"WAG", -2}, {"KONT", -1}, {"KOL", 2}});
        Add(A("nakl_gruz"),
            {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}, {"GNGC", "12345678"}, {"GNGN", "Уголь"}});
        ASSERT_NE(AddNoteLayer(db(), P, "ENG"), 0);
        SaveAndReopen();
    }

    NoteCounter counter;
    QString P;
    qlonglong note = 0;
};

TEST_F(NoteLayersTest, ANewLayerCopiesEveryItemAndPointsItsLinksAtItsOwnCopies) {
    WagonsContainerSeal();
    DBAlias* langs = Langs();
    Add(langs, {{"HID", 0}, {"LANGID", "deu"}});
    EXPECT_EQ(CheckLayerList(db(), langs), QString());
    EXPECT_TRUE(ApplyLayerList(db(), P, langs));

    const qlonglong deu = LayerKey("DEU");
    ASSERT_LT(deu, 0) << "the directory's spelling and a temporary key";
    DBAlias* vag = A("nakl_vag");
    DBAlias* kont = A("nakl_kont");
    DBAlias* plomb = A("nakl_plomb");
    qlonglong wag2 = 0;
    for (int r = 0; r < vag->RecordCount(); ++r)
        if (Key(vag, r, "PARENTID") == 0 && Key(vag, r, "NWAG") == 22222222) wag2 = Key(vag, r);
    ASSERT_GT(wag2, 0);
    const int deuWag2 = RowOf(vag, deu, wag2, note);
    ASSERT_GE(deuWag2, 0);
    EXPECT_EQ(vag->ValueAt(deuWag2, vag->FieldIndex("NWAG")).toString(), "22222222");
    EXPECT_EQ(Key(vag, deuWag2, "BULKUP"), 3);
    EXPECT_TRUE(vag->ValueAt(deuWag2, vag->FieldIndex("OWNERN")).toString().isEmpty()) << "names start empty";
    const int deuKont = RowOf(kont, deu, MainKey(kont), note);
    ASSERT_GE(deuKont, 0);
    EXPECT_LT(Key(kont, deuKont), 0);
    EXPECT_EQ(Key(kont, deuKont, "WAG"), Key(vag, deuWag2));
    const int deuSeal = RowOf(plomb, deu, MainKey(plomb), note);
    ASSERT_GE(deuSeal, 0);
    EXPECT_EQ(Key(plomb, deuSeal, "WAG"), Key(vag, deuWag2));
    EXPECT_EQ(Key(plomb, deuSeal, "KONT"), Key(kont, deuKont));

    SaveAndReopen();
    for (const char* table : {"NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_GRUZ"}) {
        DBAlias* items = A(QString::fromLatin1(table).toLower());
        QHash<qlonglong, int> perLayer;
        for (int r = 0; r < items->RecordCount(); ++r)
            ++perLayer[Key(items, r, "NAKL")];
        EXPECT_EQ(perLayer.size(), 3) << table;
    }
    EXPECT_EQ(A("nakl")->RecordCount(), 3);
    // In the database the seal of the DEU layer carries the DEU keys of its wagon and container.
    const qlonglong deuSaved = LayerKey("DEU");
    ASSERT_GT(deuSaved, 0);
    const QString in = "NAKL=" + QString::number(deuSaved);
    EXPECT_EQ(Count("NAKL_PLOMB P", in + " AND KONT IN (SELECT HID FROM NAKL_KONT WHERE " + in +
                                        ") AND WAG IN (SELECT HID FROM NAKL_VAG WHERE " + in +
                                        " AND NWAG='22222222')"),
              1);
    EXPECT_EQ(Count("NAKL_KONT", in + " AND WAG IN (SELECT HID FROM NAKL_VAG WHERE " + in + ")"), 1);
}

TEST_F(NoteLayersTest, ARemovedLayerLeavesEveryListAndTheDatabaseAndARenamedOneKeepsItsRows) {
    WagonsContainerSeal();
    const qlonglong eng = LayerKey("ENG");
    ASSERT_GT(eng, 0);
    const QString in = "NAKL=" + QString::number(eng);
    ASSERT_EQ(Count("NAKL_VAG", in), 2);

    DBAlias* langs = Langs();
    ASSERT_TRUE(langs->Locate("LANGID", "ENG"));
    langs->Delete();
    Add(langs, {{"HID", 0}, {"LANGID", "LAV"}});
    EXPECT_TRUE(ApplyLayerList(db(), P, langs));
    for (const QString& suffix : LayerItemSuffixes())
        for (int r = 0; r < A(suffix)->RecordCount(); ++r)
            EXPECT_NE(Key(A(suffix), r, "NAKL"), eng) << suffix.toStdString();
    EXPECT_EQ(A("nakl")->DeletedRows()->RecordCount(), 1);
    EXPECT_EQ(A("nakl_vag")->DeletedRows()->RecordCount(), 2);

    SaveAndReopen();
    EXPECT_EQ(Count("NAKL", "HID=" + QString::number(eng)), 0);
    for (const char* table : {"NAKL_VAG", "NAKL_KONT", "NAKL_PLOMB", "NAKL_GRUZ"})
        EXPECT_EQ(Count(table, in), 0) << table;

    // LAV becomes POL: only the code of that layer's row changes.
    const qlonglong lav = LayerKey("LAV");
    const qlonglong wagons = A("nakl_vag")->RecordCount();
    langs = Langs();
    ASSERT_TRUE(langs->Locate("LANGID", "LAV"));
    langs->Edit();
    langs->SetValue("LANGID", "POL");
    langs->Post();
    EXPECT_EQ(CheckLayerList(db(), langs), QString());
    EXPECT_TRUE(ApplyLayerList(db(), P, langs));
    EXPECT_EQ(LayerKey("POL"), lav);
    EXPECT_EQ(A("nakl_vag")->RecordCount(), wagons);
}

TEST_F(NoteLayersTest, ACodeTwiceEmptyOrUnknownIsRefused) {
    struct Case {
        QStringList codes;
        QString message;
        QString code;
    };
    const QVector<Case> cases{
        {{"RUS", "ENG", "eng"}, "Языковой слой с таким кодом уже есть!", "eng"},
        {{"RUS", " "}, "Не указан код языкового слоя!", ""},
        {{"RUS", "XYZ"}, "Языка с таким кодом нет в справочнике языков!", "XYZ"},
        {{"RUS", "ENG", "CHI"}, "", ""},
    };
    for (const Case& c : cases) {
        DBAlias* langs = Langs();
        langs->DeleteAll();
        for (const QString& code : c.codes)
            Add(langs, {{"HID", 0}, {"LANGID", code}});
        QString code = "?";
        EXPECT_EQ(CheckLayerList(db(), langs, &code), c.message) << c.codes.join(',').toStdString();
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(NoteLayersTest, ALayerKeepingACodeTheDirectoryLacksIsTakenAsItIs) {
    ASSERT_NE(AddNoteLayer(db(), P, "ENGL"), 0);
    DBAlias* langs = Langs();
    EXPECT_EQ(CheckLayerList(db(), langs, nullptr, A("nakl")), QString());
    Add(langs, {{"HID", 0}, {"LANGID", "ENGL"}});
    EXPECT_EQ(CheckLayerList(db(), langs, nullptr, A("nakl")),
              "Языка с таким кодом нет в справочнике языков!");
    langs = Langs();
    ASSERT_TRUE(langs->Locate("LANGID", "ENGL"));
    langs->Edit();
    langs->SetValue("LANGID", "ENGX");
    langs->Post();
    EXPECT_EQ(CheckLayerList(db(), langs, nullptr, A("nakl")),
              "Языка с таким кодом нет в справочнике языков!")
        << "a changed code must be known";
}

TEST_F(NoteLayersTest, WithAMissingDatasetNothingChanges) {
    DBAlias* langs = Langs();
    Add(langs, {{"HID", 0}, {"LANGID", "ENG"}});
    db()->CloseAlias(P + "nakl_prov");
    EXPECT_FALSE(ApplyLayerList(db(), P, langs));
    EXPECT_EQ(A("nakl")->RecordCount(), 1);
}

// A new layer takes over from the main layer exactly the codes, numbers and dates a note shows the
// same in every language, and no name: each table's main row is filled in every column, and the
// columns the copy holds afterwards are compared with the list for that table.
TEST_F(NoteLayersTest, ANewLayerTakesOverExactlyTheColumnsSharedByEveryLanguage) {
    const struct {
        const char* suffix;
        const char* shared; // besides the keys HID, PARENTID, NAKL (and LANGID of "nakl")
    } tables[] = {
        {"nakl",
         "TRAIN,SMGSDAT,SMGSPLANN,SMGS,SCODE,RCODE,ADMOC,RAILOC,STATIONOC,ADMNC,RAILNC,STATIONNC,MNET,TARA,"
         "MBRT,PLACES,LOADING,WDEFNC,DATO,DATN,NDOG,"
         // the values the editor keeps the same in every layer
         "SOKPO,SUNPN,SUNP,SMFO,SRS,SCOUNTRYC,SADDRIND,SADDRDOM,ROKPO,RUNPN,RUNP,RMFO,RRS,RCOUNTRYC,RADDRIND,"
         "RADDRDOM,PRICETXT,LINKTYPE"},
        {"nakl_mar", "COUTRYC,ADMC,RAILC,STATIONC,PRIORITY,TYPE"},
        {"nakl_gruz",
         "GNGC,ETSNGC,PACKINGC,PLACES,MNET,TARA,MBRT,DANGSIGN,DANGERC,OONC,DANGNOM,DANGNOMD,AVCARD,"
         "PACKINGG"},
        {"nakl_vag",
         "NWAG,PRIORITY,OWNTYPE,OWNERC,KLIENTC,TYPEC,GP,AXES,PLACES,TARA,WEIGHT,WEIGHTB,CIST,VED_1,"
         "VED_2,VED_3,REFNUM,REFCOUNT,BULKDOWN,BULKSIDE,BULKUP,BULKVERT"},
        {"nakl_kont", "PRIN,NKON,OWNTYPE,OWNERC,KIND,FUT,GP,PLACES,TARA,WEIGHT,WEIGHTB"},
        {"nakl_plomb", "KOL,NUM,TYPEC,ADMC,STATIONC,ADDDATE"},
        {"nakl_plat", "ADMC,PEREVOZC,EXPEDITOC,EXPEDOC"},
        {"nakl_pril_doc", "EDI_CODE,KOL,NUM,DT"},
        {"nakl_doc", ""},
        {"nakl_sbor", ""},
        {"nakl_prov", ""},
        {"nakl_perevoz", "PEREVOZC,ADMBC,ADMEC,STATIONBC,STATIONEC,DATP"},
    };
    // Links between items are copied as links to the layer's own copies (another test): left out.
    const QStringList keys = {"HID", "PARENTID", "NAKL", "LANGID", "WAG", "KONT"};
    auto valueFor = [](const FieldDef& f) -> QVariant {
        switch (f.cls) {
        case FieldClass::Integer:
        case FieldClass::Float:
            return 7;
        case FieldClass::Decimal:
            return QStringLiteral("7");
        case FieldClass::DateTime:
            return QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        case FieldClass::Text:
            return QStringLiteral("7");
        default:
            return QVariant();
        }
    };
    for (const auto& t : tables) {
        DBAlias* a = A(t.suffix);
        ASSERT_NE(a, nullptr) << t.suffix;
        if (QLatin1String(t.suffix) == QLatin1String("nakl")) {
            a->First();
            a->Edit();
        } else {
            a->Append();
            a->SetValue("HID", -1);
            a->SetValue("PARENTID", 0);
            a->SetValue("NAKL", -1);
        }
        for (const FieldDef& f : a->Fields())
            if (!keys.contains(f.name) && valueFor(f).isValid()) a->SetValue(f.name, valueFor(f));
        a->Post();
    }
    const qlonglong eng = AddNoteLayer(db(), P, "ENG");
    ASSERT_NE(eng, 0);
    for (const auto& t : tables) {
        SCOPED_TRACE(t.suffix);
        DBAlias* a = A(t.suffix);
        int copy = -1;
        for (int r = 0; r < a->RecordCount() && copy < 0; ++r) {
            const bool inEng = QLatin1String(t.suffix) == QLatin1String("nakl") ? Key(a, r) == eng
                                                                                : Key(a, r, "NAKL") == eng;
            if (inEng) copy = r;
        }
        ASSERT_GE(copy, 0);
        QStringList taken;
        for (int c = 0; c < a->FieldCount(); ++c) {
            const QString name = a->Fields()[size_t(c)].name;
            if (!keys.contains(name) && !a->ValueAt(copy, c).isNull() && a->ValueAt(copy, c).isValid())
                taken << name;
        }
        QStringList expected = QString::fromLatin1(t.shared).split(',', Qt::SkipEmptyParts);
        taken.sort();
        expected.sort();
        EXPECT_EQ(taken, expected);
    }
}

TEST(NoteLayerKeys, NextKeyIsBelowTheSmallestAndAtMostMinusOne) {
    FieldDef hid;
    hid.name = "HID";
    hid.cls = FieldClass::Integer;
    DBAlias a({hid});
    EXPECT_EQ(NextTemporaryKey(&a), -1);
    for (qlonglong k : {5, 7}) {
        a.Append();
        a.SetValue("HID", k);
        a.Post();
    }
    EXPECT_EQ(NextTemporaryKey(&a), -1);
    a.Append();
    a.SetValue("HID", -4);
    a.Post();
    EXPECT_EQ(NextTemporaryKey(&a), -5);
}

// The value a directory row of the table below gives a base in a language.
QString NameOf(const QString& base, const QString& code, const QString& lang) {
    return base + ' ' + code + ' ' + lang;
}

class LayerNamesTest : public NoteLayersTest {
protected:
    void SetUp() override {
        NoteLayersTest::SetUp();
        UpgradeDatabase(db()); // the carriers' directory comes with the upgrade
    }
    void TearDown() override {
        for (const QString& sql : cleanup_)
            db()->Execute(sql);
        NoteLayersTest::TearDown();
    }
    // A code of three characters for a note column, the same wherever the column is read.
    QString CodeOf(const QString& column) {
        if (!codes_.contains(column)) codes_.insert(column, QString("Q%1").arg(codes_.size() + 10));
        return codes_.value(column);
    }
    // For every source of names: a directory row under the note's codes with the names in ENG only,
    // and the codes in the main rows of the note.
    void CodesWithEnglishNames() {
        QHash<QString, bool> mainRow;
        for (const LayerNameSource& s : LayerNameSources()) {
            const QStringList codes = QString(s.codes).split(';'), keys = QString(s.keys).split(';');
            QStringList columns, values;
            for (int i = 0; i < codes.size(); ++i) {
                columns << DBStreamer::QuoteName(keys[i].section('|', 0, 0));
                values << db()->Quote(CodeOf(codes[i]));
            }
            for (const QString& base : QString(s.bases).split(';')) {
                columns << base + "_ENG";
                values << db()->Quote(NameOf(base, CodeOf(codes.last()), "ENG"));
            }
            db()->Execute(
                QString("INSERT INTO %1 (%2) VALUES (%3)").arg(s.table, columns.join(','), values.join(',')));
            cleanup_ << QString("DELETE FROM %1 WHERE %2=%3").arg(s.table, columns.first(), values.first());

            DBAlias* a = A(s.suffix);
            if (!mainRow.contains(s.suffix)) {
                if (QString(s.suffix) != "nakl") Add(a, {{"HID", -1}, {"PARENTID", 0}, {"NAKL", -1}});
                mainRow.insert(s.suffix, true);
            }
            ASSERT_TRUE(a->Locate("HID", -1)) << s.suffix;
            a->Edit();
            for (const QString& c : codes)
                a->SetValue(c, CodeOf(c));
            a->Post();
        }
    }
    QString LayerValue(const char* suffix, qlonglong layer, const QString& column) {
        DBAlias* a = A(suffix);
        const char* owner = QString(suffix) == "nakl" ? "HID" : "NAKL";
        for (int r = 0; r < a->RecordCount(); ++r)
            if (Key(a, r, owner) == layer) return a->ValueAt(r, a->FieldIndex(column)).toString();
        return "no row";
    }
    std::vector<UnnamedBox> AddLayers(std::initializer_list<const char*> langs) {
        DBAlias* list = Langs();
        for (const char* lang : langs)
            Add(list, {{"HID", 0}, {"LANGID", lang}});
        std::vector<UnnamedBox> unnamed;
        EXPECT_TRUE(ApplyLayerList(db(), P, list, &unnamed));
        return unnamed;
    }

    QHash<QString, QString> codes_;
    QStringList cleanup_;
};

// Every directory a note's codes come from fills the name columns of a new layer in its language;
// a language the directories have no names in leaves every box empty and says which.
TEST_F(LayerNamesTest, ANewLayerTakesTheNamesOfEveryCodeInItsLanguage) {
    CodesWithEnglishNames();
    const std::vector<UnnamedBox> unnamed = AddLayers({"ENG", "DEU"});

    const qlonglong eng = LayerKey("ENG");
    ASSERT_LT(eng, 0);
    for (const LayerNameSource& s : LayerNameSources()) {
        const QStringList targets = QString(s.targets).split(';'), bases = QString(s.bases).split(';');
        const QString code = CodeOf(QString(s.codes).section(';', -1));
        for (int i = 0; i < targets.size(); ++i) {
            // a party given in parts takes its parts, not the address as one text
            const bool addressText = targets[i].endsWith("ADDR");
            EXPECT_EQ(LayerValue(s.suffix, eng, targets[i]),
                      addressText ? QString() : NameOf(bases[i], code, "ENG"))
                << s.suffix << "." << targets[i].toStdString() << " from " << s.table;
        }
    }
    // The main layer keeps its own (empty) names.
    EXPECT_EQ(LayerValue("nakl", -1, "STATIONON"), "");

    // DEU: no directory has the names, every source is said once with its box and code.
    ASSERT_EQ(unnamed.size(), LayerNameSources().size());
    for (size_t i = 0; i < unnamed.size(); ++i) {
        EXPECT_EQ(unnamed[i].lang, "DEU");
        EXPECT_EQ(unnamed[i].box, QString::fromUtf8(LayerNameSources()[i].box));
    }
    EXPECT_EQ(unnamed[2].code, CodeOf("STATIONOC"));
    EXPECT_EQ(unnamed[4].code, CodeOf("ADMOC") + " " + CodeOf("RAILOC"));
    EXPECT_EQ(LayerValue("nakl_gruz", LayerKey("DEU"), "GNGN"), "");
}

// The delivered directories: the sample sender of Minsk and the station Brest in English; a sender
// given as one address text keeps it as one text; a code the directory lacks is said.
TEST_F(LayerNamesTest, DeliveredDirectoriesNameASampleNote) {
    DBAlias* nakl = A("nakl");
    ASSERT_TRUE(nakl->Locate("HID", -1));
    nakl->Edit();
    for (const auto& [column, value] : Values{{"RCODE", "1002"},
                                              {"RCOUNTRYC", "BY"},
                                              {"ROKPO", "20000002"},
                                              {"SCODE", "1001"},
                                              {"SADDR", "163000, Архангельск"},
                                              {"STATIONOC", "130007"},
                                              {"STATIONNC", "999999"}})
        nakl->SetValue(QLatin1String(column), value);
    nakl->Post();
    const std::vector<UnnamedBox> unnamed = AddLayers({"ENG"});
    const qlonglong eng = LayerKey("ENG");
    EXPECT_EQ(LayerValue("nakl", eng, "RNAME"), "Minsk Machine Tool Plant OJSC (sample)");
    EXPECT_EQ(LayerValue("nakl", eng, "RADDRCITY"), "Minsk");
    EXPECT_EQ(LayerValue("nakl", eng, "RCOUNTRYN"), "Belarus");
    EXPECT_EQ(LayerValue("nakl", eng, "RADDR"), "");
    EXPECT_EQ(LayerValue("nakl", eng, "SNAME"), "Severny Les LLC (sample)");
    EXPECT_EQ(LayerValue("nakl", eng, "SADDR"),
              "1 Lesnaya St., Arkhangelsk, Arkhangelsk Region, 163000, Russia");
    EXPECT_EQ(LayerValue("nakl", eng, "SADDRCITY"), "");
    EXPECT_EQ(LayerValue("nakl", eng, "STATIONON"), "Brest-Tsentralny");
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].box, "графа 5, станция назначения");
    EXPECT_EQ(unnamed[0].code, "999999");
}

} // namespace
} // namespace qm::test
