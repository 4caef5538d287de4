// The control digits of wagon, container, station and cargo numbers, and a cargo line's masses.
#include "CheckDigits.h"
#include "ItemTestDb.h"

namespace qm {
namespace {

// One input text and the result its check function must return.
struct NumberCase {
    const char* text;
    CheckResult expected;
};

TEST(CheckDigits, WagonNumbers) {
    // A wagon number takes 8 digits or 12, with spaces and dashes ignored. Seven or nine digits,
    // or a letter, make a form fault; an empty or whitespace-only text is Empty; a wrong last
    // digit is BadDigit.
    const NumberCase cases[] = {
        {"61234563", CheckResult::Ok},
        {"73910572", CheckResult::Ok},
        {"21-81-2471217-3", CheckResult::Ok},
        {"51 80 0843001-0", CheckResult::Ok},
        {"61234564", CheckResult::BadDigit},
        {"73910570", CheckResult::BadDigit},
        {"218124712174", CheckResult::BadDigit},
        {"6123456", CheckResult::BadForm},
        {"612345630", CheckResult::BadForm},
        {"6123456A", CheckResult::BadForm},
        {"", CheckResult::Empty},
        {"  ", CheckResult::Empty},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(CheckWagonNumber(c.text), c.expected) << c.text;
}

TEST(CheckDigits, ContainerNumbers) {
    // Lower case, spaces and dashes are accepted. A different fourth letter, too few characters or
    // Cyrillic letters make a form fault, and a wrong last digit is BadDigit.
    const NumberCase cases[] = {
        {"CSQU3054383", CheckResult::Ok},
        {"CSQU3054070", CheckResult::Ok}, // remainder 10 gives 0
        {"csqu 305438-3", CheckResult::Ok},
        {"MSKU9070323", CheckResult::Ok},
        {"CSQU3054384", CheckResult::BadDigit},
        {"CSQU3054380", CheckResult::BadDigit},
        {"CSQA3054383", CheckResult::BadForm},
        {"AB1234567", CheckResult::BadForm},
        {"CSQU305438", CheckResult::BadForm},
        {"ЦСКУ3054383", CheckResult::BadForm},
        {"", CheckResult::Empty},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(CheckContainerNumber(c.text), c.expected) << c.text;
}

TEST(CheckDigits, StationAndEtsngCodes) {
    // Stations: the first weights give 10 for 708507 and 076300 (the second weights decide).
    const NumberCase stations[] = {
        {"130007", CheckResult::Ok},     {"708507", CheckResult::Ok},       {"204200", CheckResult::Ok},
        {"328808", CheckResult::Ok},     {"170108", CheckResult::Ok},       {"944702", CheckResult::Ok},
        {"076300", CheckResult::Ok},     {"130008", CheckResult::BadDigit}, {"944701", CheckResult::BadDigit},
        {"13000", CheckResult::BadForm}, {"1300071", CheckResult::BadForm}, {"13OOO7", CheckResult::BadForm},
        {"", CheckResult::Empty},
    };
    // A station code takes exactly six digits; a letter O in place of a zero is a form fault.
    for (const NumberCase& c : stations)
        EXPECT_EQ(CheckStationCode(c.text), c.expected) << c.text;
    // ETSNG cargo codes take six digits as well; five digits make a form fault.
    const NumberCase cargo[] = {
        {"554081", CheckResult::Ok},       {"554077", CheckResult::Ok},     {"554017", CheckResult::Ok},
        {"554018", CheckResult::BadDigit}, {"55408", CheckResult::BadForm},
    };
    for (const NumberCase& c : cargo)
        EXPECT_EQ(CheckEtsngCode(c.text), c.expected) << c.text;
}

TEST(CheckDigits, EveryResultButOkAndEmptyHasAWarning) {
    // Each of the four warning functions maps a result to a message. Ok and Empty give none, while
    // BadForm and BadDigit give two different texts.
    for (auto warning : {WagonNumberWarning, ContainerNumberWarning, StationCodeWarning, EtsngCodeWarning}) {
        EXPECT_TRUE(warning(CheckResult::Ok).isEmpty());
        EXPECT_TRUE(warning(CheckResult::Empty).isEmpty());
        EXPECT_FALSE(warning(CheckResult::BadForm).isEmpty());
        EXPECT_FALSE(warning(CheckResult::BadDigit).isEmpty());
        EXPECT_NE(warning(CheckResult::BadForm), warning(CheckResult::BadDigit));
    }
}

TEST(CheckDigits, MassBalance) {
    // Net plus packing plus devices must equal the gross exactly. 1000.25 + 50.5 + 10 = 1060.75
    // passes, while 1050.01 against a sum of 1050 fails. A negative net fails even where -50 + 50
    // + 0 = 0 matches the gross.
    struct Case {
        double net, packing, devices, gross;
        bool adds;
    } const cases[] = {
        {1000, 50, 0, 1050, true}, {1000.25, 50.5, 10, 1060.75, true},
        {0, 0, 0, 0, true},        {1000, 50, 0, 1000, false},
        {-50, 50, 0, 0, false},    {1000, 50, 0, 1050.01, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MassesAddUp(c.net, c.packing, c.devices, c.gross), c.adds) << c.net << " " << c.gross;
}

// The delivered directories give no warning: a station or cargo code chosen there is right.
TEST(CheckDigits, DeliveredStationAndEtsngCodesPass) {
    // Every code stored in the station and cargo tables must check Ok.
    DBStreamer* db = test::EmbeddedDb();
    ASSERT_TRUE(db && db->Connected());
    // Each table name is paired with the check function for its codes.
    for (const auto& [table, check] : {std::pair{QString("PNSI_STA"), &CheckStationCode},
                                       std::pair{QString("PNSI_CARGO"), &CheckEtsngCode}}) {
        DBAlias* rows = db->OpenQuery("SELECT CODE FROM " + table, "check_" + table);
        ASSERT_TRUE(rows) << db->LastError().toStdString();
        EXPECT_GT(rows->RecordCount(), 0);
        for (int r = 0; r < rows->RecordCount(); ++r) {
            const QString code = rows->ValueAt(r, 0).toString();
            EXPECT_EQ(check(code), CheckResult::Ok) << table.toStdString() << " " << code.toStdString();
        }
        // The alias is handed back once all its rows are read.
        db->FreeAlias(rows);
    }
}

} // namespace
} // namespace qm
