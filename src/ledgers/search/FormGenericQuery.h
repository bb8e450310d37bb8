#pragma once

#include "ledgers/search/SearchConditions.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QListWidget;
class SearchDataSet;

namespace Ui {
class FormGenericQuery;
}

// The search dialog of the list windows: one text, looked for in the chosen fields of the data set;
// the data set is opened again with the matching rows. Shown modally by "Buscar".
class TFormGenericQuery : public QDialog {
    Q_OBJECT
public:
    explicit TFormGenericQuery(QWidget *owner = nullptr);
    ~TFormGenericQuery() override;

    // dataSet: the set searched (it must outlive the dialog's use); sql: its SQL, whose ORDER BY
    // tail searches drop; origins: the column of each field by position (empty ones name the field
    // itself); fieldList: names separated by line breaks, each one ended by one, or empty for every
    // visible field of a searchable class; extra: appended to every valid clause ("szText" stands
    // for the search text).
    void InitSearch(SearchDataSet *dataSet, const QString &sql, const QStringList &origins,
                    const QString &fieldList, const QString &extra);
    // Builds the clause from the text and the selected fields and opens the data set with it; with
    // no usable condition closes the data set and tells the user. A database error is thrown.
    void RunSearch();

    // The search text box and the field list, as the list window and the tests reach them.
    QLineEdit *EditFields() const;
    QListWidget *ListBoxFields() const;
    bool isAdvancedMode() const;

public slots:
    void ButtonBuscarClick();
    void LabelBusquedaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addListedField(const SearchField &field);
    QList<SearchField> selectedFields() const;
    bool refusesDate();
    void setAdvancedMode(bool advanced);

    std::unique_ptr<Ui::FormGenericQuery> ui;
    SearchDataSet *m_dataSet = nullptr;
    QString m_baseSql;
    QStringList m_origins;
    QString m_extra;
    QStringList m_fieldNames;   // parallel to the items of ListBoxFields
};
