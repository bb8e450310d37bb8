/*
 * Implements the base record and list dialog. The constructor builds the layout control and the F2
 * and Esc actions. The first showEvent after each close runs FormShow, which restores grid
 * layouts, the window layout and grid companions, focuses the first item and notifies an owning
 * TQvDBForm. Every close passes through done(): it commits date fields and asks FormCloseQuery,
 * then FormClose writes grid layouts and companions back. A companion is a RecordSet named after
 * its grid plus "CDS"; it is read from and written to the master field named by the grid's
 * HelpKeyword property, with the grid's Hint property as its template.
 */
#include "core/QvDBForm.h"

#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/FormMainHelpers.h"
#include "platform/db/DataPacketXml.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/ApplicationKeyFilter.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/DropDownEscape.h"
#include "platform/ui/LayoutStore.h"
#include "platform/ui/ScreenFit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

using parvela::db::RecordSet;

TQvDBForm::TQvDBForm(const WindowContext &context, QWidget *owner) : QDialog(owner), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxLayoutControl = new parvela::ui::LayoutControl(this);
    dxLayoutControl->setObjectName(QStringLiteral("dxLayoutControl"));
    layout->addWidget(dxLayoutControl);

    ActionLayout = new QAction(this);
    ActionLayout->setObjectName(QStringLiteral("ActionLayout"));
    ActionLayout->setShortcut(Qt::Key_F2);
    // F2 and Esc act only while focus is in this window or one of its children.
    ActionLayout->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionLayout, &QAction::triggered, this, &TQvDBForm::ActionLayoutExecute);
    ActionClose = new QAction(this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(Qt::Key_Escape);
    ActionClose->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ActionClose, &QAction::triggered, this, &TQvDBForm::ActionCloseExecute);
    addAction(ActionLayout);
    addAction(ActionClose);
    parvela::ui::ApplicationKeyFilter::moveOnEnter(this);
    parvela::ui::KeepEscapeInDropDowns();

    TellDateRefusalsByMessage();
    SetBusy(true);
    LocalizeForm(this);
}

TQvDBForm::~TQvDBForm()
{
    // Frees the record window this one owns; a null pointer does nothing.
    delete RecordForm;
}

QString TQvDBForm::FieldCaption(const QString &field) const
{
    if (!dxLayoutControl)
        return {};
    // Any descendant bound to the field counts, compared without case; the first with a non-empty
    // caption wins, so a bound editor without a caption is passed over.
    for (const QWidget *editor : dxLayoutControl->findChildren<QWidget *>()) {
        if (parvela::db::FieldBinder::boundField(editor).compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QString caption = dxLayoutControl->captionOf(editor);
        if (!caption.isEmpty())
            return caption;
    }
    return {};
}

QString TQvDBForm::WindowLayoutFile() const
{
    // For example, a window named "FormX" resolves "LayoutFormX.ini" against the context's data
    // folder.
    return parvela::text::resolvePath(m_context.dataDir, QStringLiteral("Layout") + objectName() + QStringLiteral(".ini"));
}

QString TQvDBForm::GridLayoutFile() const
{
    return parvela::text::resolvePath(m_context.dataDir, QStringLiteral("layout.ini"));
}

QString TQvDBForm::GridLayoutSection(const QWidget *grid) const
{
    // Window "FormX" and grid "GridLines" give the section "FormX.GridLines", so each grid keeps
    // its own section of the shared layout.ini.
    return objectName() + QLatin1Char('.') + grid->objectName();
}

void TQvDBForm::DataSourceMasterDataChange(const QStringList *, const QString &)
{
}

void TQvDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs once per showing; done() clears the flag, so the next show after a close loads
    // everything again.
    if (m_showHandled)
        return;
    m_showHandled = true;
    const QSize laidOut = size();
    FormShow();
    // A dialog that FormShow's script opened (a question, a message) ran the event loop while this
    // window was being shown, and the window system's first report of its size, from before its
    // layout, may have shrunk it.
    if (isWindow() && size() != laidOut)
        resize(laidOut);
    // As large as its contents ask, within the screen: what does not fit scrolls inside.
    if (isWindow())
        parvela::ui::fitWithinScreen(this);
}

