#pragma once

#include "BoxMeasure.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qm {

class DBAlias;
class DBStreamer;
class ComposeDispatcher;

// The attachment pages that the composers show or hide: the wagon statement, the container statement,
// the cargo list and the additional sheet. A page keeps its state until a composer that decides it
// runs again; the editor shows its pages from these, printing leaves out the pages not shown.
struct AttachmentPages {
    bool wagonStatement = false;
    bool containerStatement = false;
    bool cargoList = false;
    bool additionalSheet = false;
};

// How a box part looks in this note: the designed font, alignment and size with the note's own print
// parameters (font size and style, width and height in percent) applied.
struct BoxLook {
    QString name;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0;
    int height = 0;
    bool multiLine = false;
};

// What the composition of one note works on: the named datasets of one alias prefix in a streamer
// (the working datasets prefix + "nakl" … and the view row prefix + "nakl_view"), the number of
// language layers, the composers of the item boxes, and the attachment pages they decide. The
// editor keeps one for its window; printing without a window makes its own.
struct ComposeContext {
    DBStreamer* streamer = nullptr;
    QString prefix;
    int layerCount = 0;                            // 0: the layers of "nakl", counted
    const ComposeDispatcher* dispatcher = nullptr; // none: the standard composers
    AttachmentPages pages;

    // The dataset prefix + suffix, or none.
    DBAlias* Alias(const QString& suffix) const;
    // The number of language layers: layerCount, or the distinct LANGIDs of "nakl".
    int Layers() const;
    const ComposeDispatcher& Dispatcher() const;

    // The look of a box part ("G15_1"); an unknown part has an empty name.
    BoxLook Look(const QString& part) const;
    // A measuring of the part's look (width and height may be changed afterwards); none for an
    // unknown part.
    std::unique_ptr<BoxMeasure> Measure(const QString& part) const;
};

// The distinct language layers of the rows of a "nakl" dataset (the rows shown).
int LayerCount(const DBAlias* nakl);

// A composer of item boxes (6, 7, 15, 15_3, 19, 22, 23, 24): writes its columns of the view row,
// editing and posting it itself, refills its item view dataset and decides its attachment page.
using ItemComposer = std::function<void(ComposeContext& context, int layerCount)>;
// The additional-sheet step, run with one box name at a time after all boxes are composed.
using SheetStep = std::function<void(ComposeContext& context, const QString& box)>;

// The one place where the composers of the item boxes and the additional-sheet step plug into the
// composition. A box without a composer gets its columns emptied; without a sheet step nothing moves
// to the additional sheet.
class ComposeDispatcher {
public:
    // "G6", "G7", "G15", "G15_3", "G19", "G22", "G23", "G24".
    static const QStringList& ItemBoxes();
    // The boxes that can move to the additional sheet, in the order the sheet step runs.
    static const QStringList& SheetBoxes();
    // The composers the program has.
    static const ComposeDispatcher& Standard();

    void SetComposer(const QString& box, ItemComposer composer) {
        composers_.insert(box, std::move(composer));
    }
    void SetSheetStep(SheetStep step) { sheet_ = std::move(step); }
    bool HasComposer(const QString& box) const { return composers_.contains(box); }

    void ComposeItems(const QString& box, ComposeContext& context, int layerCount) const;
    void ComposeSheet(const QString& box, ComposeContext& context) const;

private:
    QHash<QString, ItemComposer> composers_;
    SheetStep sheet_;
};

// Registers the composers of the item boxes and the sheet step with the standard dispatcher.
void AddStandardComposers(ComposeDispatcher& dispatcher);

} // namespace qm
