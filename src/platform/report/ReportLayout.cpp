// Bands into pages: titles and summaries, page headers and footers, data bands with their headers,
// groups and footers, child bands, page breaks.
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportItemObject.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptUnit.h"

#include <QCoreApplication>

namespace parvela::report {

using script::Value;

namespace {
// The longest the layout works before the thread's other events run.
constexpr qint64 answerSliceMs = 10;

// These bands belong to the page rather than to a data block: dataBlocks skips them, and
// layoutPage picks out the page ones itself.
bool isPageBand(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::ReportTitle
           || kind == BandKind::ReportSummary || kind == BandKind::Child || kind == BandKind::Other;
}
} // namespace

// Groups the page's data bands, in template order, into blocks. A master opens a block. A header
// or group header that follows an open block closes it first, and a footer closes its block.
// Details, group footers and footers with no open master are dropped, and so are headers that no
// master follows. Example: the sequence Header, GroupHeader, MasterData, GroupFooter, Footer,
// MasterData gives two blocks, and the second holds only a master.
std::vector<LayoutRun::DataBlock> LayoutRun::dataBlocks(const PageDef &page) const
{
    std::vector<DataBlock> blocks;
    DataBlock pending;
    bool open = false;  // the last block still takes footers
    for (const BandDef &band : page.bands) {
        if (isPageBand(band.kind))
            continue;
        switch (band.kind) {
        case BandKind::Header:
            if (open) {
                blocks.push_back(pending);
                pending = DataBlock();
                open = false;
            }
            pending.header = &band;
            break;
        case BandKind::GroupHeader:
            if (open) {
                blocks.push_back(pending);
                pending = DataBlock();
                open = false;
            }
            pending.groups.push_back(&band);
            break;
        case BandKind::MasterData:
            if (open) {
                blocks.push_back(pending);
                pending = DataBlock();
            }
            pending.master = &band;
            open = true;
            break;
        case BandKind::DetailData:
            if (open)
                pending.details.push_back(&band);
            break;
        case BandKind::GroupFooter:
            if (open)
                pending.groupFooters.push_back(&band);
            break;
        case BandKind::Footer:
            if (open) {
                pending.footer = &band;
                blocks.push_back(pending);
                pending = DataBlock();
                open = false;
            }
            break;
        default:
            break;
        }
    }
    if (open)
        blocks.push_back(pending);
    return blocks;
}

// Uses the first page header, page footer, title and summary it finds and ignores later ones. If
// the engine is stopped, it returns without finishing the current page.
void LayoutRun::layoutPage(const PageDef &page)
{
    m_page = &page;
    m_pageHeader = m_pageFooter = nullptr;
    const BandDef *title = nullptr;
    const BandDef *summary = nullptr;
    for (const BandDef &band : page.bands) {
        if (band.kind == BandKind::PageHeader && !m_pageHeader)
            m_pageHeader = &band;
        else if (band.kind == BandKind::PageFooter && !m_pageFooter)
            m_pageFooter = &band;
        else if (band.kind == BandKind::ReportTitle && !title)
            title = &band;
        else if (band.kind == BandKind::ReportSummary && !summary)
            summary = &band;
    }
    m_reprint.clear();
    // Pages before this index belong to earlier template pages, so the first-page rules count from
    // here.
    m_firstPageIndex = m_out.pageCount();
    // The report title comes before the first page header unless the page says otherwise.
    const bool titleFirst = title && page.node->flag(QStringLiteral("TitleBeforeHeader"), true);
    newPage(!titleFirst);
    if (title)
        printBand(*title);
    if (titleFirst && m_pageHeader && m_pageHeader->printOnFirstPage) {
        printBand(*m_pageHeader);
        // Resetting this flag means the first data band after the title and header never breaks to
        // a new page, whatever its height.
        m_bodyStarted = false;
    }
    for (const DataBlock &block : dataBlocks(page)) {
        if (m_engine.m_stopped)
            return;
        printBlock(block);
    }
    if (m_engine.m_stopped)
        return;
    if (summary)
        printBand(*summary);
    finishPage(true);
}

// Closes the open page, adds one of the template's size, and sets the usable range: from the top
// margin down to the bottom margin, less the page footer's height. That height is the script-set
// one when the footer has an object.
void LayoutRun::newPage(bool withHeader)
{
    if (m_pageOpen)
        finishPage(false);
    const QSizeF size(m_page->widthPx(), m_page->heightPx());
    m_out.addPage(size);
    m_pageOpen = true;
    ++m_pageNumber;
    m_y = m_page->topMm * pixelsPerMm;
    m_bottom = size.height() - m_page->bottomMm * pixelsPerMm;
    if (m_pageFooter) {
        ReportItemObject *footer = m_objects.value(m_pageFooter->node);
        m_bottom -= footer ? footer->height : m_pageFooter->height;
    }
    m_bodyStarted = false;
    const bool first = m_out.pageCount() - 1 == m_firstPageIndex;
    if (withHeader && m_pageHeader && (!first || m_pageHeader->printOnFirstPage))
        printBand(*m_pageHeader);
    // Bands on the reprint list go onto every new page, and while they print placeBand never
    // breaks the page. The loop runs over a copy of the list.
    m_reprinting = true;
    for (const BandDef *band : std::vector<const BandDef *>(m_reprint))
        printBand(*band);
    m_reprinting = false;
    m_bodyStarted = false;
}

// The page footer sits at a fixed spot, with its bottom edge on the bottom margin, whatever m_y
// is. It prints on the first page only if PrintOnFirstPage is set, and on the last page only if
// PrintOnLastPage is set.
void LayoutRun::finishPage(bool last)
{
    if (!m_pageOpen)
        return;
    const bool first = m_out.pageCount() - 1 == m_firstPageIndex;
    if (m_pageFooter && (!first || m_pageFooter->printOnFirstPage) && (!last || m_pageFooter->printOnLastPage)) {
        ReportItemObject *object = m_objects.value(m_pageFooter->node);
        runEvent(*m_pageFooter->node, "OnBeforePrint", object);
        if (object->visible) {
            double height = object->height;
            std::vector<Pending> pending = evaluateViews(*m_pageFooter);
            stretchBand(pending, height);
            const double y = m_out.lastPage().size.height() - m_page->bottomMm * pixelsPerMm - height;
            emitPending(pending, y);
            for (Aggregate &aggregate : m_aggregates)
                if (aggregate.ownerBand == m_pageFooter->node)
                    aggregate.reset();
        }
        runEvent(*m_pageFooter->node, "OnAfterPrint", object);
    }
    m_pageOpen = false;
    if (!m_counting)
        emit m_engine.pageReady(m_out.pageCount() - 1);
    answerWhenDue();
}

// The first call only starts the clock. Later calls process pending events once answerSliceMs has
// passed, then start the clock again.
void LayoutRun::answerWhenDue()
{
    if (!m_sinceAnswer.isValid()) {
        m_sinceAnswer.start();
        return;
    }
    if (m_sinceAnswer.elapsed() < answerSliceMs)
        return;
    QCoreApplication::processEvents(eventsWhilePreparing());
    m_sinceAnswer.start();
}

// Waits for events unless a stop was already requested, and returns false once stopped.
bool LayoutRun::waitForRows()
{
    if (!m_engine.m_stopped)
        QCoreApplication::processEvents(eventsWhilePreparing() | QEventLoop::WaitForMoreEvents);
    m_sinceAnswer.start();
    return !m_engine.m_stopped;
}

QEventLoop::ProcessEventsFlags LayoutRun::eventsWhilePreparing() const
{
    return m_engine.m_inputWhilePreparing ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

// Prints the block header, then each master row with its group headers, details and group footers,
// then the footer. Without a data set, the master prints rowCount times. Groups are checked
// outermost first, and the first group whose value changed sets the level from which every group
// closes and reopens.
void LayoutRun::printBlock(const DataBlock &block)
{
    const BandDef &master = *block.master;
    script::DataSetAdapter *data = master.dataSet.isEmpty() ? nullptr : dataSet(master.dataSet);
    if (!master.dataSet.isEmpty() && !data)
        return;  // a data set the report does not have prints nothing
    if (data && !data->isActive())
        data->open();
    const size_t groupCount = block.groups.size();
    // Footers pair with groups from the innermost outwards. With groups A and B and footers [F1,
    // F2], B gets F1 and A gets F2.
    auto groupFooter = [&](size_t level) -> const BandDef * {
        const size_t index = groupCount - 1 - level;
        return index < block.groupFooters.size() ? block.groupFooters[index] : nullptr;
    };
    // Headers this block adds are removed at its end by resizing the list back to this mark.
    const size_t reprintMark = m_reprint.size();
    if (block.header) {
        printBand(*block.header);
        if (block.header->reprintOnNewPage)
            m_reprint.push_back(block.header);
    }
    const size_t reprintBase = m_reprint.size();
    std::vector<QString> groupValues(groupCount);
    bool first = true;
    m_line = 0;
    qint64 row = 0;
    if (data)
        data->first();
    while (data ? !data->eof() : row < master.rowCount) {
        if (m_engine.m_stopped)
            return;
        std::vector<QString> values(groupCount);
        for (size_t i = 0; i < groupCount; ++i)
            values[i] = evaluate(block.groups[i]->condition).toString();
        // On the first row, level is 0, so every group opens. Later rows keep groupCount, meaning
        // no change, unless a value differs. Example: going from ("North", "Jan") to ("North",
        // "Feb") gives level 1, so only the inner group closes.
        size_t level = first ? 0 : groupCount;
        for (size_t i = 0; !first && i < groupCount; ++i) {
            if (values[i] != groupValues[i]) {
                level = i;
                break;
            }
        }
        if (!first && level < groupCount) {
            // The footers belong to the group that ended: they see its last row.
            if (data)
                data->prior();
            for (size_t i = groupCount; i-- > level;) {
                if (const BandDef *footer = groupFooter(i))
                    printBand(*footer);
            }
            if (data)
                data->next();
        }
        // Headers repeated on new pages: the block's header and the groups still open.
        m_reprint.resize(reprintBase);
        for (size_t i = 0; i < level && i < groupCount; ++i)
            if (block.groups[i]->reprintOnNewPage)
                m_reprint.push_back(block.groups[i]);
        if (level < groupCount)
            m_line = 0;  // line numbers count within the innermost group
        for (size_t i = level; i < groupCount; ++i) {
            printBand(*block.groups[i]);
            if (block.groups[i]->reprintOnNewPage)
                m_reprint.push_back(block.groups[i]);
        }
        groupValues = values;
        ++m_line;
        // Marks the master's first row, so that StartNewPage does not break before it.
        m_firstRow = first;
        printBand(master);
        m_firstRow = false;
        for (const BandDef *detail : block.details)
            printDetail(*detail);
        first = false;
        ++row;
        if (data)
            data->next();
    }
    // Only a block that printed rows closes its groups and prints its footer. The cursor is moved
    // to the last row so these footers see it.
    if (!first) {
        if (data)
            data->last();
        for (size_t i = groupCount; i-- > 0;) {
            if (const BandDef *footer = groupFooter(i))
                printBand(*footer);
        }
    }
    m_reprint.resize(reprintMark);
    if (block.footer && !first)
        printBand(*block.footer);
}

// Runs reopenDetailQuery, then prints the detail once per row. Line numbers restart for the
// details and go back to the master's count afterwards. A detail whose data set is missing prints
// nothing.
void LayoutRun::printDetail(const BandDef &detail)
{
    script::DataSetAdapter *data = detail.dataSet.isEmpty() ? nullptr : dataSet(detail.dataSet);
    if (!data)
        return;
    reopenDetailQuery(detail.dataSet);
    if (!data->isActive())
        data->open();
    const qint64 masterLine = m_line;
    m_line = 0;
    for (data->first(); !data->eof() && !m_engine.m_stopped; data->next()) {
        ++m_line;
        printBand(detail);
    }
    m_line = masterLine;
}

void LayoutRun::runEvent(const TemplateNode &node, const char *event, ReportItemObject *object)
{
    const QString handler = node.attr(QString::fromLatin1(event));
    // A blank or undeclared handler is skipped. A declared one gets the wrapped object as its only
    // argument.
    if (handler.isEmpty() || !m_script->declares(handler))
        return;
    m_script->call(handler, {m_unit->wrap(object)});
}

// A handler that hides the band skips its placing and totals, but not the events or the child
// band. The child prints only if it exists, is not the band itself and is of the Child kind.
void LayoutRun::printBand(const BandDef &band)
{
    answerWhenDue();
    if (m_engine.m_stopped)
        return;
    ReportItemObject *object = m_objects.value(band.node);
    runEvent(*band.node, "OnBeforePrint", object);
    if (object->visible) {
        const bool body = band.kind != BandKind::PageHeader && band.kind != BandKind::PageFooter;
        // A data band that starts new pages does so from its second row on.
        if (body && band.startNewPage && m_bodyStarted && !m_firstRow)
            newPage();
        placeBand(band, *object);
        if (body)
            m_bodyStarted = true;
        accumulate(band);
    }
    runEvent(*band.node, "OnAfterPrint", object);
    if (!band.childName.isEmpty()) {
        const BandDef *child = m_bandsByName.value(band.childName.toLower());
        if (child && child != &band && child->kind == BandKind::Child)
            printBand(*child);
    }
}

// Breaks to a new page when the band would pass m_bottom, except for page headers, reprinted bands
// and the first body band on a page.
void LayoutRun::placeBand(const BandDef &band, ReportItemObject &object)
{
    double height = object.height;
    std::vector<Pending> pending = evaluateViews(band);
    if (band.stretched)
        stretchBand(pending, height);
    const bool pageBand = band.kind == BandKind::PageHeader;
    if (!pageBand && !m_reprinting && m_y + height > m_bottom && m_bodyStarted) {
        newPage();
        pending = evaluateViews(band);  // texts that show the page number see the new page
        if (band.stretched)
            stretchBand(pending, height = object.height);
    }
    emitPending(pending, m_y);
    m_y += height;
    // Totals owned by this band start over once it is placed, so each printing shows only what
    // accumulated since the previous one.
    for (Aggregate &aggregate : m_aggregates)
        if (aggregate.ownerBand == band.node)
            aggregate.reset();
}

// Only master and detail bands feed totals, and only the totals that name that band. COUNT counts
// every row. The others skip empty or null values, so over the values 5, empty and 3 they give sum
// 8, min 3, max 5 and count 2.
void LayoutRun::accumulate(const BandDef &band)
{
    if (band.kind != BandKind::MasterData && band.kind != BandKind::DetailData)
        return;
    for (Aggregate &aggregate : m_aggregates) {
        if (aggregate.dataBand.compare(band.name, Qt::CaseInsensitive) != 0)
            continue;
        if (aggregate.function == QLatin1String("COUNT")) {
            ++aggregate.count;
            continue;
        }
        const Value value = evaluate(aggregate.expression);
        if (value.isEmptyOrNull())
            continue;
        const double number = value.toDouble();
        aggregate.sum += number;
        aggregate.min = aggregate.count == 0 ? number : std::min(aggregate.min, number);
        aggregate.max = aggregate.count == 0 ? number : std::max(aggregate.max, number);
        ++aggregate.count;
    }
}

} // namespace parvela::report
