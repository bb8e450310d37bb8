#pragma once

#include "ledgers/journal/QvDBFormDiario.h"

namespace Ui {
class QvDBFormVencimientos;
}

// The record window of a periodic entry: the journal entry's window with the periodicity, the start
// date and the next date on which it falls due. A new one opens with both dates today and keeps the
// key its list gave it; changing a date never re-keys it. There is no chain of new entries, and OK
// needs a periodicity.
class TQvDBFormVencimientos : public TQvDBFormDiario {
    Q_OBJECT
public:
    explicit TQvDBFormVencimientos(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormVencimientos() override;

public slots:
    void cxDBDateEdit1PropertiesValidate() override;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void bindMoreEditors(parvela::db::FieldBinder &binder) override;

private:
    std::unique_ptr<Ui::QvDBFormVencimientos> m_periodicUi;
    QComboBox *cxDBLookupComboBoxPeriodicidad = nullptr;
    parvela::ui::DateField *cxDBDateEditInicio = nullptr;
};
