#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace qm {

class DBAlias;
enum class FieldClass;

// The values of one row as the boxes read them: column name (upper case) to text, an empty text
// for a null or missing column. An empty text counts as an absent part everywhere below.
using RowTexts = QHash<QString, QString>;

// The text of a value as a box prints it: dates as dd.MM.yyyy, numbers as the clerk writes them
// (NumberText: "1500.000" is "1500", "12.500" is "12,5" on a Russian desktop).
QString ValueText(const QVariant& value, FieldClass cls);
// Every column of a dataset's row (0 = the first row shown) as texts.
RowTexts ReadRow(const DBAlias* alias, int row);

// A column with one more part: the part follows the column, after the separator when the column
// already holds text; an absent part changes nothing.
QString AppendPart(const QString& column, const QString& part, const QString& separator);

// Whether a box list selects a box: the empty list selects every box, otherwise the box's name
// must stand between commas ("G1" selects "G1", not "G15").
bool BoxSelected(const QString& boxList, const QString& box);

// The parts of a sender (box 1) or recipient (box 4) that make up its text.
struct PartyFields {
    QString name, bankCity, bank, account, bankCode, taxNumber, taxLabel, okpo;
    QString house, street, city, region, countryCode, countryName, postalIndex, address;
    QString language; // the layer's LANGID: the labels of the numbers follow it
};

// The labels of a party's numbers in a layer's language: the Russian ones of the main layer ("ОКПО",
// the clerk's tax label, "РС", "МФО", "г." before the bank's city); in a further layer Latin ones
// ("OKPO", the tax label in Latin letters or "Tax No.", "Account", "MFO", no word before the city).
struct PartyLabels {
    QString okpo, tax, account, bankCode, bankCity;
};
PartyLabels PartyLabelsFor(const QString& language, const QString& taxLabel);
// The sender's columns (SNAME … SADDR) and the recipient's twins (RNAME … RADDR) of a note row.
PartyFields SenderFields(const RowTexts& row);
PartyFields RecipientFields(const RowTexts& row);

// A party as box 1 or 4 shows it: the name, then the address text, or else the address, the
// registration numbers and the bank; one line each with a single layer, one line in all (parts
// after ", ") with more. Without a name the text is empty.
QString PartyText(int layerCount, const PartyFields& party);

// A station as box 2 or 5 shows it: the name, the administration after a blank, and the extra (the
// unloading track of box 5) on the next line with fewer than three layers, after a blank otherwise.
QString StationText(int layerCount, const QString& station, const QString& administration,
                    const QString& extra);

// Box 21: the method of mass determination, then the weighing error (next line with fewer than three
// layers, after a blank otherwise).
QString MassMethodText(int layerCount, const QString& method, const QString& error);

// Box 25: "Договор " and the contract number (also when there is none), then the information not
// meant for the carrier on the next line.
QString ContractText(const QString& number, const QString& information);

// Box 20: who loaded the wagon, from the code of NSI_LOADING: 1 the carrier, 4 the sender.
QString LoadingText(const QString& loading);

} // namespace qm
