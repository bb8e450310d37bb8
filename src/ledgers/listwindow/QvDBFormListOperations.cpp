// The record operations of a list window (create, view, edit, copy, delete): the row loaded into
// the edit record by its key, the record window shown, the change saved in one transaction, a
// generated key replaced when the database refuses it as a duplicate, and the browse set brought up
// to date by key without reading the table again.
#include "ledgers/listwindow/QvDBFormList.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/FormMainHelpers.h"
#include "ledgers/record/RecordFormReadOnly.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"

#include <QTimer>

using parvela::db::ApplyHooks;
using parvela::db::DbError;
using parvela::db::PendingUpdate;
using parvela::db::RecordSet;
using parvela::db::ReconcileAction;
using parvela::db::UpdateAction;
using parvela::db::UpdateKind;

// Every way an operation ends puts the list back at rest: no mode, no pending change, actions
// recomputed, and a quick search held back meanwhile run.
class TQvDBFormList::OperationScope {
public:
    OperationScope(TQvDBFormList &list, RecordMode mode) : m_list(list)
    {
        m_list.m_operationRunning = true;
        if (m_list.TimerDelay->isActive()) {
            m_list.TimerDelay->stop();
            m_list.m_searchPending = true;
        }
        m_list.setRecordMode(mode);
        SetBusy(true);
        m_list.ResetActions();
    }
    ~OperationScope()
    {
        RecordSet *record = m_list.ClientDataSetMaster;
        if (record->isOpen()) {
            if (record->state() != parvela::db::RecordState::Browse)
                record->cancel();
            record->cancelUpdates();
        }
        m_list.setRecordMode(RecordMode::View);
        SetBusy(false);
        m_list.m_operationRunning = false;
        m_list.ResetActions();
        if (m_list.m_searchPending) {
            m_list.m_searchPending = false;
            m_list.TimerDelay->start();
        }
    }

private:
    TQvDBFormList &m_list;
};

// The answers to the database's refusals during one save. Only a generated key refused as a
// duplicate is replaced: MaxAttempts times within the save's transaction, then once more in a
// transaction of its own. Every other refusal ends the save.
class TQvDBFormList::SaveHooks : public ApplyHooks {
public:
    explicit SaveHooks(TQvDBFormList &list) : m_list(list) {}

    UpdateAction updateError(RecordSet &, PendingUpdate &update, const DbError &error) override
    {
        if (!isGeneratedKeyRefusal(update, error))
            return UpdateAction::Abort;
        if (m_list.ErrorCount++ >= m_list.MaxAttempts)
            return UpdateAction::Abort;
        return rekey(update) ? UpdateAction::Retry : UpdateAction::Abort;
    }

    ReconcileAction reconcileError(RecordSet &, PendingUpdate &update, const DbError &error) override
    {
        if (m_list.ErrorCount <= m_list.MaxAttempts || !isGeneratedKeyRefusal(update, error))
            return ReconcileAction::Fail;
        return rekey(update) ? ReconcileAction::ApplyAgain : ReconcileAction::Fail;
    }

private:
    bool isGeneratedKeyRefusal(const PendingUpdate &update, const DbError &error) const
    {
        return error.isDuplicateKey() && update.kind() == UpdateKind::Insert && !m_list.GeneratedKey.isEmpty()
               && update.value(m_list.KeyFieldName).toString() == m_list.GeneratedKey;
    }

    bool rekey(PendingUpdate &update)
    {
        const QString key = m_list.RegeneratedKey(update.value(m_list.KeyFieldName).toString());
        if (key.isEmpty())
            return false;
        update.setValue(m_list.KeyFieldName, key);
        m_list.GeneratedKey = key;
        return true;
    }

    TQvDBFormList &m_list;
};

void TQvDBFormList::setRecordMode(RecordMode mode)
{
    Mode = mode;
    if (RecordForm)
        RecordForm->Mode = mode;
}

void TQvDBFormList::DataSetInsert1Execute()
{
    runOperation(Operation::Insert);
}

void TQvDBFormList::DataSetVisualizarExecute()
{
    runOperation(Operation::View);
}

void TQvDBFormList::DataSetEdit1Execute()
{
    runOperation(Operation::Edit);
}

void TQvDBFormList::DataSetDelete1Execute()
{
    runOperation(Operation::Delete);
}

void TQvDBFormList::DataSetCopyExecute()
{
    runOperation(Operation::Copy);
}

