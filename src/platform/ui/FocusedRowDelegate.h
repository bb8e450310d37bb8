#pragma once

#include "platform/ui/ShownCellDelegate.h"

#include <QPointer>

class QAbstractItemView;

namespace parvela::ui {

// The shared drawing of a grid's focused row, wrapped around the delegate that draws a column's
// cells: the focused cell in light blue (button face while the grid has no focus) with a light blue
// frame, the rest of the focused row in the highlight colour with white text (button face with black
// text without focus). Other rows are left to the wrapped delegate.
class FocusedRowDelegate : public ShownCellDelegate {
    Q_OBJECT
public:
    static const QColor FocusedCellColor; // red 205, green 230, blue 247

    FocusedRowDelegate(QAbstractItemView *view, QAbstractItemDelegate *inner);

    // Wraps the view's delegate and every column delegate it has now (once per view).
    static void install(QAbstractItemView *view);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // What the wrapped delegate's cells show.
    QString cellText(const QModelIndex &index, const QLocale &locale) const override;
    Qt::Alignment cellAlignment(const QModelIndex &index) const override;
    QVariant cellValue(const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    const ShownCellDelegate *shownInner() const { return qobject_cast<const ShownCellDelegate *>(m_inner.data()); }

    QAbstractItemView *m_view;
    QPointer<QAbstractItemDelegate> m_inner;
};

} // namespace parvela::ui
