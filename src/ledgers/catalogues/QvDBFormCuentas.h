#pragma once

#include "core/QvDBForm.h"
#include "ledgers/record/RecordEditors.h"

#include <memory>

namespace Ui {
class QvDBFormCuentas;
}

// The record window of an account: its name and its description.
class TQvDBFormCuentas : public TQvDBForm {
    Q_OBJECT
public:
    explicit TQvDBFormCuentas(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormCuentas() override;

    Ui::QvDBFormCuentas *ui() const { return m_ui.get(); }

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::QvDBFormCuentas> m_ui;
    RecordEditors m_editors;
};
