/*
 * Shows the user field definitions read from the database in a grid and drives their creation,
 * change and deletion through three states. reload fills the model and returns to Browse;
 * insertRow and editRow choose m_row and switch to Appending or Editing; setState enables the
 * toolbar actions and updateEditability sets each cell's flags. postRow reads the row through
 * rowDefinition and stores it inside changed, which turns refusals and database errors into
 * messages. A stored, cancelled or deleted row ends in reload, so the grid is reread from the
 * database.
 */
#include "ledgers/settings/FieldDefinitionsPage.h"

#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/QvDBForm.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/ui/PopupTextEditor.h"
#include "platform/ui/ThemeIcons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using userfields::FieldDefinition;

// The grid of the fields: its editor of the focused cell can be committed from outside, so that
// 'Aceptar' stores what is being typed.
class FieldDefinitionsGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Commits the open editor of the current cell into the model and closes it, so rowDefinition
    // reads what is being typed; with no editor on that cell nothing happens.
    void finishEditing()
    {
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            // NoHint leaves the current cell where it is instead of moving on to another one.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

namespace {

// Lists for the table and the kind, a drop-down memo for the values.
class FieldsDelegate : public QStyledItemDelegate {
public:
    FieldsDelegate(QStringList tables, QObject *parent) : QStyledItemDelegate(parent), m_tables(std::move(tables)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The table and kind cells get a combo box of fixed choices (the ledger tables, or the
        // field kinds), the values cell a pop-up memo 360 wide, and every other cell the default
        // editor.
        switch (index.column()) {
        case FieldDefinitionsPage::ColTabla:
        case FieldDefinitionsPage::ColTipo: {
            auto *box = new QComboBox(parent);
            box->addItems(index.column() == FieldDefinitionsPage::ColTabla ? m_tables : userfields::fieldKinds());
            return box;
        }
        case FieldDefinitionsPage::ColValores: {
            auto *memo = new parvela::ui::PopupTextEditor(parent);
            memo->setPopupWidth(360);
            return memo;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // findText ignores case; a stored text not among the choices gives -1, which leaves the
        // box with no current item, so committing it stores an empty text.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(box->findText(index.data().toString(), Qt::MatchFixedString));
        else if (auto *memo = qobject_cast<parvela::ui::PopupTextEditor *>(editor))
            memo->setFullText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else if (auto *memo = qobject_cast<parvela::ui::PopupTextEditor *>(editor))
            model->setData(index, memo->fullText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QStringList m_tables;
};

QString cellText(const QStandardItemModel *model, int row, int column)
{
    const QStandardItem *item = model->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

FieldDefinitionsPage::FieldDefinitionsPage(parvela::db::Database &database, QWidget *parent)
    : QWidget(parent), m_database(database)
{
    setObjectName(QStringLiteral("FieldDefinitionsPage"));
    m_bar = new QToolBar(QStringLiteral("Campos"), this);
    m_bar->setObjectName(QStringLiteral("dxBarDockControl1"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a toolbar action with a theme icon and connects its triggered signal to the given
    // member; the value a slot such as postRow returns is dropped there.
    auto action = [this](const QString &name, const QString &caption, const QString &icon, auto slot) {
        auto *a = m_bar->addAction(parvela::ui::themeIcon(icon), caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    DataSetInsert1 = action(QStringLiteral("DataSetInsert1"), QStringLiteral("Crear"), QStringLiteral("list-add"),
                            &FieldDefinitionsPage::insertRow);
    DataSetEdit1 = action(QStringLiteral("DataSetEdit1"), QStringLiteral("Modificar"), QStringLiteral("document-edit"),
                          &FieldDefinitionsPage::editRow);
    DataSetDelete1 = action(QStringLiteral("DataSetDelete1"), QStringLiteral("Eliminar"), QStringLiteral("list-remove"),
                            &FieldDefinitionsPage::deleteRow);
    m_bar->addSeparator();
    DataSetPost1 = action(QStringLiteral("DataSetPost1"), QStringLiteral("Aceptar"), QStringLiteral("dialog-ok-apply"),
                          &FieldDefinitionsPage::postRow);
    DataSetPost1->setToolTip(QStringLiteral("Post"));
    DataSetCancel1 = action(QStringLiteral("DataSetCancel1"), QStringLiteral("Cancelar"), QStringLiteral("dialog-cancel"),
                            &FieldDefinitionsPage::cancelRow);

    m_notice = new QLabel(userfields::immediateChangeNotice(database.dialect()), this);
    m_notice->setObjectName(QStringLiteral("LabelCambiosInmediatos"));
    m_notice->setWordWrap(true);

    // ColValores is the last Column, so ColValores + 1 columns hold every Column value.
    m_model = new QStandardItemModel(0, ColValores + 1, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Id."), LocalizeText(QStringLiteral("Tabla")),
                                        LocalizeText(QStringLiteral("Campo")), LocalizeText(QStringLiteral("Tipo")),
                                        LocalizeText(QStringLiteral("Etiqueta")), LocalizeText(QStringLiteral("Clase")),
                                        LocalizeText(QStringLiteral("Componente")), LocalizeText(QStringLiteral("Deshabilitado")),
                                        LocalizeText(QStringLiteral("Valores"))});
    m_grid = new FieldDefinitionsGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new FieldsDelegate(userfields::ledgerTables(database), m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens an editor as soon as a cell becomes current; the item flags set by
    // updateEditability decide which cells can open one.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    // The row being edited is selected whole: highlighted headers would all turn bold and no longer fit.
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setMinimumHeight(20);
    // The id, class and component stay in the model for rowDefinition but are not shown.
    for (int hidden : {ColId, ColClase, ColComponente})
        m_grid->setColumnHidden(hidden, true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_grid, 1);
    // reload also sets the Browse state, which gives the actions their enabled states from the
    // start.
    reload();
    // Fixed widths for the main columns; the loop below widens each column before Valores to its
    // header's hint, and Valores stretches instead.
    m_grid->setColumnWidth(ColTabla, 150);
    m_grid->setColumnWidth(ColCampo, 120);
    m_grid->setColumnWidth(ColTipo, 90);
    m_grid->setColumnWidth(ColEtiqueta, 140);
    // Headers read in full in every language.
    for (int column = ColTabla; column < ColValores; ++column)
        m_grid->setColumnWidth(column, std::max(m_grid->columnWidth(column), m_grid->horizontalHeader()->sectionSizeHint(column)));
}

QTableView *FieldDefinitionsPage::grid() const
{
    return m_grid;
}

void FieldDefinitionsPage::reload()
{
    // Every row is rebuilt from readDefinitions, dropping any change in the grid that was not
    // stored.
    m_model->removeRows(0, m_model->rowCount());
    for (const FieldDefinition &field : userfields::readDefinitions(m_database)) {
        QList<QStandardItem *> items;
        // The texts follow the Column order; the Deshabilitado cell has an empty text and carries
        // only its check state.
        for (const QString &text : {field.id.toString(), field.table, field.column, field.kind, field.caption,
                                    field.className, field.component, QString(), field.values})
            items << new QStandardItem(text);
        items[ColDeshabilitado]->setCheckable(true);
        items[ColDeshabilitado]->setCheckState(field.disabled ? Qt::Checked : Qt::Unchecked);
        m_model->appendRow(items);
    }
    // m_row is cleared before setState, so updateEditability makes every cell read-only.
    m_row = -1;
    setState(State::Browse);
}

void FieldDefinitionsPage::setState(State state)
{
    m_state = state;
    updateEditability();
    const bool browsing = state == State::Browse;
    DataSetInsert1->setEnabled(browsing);
    // Modificar and Eliminar need at least one row; Aceptar and Cancelar work only while a row is
    // being appended or edited.
    DataSetEdit1->setEnabled(browsing && m_model->rowCount() > 0);
    DataSetDelete1->setEnabled(browsing && m_model->rowCount() > 0);
    DataSetPost1->setEnabled(!browsing);
    DataSetCancel1->setEnabled(!browsing);
}

// Only the row being appended or edited can be changed; an edited row keeps its table, name and kind.
void FieldDefinitionsPage::updateEditability()
{
    // Every cell's flags are set again, so a row that was editable before becomes read-only.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            QStandardItem *item = m_model->item(row, column);
            // ColId is never editable; in Editing the table, name and kind cells are locked as
            // well, so a modified field keeps them.
            bool editable = row == m_row && m_state != State::Browse && column != ColId;
            if (m_state == State::Editing && (column == ColTabla || column == ColCampo || column == ColTipo))
                editable = false;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable)
                flags |= column == ColDeshabilitado ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
            item->setFlags(flags);
        }
    }
}

void FieldDefinitionsPage::insertRow()
{
    // Works only from Browse, so a second Crear does nothing while a row is pending.
    if (m_state != State::Browse)
        return;
    QList<QStandardItem *> items;
    for (int column = 0; column <= ColValores; ++column)
        items << new QStandardItem;
    items[ColDeshabilitado]->setCheckable(true);
    items[ColDeshabilitado]->setCheckState(Qt::Unchecked);
    // The new row goes last and m_row points at it; its Id cell stays empty, which rowDefinition
    // reads as no id.
    m_model->appendRow(items);
    m_row = m_model->rowCount() - 1;
    setState(State::Appending);
    m_grid->setFocus();
    // Focus and the current cell go to Tabla and its editor is opened, so the table list is
    // offered first.
    m_grid->setCurrentIndex(m_model->index(m_row, ColTabla));
    m_grid->edit(m_grid->currentIndex());
}

void FieldDefinitionsPage::editRow()
{
    // The row of the focused cell; with none it is -1, and then nothing happens.
    const int row = m_grid->currentIndex().row();
    if (m_state != State::Browse || row < 0)
        return;
    m_row = row;
    setState(State::Editing);
    // Moves to Etiqueta, the first cell still editable in Editing; when this changes the current
    // cell, CurrentChanged opens its editor.
    m_grid->setCurrentIndex(m_model->index(m_row, ColEtiqueta));
}

FieldDefinition FieldDefinitionsPage::rowDefinition(int row) const
{
    FieldDefinition field;
    const QString id = cellText(m_model, row, ColId);
    // An empty Id, as on an appended row, leaves field.id as FieldDefinition's default.
    if (!id.isEmpty())
        field.id = id.toLongLong();
    field.table = cellText(m_model, row, ColTabla);
    field.column = cellText(m_model, row, ColCampo);
    field.kind = cellText(m_model, row, ColTipo);
    field.caption = cellText(m_model, row, ColEtiqueta);
    field.className = cellText(m_model, row, ColClase);
    field.component = cellText(m_model, row, ColComponente);
    // Deshabilitado is read from the check state, since its cell has no text.
    field.disabled = m_model->item(row, ColDeshabilitado)->checkState() == Qt::Checked;
    field.values = cellText(m_model, row, ColValores);
    return field;
}

// A table another session is using is waited for a short while only (the connection bounds it);
// the person is told why nothing changed.
QString FieldDefinitionsPage::failureText(const parvela::db::DbError &error)
{
    // Only a Busy error gets the explanation; any other error shows the database's message alone.
    if (error.kind() != parvela::db::DbErrorKind::Busy)
        return error.message();
    const QString inUse = QStringLiteral("La tabla está en uso en otra sesión y no se ha podido cambiar. Inténtelo de nuevo cuando esa sesión termine.");
    // The translated explanation comes first, then a blank line and the database's message.
    return LocalizeText(inUse) + QStringLiteral("\n\n") + error.message();
}

// Makes a change of the fields; false when it was not made, and the person was told: a refusal of
// the field as a warning, a failure of the database as an error.
bool FieldDefinitionsPage::changed(const std::function<void()> &change)
{
    // Any other exception is not caught here and passes to the caller.
    try {
        change();
        return true;
    } catch (const userfields::FieldRefused &refused) {
        ShowFailure(refused, QMessageBox::Warning);
    } catch (const parvela::db::DbError &error) {
        // error.details() is passed to the dialog together with the text from failureText.
        ShowMessageDlg(failureText(error), QMessageBox::Critical, QMessageBox::Ok, error.details());
    }
    return false;
}

// Stores the row; a refusal shows its message and leaves the row as it is, to be completed or cancelled.
bool FieldDefinitionsPage::postRow()
{
    // With nothing pending this counts as stored, so Aceptar and closeQuery can call it at any
    // time.
    if (m_state == State::Browse)
        return true;
    // The open editor is committed first; without this, the text still being typed would be
    // missing from rowDefinition.
    m_grid->finishEditing();
    const FieldDefinition field = rowDefinition(m_row);
    const bool made = changed([&] {
        if (m_state == State::Appending)
            userfields::addField(m_database, field);
        else
            userfields::updateField(m_database, field);
    });
    // On failure the state and m_row stay, so the row can be completed and stored again, or
    // cancelled.
    if (!made)
        return false;
    // Read before reload, which resets the state to Browse.
    const bool appended = m_state == State::Appending;
    reload();
    // Only an appended field is reported to the open windows of its table.
    if (appended)
        tellOpenWindows(field.table);
    return true;
}

void FieldDefinitionsPage::cancelRow()
{
    if (m_state == State::Browse)
        return;
    // The editor is committed and closed before reload removes the rows; reload then drops the
    // appended row or the edited values.
    m_grid->finishEditing();
    reload();
}

void FieldDefinitionsPage::deleteRow()
{
    const int row = m_grid->currentIndex().row();
    if (m_state != State::Browse || row < 0)
        return;
    // An open window of the table reads and writes the column with its editor: it goes first.
    const QString table = cellText(m_model, row, ColTabla);
    if (hasOpenWindow(table)) {
        ShowMessageDlg(LocalizeText(QStringLiteral("Cierre las ventanas abiertas de la tabla %1 antes de eliminar uno de sus campos."))
                           .arg(table),
                       QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // Only Yes deletes; No and Cancel both keep the field.
    if (ShowMessageDlg(QStringLiteral("¿Desea eliminar este campo?"), QMessageBox::Information,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    const FieldDefinition field = rowDefinition(row);
    // On failure the grid stays as it is; on success it is reread.
    if (!changed([&] { userfields::deleteField(m_database, field); }))
        return;
    reload();
}

bool FieldDefinitionsPage::closeQuery()
{
    if (m_state == State::Browse)
        return true;
    // Committed before asking, so Yes stores what was being typed when the dialog was closed.
    m_grid->finishEditing();
    const int answer = ShowMessageDlg(LocalizeText(QStringLiteral("¿Desea guardar el campo que está editando?")),
                                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes lets the dialog close only when the row was stored; a refusal keeps the dialog and the
    // row open.
    if (answer == QMessageBox::Yes)
        return postRow();
    if (answer == QMessageBox::No) {
        cancelRow();
        return true;
    }
    // Cancel, or any other answer, keeps the dialog open.
    return false;
}

bool FieldDefinitionsPage::hasOpenWindow(const QString &table) const
{
    // Scans every widget of the application for a visible database form whose MainTable matches
    // without case, skipping the window that holds this page.
    for (QWidget *widget : QApplication::allWidgets()) {
        const auto *form = qobject_cast<const TQvDBForm *>(widget);
        if (form && form != window() && form->isVisible() && form->MainTable.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Windows already open on the table keep the columns they were opened with.
void FieldDefinitionsPage::tellOpenWindows(const QString &table)
{
    if (hasOpenWindow(table))
        ShowMessageDlg(LocalizeText(QStringLiteral("Las ventanas abiertas de la tabla %1 mostrarán el cambio cuando se vuelvan a abrir."))
                           .arg(table),
                       QMessageBox::Information, QMessageBox::Ok);
}
