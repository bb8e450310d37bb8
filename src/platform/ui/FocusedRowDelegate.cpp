/*
 * Paints the row holding the view's current index in its own colours and frames the current cell,
 * leaving other rows, and all sizing, editing and text queries, to the wrapped delegate. install
 * replaces the view's delegate and each column delegate present at that moment with a wrapper
 * around it. Painting reads the current index, focus and palette from the view each time. The
 * wrapped delegate sits in a QPointer, so once it is destroyed each call falls back to the
 * inherited QStyledItemDelegate behaviour.
 */
#include "platform/ui/FocusedRowDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

namespace parvela::ui {

const QColor FocusedRowDelegate::FocusedCellColor(205, 230, 247);

FocusedRowDelegate::FocusedRowDelegate(QAbstractItemView *view, QAbstractItemDelegate *inner)
    : ShownCellDelegate(view), m_view(view), m_inner(inner)
{
}

void FocusedRowDelegate::install(QAbstractItemView *view)
{
    // A view whose delegate is already a wrapper is left alone, so wrappers never nest; a second
    // call therefore also leaves unwrapped any column delegate set since the first.
    if (qobject_cast<FocusedRowDelegate *>(view->itemDelegate()))
        return;
    QAbstractItemDelegate *viewDelegate = view->itemDelegate();
    view->setItemDelegate(new FocusedRowDelegate(view, viewDelegate));
    // Columns are counted once, on the model's root, at install time: a column delegate set later,
    // or any when the view has no model yet, stays unwrapped.
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        QAbstractItemDelegate *own = view->itemDelegateForColumn(column);
        if (own && !qobject_cast<FocusedRowDelegate *>(own))
            view->setItemDelegateForColumn(column, new FocusedRowDelegate(view, own));
    }
}

void FocusedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex current = m_view->currentIndex();
    const auto drawInner = [&](const QStyleOptionViewItem &opt) {
        if (m_inner)
            m_inner->paint(painter, opt, index);
        else
            QStyledItemDelegate::paint(painter, opt, index);
    };
    // A match needs both the same row number and the same parent, so in a tree only the current
    // item's row among its siblings is painted; with no current index every row goes straight to
    // the wrapped delegate.
    if (!current.isValid() || current.row() != index.row() || current.parent() != index.parent()) {
        drawInner(option);
        return;
    }
    // Worked cases: with focus, the current cell gets FocusedCellColor with the palette's text
    // colour and the rest of the row Highlight with white text; without focus, the current cell
    // gets Button with the palette's text and the rest Button with black.
    const bool focused = m_view->hasFocus();
    const bool isFocusedCell = current.column() == index.column();
    const QPalette &palette = m_view->palette();
    QColor background = palette.color(QPalette::Button);
    QColor text = Qt::black;
    if (isFocusedCell) {
        if (focused)
            background = FocusedCellColor;
        text = palette.color(QPalette::Text);
    } else if (focused) {
        background = palette.color(QPalette::Highlight);
        text = Qt::white;
    }
    painter->fillRect(option.rect, background);
    QStyleOptionViewItem opt(option);
    // Selected and HasFocus are cleared so the wrapped delegate's style paints no selection or
    // focus rectangle over the fill just made; the colours reach it through the palette and
    // backgroundBrush instead.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.palette.setColor(QPalette::Text, text);
    opt.palette.setColor(QPalette::WindowText, text);
    opt.backgroundBrush = QBrush(background);
    drawInner(opt);
    if (isFocusedCell) {
        painter->save();
        painter->setPen(FocusedCellColor);
        painter->setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the outline inside the cell, since a one-pixel pen drawing
        // a QRect reaches one pixel past its right and bottom edges.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QString FocusedRowDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (auto *styled = qobject_cast<QStyledItemDelegate *>(m_inner.data()))
        return styled->displayText(value, locale);
    return QStyledItemDelegate::displayText(value, locale);
}

QString FocusedRowDelegate::cellText(const QModelIndex &index, const QLocale &locale) const
{
    const ShownCellDelegate *inner = shownInner();
    return inner ? inner->cellText(index, locale) : ShownCellDelegate::cellText(index, locale);
}

Qt::Alignment FocusedRowDelegate::cellAlignment(const QModelIndex &index) const
{
    const ShownCellDelegate *inner = shownInner();
    return inner ? inner->cellAlignment(index) : ShownCellDelegate::cellAlignment(index);
}

QVariant FocusedRowDelegate::cellValue(const QModelIndex &index) const
{
    const ShownCellDelegate *inner = shownInner();
    return inner ? inner->cellValue(index) : ShownCellDelegate::cellValue(index);
}

QSize FocusedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

QWidget *FocusedRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    return m_inner ? m_inner->createEditor(parent, option, index) : QStyledItemDelegate::createEditor(parent, option, index);
}

void FocusedRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    m_inner ? m_inner->setEditorData(editor, index) : QStyledItemDelegate::setEditorData(editor, index);
}

void FocusedRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    m_inner ? m_inner->setModelData(editor, model, index) : QStyledItemDelegate::setModelData(editor, model, index);
}

void FocusedRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    m_inner ? m_inner->updateEditorGeometry(editor, option, index)
            : QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

} // namespace parvela::ui
