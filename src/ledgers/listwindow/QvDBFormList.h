#pragma once

#include "core/QvDBForm.h"
#include "platform/db/RecordSet.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class TQvScript;
struct LedgerDescription;

namespace parvela::db {
class BrowseSet;
class DbError;
class Database;
class SchemaCatalog;
class TextIndexStateCache;
} // namespace parvela::db

namespace parvela::ui {
class DataGrid;
class ListHeader;
} // namespace parvela::ui

// The base of the ledgers' list windows: the rows of one table in a read-only grid, searched as the
// user types, and created, viewed, edited, copied and deleted one at a time through the record
// window the list owns. Shown as a tab of the main window's working area, or modally as a picker
// whose caller reads the chosen row (a picker is not freed when it closes).
//
// A ledger's list takes its names, queries and title from its description (Describe), creates its
// record window as RecordForm, calls BindRecordFormDataSources and shows the described columns.
class TQvDBFormList : public TQvDBForm {
    Q_OBJECT
public:
    explicit TQvDBFormList(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormList() override;

    // The pieces of the window the ledgers and tests reach: the grid, its browse rows, the edit
    // record (made by BindRecordFormDataSources once the table is known) and an action by its
    // object name (DataSetInsert1, ActionRefrescar, ...); other children by their object names.
    parvela::ui::DataGrid *grid() const { return cxGrid1; }
    parvela::db::BrowseSet *browseSet() const { return QueryMaster; }
    parvela::db::RecordSet *editRecord() const { return ClientDataSetMaster; }
    QAction *action(const QString &objectName) const;
    QString openerActionName() const { return OpenerActionName; }
    // The key the list gave the row under edit (a record window that makes its own key sets it
    // too): only such a key is replaced when the database refuses it as a duplicate.
    QString generatedKey() const { return GeneratedKey; }
    void setGeneratedKey(const QString &key) { GeneratedKey = key; }

    // The ledger's names, queries and title, and later its grid's first arrangement.
    void Describe(const LedgerDescription &ledger);
    void ShowLedgerColumns();
    void SetTitle(const QString &title);
    QString Title() const;
    // Makes the edit record of MainTable and binds the record window to it.
    void BindRecordFormDataSources();
    // Recomputes which actions are enabled.
    void ResetActions();
    void ShowPendingMessage();
    // Opened modally by a record window (not a tab of the working area).
    bool IsPicker() const;
    // A record operation is under way.
    bool OperationRunning() const { return m_operationRunning; }

    // The record window as the person uses it: shown modally, its result returned. Tests put the
    // person's answers here.
    std::function<int(TQvDBForm &)> RecordFormRunner;

    parvela::db::Database &Connection() const;
    parvela::db::SchemaCatalog &Catalog() const { return *m_catalog; }

    void DataSourceMasterDataChange(const QStringList *notification, const QString &field) override;
    bool HasUnsavedChanges() const override;
    void done(int result) override;

public slots:
    virtual void DataSetInsert1Execute();
    void DataSetVisualizarExecute();
    void DataSetEdit1Execute();
    void DataSetDelete1Execute();
    void DataSetCopyExecute();
    void ActionBuscarExecute();
    void ActionRefrescarExecute();
    void ActionSeleccionarExecute();
    void ActionConsultarRegistrosExecute();
    void ActionAjustarGridExecute();
    void ActionPrintGridExecute();
    void ActionExcelExecute();
    void cxGrid1DBTableView1CellDblClick();
    void cxTextEditSearchPropertiesChange();
    void TimerDelayTimer();

protected:
    parvela::ui::DataGrid *cxGrid1 = nullptr;
    parvela::db::BrowseSet *QueryMaster = nullptr;
    parvela::db::RecordSet *ClientDataSetMaster = nullptr;
    QString OpenerActionName;

    void FormShow() override;
    void FormClose() override;
    bool FormCloseQuery() override { return true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The key that replaces a generated key refused as a duplicate ("" when none can be made).
    virtual QString RegeneratedKey(const QString &refusedKey);
    // What the person reads when the database refuses a save (its own message unless a list says
    // better).
    virtual QString RefusalText(const parvela::db::DbError &error) const;
    // The key of a new row.
    virtual QString NewKey();
    // Runs an action of the list; a failure is shown as an error. True when it ran through.
    static bool shownFailures(const std::function<void()> &action);

private:
    // Shown once at the end of the next save of a record, then cleared.
    QString PendingMessage;
    // Key refusals answered during the current save; MaxAttempts new keys are tried in the save's
    // transaction, and one more in a transaction of its own.
    int ErrorCount = 0;
    int MaxAttempts = 3;
    // The column each browse field searches ("TABLE.Column"), by field position; empty: the field.
    QStringList FieldOrigins;
    QStringList SearchOrigins;
    QString GeneratedKey;
    std::unique_ptr<TQvScript> FormScript;

    parvela::ui::ListHeader *PanelCabeceras = nullptr;
    QToolBar *dxBarManager1Bar1 = nullptr;
    QLineEdit *cxTextEditSearch = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr;
    QTimer *TimerDelay = nullptr;

    QAction *DataSetInsert1 = nullptr;
    QAction *DataSetVisualizar = nullptr;
    QAction *DataSetEdit1 = nullptr;
    QAction *DataSetDelete1 = nullptr;
    QAction *DataSetCopy = nullptr;
    QAction *ActionBuscar = nullptr;
    QAction *ActionRefrescar = nullptr;
    QAction *ActionSeleccionar = nullptr;
    QAction *cxGridFirst = nullptr;
    QAction *cxGridPrior = nullptr;
    QAction *cxGridNext = nullptr;
    QAction *cxGridLast = nullptr;
    QAction *ActionConsultarRegistros = nullptr;
    QAction *ActionAjustarGrid = nullptr;
    QAction *ActionPersonalizar = nullptr;
    QAction *ActionPrintGrid = nullptr;
    QAction *ActionExcel = nullptr;

    enum class Operation { View, Insert, Edit, Delete, Copy };
    class SaveHooks;
    friend class SaveHooks;
    class OperationScope;
    friend class OperationScope;

    using Handler = void (TQvDBFormList::*)();
    QAction *addListAction(const QString &name, const QString &caption, const QString &hint, Handler handler);
    void buildWindow();
    void setActionPictures();
    void applyHeaderLook();
    void updateHints();
    void runQuickSearch();
    // Reads, while the person types, whether the text index can answer the search.
    void readyTextIndexState();
    QVariant callFormScript(const QString &function, const QString &argument);
    void loadFormScript();
    void buildCustomFieldEditors();

    // The pipeline.
    void runOperation(Operation operation);
    void setRecordMode(RecordMode mode);
    bool prepareRecord(Operation operation, const QVariant &browseKey);
    bool loadCurrentRow(const QVariant &key);
    bool prepareInsert();
    bool prepareCopy(const QVariant &key);
    void saveLoop(Operation operation, const QVariant &browseKey);
    bool saveOnce(QString &message, bool copy);
    void labelRecordFields();
    void mirror(Operation operation, const QVariant &browseKey);
    void mirrorLoaded(Operation operation, const QVariant &browseKey, const QVariantHash &values, bool afterLoad);
    int showRecordForm(bool readOnly);
    QString operationCaption(Operation operation) const;
    static RecordMode startingMode(Operation operation);
    // The busy animation follows the browse set's load.
    void followLoad();

    std::unique_ptr<parvela::db::SchemaCatalog> m_catalog;
    // Whether the text index is complete, as the searches last found it.
    std::unique_ptr<parvela::db::TextIndexStateCache> m_textIndexStates;
    const LedgerDescription *m_ledger = nullptr;
    bool m_operationRunning = false;
    bool m_searchPending = false;
    bool m_showsLoad = false;
    bool m_customFieldsApplied = false;   // once per window, when first shown
};

// The value of the list window's grid column bound to the field in the focused row (what the
// scripts' qvGetCurrentValue answers); an empty value when no column is bound to it or no row is
// focused.
QVariant GetGridCurrentValue(QWidget *listWindow, const QString &fieldName);
