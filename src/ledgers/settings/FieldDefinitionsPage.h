#pragma once

#include "ledgers/settings/UserFieldSchema.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QStandardItemModel;
class QTableView;
class QToolBar;
class FieldDefinitionsGrid;

namespace parvela::db {
class Database;
class DbError;
}

// The fields page of the settings dialog: the rows of CAMPOS in a grid that is read-only until a
// row is created ('Crear') or modified ('Modificar'); 'Aceptar' stores it ('Cancelar' drops it),
// 'Eliminar' deletes the focused one after asking. A created field gets its column at once; a
// modified one keeps its table, name and kind.
class FieldDefinitionsPage : public QWidget {
    Q_OBJECT
public:
    enum class State { Browse, Appending, Editing };
    enum Column { ColId, ColTabla, ColCampo, ColTipo, ColEtiqueta, ColClase, ColComponente, ColDeshabilitado, ColValores };

    FieldDefinitionsPage(parvela::db::Database &database, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QTableView *grid() const;
    QStandardItemModel *model() const { return m_model; }

    QAction *DataSetInsert1 = nullptr;
    QAction *DataSetEdit1 = nullptr;
    QAction *DataSetDelete1 = nullptr;
    QAction *DataSetPost1 = nullptr;
    QAction *DataSetCancel1 = nullptr;

public slots:
    void insertRow();
    void editRow();
    // True when the row was stored (or nothing was being appended or edited).
    bool postRow();
    static QString failureText(const parvela::db::DbError &error);
    void cancelRow();
    void deleteRow();

public:
    // Whether the dialog may close: a row being appended or edited is stored or dropped as the
    // user answers, never lost unasked.
    bool closeQuery();

private:
    bool changed(const std::function<void()> &change);
    void reload();
    void setState(State state);
    void updateEditability();
    userfields::FieldDefinition rowDefinition(int row) const;
    bool hasOpenWindow(const QString &table) const;
    void tellOpenWindows(const QString &table);

    parvela::db::Database &m_database;
    State m_state = State::Browse;
    int m_row = -1;   // the row being appended or edited
    QToolBar *m_bar = nullptr;
    QLabel *m_notice = nullptr;
    FieldDefinitionsGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};
