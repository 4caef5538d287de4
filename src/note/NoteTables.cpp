/*
 * Keeps the note tables' catalogue as fixed lists built once on first use: one entry per table
 * with its name, dataset suffix, grid view, copy marker, layer flags and the columns a new layer
 * takes over, plus the links between items and the NAKL columns the editor shares across layers.
 * Lookups by enum index into the list, lookups by name scan it and the per-layer list filters it,
 * so the entries must stay in the enum's order.
 */
#include "NoteTables.h"

namespace qm {

const std::vector<NoteTableInfo>& NoteTables() {
    using T = NoteTable;
    // The entries follow NoteTable one for one (13 each), since NoteTableOf indexes by the enum's
    // value: Kont, the enum's fifth value (4), must stay the fifth entry. NAKL_PRN_PARAM is
    // neither per layer nor copied into a new layer, so its column list is empty.
    static const std::vector<NoteTableInfo> tables = {
        {T::Nakl, "NAKL", "nakl", "nakl_view", "", false, false,
         "HID,PARENTID,LANGID,TRAIN,SMGSDAT,SMGSPLANN,SMGS,SCODE,RCODE,ADMOC,RAILOC,STATIONOC,ADMNC,RAILNC,"
         "STATIONNC,MNET,TARA,MBRT,PLACES,LOADING,WDEFNC,DATO,DATN,NDOG"},
        {T::Mar, "NAKL_MAR", "nakl_mar", "nakl_mar_view", "::MAR", true, true,
         "HID,PARENTID,NAKL,COUTRYC,ADMC,RAILC,STATIONC,PRIORITY,TYPE"},
        {T::Gruz, "NAKL_GRUZ", "nakl_gruz", "nakl_gruz_view", "::GRUZ", true, false,
         "HID,PARENTID,NAKL,GNGC,ETSNGC,PACKINGC,PLACES,MNET,TARA,MBRT,DANGSIGN,DANGERC,OONC,DANGNOM,"
         "DANGNOMD,"
         "AVCARD,PACKINGG"},
        {T::Vag, "NAKL_VAG", "nakl_vag", "nakl_vag_view", "::VAG", true, true,
         "HID,PARENTID,NAKL,NWAG,PRIORITY,OWNTYPE,OWNERC,KLIENTC,TYPEC,GP,AXES,PLACES,TARA,WEIGHT,WEIGHTB,"
         "CIST,"
         "VED_1,VED_2,VED_3,REFNUM,REFCOUNT,BULKDOWN,BULKSIDE,BULKUP,BULKVERT"},
        {T::Kont, "NAKL_KONT", "nakl_kont", "nakl_kont_view", "::KONT", true, false,
         "HID,PARENTID,NAKL,PRIN,NKON,WAG,OWNTYPE,OWNERC,KIND,FUT,GP,PLACES,TARA,WEIGHT,WEIGHTB"},
        {T::Plomb, "NAKL_PLOMB", "nakl_plomb", "nakl_plomb_view", "::PLOMB", true, false,
         "HID,PARENTID,NAKL,KOL,NUM,TYPEC,ADMC,STATIONC,ADDDATE,WAG,KONT"},
        {T::Plat, "NAKL_PLAT", "nakl_plat", "nakl_plat_view", "::PLAT", true, false,
         "HID,PARENTID,NAKL,ADMC,PEREVOZC,EXPEDITOC,EXPEDOC"},
        {T::Doc, "NAKL_DOC", "nakl_doc", "", "::DOC", true, false, "HID,PARENTID,NAKL"},
        {T::PrilDoc, "NAKL_PRIL_DOC", "nakl_pril_doc", "nakl_pril_doc_view", "::PRIL_DOC", true, false,
         "HID,PARENTID,NAKL,EDI_CODE,KOL,NUM,DT"},
        {T::Sbor, "NAKL_SBOR", "nakl_sbor", "", "::SBOR", true, false, "HID,PARENTID,NAKL"},
        {T::Prov, "NAKL_PROV", "nakl_prov", "", "::PROV", true, false, "HID,PARENTID,NAKL"},
        {T::Perevoz, "NAKL_PEREVOZ", "nakl_perevoz", "nakl_per_view", "::PEREVOZ", true, false,
         "HID,PARENTID,NAKL,PEREVOZC,ADMBC,ADMEC,STATIONBC,STATIONEC,DATP"},
        {T::PrnParam, "NAKL_PRN_PARAM", "nakl_prn", "", "::PRN", false, false, ""},
    };
    return tables;
}

const NoteTableInfo& NoteTableOf(NoteTable table) {
    // There is no bounds check; every enum value has its entry as long as the two lists stay the
    // same length.
    return NoteTables()[size_t(table)];
}

const NoteTableInfo* FindNoteTable(const QString& tableOrSuffix) {
    // The first entry whose name or suffix equals the text ignoring case wins, so "nakl_gruz" and
    // "NAKL_GRUZ" both give NAKL_GRUZ; the pointer stays valid for the program's life.
    for (const NoteTableInfo& t : NoteTables())
        if (t.table.compare(tableOrSuffix, Qt::CaseInsensitive) == 0 ||
            t.suffix.compare(tableOrSuffix, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::vector<const NoteTableInfo*> PerLayerTables() {
    std::vector<const NoteTableInfo*> out;
    // Keeps table order and skips NAKL and NAKL_PRN_PARAM, the two entries with perLayer false.
    for (const NoteTableInfo& t : NoteTables())
        if (t.perLayer) out.push_back(&t);
    return out;
}

const std::vector<NoteLink>& NoteLinks() {
    // Each target table comes before the tables pointing at it in NoteTables (NAKL_VAG, then
    // NAKL_KONT, then NAKL_PLOMB).
    static const std::vector<NoteLink> links = {
        {NoteTable::Kont, "WAG", NoteTable::Vag},
        {NoteTable::Plomb, "WAG", NoteTable::Vag},
        {NoteTable::Plomb, "KONT", NoteTable::Kont},
    };
    return links;
}

const QStringList& EditorSharedColumns() {
    static const QStringList columns = {
        "SMGS",      "TRAIN",    "SMGSPLANN", "SCODE",     "SOKPO", "SUNPN",  "SUNP",      "SMFO",  "SRS",
        "SCOUNTRYC", "SADDRIND", "SADDRDOM",  "RCODE",     "ROKPO", "RUNPN",  "RUNP",      "RMFO",  "RRS",
        "RCOUNTRYC", "RADDRIND", "RADDRDOM",  "STATIONOC", "ADMOC", "RAILOC", "STATIONNC", "ADMNC", "RAILNC",
        "PRICETXT",  "NDOG",     "WDEFNC",    "LOADING",   "DATO",  "DATN",   "LINKTYPE"};
    return columns;
}

} // namespace qm
