/*
 * Shows a DataSourceModel as a read-only, row-selecting table whose rows grow to fit wrapped cell
 * text, up to an optional number of lines. Cells are laid out in QTextDocuments cached under a key
 * of row key and field name. Measure turns a layout into a height, and RecordHeight keeps the
 * tallest height seen per row key. PaintCell draws the very layout that was measured, with a
 * corner triangle when text was cut. Rows are measured lazily: paintEvent measures the rows in
 * view, and EnsureRowVisible repeats measuring and scrolling until the target row fits.
 */
#include "TDBGrid.h"

#include "DataSourceModel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The colours of the classic Windows theme the clerks know: caption gradients for the selected
// row, the tooltip background for cells holding the search text.
const QColor kGradientTop(215, 228, 242);    // inactive caption gradient
const QColor kGradientBottom(185, 209, 234); // active caption gradient
const QColor kInfoBack(255, 255, 225);       // tooltip background
const QColor kWindow(255, 255, 255);

// Entries kept for measured cells before the cache starts afresh (a long list scrolled through).
constexpr int kMaxCachedCells = 50000;
// Laid-out texts kept for painting: a few screens of cells.
constexpr int kMaxCachedLayouts = 3000;

// CR LF is replaced before lone CR so it becomes one break, not two: "a\r\nb" gives "a\nb", not
// "a\n\nb". Text without CR is returned untouched.
QString PlainLines(QString text) {
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

void LayOut(QTextDocument& doc, const QString& text, int width, Qt::Alignment alignment) {
    // Vertical alignment is dropped; PaintCell always starts the text at the cell top.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // as an edit control wraps
    doc.setDefaultTextOption(option);
    doc.setPlainText(PlainLines(text));
    // Clamped to at least 1 so a column narrowed to nothing still wraps; QTextDocument treats a
    // negative width as no wrapping.
    doc.setTextWidth(std::max(1, width));
    doc.size(); // lays the text out
}

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
    // No margin, so a document's height is exactly its lines and lineHeight_ measures one line.
    doc_.setDocumentMargin(0);
    doc_.setUndoRedoEnabled(false);
    setItemDelegate(new TDBGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // A minimum of 4 lets rows, and below also columns, shrink far below the style's usual
    // minimum.
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(false); // columns keep their places
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setMinimumSectionSize(4);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        // The field name is empty when no source is set.
        emit TitleClick(column, source_ ? source_->FieldName(column) : QString());
    });
    connect(titles, &QHeaderView::sectionResized, this, &TDBGrid::OnSectionResized);
    FontChanged();
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(DataSourceModel* source) {
    // The old row link and source connections go before switching, so no signals reach this grid
    // from the previous source.
    delete link_;
    link_ = nullptr;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    QItemSelectionModel* old = selectionModel();
    setModel(source);
    // setModel made a new selection model; the old one is deleted only if this view owned it.
    if (old && old != selectionModel() && old->parent() == this) delete old;
    if (source_) {
        connect(source_, &QAbstractItemModel::modelReset, this, &TDBGrid::ApplyColumnWidths);
        connect(source_, &QAbstractItemModel::columnsInserted, this, &TDBGrid::ApplyColumnWidths);
        link_ = new CurrentRowLink(source_, selectionModel(), this);
    }
    // Widths come from the new source, and heights measured for the old rows no longer apply.
    ApplyColumnWidths();
    ForgetRowHeights();
}

void TDBGrid::SetMaxLines(int lines) {
    // Negative counts become 0, which Measure treats as no limit.
    lines = std::max(0, lines);
    if (lines == maxLines_) return;
    maxLines_ = lines;
    // Measures hold heights cut to the limit, so they go; layouts do not depend on the limit and
    // stay.
    measures_.clear();
    ForgetRowHeights();
}

void TDBGrid::SetHighlight(const QString& text) {
    if (text == highlight_) return;
    highlight_ = text;
    viewport()->update();
}

void TDBGrid::SetAlwaysShowSelection(bool on) {
    alwaysShowSelection_ = on;
    viewport()->update();
}

void TDBGrid::ForgetRowHeights() {
    rowHeights_.clear();
    viewport()->update();
}

void TDBGrid::ApplyColumnWidths() {
    if (!source_) return;
    // Read by OnSectionResized, so widths set from the source are not written back to it.
    applyingWidths_ = true;
    for (int c = 0, n = source_->columnCount(); c < n; ++c)
        setColumnWidth(c, source_->ColumnWidth(c));
    applyingWidths_ = false;
}

void TDBGrid::OnSectionResized(int column, int, int newSize) {
    // Only a resize made by the user is stored. Any resize changes wrapping, so row heights are
    // measured again.
    if (!applyingWidths_ && source_) source_->SetColumnWidth(column, newSize);
    ForgetRowHeights();
}

void TDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) FontChanged();
}

