#pragma once

#include "ledgers/listwindow/QvDBFormList.h"

// The third parties (REMITENTES): shops, suppliers and other senders, each with the habitual
// operation an entry takes over when it names them.
class TQvDBFormListTerceros : public TQvDBFormList {
    Q_OBJECT
public:
    explicit TQvDBFormListTerceros(const WindowContext &context, QWidget *owner = nullptr);
};
