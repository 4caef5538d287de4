// The texts of the head boxes as pure functions over row values.
#include "BoxTexts.h"
#include "DBField.h"
#include "NoteTestDb.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qm {
namespace {

// The sender of the examples: name Alfa, city Minsk, house 5, OKPO 123, label ИНН, tax number 77,
// bank Bank1.
PartyFields alfa() {
    PartyFields p;
    p.name = "Alfa";
    p.city = "Minsk";
    p.house = "5";
    p.okpo = "123";
    p.taxLabel = "ИНН";
    p.taxNumber = "77";
    p.bank = "Bank1";
    return p;
}

struct PartyCase {
    const char* what;
    int layers;
    PartyFields party;
    QString expected;
};

// Takes the party by value, so the callback edits a copy: the cases built from alfa() do not
// change one another, and those built from {} start with every field empty.
PartyFields with(PartyFields p, void (*change)(PartyFields&)) {
    change(p);
    return p;
}

TEST(PartyTextTest, PartsLinesAndSeparators) {
    // One layer puts each part on its own line; two layers join the parts with ", ". A party
    // without a name gives empty text even when its address parts are set, and address text
    // replaces every address part.
    const PartyCase cases[] = {
        {"one layer: a line per part", 1, alfa(), "Alfa\nMinsk 5\nОКПО - 123, ИНН - 77\nBank1"},
        {"no layer count counts as one", 0, alfa(), "Alfa\nMinsk 5\nОКПО - 123, ИНН - 77\nBank1"},
        {"two layers: one line", 2, alfa(), "Alfa, Minsk 5, ОКПО - 123, ИНН - 77, Bank1"},
        {"name only", 1, with({}, [](PartyFields& p) { p.name = "Alfa"; }), "Alfa"},
        {"address without name", 1, with(alfa(), [](PartyFields& p) { p.name.clear(); }), ""},
        {"index and city", 1,
         with({},
              [](PartyFields& p) {
                  p.name = "Alfa";
                  p.postalIndex = "220004";
                  p.city = "Minsk";
              }),
         "Alfa\n220004 Minsk"},
        {"address parts in their order", 1,
         with({},
              [](PartyFields& p) {
                  // The fields are set out of order to show that the printed order is fixed:
                  // index, country name, country code, region, city, street, house.
                  p.name = "N";
                  p.house = "7";
                  p.street = "ul. Lenina";
                  p.city = "Minsk";
                  p.region = "Minskaya";
                  p.countryCode = "112";
                  p.countryName = "Belarus";
                  p.postalIndex = "220004";
              }),
         "N\n220004 Belarus 112 Minskaya Minsk ul. Lenina 7"},
        {"address text wins over every part", 1,
         with(alfa(), [](PartyFields& p) { p.address = "Minsk, Lenina 7"; }), "Alfa\nMinsk, Lenina 7"},
        {"address text with two layers", 2, with(alfa(), [](PartyFields& p) { p.address = "Minsk"; }),
         "Alfa, Minsk"},
        {"tax number without OKPO", 1,
         with({},
              [](PartyFields& p) {
                  p.name = "N";
                  p.taxLabel = "УНП";
                  p.taxNumber = "190";
              }),
         "N\nУНП - 190"},
        {"OKPO without tax number", 1,
         with({},
              [](PartyFields& p) {
                  // With no tax number the whole tax piece is dropped, label included, and only
                  // "ОКПО - 55" is left.
                  p.name = "N";
                  p.okpo = "55";
                  p.taxLabel = "ИНН";
              }),
         "N\nОКПО - 55"},
        {"whole bank part", 1,
         with({},
              [](PartyFields& p) {
                  p.name = "N";
                  p.account = "3012";
                  p.bankCode = "153001";
                  p.bank = "Belarusbank";
                  p.bankCity = "Minsk";
              }),
         "N\nРС - 3012 МФО - 153001 Belarusbank г.Minsk"},
        {"bank code and city", 1,
         with({},
              [](PartyFields& p) {
                  // A bank code with a bank city is enough for a bank part, printed as "МФО -
                  // 153001 г.Minsk" with the city after "г.".
                  p.name = "N";
                  p.bankCode = "153001";
                  p.bankCity = "Minsk";
              }),
         "N\nМФО - 153001 г.Minsk"},
        {"an account alone gives no bank part", 1,
         with({},
              [](PartyFields& p) {
                  // An account with a city but with no bank code or bank name gives no bank part,
                  // so the text is just the name.
                  p.name = "N";
                  p.account = "3012";
                  p.bankCity = "Minsk";
              }),
         "N"},
    };
    for (const PartyCase& c : cases)
        EXPECT_EQ(PartyText(c.layers, c.party), c.expected) << c.what;
}

TEST(PartyTextTest, SenderAndRecipientColumns) {
    // Column names map to values: S columns feed SenderFields and R columns feed RecipientFields.
    // SUNPN gives the tax label, SUNP the number, SBANKT the bank city and SMFO the bank code, as
    // in "ИНН - 77" and "МФО - 1 г.Brest".
    const RowTexts row = {{"SNAME", "Alfa"}, {"SADDRCITY", "Minsk"}, {"SUNPN", "ИНН"},   {"SUNP", "77"},
                          {"RNAME", "Beta"}, {"RADDR", "Moscow"},    {"RBANK", "Bank2"}, {"SBANKT", "Brest"},
                          {"SMFO", "1"},     {"RCOUNTRYN", "RU"}};
    EXPECT_EQ(PartyText(1, SenderFields(row)), "Alfa\nMinsk\nИНН - 77\nМФО - 1 г.Brest");
    // RCOUNTRYN is not printed because RADDR is present, and address text wins over the address
    // parts.
    EXPECT_EQ(PartyText(1, RecipientFields(row)), "Beta\nMoscow");
}

// The labels of a party's numbers follow the layer's language: Russian in the main layer, Latin
// letters in any further one (the recipient of a two-layer note: OKPO, an empty tax label, bank).
TEST(PartyTextTest, FurtherLayersLabelTheirNumbersInLatinLetters) {
    PartyFields recipient;
    recipient.name = "Minsk Machine Tool Plant OJSC";
    recipient.okpo = "20000002";
    recipient.taxNumber = "100000002";
    recipient.account = "BY00SAMP3012";
    recipient.bankCode = "153001002";
    recipient.bank = "Sample Bank OJSC";
    recipient.bankCity = "Minsk";
    // An empty language acts like RUS: Russian labels, and an empty tax label leaves " - " before
    // the number. In any other language, ОКПО becomes OKPO, РС becomes Account and МФО becomes
    // MFO, and the bank city loses "г.". An empty tax label becomes "Tax No.", a Cyrillic label is
    // transliterated (УНП to UNP, Инн to Inn), and a Latin label such as VAT is kept.
    const struct {
        const char* language;
        const char* taxLabel;
        QString expected;
    } cases[] = {
        {"RUS", "УНП",
         "Minsk Machine Tool Plant OJSC, ОКПО - 20000002, УНП - 100000002, РС - BY00SAMP3012 МФО - "
         "153001002 Sample Bank OJSC г.Minsk"},
        {"", "",
         "Minsk Machine Tool Plant OJSC, ОКПО - 20000002,  - 100000002, РС - BY00SAMP3012 МФО - 153001002 "
         "Sample Bank OJSC г.Minsk"},
        {"ENG", "",
         "Minsk Machine Tool Plant OJSC, OKPO - 20000002, Tax No. - 100000002, Account - BY00SAMP3012 "
         "MFO - 153001002 Sample Bank OJSC Minsk"},
        {"ENG", "УНП",
         "Minsk Machine Tool Plant OJSC, OKPO - 20000002, UNP - 100000002, Account - BY00SAMP3012 "
         "MFO - 153001002 Sample Bank OJSC Minsk"},
        {"DEU", "Инн",
         "Minsk Machine Tool Plant OJSC, OKPO - 20000002, Inn - 100000002, Account - BY00SAMP3012 "
         "MFO - 153001002 Sample Bank OJSC Minsk"},
        {"CHI", "VAT",
         "Minsk Machine Tool Plant OJSC, OKPO - 20000002, VAT - 100000002, Account - BY00SAMP3012 "
         "MFO - 153001002 Sample Bank OJSC Minsk"},
    };
    // Cyrillic letters including Ё/ё. The check is skipped for RUS and for the empty language,
    // since those keep their Russian labels.
    static const QRegularExpression cyrillic("[А-Яа-яЁё]");
    for (const auto& c : cases) {
        PartyFields p = recipient;
        p.language = c.language;
        p.taxLabel = QString::fromUtf8(c.taxLabel);
        const QString text = PartyText(2, p);
        EXPECT_EQ(text, c.expected) << c.language << " " << c.taxLabel;
        if (QString(c.language) != "RUS" && !QString(c.language).isEmpty()) {
            EXPECT_FALSE(text.contains(cyrillic)) << c.language;
        }
    }
    // Transliteration letter by letter: Щ gives four Latin letters and ё gives e, so Щёлк becomes
    // Shchelk.
    EXPECT_EQ(PartyLabelsFor("ENG", "ЕДРПОУ").tax, "EDRPOU");
    EXPECT_EQ(PartyLabelsFor("ENG", "Щёлк").tax, "Shchelk");
}

TEST(HeadTextsTest, StationsMassMethodContractLoading) {
    struct Case {
        QString got, expected;
    };
    // Layer 2 puts the extra station text on a new line, while layer 3 joins it with a blank. Mass
    // method: layer 1 uses a new line and layer 3 a blank. Empty parts leave no separator behind.
    // ContractText always keeps "Договор " and adds the line break only when the second part is
    // not empty. LoadingText maps "1" to the carrier and "4" to the sender, and any other code to
    // empty text.
    const Case cases[] = {
        {StationText(1, "Брест-Центральный", "БЧ", ""), "Брест-Центральный БЧ"},
        {StationText(2, "Брест-Центральный", "БЧ", "путь 3"), "Брест-Центральный БЧ\nпуть 3"},
        {StationText(3, "Брест-Центральный", "БЧ", "путь 3"), "Брест-Центральный БЧ путь 3"},
        {StationText(1, "", "БЧ", ""), "БЧ"},
        {StationText(1, "", "", "путь 3"), "путь 3"},
        {StationText(1, "Достык", "", ""), "Достык"},
        {MassMethodText(1, "на весах", "0,5%"), "на весах\n0,5%"},
        {MassMethodText(3, "на весах", "0,5%"), "на весах 0,5%"},
        {MassMethodText(1, "", "0,5%"), "0,5%"},
        {MassMethodText(1, "на весах", ""), "на весах"},
        {ContractText("12/3", "для банка"), "Договор 12/3\nдля банка"},
        {ContractText("", "для банка"), "Договор \nдля банка"},
        {ContractText("", ""), "Договор "},
        {LoadingText("1"), "перевозчик"},
        {LoadingText("4"), "отправитель"},
        {LoadingText("2"), ""},
        {LoadingText(""), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(HeadTextsTest, BoxListsSelectWholeNames) {
    struct Case {
        const char* list;
        const char* box;
        bool selected;
    };
    // The list holds comma-separated box names, and an empty list selects every box. Names match
    // whole, so G1 does not select G15, and G15 does not select G15_3 or the reverse.
    const Case cases[] = {{"", "G15_3", true},         {"G1", "G1", true},       {"G1", "G15", false},
                          {"G15", "G1", false},        {"G15,G18", "G18", true}, {"G15,G18", "G15_3", false},
                          {"G15_3,G18", "G15", false}, {"G0", "G1", false},      {"G7,G19", "G19", true}};
    for (const Case& c : cases)
        EXPECT_EQ(BoxSelected(c.list, c.box), c.selected) << c.list << " / " << c.box;
}

TEST(HeadTextsTest, ValuesReadAsPrintedTexts) {
    // Decimal text loses its trailing zeros and then its point: "1500.000" becomes "1500",
    // "12.500" becomes "12.5" and "0.000" becomes "0". Dates print as day.month.year, and a null
    // value prints as empty text.
    EXPECT_EQ(ValueText(QString("1500.000"), FieldClass::Decimal), "1500");
    EXPECT_EQ(ValueText(QString("12.500"), FieldClass::Decimal), "12.5");
    EXPECT_EQ(ValueText(QString("0.000"), FieldClass::Decimal), "0");
    EXPECT_EQ(ValueText(QString("120"), FieldClass::Decimal), "120");
    EXPECT_EQ(ValueText(2.5, FieldClass::Float), "2.5");
    EXPECT_EQ(ValueText(QDate(2024, 3, 15), FieldClass::DateTime), "15.03.2024");
    EXPECT_EQ(ValueText(qlonglong(5), FieldClass::Integer), "5");
    EXPECT_EQ(ValueText(QVariant(), FieldClass::Text), "");
    // The separator goes in only when both sides are non-empty; otherwise the non-empty side comes
    // back alone.
    EXPECT_EQ(AppendPart("a", "", "\n"), "a");
    EXPECT_EQ(AppendPart("", "b", "\n"), "b");
    EXPECT_EQ(AppendPart("a", "b", "   "), "a   b");
}

} // namespace
} // namespace qm
