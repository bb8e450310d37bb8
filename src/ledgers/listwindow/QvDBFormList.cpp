/*
 * Builds a list window's actions, toolbar, popup menu, search box and grid over a BrowseSet. Every
 * load, filter, failure, row and current-row signal of that set goes through ResetActions, which
 * keeps the actions' enabled states and shortcuts in step. Each keystroke in the search box
 * restarts a half-second single-shot timer; when it fires, the quick search runs, or is marked
 * pending while a record operation is running. Describe must come before the first show, because
 * FormShow opens the browse set from MasterSql and the key names. BindRecordFormDataSources
 * creates the edit record that the record window, the user-field editors and the window's optional
 * script all use.
 */
#include "ledgers/listwindow/QvDBFormList.h"

#include "ledgers/listwindow/UserFieldEditors.h"

#include "core/DataModuleMain.h"
#include "core/ListWindowValues.h"
#include "core/Localization.h"
#include "core/FailureMessages.h"
#include "core/MessageDialogs.h"
#include "core/FormMainHelpers.h"
#include "platform/ui/PictureFromBlob.h"
#include "core/QvScript.h"
#include "core/SettingsAccess.h"
#include "core/StartupHooks.h"
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/search/FormGenericQuery.h"
#include "ledgers/search/SearchRun.h"
#include "ledgers/listwindow/Ledgers.h"
#include "platform/ui/GridColumns.h"
#include "ledgers/listwindow/ListKeys.h"
#include "ledgers/listwindow/RecordSetScriptDataSet.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/db/TextIndexStateCache.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListHeader.h"
#include "platform/ui/QvdxfmPreviewWdxBar.h"
#include "platform/ui/ThemeIcons.h"

#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

using parvela::db::DbError;

namespace {

// Each keystroke restarts the timer, so typing "abc" quickly runs a single search, 500 ms after
// the "c".
constexpr int SearchDelayMs = 500;

void showError(const QString &message)
{
    ShowMessageDlg(message, QMessageBox::Critical, QMessageBox::Ok);
}

} // namespace

// The list's failures are errors: its data could not be read, written or printed.
bool TQvDBFormList::shownFailures(const std::function<void()> &action)
{
    return RunShowingFailures(action, QMessageBox::Critical);
}

TQvDBFormList::TQvDBFormList(const WindowContext &context, QWidget *owner) : TQvDBForm(context, owner)
{
    setObjectName(QStringLiteral("QvDBFormList"));
    // Lets the scripts' current-value queries read the focused grid cell through
    // GetGridCurrentValue.
    ListWindowValueReaderHook().install(&GetGridCurrentValue);
    dxLayoutControl->hide();
    // The catalog must exist before the browse set is given it, and before buildWindow binds the
    // grid to that set. Connection() throws logic_error when the context has no database, so such
    // a window is never built.
    m_catalog = std::make_unique<parvela::db::SchemaCatalog>(Connection());
    m_textIndexStates = std::make_unique<parvela::db::TextIndexStateCache>();
    QueryMaster = new parvela::db::BrowseSet(Connection(), this);
    QueryMaster->setObjectName(QStringLiteral("QueryMaster"));
    QueryMaster->setCatalog(m_catalog.get());
    // buildWindow must come first: it creates the header that applyHeaderLook styles and the
    // actions and grid that ResetActions reads.
    buildWindow();
    applyHeaderLook();
    if (SettingsValue(QStringLiteral("MaximizarVentanas")).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    ResetActions();
}

TQvDBFormList::~TQvDBFormList()
{
    if (m_showsLoad)
        SetBackgroundBusy(false);
}

parvela::db::Database &TQvDBFormList::Connection() const
{
    if (!context().database)
        throw std::logic_error("a list window needs the company database");
    return *context().database;
}

QAction *TQvDBFormList::action(const QString &objectName) const
{
    // Only the window's direct children are searched, which is where addListAction puts every
    // action; actions of the record window are not found here.
    return findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly);
}

