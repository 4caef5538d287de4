// Reading official lists: CSV fields and the encodings of files from other systems.
#include "CsvEncoding.h"
#include "Encodings.h"
#include "NsiCsv.h"

#include <QStringDecoder>
#include <QStringList>
#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Csv, SplitsFieldsWithEitherSeparatorAndQuotes) {
    struct Case {
        const char* text;
        const char* rows; // fields joined by "|", rows by "/", each row with its line
    } cases[] = {
        {"CODE;NAME_RUS\r\n1;Смоленск\r\n\r\n2;Борзя\r\n", "2:1|Смоленск/4:2|Борзя"},
        {"CODE,NAME_RUS\n1,\"Брест, Центральный\"\n", "2:1|Брест, Центральный"},
        {"CODE;NAME_RUS;PARAGRAPH\n1;\"Станция \"\"Б\"\"\nвторая строка\";\n2;x;\"\"\n",
         "2:1|Станция \"Б\"\nвторая строка|/4:2|x|"},
        {"\"CODE\";\"NAME_RUS\"\n1;a", "2:1|a"},
        // Notes before the header: kept apart, and their commas and quotes choose no separator.
        {"# Источник: \"А\", Б, В\r\n#ODbL 1.0\r\nCODE;NAME_RUS\r\n1;a,b\r\n", "4:1|a,b"},
    };
    for (const Case& c : cases) {
        CsvData data;
        QString error;
        ASSERT_TRUE(ParseCsv(QString::fromUtf8(c.text), &data, &error)) << error.toStdString();
        QStringList rows;
        for (int r = 0; r < data.rows.size(); ++r)
            rows << QString::number(data.lines[r]) + ":" + data.rows[r].join('|');
        EXPECT_EQ(rows.join('/'), QString::fromUtf8(c.rows)) << c.text;
        EXPECT_EQ(data.header.first(), "CODE");
        EXPECT_EQ(data.notes.join('/'),
                  QString::fromUtf8(c.text[0] == '#' ? "Источник: \"А\", Б, В/ODbL 1.0" : ""));
    }
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"CODE;NAME_RUS\n1;a\n2;b;c\n3;d\n", "Строка 3:"},
        {"CODE;NAME_RUS\n1;a\n2\n", "Строка 3:"},
        {"CODE;NAME_RUS\n1;a\n2;\"b\n3;c\n", "Строка 3: не закрыты кавычки."},
        {"CODE;NAME_RUS\n1;\"a\"b\n", "Строка 2:"},
        {"", "Файл пуст."},
    };
    for (const auto& b : bad) {
        QString error;
        EXPECT_FALSE(ParseCsv(QString::fromUtf8(b.text), nullptr, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(b.error))) << error.toStdString();
    }
}

// Files from other systems are guessed by their letters and read back to the same text.
TEST(CsvEncodingGuess, FindsTheEncodingOfRussianAndWesternLists) {
    const QString russian = "CODE;NAME_RUS\r\n170108;Смоленск-Центральный\r\n944702;Борзя; ёлка\r\n";
    const QString western = "CODE;NAME_ENG\r\n1;Zürich Hauptbahnhof\r\n2;Malmö Central\r\n3;Genève\r\n";
    const struct {
        QByteArray bytes;
        CsvEncoding guess;
        QString text;
    } cases[] = {
        {russian.toUtf8(), CsvEncoding::Utf8, russian},
        {"\xEF\xBB\xBF" + russian.toUtf8(), CsvEncoding::Utf8, russian},
        {test::Cp1251(russian), CsvEncoding::Windows1251, russian},
        {test::EncodeWith(DecodeKoi8R, russian), CsvEncoding::Koi8R, russian},
        {western.toLatin1(), CsvEncoding::Latin1, western},
        {QByteArray("CODE;NAME\r\n1;Brest\r\n"), CsvEncoding::Utf8, "CODE;NAME\r\n1;Brest\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuessCsvEncoding(c.bytes), c.guess) << c.text.toStdString();
        EXPECT_EQ(DecodeCsv(c.bytes, c.guess), c.text);
        EXPECT_EQ(CsvEncodingUncertain(c.bytes), c.guess != CsvEncoding::Utf8) << c.text.toStdString();
    }
    // Our KOI8-R table agrees with the system's codec where Qt has one.
    QStringDecoder system("KOI8-R");
    if (system.isValid()) {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        EXPECT_EQ(DecodeKoi8R(all), QString(system(all)));
    }
}

} // namespace
} // namespace qm
