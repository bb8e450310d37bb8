/*
 * Paints a footer row of header-style cells under a DataGrid, one per shown column, sized and
 * placed from the grid's horizontal header, and opens the footer menu for the column under a right
 * click.
 */
#include "platform/ui/GridFooter.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/GridMenus.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionHeader>

namespace parvela::ui {

GridFooter::GridFooter(DataGrid &grid) : QWidget(&grid), m_grid(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
}

QSize GridFooter::sizeHint() const
{
    // One line of text plus 8 pixels; the width is left to whoever places the footer.
    return {0, fontMetrics().height() + 8};
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QHeaderView *header = m_grid.horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(this);
    option.state |= QStyle::State_Raised;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Visual positions are mapped to logical columns, so moved columns are drawn where the
        // header shows them.
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        // sectionViewportPosition already takes horizontal scrolling into account, so a
        // scrolled-out section lands outside the footer and the next check skips it.
        option.rect = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        if (!option.rect.intersects(rect()))
            continue;
        option.section = column;
        option.text = m_grid.summaryText(column);
        option.textAlignment = m_grid.summaryAlignment(column);
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event)
{
    // The footer's x is used as the header's viewport x; a click past the last column gives -1 and
    // opens no menu.
    const int column = m_grid.horizontalHeader()->logicalIndexAt(event->pos().x());
    if (column < 0)
        return;
    QMenu *menu = createFooterMenu(m_grid, column, this);
    // The menu frees itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace parvela::ui
