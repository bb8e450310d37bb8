#pragma once

#include "ledgers/search/SearchConditions.h"

#include <QList>
#include <QString>
#include <QStringList>

class SearchDataSet;

// Running a search over a data set, as the search dialog and the lists' quick search do.

// The data set's fields with the origins given put back by position (an empty one names the field
// itself).
QList<SearchField> searchFieldsWithOrigins(const SearchDataSet &dataSet, const QStringList &origins);
// The fields a search looks in when no field list is given: every visible field of a searchable
// class, in the order the grid shows them.
QList<SearchField> fieldsListedByDefault(QList<SearchField> fields);
// Builds the statement for the text in the fields and opens the data set with it; with no usable
// condition closes the data set and tells the person. A database error is thrown.
void runSearch(SearchDataSet &dataSet, const QString &baseSql, const QList<SearchField> &fields, const QString &text,
               const QString &extra = QString());