QAction *TQvDBFormList::addListAction(const QString &name, const QString &caption, const QString &hint, Handler handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    addAction(action);
    return action;
}

void TQvDBFormList::buildWindow()
{
    DataSetInsert1 = addListAction(QStringLiteral("DataSetInsert1"), LocalizeText(QStringLiteral("Crear")), {},
                                   &TQvDBFormList::DataSetInsert1Execute);
    DataSetInsert1->setShortcut(Qt::Key_Insert);
    DataSetVisualizar = addListAction(QStringLiteral("DataSetVisualizar"), LocalizeText(QStringLiteral("Visualizar")), {},
                                      &TQvDBFormList::DataSetVisualizarExecute);
    // Hidden on the bar and in the menu, but ResetActions still enables it, so a double-click can
    // fall back to viewing.
    DataSetVisualizar->setVisible(false);
    DataSetEdit1 = addListAction(QStringLiteral("DataSetEdit1"), LocalizeText(QStringLiteral("Modificar")), {},
                                 &TQvDBFormList::DataSetEdit1Execute);
    DataSetDelete1 = addListAction(QStringLiteral("DataSetDelete1"), LocalizeText(QStringLiteral("Eliminar")), {},
                                   &TQvDBFormList::DataSetDelete1Execute);
    DataSetDelete1->setShortcut(Qt::Key_Delete);
    DataSetCopy = addListAction(QStringLiteral("DataSetCopy"), LocalizeText(QStringLiteral("Copiar")), {},
                                &TQvDBFormList::DataSetCopyExecute);
    ActionBuscar = addListAction(QStringLiteral("ActionBuscar"), LocalizeText(QStringLiteral("Buscar")),
                                 LocalizeText(QStringLiteral("Buscar...")), &TQvDBFormList::ActionBuscarExecute);
    ActionBuscar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionRefrescar = addListAction(QStringLiteral("ActionRefrescar"), LocalizeText(QStringLiteral("Refrescar")),
                                    LocalizeText(QStringLiteral("Ver todos")), &TQvDBFormList::ActionRefrescarExecute);
    ActionRefrescar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    ActionSeleccionar = addListAction(QStringLiteral("ActionSeleccionar"), LocalizeText(QStringLiteral("Seleccionar")),
                                      {}, &TQvDBFormList::ActionSeleccionarExecute);
    cxGridFirst = addListAction(QStringLiteral("cxGridFirst"), LocalizeText(QStringLiteral("Primero")), {}, nullptr);
    cxGridPrior = addListAction(QStringLiteral("cxGridPrior"), LocalizeText(QStringLiteral("Anterior")), {}, nullptr);
    cxGridNext = addListAction(QStringLiteral("cxGridNext"), LocalizeText(QStringLiteral("Siguiente")), {}, nullptr);
    cxGridLast = addListAction(QStringLiteral("cxGridLast"), LocalizeText(QStringLiteral("Último")), {}, nullptr);
    ActionConsultarRegistros = addListAction(QStringLiteral("ActionConsultarRegistros"),
                                             LocalizeText(QStringLiteral("Consultar número de registros")), {},
                                             &TQvDBFormList::ActionConsultarRegistrosExecute);
    ActionAjustarGrid = addListAction(QStringLiteral("ActionAjustarGrid"),
                                      LocalizeText(QStringLiteral("Ajustar rejilla de datos")), {},
                                      &TQvDBFormList::ActionAjustarGridExecute);
    ActionPrintGrid = addListAction(QStringLiteral("ActionPrintGrid"), LocalizeText(QStringLiteral("Imprimir listado...")),
                                    {}, &TQvDBFormList::ActionPrintGridExecute);
    ActionExcel = addListAction(QStringLiteral("ActionExcel"), LocalizeText(QStringLiteral("Exportar a Excel")), {},
                                &TQvDBFormList::ActionExcelExecute);

    ActionPersonalizar = addListAction(QStringLiteral("ActionPersonalizar"),
                                       LocalizeText(QStringLiteral("Personalizar columnas")), {}, nullptr);
    setActionPictures();

    PanelCabeceras = new parvela::ui::ListHeader(this);
    PanelCabeceras->setObjectName(QStringLiteral("PanelCabeceras"));
    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    dxBarManager1Bar1->setIconSize(QSize(32, 32));
    dxBarManager1Bar1->addActions({DataSetInsert1, DataSetVisualizar, DataSetEdit1, DataSetDelete1});
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(DataSetCopy);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addActions({ActionBuscar, ActionRefrescar});
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addAction(ActionSeleccionar);
    // The navigation actions are not shown, but they stay wired to the grid, and ResetActions
    // enables them by the focused row.
    for (QAction *navigation : {cxGridFirst, cxGridPrior, cxGridNext, cxGridLast})
        navigation->setVisible(false);
    cxTextEditSearch = new QLineEdit(this);
    cxTextEditSearch->setObjectName(QStringLiteral("cxTextEditSearch"));
    cxTextEditSearch->setFrame(false);
    // The filter selects all the search text when the box is clicked; see eventFilter.
    cxTextEditSearch->installEventFilter(this);
    cxGrid1 = new parvela::ui::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setBrowseSet(QueryMaster);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    dxBarPopupMenu1->addActions({DataSetInsert1, DataSetVisualizar, DataSetEdit1, DataSetDelete1});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions({ActionBuscar, ActionRefrescar});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(ActionSeleccionar);
    for (QAction *action : {ActionConsultarRegistros, ActionAjustarGrid, ActionPrintGrid, ActionExcel}) {
        dxBarPopupMenu1->addSeparator();
        dxBarPopupMenu1->addAction(action);
    }
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { dxBarPopupMenu1->popup(cxGrid1->viewport()->mapToGlobal(at)); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, &TQvDBFormList::cxGrid1DBTableView1CellDblClick);

    // The base form's layout is used as a vertical column. These four widgets go on top of it in
    // this order, and the grid gets stretch 1 so it takes the spare height.
    auto *column = qobject_cast<QVBoxLayout *>(layout());
    column->insertWidget(0, PanelCabeceras);
    column->insertWidget(1, dxBarManager1Bar1);
    column->insertWidget(2, cxTextEditSearch);
    column->insertWidget(3, cxGrid1, 1);

    TimerDelay = new QTimer(this);
    TimerDelay->setObjectName(QStringLiteral("TimerDelay"));
    TimerDelay->setInterval(SearchDelayMs);
    // Single-shot, so a pause after the last change fires it only once.
    TimerDelay->setSingleShot(true);
    connect(TimerDelay, &QTimer::timeout, this, &TQvDBFormList::TimerDelayTimer);
    connect(cxTextEditSearch, &QLineEdit::textChanged, this, &TQvDBFormList::cxTextEditSearchPropertiesChange);

    connect(ActionPersonalizar, &QAction::triggered, cxGrid1, &parvela::ui::DataGrid::showColumnChooser);
    connect(cxGridFirst, &QAction::triggered, cxGrid1, &parvela::ui::DataGrid::focusFirstRow);
    connect(cxGridPrior, &QAction::triggered, cxGrid1, &parvela::ui::DataGrid::focusPriorRow);
    connect(cxGridNext, &QAction::triggered, cxGrid1, &parvela::ui::DataGrid::focusNextRow);
    connect(cxGridLast, &QAction::triggered, cxGrid1, &parvela::ui::DataGrid::focusLastRow);
    // Each change in the browse set's loading or filtering state updates the busy animation first,
    // then the actions.
    connect(QueryMaster, &parvela::db::BrowseSet::reset, this, [this] {
        followLoad();
        ResetActions();
    });
    connect(QueryMaster, &parvela::db::BrowseSet::loadFinished, this, [this] {
        followLoad();
        ResetActions();
    });
    for (auto filterMoved : {&parvela::db::BrowseSet::filterFinished, &parvela::db::BrowseSet::filterResumed}) {
        connect(QueryMaster, filterMoved, this, [this] {
            followLoad();
            ResetActions();
        });
    }
    // A search runs off the window's thread, so its failure arrives here.
    connect(QueryMaster, &parvela::db::BrowseSet::loadFailed, this, [this](const QString &message) {
        followLoad();
        ResetActions();
        // The busy state is cleared before the error box is shown, so the animation does not run
        // behind the message.
        showError(message);
    });
    connect(QueryMaster, &parvela::db::BrowseSet::currentChanged, this, [this] { ResetActions(); });
    connect(QueryMaster, &parvela::db::BrowseSet::rowsInserted, this, [this] { ResetActions(); });
    connect(QueryMaster, &parvela::db::BrowseSet::rowsRemoved, this, [this] { ResetActions(); });
}