RecordMode TQvDBFormList::startingMode(Operation operation)
{
    switch (operation) {
    case Operation::Insert:
        return RecordMode::Insert;
    case Operation::Edit:
    case Operation::Copy:
        return RecordMode::Edit;
    case Operation::Delete:
        return RecordMode::Delete;
    case Operation::View:
        break;
    }
    return RecordMode::View;
}

QString TQvDBFormList::operationCaption(Operation operation) const
{
    QString verb;
    switch (operation) {
    case Operation::View:
        verb = LocalizeText(QStringLiteral("Visualizar"));
        break;
    case Operation::Insert:
    case Operation::Copy:
        verb = LocalizeText(QStringLiteral("Crear"));
        break;
    case Operation::Edit:
        verb = LocalizeText(QStringLiteral("Modificar"));
        break;
    case Operation::Delete:
        verb = LocalizeText(QStringLiteral("Eliminar"));
        break;
    }
    return verb + QStringLiteral(" : ") + Title();
}

void TQvDBFormList::runOperation(Operation operation)
{
    if (m_operationRunning || !ClientDataSetMaster || !RecordForm)
        return;
    QVariant browseKey;
    if (operation != Operation::Insert) {
        const int record = QueryMaster->isOpen() ? QueryMaster->currentRecord() : -1;
        if (record < 0)
            return;
        browseKey = QueryMaster->value(record, KeyFieldName);
    }
    OperationScope scope(*this, startingMode(operation));
    bool prepared = false;
    if (!shownFailures([&] { prepared = prepareRecord(operation, browseKey); }) || !prepared)
        return;
    SetBusy(false);
    ErrorCount = 0;
    RecordForm->setWindowTitle(operationCaption(operation));
    saveLoop(operation, browseKey);
}

// The row the record window shows for an operation; false when there is none (the person was told).
bool TQvDBFormList::prepareRecord(Operation operation, const QVariant &browseKey)
{
    switch (operation) {
    case Operation::Insert:
        return prepareInsert();
    case Operation::Copy:
        return prepareCopy(browseKey);
    case Operation::Edit:
        if (!loadCurrentRow(browseKey))
            return false;
        ClientDataSetMaster->edit();
        return true;
    case Operation::View:
    case Operation::Delete:
        return loadCurrentRow(browseKey);
    }
    return false;
}

bool TQvDBFormList::loadCurrentRow(const QVariant &key)
{
    ClientDataSetMaster->setSelectSql(EditSql);
    if (ClientDataSetMaster->loadByKey(key))
        return true;
    ShowMessageDlg(LocalizeText(QStringLiteral("El registro ha sido eliminado.")), QMessageBox::Critical, QMessageBox::Ok);
    ClientDataSetMaster->close();
    return false;
}

bool TQvDBFormList::prepareInsert()
{
    ClientDataSetMaster->setSelectSql(EditSql);
    ClientDataSetMaster->openEmpty();
    ClientDataSetMaster->insert();
    GeneratedKey = NewKey();
    ClientDataSetMaster->setValue(KeyFieldName, GeneratedKey);
    // Without a key of its own (the person types it, or the record window makes it) the new row
    // stays being inserted until the save posts it.
    if (!GeneratedKey.isEmpty()) {
        ClientDataSetMaster->post();
        ClientDataSetMaster->edit();
    }
    return true;
}

bool TQvDBFormList::prepareCopy(const QVariant &key)
{
    if (!loadCurrentRow(key))
        return false;
    setRecordMode(RecordMode::Insert);
    GeneratedKey = NewKey();
    setRecordMode(RecordMode::FillingCopy);
    ClientDataSetMaster->insertCopy(KeyFieldName, GeneratedKey);
    setRecordMode(RecordMode::Insert);
    ClientDataSetMaster->edit();
    return true;
}

int TQvDBFormList::showRecordForm(bool readOnly)
{
    RecordFormStates states;
    if (readOnly)
        states = SetRecordFormReadOnly(RecordForm);
    const int result = RecordFormRunner ? RecordFormRunner(*RecordForm) : RecordForm->exec();
    if (readOnly)
        RestoreRecordForm(RecordForm, states);
    return result;
}

