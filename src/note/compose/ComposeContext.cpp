/*
 * Supplies what the box composition needs from one note: its datasets found by prefix, its number
 * of language layers, the look and measure of a printed box, and the dispatcher that sends item
 * boxes and additional-sheet boxes to their composers. Look starts from the designed form part in
 * FormGeometry and then applies the note's first matching print-parameter row from nakl_prn, if
 * there is one. Measure builds a BoxMeasure from that look.
 */
#include "ComposeContext.h"

#include "BoxTexts.h"
#include "DBStreamer.h"
#include "FormGeometry.h"
#include "ItemTexts.h"
#include "ViewDatasets.h"

#include <QSet>

namespace qm {

DBAlias* ComposeContext::Alias(const QString& suffix) const {
    // Without a streamer every alias reads as null.
    return streamer ? streamer->FindAlias(prefix + suffix) : nullptr;
}

int LayerCount(const DBAlias* nakl) {
    if (!nakl) return 0;
    const int c = nakl->FieldIndex(QStringLiteral("LANGID"));
    QSet<QString> layers;
    for (int r = 0; r < nakl->RecordCount(); ++r)
        layers.insert(c >= 0 ? DisplayText(nakl->ValueAt(r, c)) : QString());
    return int(layers.size());
}

int ComposeContext::Layers() const {
    // A preset layerCount above 0 wins over counting the rows of nakl.
    return layerCount > 0 ? layerCount : LayerCount(Alias(QStringLiteral("nakl")));
}

const ComposeDispatcher& ComposeContext::Dispatcher() const {
    // Without a dispatcher of its own, the context uses the shared standard one.
    return dispatcher ? *dispatcher : ComposeDispatcher::Standard();
}

namespace {

// The first print-parameter row of the part (PARAMTP 0 or empty) in "nakl_prn".
RowTexts printParameters(const DBAlias* prn, const QString& part) {
    if (!prn) return {};
    const int name = prn->FieldIndex(QStringLiteral("NAME"));
    const int type = prn->FieldIndex(QStringLiteral("PARAMTP"));
    if (name < 0) return {};
    for (int r = 0; r < prn->RecordCount(); ++r) {
        if (DisplayText(prn->ValueAt(r, name)) != part) continue;
        // An empty PARAMTP reads as 0 and passes; without a PARAMTP column, the first row whose
        // NAME matches is taken.
        if (type >= 0 && DisplayText(prn->ValueAt(r, type)).toLongLong() != 0) continue;
        return ReadRow(prn, r);
    }
    return {};
}

// A percentage of a print parameter: 10 or less counts as 10.
int scaled(int designed, const QString& percent) {
    double p = NumberOf(percent);
    if (p <= 10) p = 10;
    // Example: designed 200 at "50" gives 100, and at "5" gives 20; the result is truncated, so 33
    // at 50 gives 16.
    return int(designed * p / 100);
}

} // namespace

BoxLook ComposeContext::Look(const QString& part) const {
    BoxLook look;
    const BoxPart* designed = FormGeometry::instance().part(part);
    // Without a designed part the look keeps an empty name, which Measure answers with null.
    if (!designed) return look;
    look.name = designed->name;
    look.font = designed->font();
    look.alignment = designed->alignment;
    look.width = designed->rect.width();
    look.height = designed->rect.height();
    look.multiLine = designed->multiLine;

    const RowTexts p = printParameters(Alias(QStringLiteral("nakl_prn")), part);
    if (p.isEmpty()) return look;
    const int size = int(NumberOf(p.value("FSIZE")));
    // A size below 1 falls back to 8 points.
    look.font.setPointSize(size < 1 ? 8 : size);
    look.font.setBold(NumberOf(p.value("FBOLD")) > 0);
    look.font.setItalic(NumberOf(p.value("FITALIC")) > 0);
    look.font.setUnderline(NumberOf(p.value("FUNDER")) > 0);
    look.font.setStrikeOut(NumberOf(p.value("FSTRIKE")) > 0);
    look.width = scaled(look.width, p.value("WIDTH"));
    look.height = scaled(look.height, p.value("HEIGHT"));
    return look;
}

std::unique_ptr<BoxMeasure> ComposeContext::Measure(const QString& part) const {
    const BoxLook look = Look(part);
    if (look.name.isEmpty()) return nullptr;
    return std::make_unique<BoxMeasure>(look.font, look.alignment, look.width, look.height);
}

// ---------------------------------------------------------------- dispatcher

const QStringList& ComposeDispatcher::ItemBoxes() {
    static const QStringList boxes = {"G6", "G7", "G15", "G15_3", "G19", "G22", "G23", "G24"};
    return boxes;
}

const QStringList& ComposeDispatcher::SheetBoxes() {
    static const QStringList boxes = {"G1",  "G3",  "G4",  "G6",  "G19", "G22",
                                      "G23", "G24", "G25", "G28", "G30", "G64"};
    return boxes;
}

const ComposeDispatcher& ComposeDispatcher::Standard() {
    // The lambda runs once, on first use; static local initialisation makes later calls return the
    // same object.
    static const ComposeDispatcher standard = [] {
        ComposeDispatcher d;
        AddStandardComposers(d);
        return d;
    }();
    return standard;
}

void ComposeDispatcher::ComposeItems(const QString& box, ComposeContext& context, int layerCount) const {
    const auto it = composers_.constFind(box);
    // A composer that is found but empty is handled like a missing one.
    if (it != composers_.constEnd() && *it) {
        (*it)(context, layerCount);
        return;
    }
    // No composer for the box: its columns stay empty (the cargo box empties the gross mass under it too).
    DBAlias* view = context.Alias(QStringLiteral("nakl_view"));
    // A view without rows has nothing to empty.
    if (!view || view->RecordCount() == 0) return;
    QStringList columns = BoxColumns(box);
    if (box == QLatin1String("G15")) columns << QStringLiteral("G18_B");
    if (view->CurrentRow() < 0) view->First();
    view->Edit();
    for (const QString& c : columns)
        if (view->FieldIndex(c) >= 0) view->SetValue(c, QString());
    view->Post();
}

void ComposeDispatcher::ComposeSheet(const QString& box, ComposeContext& context) const {
    // With no sheet composer set, the step does nothing.
    if (sheet_) sheet_(context, box);
}

} // namespace qm
