#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

namespace kq::platform::grid {

class GridEX;
class GridEXPrivate;

// Drag data of a column header or a group chip: "<grid id>:<column>:<from>".
struct ColumnDrag
{
    static QString mimeType();
    static QMimeData *make(const GridEX *grid, int column, bool fromGroupBox);
    // The column (from 1), or 0 when the data is not of this grid.
    static int read(const GridEX *grid, const QMimeData *mime, bool *fromGroupBox = nullptr);
};

// The header: click sorts, drag a section onto another place to move the
// column, or into the group-by box to group by it.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(GridEXPrivate *d);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    GridEX *m_grid;
    GridEXPrivate *m_d;
    int m_pressSection = -1;
    QPoint m_pressPos;
};

// Cells of a record: with a preview row the cell is painted in the top band
// and the row is taller.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridEXPrivate *d);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    GridEXPrivate *m_d;
};

// What a group or total row writes: its caption, ending before the first sum
// it would run into, and each sum in its column, elided ("…") where the
// column is narrower than it, so that no figure loses a digit unseen.
struct GroupRowText
{
    struct Sum
    {
        int column = 0; // from 1
        QRect cell;     // inside the column's section
        QString text;   // as shown
        int left = 0;   // where the text starts
    };
    QRect captionRect;
    QString caption; // as shown
    int captionEnd = 0;
    QVector<Sum> sums;
};

class GridView : public QTreeView
{
    Q_OBJECT
public:
    explicit GridView(GridEXPrivate *d);

    // The texts of a group or total row (column 0 of the row), in viewport
    // coordinates, in the row's bold font.
    GroupRowText groupRowText(const QModelIndex &index) const;

    int lineHeight() const;
    // As wide as every shown column, so that a layout with the room gives
    // the grid all of them.
    QSize sizeHint() const override;
    int previewHeight(const QModelIndex &index) const;
    // Height of the preview band of a text at a width.
    int previewHeightFor(const QString &text, int width) const;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const;
    // The texts of a group or total row drawn in r, its caption from captionLeft.
    GroupRowText groupRowText(const QModelIndex &index, const QRect &r, int captionLeft) const;
    void drawPreview(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;
    int contentLeft(const QModelIndex &index) const;
    const QPalette &arrowPalette(const QColor &fore) const;

    GridEX *m_grid;
    GridEXPrivate *m_d;
    // One palette per arrow colour: the style caches the arrow's pixmap
    // under the palette's key, which a fresh copy would change every paint.
    mutable QHash<QRgb, QPalette> m_arrowPalettes;
    mutable qint64 m_arrowBase = 0; // palette().cacheKey() they were made from
};

// The area above the grid that shows the grouping: its caption when the grid
// is not grouped, otherwise one chip per level. Drop a header here to group;
// click a chip to reverse its order; double-click or drag it out to remove it.
class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(GridEXPrivate *d);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QSize sizeHint() const override;
    // Chip rectangles, one per grouping level.
    QList<QRect> chipRects() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    int chipAt(const QPoint &pos) const;

    GridEX *m_grid;
    GridEXPrivate *m_d;
    QString m_caption;
    int m_pressChip = -1;
    QPoint m_pressPos;
    bool m_dragged = false;
};

} // namespace kq::platform::grid
