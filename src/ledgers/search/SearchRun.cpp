/*
 * Turns a search text and a list of fields into a statement for a data set and opens the set with
 * it. The two field helpers prepare that list: one lays given origins over the set's fields by
 * position, the other puts the default fields in grid order and keeps only the listed ones.
 * runSearch then builds the conditions, using the table's text index when the set reports one.
 */
#include "ledgers/search/SearchRun.h"

#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/TraceSql.h"
#include "ledgers/search/SearchDataSet.h"

#include <algorithm>

QList<SearchField> searchFieldsWithOrigins(const SearchDataSet &dataSet, const QStringList &origins)
{
    QList<SearchField> fields = dataSet.searchFields();
    // Stops at the shorter list, so extra origins are ignored and fields past the last origin keep
    // the origin searchFields gave them.
    for (int i = 0; i < fields.size() && i < origins.size(); ++i)
        fields[i].origin = origins[i];
    return fields;
}

QList<SearchField> fieldsListedByDefault(QList<SearchField> fields)
{
    // Stable, so fields with the same shown position keep their field order before the unlisted
    // ones are removed.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SearchField &a, const SearchField &b) { return a.shownPosition < b.shownPosition; });
    fields.removeIf([](const SearchField &field) { return !field.isListedByDefault(); });
    return fields;
}

void runSearch(SearchDataSet &dataSet, const QString &baseSql, const QList<SearchField> &fields, const QString &text,
               const QString &extra)
{
    SetBusy(true);
    SearchConditions conditions(dataSet.databaseType(), dataSet.dialect());
    conditions.setTextIndex(dataSet.textIndex(baseSql));
    const SearchStatement statement = conditions.build(baseSql, fields, text, extra);
    if (!statement.isValid()) {
        dataSet.close();
        ShowMessageDlg(LocalizeText(QStringLiteral("Ha introducido valores incorrectos.")) + QLatin1Char('\n')
                           + LocalizeText(QStringLiteral("Pruebe con otros valores.")),
                       QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    TraceSQL(statement.sql);
    dataSet.open(statement.sql, statement.values);
}