void TQvDBForm::FormShow()
{
    StoreRestoreGridViews(false);
    // With the layout control hidden, the layout file, the focus and the FormShow notification are
    // skipped, but grids and companions still load.
    const bool layoutShown = !dxLayoutControl->isHidden();
    if (layoutShown)
        loadWindowLayout();
    StoreRestoreEmbeddedData(false);
    if (layoutShown) {
        FocusFirstLayoutItem();
        SendNotification(QStringLiteral("FormShow"));
    }
}

void TQvDBForm::loadWindowLayout()
{
    const QString path = WindowLayoutFile();
    // Without a saved file the designed layout stays; the window is resized only after a load
    // succeeds.
    if (!QFileInfo::exists(path))
        return;
    if (dxLayoutControl->loadLayout(path, parvela::ui::IniLayoutStore()))
        adjustSize();
}

void TQvDBForm::FocusFirstLayoutItem()
{
    const QStringList items = dxLayoutControl->shownItems();
    if (items.isEmpty())
        return;
    dxLayoutControl->makeItemVisible(items.first());
    if (QWidget *control = dxLayoutControl->itemControl(items.first()))
        control->setFocus();
}

void TQvDBForm::SendNotification(const QString &event)
{
    // Only an owner that is itself a TQvDBForm hears notifications; a window with any other owner
    // sends nothing.
    auto *owner = qobject_cast<TQvDBForm *>(parent());
    if (!owner)
        return;
    // MainTable "Clientes" with KeyFieldValue "7" gives the lines "FormShow" and "Tabla=Clientes,
    // Clave=7"; the empty field argument marks it as a notification rather than a field change.
    const QStringList notification{event, QStringLiteral("Tabla=") + MainTable + QStringLiteral(", Clave=") + KeyFieldValue};
    owner->DataSourceMasterDataChange(&notification, QString());
}

void TQvDBForm::done(int result)
{
    // Ignores a second done() that comes while FormClose or QDialog::done is still running.
    if (m_closing)
        return;
    // A date still being typed counts: OK takes it or stops at a text that is no date; closing
    // otherwise takes it when it is a date, so that the question on changes knows of it.
    if (result == QDialog::Accepted && !parvela::ui::DateField::commitAll(this))
        return;
    if (result != QDialog::Accepted)
        parvela::ui::DateField::commitReadable(this);
    setResult(result);
    if (!FormCloseQuery())
        return;
    m_closing = true;
    FormClose();
    m_showHandled = false;
    // Passes this->result() rather than the parameter, because FormCloseQuery may have turned it
    // into Accepted.
    QDialog::done(this->result());
    m_closing = false;
}

