#pragma once

#include "platform/ui/ShownCellDelegate.h"

#include <QPointer>

namespace parvela::ui {
class EditorItem;
}

// Draws an amount column as its editor item writes it, right-aligned on one line, in red when the
// amount is below zero.
class NegativeAmountDelegate : public parvela::ui::ShownCellDelegate {
    Q_OBJECT
public:
    NegativeAmountDelegate(parvela::ui::EditorItem *item, QObject *parent = nullptr);

    QString cellText(const QModelIndex &index, const QLocale &locale) const override;
    Qt::Alignment cellAlignment(const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPointer<parvela::ui::EditorItem> m_item;
};
