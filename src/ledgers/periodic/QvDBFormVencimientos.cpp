/*
 * Extends the journal entry's record window with a periodicity look-up and a start date, kept in
 * the periodic entries table under the entry key. The constructor builds the two extra editors on
 * a hidden holder widget, sizes them and places them in the dates group ahead of the next date.
 * FormShow fills both dates on insert, binds the editors and reloads the look-ups. bindMoreEditors
 * ties the new editors to their columns, and FormCloseQuery refuses OK without a periodicity.
 */
#include "ledgers/periodic/QvDBFormVencimientos.h"

#include "core/SchemaNames.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/LayoutControl.h"
#include "platform/ui/LayoutTree.h"

#include "ui_QvDBFormVencimientos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {
const int DatesWidth = 170;
}

TQvDBFormVencimientos::TQvDBFormVencimientos(const WindowContext &context, QWidget *owner)
    : TQvDBFormDiario(context, owner), m_periodicUi(std::make_unique<Ui::QvDBFormVencimientos>())
{
    setObjectName(QStringLiteral("QvDBFormVencimientos"));
    MainTable = schema::table::PeriodicEntries;
    KeyFieldName = schema::column::EntryKey;
    // The generated form is set up on a holder that is never shown; only the two editors taken
    // from it are placed in the layout.
    auto *editors = new QWidget(this);
    editors->hide();
    m_periodicUi->setupUi(editors);
    cxDBLookupComboBoxPeriodicidad = m_periodicUi->cxDBLookupComboBoxPeriodicidad;
    cxDBDateEditInicio = m_periodicUi->cxDBDateEditInicio;
    // Sized before they are placed: the layout keeps a control of a set width at its start.
    cxDBLookupComboBoxPeriodicidad->setFixedWidth(DatesWidth);
    cxDBDateEditInicio->setFixedWidth(DatesWidth);
    cxDBDateEdit1->setFixedWidth(DatesWidth);
    dxLayoutControl->addItem(QStringLiteral("ItemPeriodicidad"), LocalizeText(QStringLiteral("Periodicidad:")),
                             cxDBLookupComboBoxPeriodicidad, QStringLiteral("GroupFechas"));
    dxLayoutControl->addItem(QStringLiteral("ItemFechaInicio"), LocalizeText(QStringLiteral("Fecha de inicio:")),
                             cxDBDateEditInicio, QStringLiteral("GroupFechas"));
    // Periodicity, start date, next date: the next date moves below the two.
    parvela::ui::LayoutTree dates = dxLayoutControl->layoutTree();
    dates.moveDown(QStringLiteral("ItemFecha"));
    dates.moveDown(QStringLiteral("ItemFecha"));
    dxLayoutControl->setLayoutTree(dates);
    if (QLabel *label = dxLayoutControl->itemLabel(QStringLiteral("ItemFecha")))
        label->setText(LocalizeText(QStringLiteral("Próxima fecha:")));
    // The journal's continuous option is unchecked and hidden, so no chain of new entries is
    // offered; FormShow hides it again at each show.
    cxCheckBoxContinuo->setChecked(false);
    cxCheckBoxContinuo->hide();
    resize(520, 275);
}

TQvDBFormVencimientos::~TQvDBFormVencimientos() = default;

void TQvDBFormVencimientos::cxDBDateEdit1PropertiesValidate()
{
    // A periodic entry keeps its key whatever its dates.
}

void TQvDBFormVencimientos::FormShow()
{
    // Skips TQvDBFormDiario::FormShow and calls the base window's directly.
    TQvDBForm::FormShow();
    if (Mode == RecordMode::Insert) {
        // A new entry gets midnight today as both its start and next date, so the next date is on
        // or before the start of today and the entry is already due at the next generation.
        quietly([this] {
            const QDateTime start(today(), QTime(0, 0));
            setField(schema::column::StartDate, start);
            setField(schema::column::Date, start);
        });
    }
    cxCheckBoxContinuo->hide();
    bindEditors();
    // The periodicity look-up is reloaded together with the journal's three.
    reloadLookups({QStringLiteral("cxDBLookupComboBoxConcepto"), QStringLiteral("cxDBLookupComboBoxNombre"),
                   QStringLiteral("cxDBLookupComboBoxPeriodicidad"), QStringLiteral("cxDBLookupComboBoxCuenta")});
}

void TQvDBFormVencimientos::bindMoreEditors(parvela::db::FieldBinder &binder)
{
    binder.bind(cxDBDateEditInicio, schema::column::StartDate);
    // The entry's Periodicity field holds the PeriodicityKey of the chosen QueryPeriodicidad row,
    // and the rows are listed by Nombre.
    binder.bindLookup(cxDBLookupComboBoxPeriodicidad, schema::column::Periodicity,
                      context().lookup(QStringLiteral("QueryPeriodicidad"), schema::column::PeriodicityKey,
                                       QStringLiteral("Nombre")));
}

bool TQvDBFormVencimientos::FormCloseQuery()
{
    // The journal window's own checks go first; a refusal there stands.
    if (!TQvDBFormDiario::FormCloseQuery())
        return false;
    // Without a periodicity the entry would be made again at every start.
    if ((Mode == RecordMode::Insert || Mode == RecordMode::Edit) && result() == QDialog::Accepted
        && field(schema::column::Periodicity).toString().isEmpty()) {
        ShowMessageDlg(LocalizeText(QStringLiteral("Indique la periodicidad del apunte programado.")),
                       QMessageBox::Warning, QMessageBox::Ok);
        // Returning false keeps the window open so a periodicity can still be chosen.
        return false;
    }
    return true;
}
