/*
 * Adds a horizontal group with OK and Cancel to a record window's layout and connects them to the
 * dialog's accept and reject.
 */
#include "ledgers/record/RecordFormButtons.h"

#include "core/QvDBForm.h"

#include <QPushButton>

void AddRecordFormButtons(TQvDBForm *form, QPushButton *ok, QPushButton *cancel)
{
    const QString group = QStringLiteral("dxLayoutGroupBotones");
    form->dxLayoutControl->addGroup(group, QString(), parvela::ui::LayoutArrangement::Horizontal);
    form->dxLayoutControl->addItem(QStringLiteral("dxLayoutItemAceptar"), QString(), ok, group);
    form->dxLayoutControl->addItem(QStringLiteral("dxLayoutItemCancelar"), QString(), cancel, group);
    // Enter in the window presses OK.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}
