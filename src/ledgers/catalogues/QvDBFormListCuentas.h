#pragma once

#include "ledgers/listwindow/QvDBFormList.h"

// The accounts (CUENTAS): each named by its key, the name the person types.
class TQvDBFormListCuentas : public TQvDBFormList {
    Q_OBJECT
public:
    explicit TQvDBFormListCuentas(const WindowContext &context, QWidget *owner = nullptr);

protected:
    // An account's name is the person's own: a name already taken is refused, never replaced by
    // another one.
    QString RegeneratedKey(const QString &refusedKey) override;
    QString RefusalText(const parvela::db::DbError &error) const override;
};