void TDBGrid::FontChanged() {
    doc_.setDefaultFont(font());
    // Lays out one letter at a wide width to take the height of one line in the current font.
    LayOut(doc_, QStringLiteral("A"), 1000, Qt::AlignLeft);
    lineHeight_ = std::max(1, int(std::ceil(doc_.size().height())));
    // Default row is one line plus 4 pixels, plus 1 for the grid line; a 16-pixel line gives 21
    // with the grid shown.
    verticalHeader()->setDefaultSectionSize(lineHeight_ + 4 + (showGrid() ? 1 : 0));
    measures_.clear();
    layouts_.clear();
    ForgetRowHeights();
}

int TDBGrid::TextWidth(int cellWidth) const {
    // Takes 2 pixels of padding on each side, as PaintCell does; cells 4 wide or less keep their
    // full width.
    return cellWidth > 4 ? cellWidth - 4 : cellWidth;
}

QString TDBGrid::CellKey(int row, int column) const {
    // The separator character keeps a row key and a field name from running together into another
    // cell's key.
    return source_->RowKey(row) + QChar(0x1F) + source_->FieldName(column);
}

Qt::Alignment TDBGrid::CellAlignment(int row, int column) const {
    const QVariant align = source_->data(source_->index(row, column), Qt::TextAlignmentRole);
    return align.isValid() ? align.value<Qt::Alignment>() : Qt::AlignLeft;
}

QTextDocument* TDBGrid::LayoutFor(const QString& key, const QString& text, int width,
                                  Qt::Alignment alignment) const {
    auto it = layouts_.find(key);
    // A cached layout is reused only when text, width and alignment all match; otherwise it is
    // rebuilt under the same key.
    if (it != layouts_.end() && it->width == width && it->alignment == alignment && it->text == text)
        return it->doc.get();
    // A full cache is emptied at once rather than trimmed entry by entry.
    if (layouts_.size() >= kMaxCachedLayouts) layouts_.clear();
    auto doc = std::make_shared<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(font());
    LayOut(*doc, text, width, alignment);
    layouts_.insert(key, CachedLayout{text, width, alignment, doc});
    return doc.get();
}

TDBGrid::CellMeasure TDBGrid::Measure(int row, int column, const QString& text, int width) const {
    const QString key = CellKey(row, column);
    auto it = measures_.find(key);
    if (it != measures_.end() && it->width == width && it->text == text) return it->measure;

    const QTextDocument* doc = LayoutFor(key, text, width, CellAlignment(row, column));
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 1;
    CellMeasure m{lines * lineHeight_, false};
    // With a limit of 3 and 16-pixel lines, a 5-line cell is measured as 48 and marked cut off.
    if (maxLines_ > 0 && m.height > lineHeight_ * maxLines_) m = {lineHeight_ * maxLines_, true};

    if (measures_.size() >= kMaxCachedCells) measures_.clear();
    measures_.insert(key, CachedMeasure{text, width, m});
    return m;
}

TDBGrid::CellMeasure TDBGrid::MeasureCell(int row, int column) const {
    if (!source_ || row < 0 || row >= source_->rowCount() || column < 0 || column >= source_->columnCount())
        return {};
    // The grid line is taken off the column width before TextWidth takes the padding.
    const int cellWidth = columnWidth(column) - (showGrid() ? 1 : 0);
    return Measure(row, column, source_->CellText(row, column), TextWidth(cellWidth));
}

bool TDBGrid::CellHighlighted(int row, int column) const {
    if (!source_ || highlight_.isEmpty()) return false;
    return source_->CellText(row, column).contains(highlight_, Qt::CaseInsensitive);
}

void TDBGrid::RecordHeight(int row, int height) {
    const int gridLine = showGrid() ? 1 : 0;
    // Never below the default row height less its grid line, so short rows keep the one-line size.
    height = std::max(height, verticalHeader()->defaultSectionSize() - gridLine);
    const QString key = source_->RowKey(row);
    auto it = rowHeights_.find(key);
    // Heights per row key only grow: a row once measured tall stays so until ForgetRowHeights
    // clears the map.
    if (it == rowHeights_.end())
        it = rowHeights_.insert(key, height);
    else if (*it < height)
        *it = height;
    // Only a changed height is set, so measuring during each paint leaves rows that already fit
    // alone.
    if (rowHeight(row) != *it + gridLine) setRowHeight(row, *it + gridLine);
}

void TDBGrid::MeasureRow(int row) {
    if (isRowHidden(row)) return;
    int height = 0;
    for (int c = 0, n = source_->columnCount(); c < n; ++c)
        if (!isColumnHidden(c)) height = std::max(height, MeasureCell(row, c).height);
    RecordHeight(row, height);
}

void TDBGrid::MeasureVisibleRows() {
    // measuring_ blocks re-entry while row heights are being set.
    if (!source_ || measuring_) return;
    measuring_ = true;
    const int rows = source_->rowCount();
    const int bottom = viewport()->height();
    // Each row may grow and push the rows below it out of view, so walk down until the view is full.
    for (int row = std::max(0, rowAt(0)); row < rows && rowViewportPosition(row) < bottom; ++row)
        MeasureRow(row);
    measuring_ = false;
}