void TQvDBFormList::applyHeaderLook()
{
    parvela::ui::ListHeaderLook look;
    const QImage logo = PictureFromBlob(SettingsValue(QStringLiteral("ImagenCabecera")).toByteArray());
    if (!logo.isNull())
        look.logo = QPixmap::fromImage(logo);
    // The settings hold colours as numeric colour references, which are turned into QColors
    // against the window's palette.
    look.gradientFrom = parvela::ui::colorFromColorRef(SettingsValue(QStringLiteral("ColorCabeceraA")).toLongLong(), palette());
    look.gradientTo = parvela::ui::colorFromColorRef(SettingsValue(QStringLiteral("ColorCabeceraB")).toLongLong(), palette());
    look.fontName = SettingsValue(QStringLiteral("FuenteCabeceraName")).toString();
    look.fontSize = SettingsValue(QStringLiteral("FuenteCabeceraSize")).toInt();
    look.bold = SettingsValue(QStringLiteral("FuenteCabeceraBold")).toInt() != 0;
    look.textLeft = SettingsValue(QStringLiteral("FuenteCabeceraLeft")).toInt();
    look.textTop = SettingsValue(QStringLiteral("FuenteCabeceraTop")).toInt();
    look.textColor = parvela::ui::colorFromColorRef(SettingsValue(QStringLiteral("FuenteCabeceraColor")).toLongLong(), palette());
    look.height = SettingsValue(QStringLiteral("ImagenFondoHeight")).toInt();
    PanelCabeceras->applyLook(look);
}

