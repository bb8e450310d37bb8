#pragma once

#include "core/QvDBForm.h"
#include "ledgers/record/RecordEditors.h"

#include <memory>

namespace Ui {
class QvDBFormTipos;
}

// The record window of a usual concept: its type (expense or income), text and detail.
class TQvDBFormTipos : public TQvDBForm {
    Q_OBJECT
public:
    explicit TQvDBFormTipos(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormTipos() override;

    Ui::QvDBFormTipos *ui() const { return m_ui.get(); }

protected:
    // A new concept, and a copy, open as an expense.
    void FormShow() override;

private:
    std::unique_ptr<Ui::QvDBFormTipos> m_ui;
    RecordEditors m_editors;
};
