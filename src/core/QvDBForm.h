#pragma once

#include "core/WindowContext.h"
#include "platform/ui/LayoutControl.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QAbstractItemView;

// What a record operation is doing: at rest (and viewing), inserting (a copy once made), editing (a
// copy while its source loads), deleting, and filling a copy from its source.
enum class RecordMode { View, Insert, Edit, Delete, FillingCopy };

namespace parvela::db {
class RecordSet;
}

// The base of every record window and of the list windows: the fields through which a list and its
// record window name the table and the operation under way, the arranged body (customised with F2
// and kept in Layout<FormName>.ini of the data folder), the grid layouts (kept in layout.ini), the
// grid companions (small data sets kept as XML data packets in a text field of the edited record),
// Esc to close, the question "¿Desea guardar los cambios?" when the window closes without OK while
// its owner holds unsaved changes, and the notifications "FormShow" and "FormCloseQuery" to the
// owning list window.
//
// Every way of closing (OK, Cancel, Esc, the title bar) passes through done(), which runs
// FormCloseQuery (a refusal keeps the window open) and then FormClose.
//
// The window keeps the context it was built with; its files go to the context's data folder.
class QPushButton;

class TQvDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TQvDBForm(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBForm() override;

    QString MainTable;
    QString KeyFieldName;
    QString DescriptionField;
    QString RecordNoun;
    QString InitialKey;
    QString ReportName;
    QString KeyFieldValue;
    QString MasterSql;
    QString EditSql;
    RecordMode Mode = RecordMode::View;
    // A list window's record window, owned and freed by this window.
    TQvDBForm *RecordForm = nullptr;
    // The record the window's editors and grid companions work on (a list binds its edit record).
    parvela::db::RecordSet *DataSourceMaster = nullptr;

    parvela::ui::LayoutControl *dxLayoutControl = nullptr;
    QAction *ActionLayout = nullptr;
    QAction *ActionClose = nullptr;

    // The receiver of a record window's notifications (two lines: the event, then
    // "Tabla=<MainTable>, Clave=<KeyFieldValue>") and of field changes of the edited record (no
    // notification, the field's name). The base window receives nothing.
    virtual void DataSourceMasterDataChange(const QStringList *notification, const QString &field);
    // Whether the window's edit chain holds changes not yet saved (asked by its record window).
    virtual bool HasUnsavedChanges() const { return false; }

    // The caption of the layout item whose editor shows the field; empty when no editor shown in
    // the layout is bound to it.
    QString FieldCaption(const QString &field) const;

    // The file that keeps this window's own layout, and the one of every grid layout.
    QString WindowLayoutFile() const;
    QString GridLayoutFile() const;
    const WindowContext &context() const { return m_context; }
    // Stands for the person customising the layout with F2 (tests); empty: the dialog's exec().
    void setLayoutDialogRunner(parvela::ui::LayoutControl::DialogRunner runner) { m_layoutRunner = std::move(runner); }

public slots:
    void ActionLayoutExecute();
    void ActionCloseExecute();
    void done(int result) override;

protected:
    // Run at each show, and as the window closes: subclasses that replace them call these where
    // they keep the base behaviour.
    virtual void FormShow();
    virtual void FormClose();
    // False keeps the window open; may turn the result into Accepted (a Yes to the question).
    virtual bool FormCloseQuery();

    void showEvent(QShowEvent *event) override;

    // Grid layouts of the window's grids, from or into layout.ini.
    void StoreRestoreGridViews(bool store);
    // Grid companions, from or into their fields of the edited record.
    void StoreRestoreEmbeddedData(bool save);
    void FocusFirstLayoutItem();
    void SendNotification(const QString &event);
    // The closing buttons of a dialog built in code: ButtonAceptar (the default, glyph 0, accepts)
    // and ButtonCancelar (glyph 1, rejects); the caller places them.
    void MakeOkCancelButtons(QPushButton *&ok, QPushButton *&cancel);
    QString GridLayoutSection(const QWidget *grid) const;

private:
    void loadWindowLayout();
    void loadCompanion(QAbstractItemView *grid, parvela::db::RecordSet *companion);
    void saveCompanion(QAbstractItemView *grid, parvela::db::RecordSet *companion);
    parvela::db::RecordSet *companionOf(const QAbstractItemView *grid) const;

    WindowContext m_context;
    parvela::ui::LayoutControl::DialogRunner m_layoutRunner;
    bool m_showHandled = false;
    bool m_closing = false;
    QSet<QString> m_unreadCompanions;   // companions whose field held no readable packet
};