void TQvDBFormList::Describe(const LedgerDescription &ledger)
{
    // Only a pointer is kept, and ShowLedgerColumns reads it later, so the description must
    // outlive the window.
    m_ledger = &ledger;
    setObjectName(ledger.objectName);
    MainTable = ledger.table;
    KeyFieldName = ledger.keyField;
    DescriptionField = ledger.descriptionField;
    RecordNoun = ledger.recordNoun;
    InitialKey = ledger.initialKey;
    OpenerActionName = ledger.actionName;
    MasterSql = ledger.masterSql;
    EditSql = ledger.editSql;
    SetTitle(LocalizeText(ledger.caption));
}

void TQvDBFormList::ShowLedgerColumns()
{
    // Before Describe there are no described columns, and the grid is left as it is.
    if (!m_ledger)
        return;
    // The columns are copied, so localizing the captions leaves the shared description unchanged;
    // empty captions stay empty.
    QList<GridColumn> columns = m_ledger->columns;
    for (GridColumn &column : columns) {
        if (!column.caption.isEmpty())
            column.caption = LocalizeText(column.caption);
    }
    SetGridColumns(cxGrid1, columns, m_ledger->sortColumn, m_ledger->sortOrder);
}

void TQvDBFormList::SetTitle(const QString &title)
{
    PanelCabeceras->setTitle(title);
    setWindowTitle(title);
    // Several tooltips include the title, so they are rebuilt each time it changes.
    updateHints();
}

QString TQvDBFormList::Title() const
{
    return PanelCabeceras->title();
}

