#pragma once

#include "DBControls.h"

#include <QFont>
#include <QImage>
#include <QWidget>

namespace qm {

class DBAlias;

// A box view control ("DBRich_" + column of "nakl_view"): shows the composed text of one box part
// over the picture of the form, read-only and transparent. The text is laid out by the one rule of
// the form (BoxMeasure: the box's font at the form's resolution), so it breaks its lines exactly
// where the report does; the laid-out picture is drawn scaled to the control. Its hint names the
// editing panel and the control that takes the focus ("Panel_G4,DBEdit18").
class TBoxView : public QWidget {
    Q_OBJECT
public:
    TBoxView(const QString& column, QWidget* parent);

    QString Column() const { return column_; }
    void SetDataField(DBAlias* view);
    QString Text() const { return text_; }

    // The designed size (the box part on the form) that the print parameters' percentages scale.
    QSize DesignSize() const { return design_; }
    void SetDesignSize(const QSize& size) { design_ = size; }
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    // The font the box shows and prints its text in (size and style from the print parameters).
    void SetBoxFont(const QFont& font);
    QFont BoxFont() const { return font_; }
    // The enlargement that makes a font of this size look as it does on the paper picture:
    // (size x 100 + 400) / size percent, 150 at 8 points.
    int Zoom() const;
    // Width and height set from the print parameters: percentages of the designed size, 10 or less
    // counting as 10, truncated to whole pixels.
    void SetSizePercent(double width, double height);
    // Degrees the text is turned counter-clockwise (90: read from bottom to top, laid out along the
    // control's height, as the report prints it).
    void SetTurn(int degrees);
    int Turn() const { return turn_; }
    void SetBorder(bool border);
    bool Border() const { return border_; }
    // The lines as the control shows them (the wrapped lines of the box).
    QStringList Lines() const;
    // Whether the text needs more lines than the box holds (only whole lines are shown, and the box
    // wears a red frame).
    bool Overflows() const { return overflow_; }

signals:
    void Entered(TBoxView* view);
    void MouseDown(TBoxView* view, Qt::MouseButton button);
    void Changed(TBoxView* view);
    // The text began or stopped needing more lines than the box holds.
    void OverflowChanged(TBoxView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show();
    void Render();
    // Finds again whether the text needs more lines than the box holds.
    void CheckOverflow();
    // The size the text is laid out in: the control's, across for a turned text.
    QSize LayoutSize() const { return turn_ == 90 ? QSize(height(), width()) : size(); }

    QString column_;
    FieldLink link_;
    QString text_;
    QFont font_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    QSize design_;
    bool border_ = false;
    int turn_ = 0;
    QImage picture_; // the text laid out at the form's resolution, at 100 %
    bool dirty_ = true;
    bool overflow_ = false; // the text needs more lines than the box shows
};

} // namespace qm
