#pragma once

#include "ledgers/listwindow/QvDBFormList.h"

#include <QHash>
#include <QStyledItemDelegate>

// The usual concepts (CONCEPTOS), each an income or an expense.
class TQvDBFormListTipos : public TQvDBFormList {
    Q_OBJECT
public:
    explicit TQvDBFormListTipos(const WindowContext &context, QWidget *owner = nullptr);

    // The operation types (CONCEPTOS_BASE): the name of each type code.
    QHash<QString, QString> QueryConceptosBase;

    // The type cell's font: red for an expense ("-"), green for an income ("+"), else as it is.
    static void cxGrid1DBTableView1TipoCustomDrawCell(const QVariant &type, QStyleOptionViewItem &option);

private:
    void loadConceptosBase();
    void setTypeDelegate();
};

// The type column of the concepts: the type's name in its colour.
class ConceptTypeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ConceptTypeDelegate(const QHash<QString, QString> &names, QObject *parent);
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const QHash<QString, QString> &m_names;
};