void TQvDBFormList::updateHints()
{
    for (QAction *action : {DataSetInsert1, DataSetEdit1, DataSetDelete1, ActionSeleccionar})
        action->setToolTip(action->text() + QStringLiteral(" : ") + Title());
    DataSetVisualizar->setToolTip(DataSetVisualizar->text() + QLatin1Char(' ') + RecordNoun);
}

void TQvDBFormList::BindRecordFormDataSources()
{
    // The edit record is made only once, keyed on KeyFieldName; later calls only reset its SELECT
    // and the record window's binding. Its field changes reach the script path with a null
    // notification.
    if (!ClientDataSetMaster) {
        ClientDataSetMaster = new parvela::db::RecordSet(Connection(), *m_catalog, MainTable, {KeyFieldName}, this);
        ClientDataSetMaster->setObjectName(QStringLiteral("ClientDataSetMaster"));
        connect(ClientDataSetMaster, &parvela::db::RecordSet::fieldChanged, this,
                [this](const QString &field) { DataSourceMasterDataChange(nullptr, field); });
    }
    if (EditSql.isEmpty())
        EditSql = QStringLiteral("SELECT * FROM ") + MainTable + QLatin1Char('\n');
    ClientDataSetMaster->setSelectSql(EditSql);
    if (RecordForm)
        RecordForm->DataSourceMaster = ClientDataSetMaster;
    updateHints();
}

