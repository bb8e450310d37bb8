#pragma once

#include "ledgers/journal/QvDBFormListDiario.h"

// The periodic entries (DIARIO_PROGRAMADO) with their periodicity; each made through its own record
// window. "Crear" makes one entry at a time.
class TQvDBFormListVencimientos : public TQvDBFormListDiario {
    Q_OBJECT
public:
    explicit TQvDBFormListVencimientos(const WindowContext &context, QWidget *owner = nullptr);

public slots:
    void DataSetInsert1Execute() override;

protected:
    // A periodic entry keeps the key the list gives it ("000001" and on).
    QString NewKey() override;
};
