#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace parvela::ui {
class EditorItem;
}

// Draws an amount column as its editor item writes it, in red when the amount is below zero.
class NegativeAmountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    NegativeAmountDelegate(parvela::ui::EditorItem *item, QObject *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QStyledItemDelegate *m_itemDelegate = nullptr;   // the editor item's own, for the text
};
