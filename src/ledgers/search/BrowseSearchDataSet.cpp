/*
 * Adapts a browse set to the search dialog's data-set interface. It describes the set's columns as
 * search fields, reports the database's type and dialect, and decides whether the SQLite text
 * index may drive a search. It also reopens the set in the background, and whenSettled lets a
 * caller wait until that load has rows, has finished or has failed.
 */
#include "ledgers/search/BrowseSearchDataSet.h"

#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/TextIndexStateCache.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <memory>

namespace {

// Money and Blob fall through to Other, which is neither listed by default nor given a condition.
SearchFieldClass searchClassOf(parvela::db::FieldKind kind)
{
    using parvela::db::FieldKind;
    switch (kind) {
    case FieldKind::Text:
        return SearchFieldClass::WideString;
    case FieldKind::Memo:
        return SearchFieldClass::WideMemo;
    case FieldKind::DateTime:
        return SearchFieldClass::DateTime;
    case FieldKind::Boolean:
        return SearchFieldClass::Boolean;
    case FieldKind::Float:
        return SearchFieldClass::Float;
    case FieldKind::Integer:
        return SearchFieldClass::Integer;
    case FieldKind::LargeInt:
        return SearchFieldClass::Largeint;
    case FieldKind::Money:
    case FieldKind::Blob:
        break;
    }
    return SearchFieldClass::Other;
}

} // namespace

QList<SearchField> BrowseSearchDataSet::searchFields() const
{
    QList<SearchField> fields;
    for (int column = 0; column < m_set.columnCount(); ++column) {
        SearchField field;
        field.name = m_set.columnName(column);
        field.fieldClass = searchClassOf(m_set.columnKind(column));
        field.shownPosition = column;
        if (m_grid) {
            // A moved column takes its visual place: column 2 dragged to the front gets
            // shownPosition 0. A hidden or unsortable column is still returned, but not visible.
            field.shownPosition = m_grid->horizontalHeader()->visualIndex(column);
            field.label = m_grid->columnCaption(field.name);
            field.visible = !m_grid->isColumnHidden(column) && m_grid->isColumnSortable(column);
        }
        fields.append(field);
    }
    return fields;
}

QString BrowseSearchDataSet::databaseType() const
{
    return m_db.databaseType();
}

parvela::db::Dialect BrowseSearchDataSet::dialect() const
{
    return m_db.dialect();
}

TextIndex BrowseSearchDataSet::textIndex(const QString &baseSql) const
{
    if (!m_db.dialect().isSqlite())
        return {};
    const TextIndex index = TextIndex::forTable(TextIndex::tableOf(baseSql));
    if (!index.isValid())
        return {};
    const parvela::db::TextIndexState state = m_indexStates ? m_indexStates->state(m_db, index.indexTable)
                                                            : parvela::db::textIndexState(m_db, index.indexTable);
    // An index still being filled lacks rows: the search reads every row until it is complete.
    return state == parvela::db::TextIndexState::Complete ? index : TextIndex();
}

void BrowseSearchDataSet::open(const QString &sql, const QVariantList &values)
{
    m_set.openInBackground(sql, values);
}

void BrowseSearchDataSet::whenSettled(QObject *context, const std::function<void()> &settled)
{
    using parvela::db::BrowseSet;
    // Already settled when no load is under way or rows have arrived, so the callback runs at
    // once.
    if (!m_set.isLoading() || m_set.rowCount() > 0) {
        settled();
        return;
    }
    // Several of the three signals may fire; the shared flag runs settled only once, and each
    // connection ends with context.
    auto done = std::make_shared<bool>(false);
    const auto once = [done, settled] {
        if (!*done) {
            *done = true;
            settled();
        }
    };
    QObject::connect(&m_set, &BrowseSet::rowsInserted, context, once);
    QObject::connect(&m_set, &BrowseSet::loadFinished, context, once);
    QObject::connect(&m_set, &BrowseSet::loadFailed, context, once);
}

void BrowseSearchDataSet::close()
{
    m_set.close();
}

bool BrowseSearchDataSet::atEnd() const
{
    // A closed set, or one with no rows yet, counts as at end; a set still loading that has rows
    // does not.
    return !m_set.isOpen() || m_set.rowCount() == 0;
}