bool TDBGrid::RowWhollyVisible(int row) const {
    const int top = rowViewportPosition(row);
    if (top < 0) return false;
    // A row starting at the top counts as visible even when taller than the view, since no scroll
    // shows more of it.
    return top + rowHeight(row) <= viewport()->height() || top == 0;
}

// Rows measured on the way may grow and push the row out of view again; heights only grow, so a
// few rounds settle it.
void TDBGrid::EnsureRowVisible(int row) {
    if (!source_ || ensuring_ || row < 0 || row >= source_->rowCount() || source_->columnCount() == 0) return;
    ensuring_ = true;
    // The current column is used so scrolling keeps the view on it horizontally.
    const QModelIndex target = source_->index(row, std::max(0, currentIndex().column()));
    // The 16 rounds bound the loop should heights keep changing.
    for (int round = 0; round < 16; ++round) {
        MeasureRow(row);
        MeasureVisibleRows();
        updateGeometries();
        if (RowWhollyVisible(row)) break;
        const bool tall = rowHeight(row) >= viewport()->height();
        // A row above the view or taller than it goes to the top; otherwise it is only scrolled
        // into view.
        QTableView::scrollTo(target, rowViewportPosition(row) < 0 || tall ? PositionAtTop : EnsureVisible);
    }
    ensuring_ = false;
}

void TDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || ensuring_) return;
    // Remembered for the next paint, since rows measured only then may push this row out again.
    jumpRow_ = index.row();
    // While the grid is hidden, the work waits for paintEvent.
    if (isVisible()) EnsureRowVisible(index.row());
}

void TDBGrid::paintEvent(QPaintEvent* event) {
    MeasureVisibleRows();
    if (jumpRow_ >= 0) {
        const int row = jumpRow_;
        jumpRow_ = -1;
        // Acts only if the row is still current and in range, and still not wholly shown after
        // this paint's measuring.
        if (source_ && row < source_->rowCount() && currentIndex().row() == row && !RowWhollyVisible(row)) {
            EnsureRowVisible(row);
            // The view scrolled during paint, so another paint is asked for.
            viewport()->update();
        }
    }
    QTableView::paintEvent(event);
}

void TDBGrid::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    if (!source_ || index.row() >= source_->rowCount()) return;
    const QRect cell = option.rect;
    const QString text = source_->CellText(index.row(), index.column());
    const bool marked = !highlight_.isEmpty() && text.contains(highlight_, Qt::CaseInsensitive);
    // Without focus, the selection is drawn as an ordinary row unless alwaysShowSelection_ is on.
    const bool selected = (option.state & QStyle::State_Selected) && (hasFocus() || alwaysShowSelection_);

    QColor textColour = Qt::black;
    QColor brush; // what the corner triangle is filled with
    if (selected) {
        // A found cell of the selected row starts its gradient from the tooltip colour and keeps
        // black text: light-yellow letters on the caption gradient cannot be read.
        QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
        gradient.setColorAt(0, marked ? kInfoBack : kGradientTop);
        gradient.setColorAt(1, kGradientBottom);
        painter->fillRect(cell, gradient);
        brush = kGradientBottom;
    } else {
        brush = marked ? kInfoBack : kWindow;
        painter->fillRect(cell, brush);
    }

    QRect textRect = cell;
    // The same padding rule as TextWidth, so Measure finds the entry MeasureCell made for this
    // cell.
    if (textRect.width() > 4) textRect.adjust(2, 0, -2, 0);
    const CellMeasure m = Measure(index.row(), index.column(), text, textRect.width());

    // Draw exactly the layout that was measured.
    const QTextDocument* doc = LayoutFor(CellKey(index.row(), index.column()), text, textRect.width(),
                                         CellAlignment(index.row(), index.column()));
    painter->save();
    // Clipped to the measured height, so lines past the line limit are not drawn.
    const QRect clip = QRect(textRect.left(), cell.top(), textRect.width(), m.height).intersected(cell);
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->translate(textRect.left(), cell.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, textColour);
    context.clip = QRectF(0, 0, textRect.width(), m.height);
    doc->documentLayout()->draw(painter, context);
    painter->restore();

    // The triangle marks a cut cell: its points lie 5 pixels left of and above the text's bottom
    // right. It is filled with the cell's own background, so mainly its black outline shows.
    if (m.cutOff && cell.width() > 5 && m.height > 5) {
        const int right = textRect.left() + textRect.width();
        const int base = cell.top() + m.height - 1;
        const QPoint corner[3] = {{right - 5, base}, {right, base - 5}, {right, base}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(brush);
        painter->drawPolygon(corner, 3);
        painter->restore();
    }
}

void TDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    grid_->PaintCell(painter, option, index);
}

QSize TDBGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The height comes from the same cached measure that sets the row heights.
    return {grid_->columnWidth(index.column()), grid_->MeasureCell(index.row(), index.column()).height};
}

} // namespace qm
