#pragma once

#include "DataSourceModel.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <memory>

namespace qm {

class CurrentRowLink;

// The grid of every list: long texts wrapped over several lines, each row as tall as its tallest
// cell (rows are told apart by their HID, so a row keeps its height when the list is re-ordered),
// cut-off cells marked with a small corner triangle, the selected row painted with a vertical
// gradient, and the cells that contain the search text highlighted.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    struct CellMeasure {
        int height = 0;      // of the text as drawn, in pixels
        bool cutOff = false; // the text needs more than MaxLines lines
    };

    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // Shows a data source (none detaches the grid); the column widths come from the source and the
    // grid's current row follows the dataset's current row, and the other way round.
    void SetDataSource(DataSourceModel* source);
    DataSourceModel* DataSource() const { return source_; }

    // The most lines a row may take; 0 means no limit. Changing it forgets the row heights.
    int MaxLines() const { return maxLines_; }
    void SetMaxLines(int lines);

    // The search text whose cells are highlighted (without regard to letter case); empty: none.
    QString Highlight() const { return highlight_; }
    void SetHighlight(const QString& text);

    // The selected row is painted even while the grid has no focus (on by default).
    bool AlwaysShowSelection() const { return alwaysShowSelection_; }
    void SetAlwaysShowSelection(bool on);

    // Row heights by the text of the row's HID; they only grow until forgotten.
    const QHash<QString, int>& RowHeights() const { return rowHeights_; }
    void ForgetRowHeights();
    // Measures the rows in view and gives them their heights (painting does this by itself).
    void MeasureVisibleRows();
    // Scrolls so that the row is wholly in view (its top, when it is taller than the view),
    // measuring the rows it brings into view on the way.
    void EnsureRowVisible(int row);

    // A jump to a row (the current row moved by a key, a search or the dataset) leaves it wholly
    // in view, even when the rows around it were not measured yet.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The text of a cell laid out at the column's present width.
    CellMeasure MeasureCell(int row, int column) const;
    bool CellHighlighted(int row, int column) const;
    int LineHeight() const { return lineHeight_; } // one line of text in the grid's font

signals:
    // A click on a column title (for ordering the list by that column).
    void TitleClick(int column, const QString& field);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TDBGridDelegate;
    struct CachedMeasure {
        QString text;
        int width = -1;
        CellMeasure measure;
    };

    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    CellMeasure Measure(int row, int column, const QString& text, int width) const;
    void RecordHeight(int row, int height);
    void MeasureRow(int row);
    bool RowWhollyVisible(int row) const;
    void ApplyColumnWidths();
    void FontChanged();
    void OnSectionResized(int column, int oldSize, int newSize);
    int TextWidth(int columnWidth) const;

    QPointer<DataSourceModel> source_;
    CurrentRowLink* link_ = nullptr;
    int maxLines_ = 0;
    QString highlight_;
    bool alwaysShowSelection_ = true;
    QHash<QString, int> rowHeights_;
    struct CachedLayout {
        QString text;
        int width = -1;
        Qt::Alignment alignment;
        std::shared_ptr<QTextDocument> doc;
    };
    // The text of a cell laid out at a width, kept for the cells recently painted.
    QTextDocument* LayoutFor(const QString& key, const QString& text, int width,
                             Qt::Alignment alignment) const;
    QString CellKey(int row, int column) const;
    Qt::Alignment CellAlignment(int row, int column) const;

    mutable QHash<QString, CachedMeasure> measures_; // by HID and column name
    mutable QHash<QString, CachedLayout> layouts_;   // likewise
    mutable QTextDocument doc_;                      // measures the line height
    int lineHeight_ = 0;
    bool applyingWidths_ = false;
    bool measuring_ = false;
    bool ensuring_ = false;
    int jumpRow_ = -1; // the row of the last jump, checked again at the next paint
};

// Paints the cells of a TDBGrid.
class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDBGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TDBGrid* grid_;
};

} // namespace qm
