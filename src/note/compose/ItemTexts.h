#pragma once

#include "BoxTexts.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace qm {

// The texts one item row gives the boxes and the item grids. Every function reads the row's columns
// as texts (an empty text is an absent part) and writes a separator only between present parts.

// A whole number read from a column text ("3", "1.000"); 0 when it is none.
qlonglong IntOf(const QString& text);
// A number of a row's text as the boxes show it ("24500", "69,5", "69.5"); 0 when it is none.
double NumberOf(const QString& text);
// Whether the row belongs to the main layer (PARENTID 0 or empty).
bool IsMainRow(const RowTexts& row);

// A cargo row: the texts of boxes 15 to 18.
struct CargoTexts {
    QString name;         // GNGN
    QString codes;        // GNGC (ETSNGC)
    QString devices;      // TOOLSN
    QString danger;       // class/ООН number name, sign, packing group, emergency card
    QString packageWord;  // "Пакет" on a main row with packs
    QString packageName;  // PACKINGN, or PACKINGS on a main row
    QString packageCount; // PLACESP above 0
    QString places;       // PLACEST, or PLACES
    QString massBlock;    // "Н: … \nУП: … \nПП: … \nБ: …"
    QString net;          // MNET, then TARA above 0 on the next line
    QString deviceMass;   // TOOLS above 0
};
CargoTexts CargoParts(const RowTexts& row);

// A container as the container line of box 15 shows it: ABCU1234567 - 22G1 (30).
QString ContainerText(const RowTexts& row);

// A wagon: the texts of its columns 7 to 12 (number, owner and section; provided by; load capacity;
// axles; tare; tank type).
std::array<QString, 6> WagonParts(const RowTexts& row);
// Box 8: "П" for the carrier's park (OWNTYPE 3), "О" for another owner, empty when unknown.
QString ProvidedBy(const QString& ownType);

// A seal: its count and its text (road, type, signs).
struct SealTexts {
    QString count;
    QString text;
};
SealTexts SealParts(const RowTexts& row);

// A border station: with its code (full) and without (short).
struct StationTexts {
    QString full;
    QString brief;
};
StationTexts StationParts(const RowTexts& row);

// A payer of carriage charges.
struct PayerTexts {
    QString lead;  // carrier, payer, method of payment
    QString brief; // payer, method of payment
    QString code;  // payer code / sub-code
    QString full;  // lead and code
};
PayerTexts PayerParts(const RowTexts& row);

// A document attached by the sender.
struct DocumentTexts {
    QString lead;   // code, name, №number, date
    QString name;   // NAME
    QString copies; // "3экз." for more than one copy
    QString full;   // lead and copies
};
DocumentTexts DocumentParts(const RowTexts& row);

// A column that an item view dataset shows in its grid.
struct GridColumn {
    QString name;
    enum Type { Text, Integer } type = Text;
    int size = 0; // characters of a text
};
// The display columns of an item view dataset ("nakl_gruz_view" …), without HID and NAKL.
const QVector<GridColumn>& GridColumns(const QString& viewSuffix);
// The display texts of one item row in its view dataset: column name to text. For the border
// stations the row is the exit station and entry the entry station of the same crossing and layer
// (none: the exit station alone). PRIORITY of the wagon view is included as text.
RowTexts GridTexts(const QString& viewSuffix, const RowTexts& row, const RowTexts& entry = {});

// Parts joined by a separator, the absent ones left out.
QString JoinPresent(const QStringList& parts, const QString& separator = QStringLiteral("\n"));

} // namespace qm