bool TQvDBForm::FormCloseQuery()
{
    auto *owner = qobject_cast<TQvDBForm *>(parent());
    // The question is asked only when the window closes without OK and the owning window reports
    // unsaved changes.
    if (owner && owner->HasUnsavedChanges() && result() != QDialog::Accepted) {
        const int answer = ShowMessageDlg(LocalizeText(QStringLiteral("¿Desea guardar los cambios?")),
                                          QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        // Yes turns the close into an accept, so the notification below goes out and the caller
        // sees Accepted; No closes with the result unchanged.
        if (answer == QMessageBox::Yes)
            setResult(QDialog::Accepted);
    }
    if (owner && result() == QDialog::Accepted)
        SendNotification(QStringLiteral("FormCloseQuery"));
    return true;
}

void TQvDBForm::FormClose()
{
    // The browsers beside picture fields show nothing once the window is closed.
    for (QWidget *browser : findChildren<QWidget *>(QRegularExpression(QStringLiteral("WB$")))) {
        if (browser->property("url").isValid())
            browser->setProperty("url", QUrl(QStringLiteral("about:blank")));
    }
    // While layout.ini is locked the grid layouts are not written, but companions are still saved.
    if (!parvela::ui::isLayoutFileLocked(GridLayoutFile()))
        StoreRestoreGridViews(true);
    StoreRestoreEmbeddedData(true);
}

void TQvDBForm::ActionLayoutExecute()
{
    if (dxLayoutControl->isHidden())
        return;
    dxLayoutControl->customize(WindowLayoutFile(), parvela::ui::IniLayoutStore(), m_layoutRunner);
}

void TQvDBForm::ActionCloseExecute()
{
    close();
}

void TQvDBForm::StoreRestoreGridViews(bool store)
{
    const QString path = GridLayoutFile();
    for (parvela::ui::DataGrid *grid : findChildren<parvela::ui::DataGrid *>()) {
        if (store)
            grid->storeLayout(path, GridLayoutSection(grid));
        else
            grid->restoreLayout(path, GridLayoutSection(grid));
    }
}

RecordSet *TQvDBForm::companionOf(const QAbstractItemView *grid) const
{
    if (grid->objectName().isEmpty())
        return nullptr;
    // Grid "Lines" looks for a RecordSet child named "LinesCDS"; an unnamed grid has no companion,
    // rather than matching a bare "CDS".
    return findChild<RecordSet *>(grid->objectName() + QStringLiteral("CDS"));
}

void TQvDBForm::StoreRestoreEmbeddedData(bool save)
{
    // Without an open master record there is no field to read from or write to, so companions stay
    // as they are.
    if (!DataSourceMaster || !DataSourceMaster->isOpen())
        return;
    for (QAbstractItemView *grid : findChildren<QAbstractItemView *>()) {
        RecordSet *companion = companionOf(grid);
        if (!companion)
            continue;
        if (save)
            saveCompanion(grid, companion);
        else
            loadCompanion(grid, companion);
    }
}

void TQvDBForm::loadCompanion(QAbstractItemView *grid, RecordSet *companion)
{
    const QString field = grid->property("HelpKeyword").toString();
    const QString stored = DataSourceMaster->value(field).toString();
    // An empty field makes the grid start from the template XML kept in its Hint property.
    const QString xml = stored.isEmpty() ? grid->property("Hint").toString() : stored;
    m_unreadCompanions.remove(companion->objectName());
    try {
        parvela::db::DataPacketXml::loadInto(*companion, xml);
    } catch (const parvela::db::DataPacketError &error) {
        // The stored rows cannot be read: the grid starts from its template, and the field keeps
        // what it holds when the window closes.
        m_unreadCompanions.insert(companion->objectName());
        parvela::db::DataPacketXml::loadInto(*companion, grid->property("Hint").toString());
        ShowFailure(error, QMessageBox::Warning);
    }
}

void TQvDBForm::saveCompanion(QAbstractItemView *grid, RecordSet *companion)
{
    if (m_unreadCompanions.contains(companion->objectName()))
        return;
    // A pending insert or edit is posted first, so the written packet includes that row.
    if (companion->state() == parvela::db::RecordState::Insert || companion->state() == parvela::db::RecordState::Edit)
        companion->post();
    companion->mergeChangeLog();
    const QString field = grid->property("HelpKeyword").toString();
    // An empty companion is stored as an empty string rather than as a packet, and on the next
    // load that brings back the Hint template.
    const QString xml = companion->recordCount() < 1
                            ? QString()
                            : parvela::db::DataPacketXml::write(parvela::db::DataPacketXml::fromRecordSet(*companion));
    // Unchanged text leaves the master record alone, so opening and closing without changes never
    // puts it into edit.
    if (DataSourceMaster->value(field).toString() == xml)
        return;
    // Only a record at rest is put into edit; one already inserting or editing takes the value as
    // it stands.
    if (DataSourceMaster->state() == parvela::db::RecordState::Browse)
        DataSourceMaster->edit();
    DataSourceMaster->setValue(field, xml);
}

void TQvDBForm::MakeOkCancelButtons(QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("ButtonAceptar"));
    ok->setProperty("Tag", 0);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancelar"));
    cancel->setProperty("Tag", 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
