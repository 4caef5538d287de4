#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

class DBStreamer;

// The names a new language layer takes from the directories: for every code the note holds, the
// directory row of that code gives its name in the layer's language (the column base "_" language).

// One kind of code of a note's dataset and where its names come from. `codes` are the dataset's code
// columns, matched with the directory's `keys` in turn ("A|B" tries either key for a single code);
// `targets` get the directory's `bases` in the layer's language; `box` says in the clerk's words
// which box the names belong to.
struct LayerNameSource {
    const char* suffix;
    const char* codes;
    const char* table;
    const char* keys;
    const char* targets;
    const char* bases;
    const char* box;
};

// Every code a note holds whose directory has names: stations, administrations and roads, countries,
// senders and recipients, the method of mass determination, cargo by GNG and ETSNG, packages,
// dangerous goods, wagon kinds and owners, seal types, carriers and payers, attached documents.
const std::vector<LayerNameSource>& LayerNameSources();

// A box of a new layer left without a name: the layer's language, the box in the clerk's words
// ("графа 2, станция отправления") and the code that has no name in that language.
struct UnnamedBox {
    QString lang;
    QString box;
    QString code;
};

// Fills the name columns of the layer whose "nakl" row has the key `layer`, language `lang`, from
// the codes of the note's main rows. A name the directory does not have in that language leaves the
// column empty. Returns the boxes that stayed without a name, each code once, in the order of
// LayerNameSources().
std::vector<UnnamedBox> FillLayerNames(DBStreamer* db, const QString& prefix, qlonglong layer,
                                       const QString& lang);

} // namespace qm