void TQvDBFormList::saveLoop(Operation operation, const QVariant &browseKey)
{
    const bool readOnly = operation == Operation::View || operation == Operation::Delete;
    for (;;) {
        if (showRecordForm(readOnly) != QDialog::Accepted || operation == Operation::View)
            return;
        SetBusy(true);
        if (operation == Operation::Delete)
            ClientDataSetMaster->remove();
        QString message;
        const bool saved = saveOnce(message, operation == Operation::Copy);
        SetBusy(false);
        if (saved) {
            mirror(operation, browseKey);
            ShowPendingMessage();
            return;
        }
        // The row stays as the person left it (a refused deletion keeps its row), the database's
        // message is shown, and the record window comes back.
        if (operation == Operation::Delete)
            ClientDataSetMaster->cancelUpdates();
        ShowPendingMessage();
        ShowMessageDlg(message, QMessageBox::Critical, QMessageBox::Ok);
        ResetActions();
    }
}

// Messages about a field name it as the person sees it: by the caption of its editor in the
// record window, else by the caption of its column in the list.
void TQvDBFormList::labelRecordFields()
{
    for (const parvela::db::FieldDef &field : ClientDataSetMaster->fields()) {
        QString caption = RecordForm ? RecordForm->FieldCaption(field.name) : QString();
        if (const int column = cxGrid1->columnOf(field.name); caption.isEmpty() && column >= 0)
            caption = cxGrid1->model()->headerData(column, Qt::Horizontal).toString();
        ClientDataSetMaster->setFieldLabel(field.name, caption);
    }
}

bool TQvDBFormList::saveOnce(QString &message, bool copy)
{
    ErrorCount = 0;
    SaveHooks hooks(*this);
    try {
        labelRecordFields();
        // The copy is the first row, before the row it was made from.
        if (copy)
            ClientDataSetMaster->first();
        // A replacement key must see the keys other users stored while this save runs, not the
        // snapshot a MariaDB transaction reads by default.
        if (Connection().engine() == parvela::db::Engine::MariaDb)
            Connection().execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        const parvela::db::ApplyResult result = ClientDataSetMaster->applyUpdates(&hooks);
        if (result.applied)
            return true;
        message = result.error ? RefusalText(*result.error) : QString();
    } catch (const DbError &error) {
        message = RefusalText(error);
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    }
    return false;
}

QString TQvDBFormList::RefusalText(const DbError &error) const
{
    return error.message();
}

void TQvDBFormList::mirror(Operation operation, const QVariant &browseKey)
{
    if (!QueryMaster->isOpen())
        return;
    QVariantHash values;
    for (const parvela::db::FieldDef &field : ClientDataSetMaster->fields())
        values.insert(field.name, ClientDataSetMaster->value(field.name));
    // While the list still loads, the save shows once its last row is in: the window keeps
    // answering meanwhile, and a row still to come cannot bring the record back as it was.
    const bool loading = QueryMaster->isLoading();
    QueryMaster->whenLoaded([this, operation, browseKey, values, loading] {
        mirrorLoaded(operation, browseKey, values, loading);
    });
}

void TQvDBFormList::mirrorLoaded(Operation operation, const QVariant &browseKey, const QVariantHash &values,
                                 bool afterLoad)
{
    const bool created = operation == Operation::Insert || operation == Operation::Copy;
    // The record as the list held it before the save; and, when a load ran meanwhile, the record
    // as the load may have read it after the save (under its new key), which would show it twice.
    const int held = created ? -1 : QueryMaster->findRecord(KeyFieldName, browseKey);
    int read = -1;
    if (afterLoad && operation != Operation::Delete && operation != Operation::View) {
        read = QueryMaster->findRecord(KeyFieldName, values.value(KeyFieldName));
        if (read == held)
            read = -1;
    }
    switch (operation) {
    case Operation::Insert:
    case Operation::Copy:
        if (read >= 0)
            QueryMaster->updateRecord(read, values);
        cxGrid1->focusRecord(read >= 0 ? read : QueryMaster->insertRecord(values, QueryMaster->currentRecord()));
        break;
    case Operation::Edit:
        // The record held keeps its place in the list; the one the load read goes.
        if (read >= 0 && held >= 0)
            QueryMaster->removeRecord(read);
        if (const int record = held >= 0 ? held : read; record >= 0)
            QueryMaster->updateRecord(record, values);
        break;
    case Operation::Delete:
        if (held >= 0)
            QueryMaster->removeRecord(held);
        break;
    case Operation::View:
        break;
    }
}