bool TQvDBFormList::IsPicker() const
{
    // Any window whose parent is not an MDI sub-window counts as a picker, including one with no
    // parent at all.
    return !qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TQvDBFormList::ResetActions()
{
    const bool open = QueryMaster->isOpen();
    // A closed browse set counts as having no rows, so the row actions are disabled.
    const bool rows = open && QueryMaster->rowCount() > 0;
    const bool idle = !m_operationRunning;
    const bool picker = IsPicker();
    DataSetInsert1->setEnabled(open && idle);
    for (QAction *action : {DataSetEdit1, DataSetDelete1, DataSetVisualizar, DataSetCopy})
        action->setEnabled(rows && idle);
    ActionSeleccionar->setEnabled(rows && picker && idle);
    // Enter selects in a picker and edits in a tab, and never both, so one key press cannot
    // trigger two actions.
    const QList<QKeySequence> enter{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    DataSetEdit1->setShortcuts(picker ? QList<QKeySequence>{} : enter);
    ActionSeleccionar->setShortcuts(picker ? enter : QList<QKeySequence>{});
    // First and Prior are disabled while the first row has focus; Next and Last while the last one
    // has.
    cxGridFirst->setEnabled(rows && !cxGrid1->isFirstRowFocused());
    cxGridPrior->setEnabled(rows && !cxGrid1->isFirstRowFocused());
    cxGridNext->setEnabled(rows && !cxGrid1->isLastRowFocused());
    cxGridLast->setEnabled(rows && !cxGrid1->isLastRowFocused());
}

void TQvDBFormList::ShowPendingMessage()
{
    if (PendingMessage.isEmpty())
        return;
    ShowMessageDlg(PendingMessage, QMessageBox::Information, QMessageBox::Ok);
    PendingMessage.clear();
}

bool TQvDBFormList::HasUnsavedChanges() const
{
    // Without an edit record there is nothing unsaved. Otherwise pending changes, or a modified
    // current record, count.
    return ClientDataSetMaster && (ClientDataSetMaster->changeCount() > 0 || ClientDataSetMaster->isModified());
}

// ---- showing and closing -------------------------------------------------------------------------

void TQvDBFormList::FormShow()
{
    // The browse set is opened only on the first show. The VerTodos setting loads every row
    // through a refresh; otherwise the statement EmptyListSql derives from MasterSql, the table
    // and the key is opened.
    if (!QueryMaster->isOpen()) {
        if (SettingsValue(QStringLiteral("VerTodos")).toBool()) {
            ActionRefrescarExecute();
        } else {
            shownFailures([&] { QueryMaster->open(EmptyListSql(MasterSql, MainTable, KeyFieldName)); });
        }
    }
    // The flag is set only after both steps, so the grid's user fields and their editors are added
    // on the first show only.
    if (!m_customFieldsApplied)
        ApplyCustomFieldsToGrid(*this);
    // The search origins are padded with empty entries, one per browse column. For example, 2
    // origins and 5 columns give 3 empty entries, each meaning the field searches itself.
    SearchOrigins = FieldOrigins;
    while (SearchOrigins.size() < QueryMaster->columnCount())
        SearchOrigins.append(QString());
    if (!m_customFieldsApplied)
        buildCustomFieldEditors();
    m_customFieldsApplied = true;
    // The script is loaded after the base show, and the actions are reset last, once everything
    // above has settled.
    TQvDBForm::FormShow();
    loadFormScript();
    ResetActions();
}

// The record window gets an editor for each column the user added to the table, and grows to
// show them.
void TQvDBFormList::buildCustomFieldEditors()
{
    // This needs the record window, its layout and the edit record, so BindRecordFormDataSources
    // must have run before the first show.
    if (!RecordForm || !RecordForm->dxLayoutControl || !ClientDataSetMaster)
        return;
    shownFailures([&] { BuildCustomFieldEditors(*this, MainTable, *ClientDataSetMaster, *RecordForm->dxLayoutControl); });
    const QSize wanted = RecordForm->sizeHint();
    // The record window only ever grows to its size hint; it never shrinks.
    RecordForm->resize(qMax(RecordForm->width(), wanted.width()), qMax(RecordForm->height(), wanted.height()));
}

void TQvDBFormList::loadFormScript()
{
    const QString fileName = objectName() + QStringLiteral(".fs");
    // The script is loaded at most once, and only when "<objectName>.fs" exists under the data
    // directory. Describe sets objectName, so each ledger has its own file.
    if (FormScript || !QFileInfo::exists(parvela::text::resolvePath(context().dataDir, fileName)))
        return;
    FormScript = std::make_unique<TQvScript>(context().dataDir);
    FormScript->ClearScript();
    // Each RecordSet owned directly by the list or by the record window is given to the script
    // under its object name. The script wrapper is parented to that set.
    for (QObject *owner : {static_cast<QObject *>(this), static_cast<QObject *>(RecordForm)}) {
        if (!owner)
            continue;
        for (parvela::db::RecordSet *set : owner->findChildren<parvela::db::RecordSet *>(QString(), Qt::FindDirectChildrenOnly))
            FormScript->AddScriptObject(set->objectName(), new RecordSetScriptDataSet(*set, set));
    }
    FormScript->LoadScriptFile(fileName);
}

void TQvDBFormList::FormClose()
{
    // The timer is stopped so that no pending search runs after the window closes.
    TimerDelay->stop();
    SearchOrigins.clear();
    TQvDBForm::FormClose();
}

void TQvDBFormList::done(int result)
{
    TQvDBForm::done(result);
    // A tab of the working area is freed when it closes; a picker is freed by its caller.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()); subWindow && isHidden()) {
        // The close is queued, so the sub-window is not deleted while done() is still running
        // inside it.
        subWindow->setAttribute(Qt::WA_DeleteOnClose);
        QMetaObject::invokeMethod(subWindow, &QWidget::close, Qt::QueuedConnection);
    }
}

// ---- the window script ---------------------------------------------------------------------------

QVariant TQvDBFormList::callFormScript(const QString &function, const QString &argument)
{
    // The result is also left in the module's LastScriptResult when the context has a module.
    const QVariant result = FormScript->CallScriptFunction(function, argument).toVariant();
    if (context().module)
        context().module->LastScriptResult = result;
    return result;
}

// A script error (a failed statement, a run the person stopped) is shown in the standard exception
// box; the window whose show, close or change called the script goes on as if it had no script.
void TQvDBFormList::DataSourceMasterDataChange(const QStringList *notification, const QString &field)
{
    // A window without a script ignores every notification and field change.
    if (!FormScript)
        return;
    try {
        // A notification with at least two entries names the function and its argument; one with
        // fewer does nothing. A field change calls DataChange with, for example,
        // "DataSet=ClientDataSetMaster, Field=NAME" and a newline.
        if (notification && notification->size() >= 2)
            callFormScript(notification->at(0), notification->at(1));
        else if (!notification && !field.isEmpty())
            callFormScript(QStringLiteral("DataChange"), QStringLiteral("DataSet=") + ClientDataSetMaster->objectName()
                                                             + QStringLiteral(", Field=") + field + QLatin1Char('\n'));
    } catch (const parvela::script::ScriptError &error) {
        ShowExceptionBox(error.fullText());
    }
}

// ---- actions -------------------------------------------------------------------------------------

void TQvDBFormList::ActionRefrescarExecute()
{
    // The set is closed first so that open re-reads MasterSql in full; a failure is shown as an
    // error box.
    SetBusy(true);
    QueryMaster->close();
    shownFailures([&] { QueryMaster->open(MasterSql); });
    ResetActions();
}

void TQvDBFormList::ActionSeleccionarExecute()
{
    // In a tab this does nothing. A picker is accepted, and its caller reads the chosen row.
    if (IsPicker())
        accept();
}

void TQvDBFormList::ActionConsultarRegistrosExecute()
{
    // A closed set counts as 0 rows. The count replaces "%s" in the localized text, so 12 rows
    // give "Está visualizando 12 filas."
    const int count = QueryMaster->isOpen() ? QueryMaster->recordCount() : 0;
    ShowMessageDlg(LocalizeText(QStringLiteral("Está visualizando %s filas.")).replace(QStringLiteral("%s"), QString::number(count)),
                   QMessageBox::Information, QMessageBox::Ok);
}

// The bar's pictures come from the icon theme, by the theme's names.
void TQvDBFormList::setActionPictures()
{
    const std::pair<QAction *, const char *> pictures[] = {
        {DataSetInsert1, "list-add"},     {DataSetVisualizar, "document-preview"}, {DataSetEdit1, "document-edit"},
        {DataSetDelete1, "edit-delete"},  {DataSetCopy, "edit-copy"},               {ActionBuscar, "edit-find"},
        {ActionRefrescar, "view-refresh"}, {ActionSeleccionar, "dialog-ok"},         {cxGridFirst, "go-first"},
        {cxGridPrior, "go-previous"},     {cxGridNext, "go-next"},                  {cxGridLast, "go-last"},
    };
    // Each action gets its icon from the icon theme under the paired name.
    for (const auto &[action, name] : pictures)
        action->setIcon(parvela::ui::themeIcon(QString::fromLatin1(name)));
}

void TQvDBFormList::ActionAjustarGridExecute()
{
    cxGrid1->bestFit();
}

void TQvDBFormList::ActionPrintGridExecute()
{
    // The title is passed along with the grid, and any failure is shown as an error box.
    shownFailures([&] { parvela::ui::showGridPreview(cxGrid1, Title()); });
}

void TQvDBFormList::ActionExcelExecute()
{
    // Without a module in the context, the export does nothing.
    if (context().module)
        context().module->ExportGrid(cxGrid1);
}

void TQvDBFormList::cxGrid1DBTableView1CellDblClick()
{
    // The actions are refreshed first so the choice reflects the current row. The order is: select
    // in a picker, then edit, then view.
    ResetActions();
    if (ActionSeleccionar->isEnabled() && IsPicker())
        ActionSeleccionarExecute();
    else if (DataSetEdit1->isEnabled())
        DataSetEdit1Execute();
    else if (DataSetVisualizar->isEnabled())
        DataSetVisualizarExecute();
}

// ---- search --------------------------------------------------------------------------------------

void TQvDBFormList::followLoad()
{
    // The window counts as busy while the set loads or filters. SetBackgroundBusy is called only
    // when that changes, so the calls stay balanced, and the destructor clears a busy state left
    // on.
    const bool loading = QueryMaster->isLoading() || QueryMaster->isFiltering();
    if (loading != m_showsLoad) {
        m_showsLoad = loading;
        SetBackgroundBusy(loading);
    }
}

bool TQvDBFormList::eventFilter(QObject *watched, QEvent *event)
{
    // selectAll is deferred by a zero timer so it runs after the line edit's own handling of the
    // click.
    if (watched == cxTextEditSearch && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, cxTextEditSearch, &QLineEdit::selectAll);
    return TQvDBForm::eventFilter(watched, event);
}

void TQvDBFormList::cxTextEditSearchPropertiesChange()
{
    // The search's connection is made, and the text index's state read, while the person types.
    QueryMaster->prepareBackground();
    // The text index state is read in the background of the typing, before the timer fires.
    readyTextIndexState();
    TimerDelay->start();
}

void TQvDBFormList::readyTextIndexState()
{
    try {
        // A search data set is built only to fill the text-index cache from the base of MasterSql.
        BrowseSearchDataSet(*QueryMaster, Connection(), cxGrid1, m_textIndexStates.get()).textIndex(SearchConditions::baseSql(MasterSql));
    } catch (const DbError &) {
        // The search reads it again, and tells what went wrong.
    }
}

void TQvDBFormList::TimerDelayTimer()
{
    TimerDelay->stop();
    // While a record operation runs, the search is only marked pending.
    if (m_operationRunning) {
        m_searchPending = true;
        return;
    }
    runQuickSearch();
}

// The text typed above the list, looked for in every field the search dialog offers; no dialog is
// made for it.
void TQvDBFormList::runQuickSearch()
{
    // The data set lives on the stack for the whole search. The fields come from the search
    // origins, narrowed to those listed by default, and the text is searched for exactly as typed.
    BrowseSearchDataSet dataSet(*QueryMaster, Connection(), cxGrid1, m_textIndexStates.get());
    shownFailures([&] {
        runSearch(dataSet, SearchConditions::baseSql(MasterSql),
                  fieldsListedByDefault(searchFieldsWithOrigins(dataSet, SearchOrigins)), cxTextEditSearch->text());
    });
    ResetActions();
}

void TQvDBFormList::ActionBuscarExecute()
{
    BrowseSearchDataSet dataSet(*QueryMaster, Connection(), cxGrid1, m_textIndexStates.get());
    TFormGenericQuery dialog(this);
    // The dialog gets the same data set, MasterSql and search origins as the quick search.
    // Failures raised while it runs are shown as errors.
    dialog.InitSearch(&dataSet, MasterSql, SearchOrigins, QString(), QString());
    shownFailures([&] { dialog.exec(); });
    ResetActions();
}

QString TQvDBFormList::NewKey()
{
    // The new key comes from the table, its key field and the described initial key.
    return NewRecordKey(Connection(), *m_catalog, MainTable, KeyFieldName, InitialKey);
}

QString TQvDBFormList::RegeneratedKey(const QString &refusedKey)
{
    // The replacement key is derived from the refused one for the same table and key field.
    return RegeneratedRecordKey(Connection(), *m_catalog, MainTable, KeyFieldName, refusedKey);
}

QVariant GetGridCurrentValue(QWidget *listWindow, const QString &fieldName)
{
    auto *list = qobject_cast<TQvDBFormList *>(listWindow);
    // A widget that is not a list window, or a closed browse set, gives an empty value.
    if (!list || !list->browseSet()->isOpen())
        return {};
    const int column = list->grid()->columnOf(fieldName);
    const int record = list->grid()->focusedRecord();
    // A column of -1 (no column bound to the field) or a record of -1 (no focused row) gives an
    // empty value.
    return column < 0 || record < 0 ? QVariant() : list->browseSet()->value(record, column);
}
