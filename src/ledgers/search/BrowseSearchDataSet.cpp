#include "ledgers/search/BrowseSearchDataSet.h"

#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"

namespace {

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
        if (m_grid) {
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

void BrowseSearchDataSet::open(const QString &sql, const QVariantList &values)
{
    m_set.open(sql, values);
}

void BrowseSearchDataSet::close()
{
    m_set.close();
}

bool BrowseSearchDataSet::atEnd() const
{
    return !m_set.isOpen() || m_set.rowCount() == 0;
}
