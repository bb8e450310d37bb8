#pragma once

#include "core/WindowContext.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

// A look-up editor: a drop-down over the rows of one of the data module's queries, each shown by
// its list column and standing for its key. The rows are read whole when the look-up is loaded, so
// the chosen row is read by its key, never from a query someone else may have moved or reopened.
// A first empty item stands for no value.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    // Which of the window's look-up queries lists the rows, and its key and list columns.
    void setSource(const WindowContext &context, const QString &queryName, const QString &keyField,
                   const QString &listField);
    // Reads the rows again (rows added elsewhere appear); the shown key stays when it still exists.
    void reload();

    // The key shown (null for the empty item), and showing a key (the empty item for an unknown one).
    QVariant keyValue() const;
    void setKeyValue(const QVariant &key);
    // The columns of the row of a key, by name; empty when no row has it.
    QVariantHash row(const QVariant &key) const;

private:
    int indexOfKey(const QVariant &key) const;

    WindowContext m_context;
    QString m_queryName;
    QString m_keyField;
    QString m_listField;
    QList<QVariantHash> m_rows;
};
