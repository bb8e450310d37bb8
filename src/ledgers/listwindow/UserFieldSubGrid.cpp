/*
 * Builds the editable sub-grid panel for a memo field that holds a data packet template. The
 * template is read into a RecordSet owned by the record window and shown through
 * RecordSetGridModel in a QTableView. Each column takes its visibility, caption and cell delegate
 * from the template's "ostrane" parameters. Look-up columns use LookupColumnDelegate, whose
 * choices are read again whenever the record window's edited row moves, reloads, or changes a
 * field its SELECT names. The toolbar's two actions append and remove rows through the model.
 */
#include "ledgers/listwindow/UserFieldSubGrid.h"

#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "ledgers/listwindow/LookupChoices.h"
#include "ledgers/listwindow/UserFieldEditors.h"
#include "platform/db/DataPacketXml.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/ThemeIcons.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using parvela::db::RecordSet;

namespace {

// The rows of a small record set, edited in place: a cell written goes into its row at once.
class RecordSetGridModel : public QAbstractTableModel {
public:
    explicit RecordSetGridModel(RecordSet &set, QObject *parent) : QAbstractTableModel(parent), m_set(set)
    {
        // A reload can change any row and the row count, so the whole model is reset instead of
        // reporting single changes.
        connect(&set, &RecordSet::reloaded, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    // Flat table: only the invisible root has children, with one row per record and one column per
    // field of the set.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_set.recordCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_set.fields().size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // The set has a single cursor, so every read moves it to the row asked for; painting the
        // grid therefore changes the set's current record even though this method is const.
        m_set.moveTo(index.row());
        return m_set.value(index.column());
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // The value goes straight into the record and is posted at once, so there is no pending
        // edit to cancel; the field is addressed by the name in its column's definition.
        m_set.moveTo(index.row());
        m_set.setValue(m_set.fields()[index.column()].name, value);
        m_set.post();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Every cell is editable, hidden columns included.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A column given no caption through setCaption shows its field name; sections past the
        // field count go to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_set.fields().size())
            return m_captions.value(section, m_set.fields()[section].name);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void setCaption(int column, const QString &caption) { m_captions.insert(column, caption); }
    // The new record is posted empty at once, and the full reset makes the view pick up the extra
    // row; the reset also drops the view's current index, which the caller sets again.
    void appendRow()
    {
        beginResetModel();
        m_set.append();
        m_set.post();
        endResetModel();
    }
    void removeRowAt(int row)
    {
        // Out-of-range rows are ignored, including -1 when the view has no current cell.
        if (row < 0 || row >= m_set.recordCount())
            return;
        beginResetModel();
        m_set.moveTo(row);
        m_set.remove();
        endResetModel();
    }

private:
    RecordSet &m_set;
    QHash<int, QString> m_captions;
};

// A look-up column: the cell shows the listed text of the key it holds and is edited in a drop-down
// of the choices, the first line standing for none.
class LookupColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setChoices(const QList<LookupChoice> &choices) { m_choices = choices; }

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const int at = indexOf(value);
        // A value matching no choice, or any value before choices are loaded, is shown as the base
        // delegate would show it.
        return at < 0 ? QStyledItemDelegate::displayText(value, locale) : m_choices[at].first;
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // The first line carries a null key so the user can clear the cell; it is why
        // setEditorData adds one to the choice index.
        combo->addItem(QString(), QVariant());
        for (const auto &[text, key] : m_choices)
            combo->addItem(text, key);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A key that is not listed gives -1 + 1 = 0, which selects the empty first line.
        static_cast<QComboBox *>(editor)->setCurrentIndex(indexOf(index.data(Qt::EditRole)) + 1);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Choosing the empty line writes a null QVariant into the cell.
        model->setData(index, static_cast<QComboBox *>(editor)->currentData(), Qt::EditRole);
    }

private:
    int indexOf(const QVariant &key) const
    {
        for (int i = 0; i < m_choices.size(); ++i) {
            // Keys are compared as text whatever the column's stored type, and the first matching
            // choice wins.
            if (parvela::db::FieldBinder::sameKey(key, m_choices[i].second, parvela::db::FieldKind::Text))
                return i;
        }
        return -1;
    }
    QList<LookupChoice> m_choices;
};

// The look-up column reads its choices for the edited row, and again when the row or one of its
// SELECT's parameters changes.
void makeLookupColumn(QTableView *grid, int column, const QString &columnName, const QString &select, const SubGridSources &sources)
{
    // The delegate is installed even without a database or edited row, so the column still edits
    // through a drop-down that holds only the empty line.
    auto *delegate = new LookupColumnDelegate(grid);
    grid->setItemDelegateForColumn(column, delegate);
    if (!sources.database || !sources.editedRow)
        return;
    QStringList parameters;
    // An empty result means the SQL was not a single SELECT; parameters receives the ":Name" names
    // in their order.
    const QString sql = ReadOnlyLookupSql(select, &parameters);
    parvela::db::Database &database = *sources.database;
    parvela::db::RecordSet &row = *sources.editedRow;
    // The lambda holds references to the database and the edited row, so both must outlive the
    // delegate, whose destruction ends the connections made below.
    auto reload = [delegate, grid, sql, parameters, columnName, &database, &row] {
        // Nothing is read for a refused SELECT or while the edited row has no record; the choices
        // already loaded stay.
        if (sql.isEmpty() || !row.isOpen() || row.isEmpty())
            return;
        // When the read fails, setChoices is never reached and the previous choices remain in the
        // drop-down.
        RunShowingFailures([&] { delegate->setChoices(ReadLookupChoices(database, sql, parameters, row, false, columnName)); },
                           QMessageBox::Critical);
        // Repaints the grid so the cells show the new texts for their keys.
        grid->viewport()->update();
    };
    QObject::connect(&row, &parvela::db::RecordSet::currentChanged, delegate, reload);
    QObject::connect(&row, &parvela::db::RecordSet::reloaded, delegate, reload);
    // Only a change to a field that the SELECT names triggers a reload, with the names compared
    // case-insensitively.
    QObject::connect(&row, &parvela::db::RecordSet::fieldChanged, delegate, [reload, parameters](const QString &name) {
        if (parameters.contains(name, Qt::CaseInsensitive))
            reload();
    });
    // The warning appears once, when the column is built; the reload that follows then returns at
    // once.
    if (sql.isEmpty())
        ShowMessageDlg(LocalizeText(QStringLiteral("La lista de valores de %1 debe ser una sola consulta SELECT.")).arg(columnName),
                       QMessageBox::Warning, QMessageBox::Ok);
    reload();
}

// The cell editor a column takes: its "Editor" parameter, else one for its kind of data.
void setColumnEditor(QTableView *grid, int column, const parvela::db::PacketField &field,
                     const parvela::db::DataPacket &packet, const SubGridSources &sources)
{
    const QString name = field.def.name;
    // For a column named "Cuenta", for example, the parameter read is "ostraneCuentaEditor".
    QString editor = packet.param(QStringLiteral("ostrane") + name + QStringLiteral("Editor"));
    if (editor == QLatin1String("LookupComboBox")) {
        makeLookupColumn(grid, column, name, packet.param(QStringLiteral("ostrane") + name + QStringLiteral("EditorValues")), sources);
        return;
    }
    if (editor == QLatin1String("qvMemo"))
        editor = QStringLiteral("qvMemoPopup");   // a drop-down memo as wide as the column
    // sources.item may be an empty std::function, and calling it would throw, so it is checked
    // first.
    parvela::ui::EditorItem *item = sources.item && !editor.isEmpty() ? sources.item(editor) : nullptr;
    // Falls back on the column's kind when no editor is named or the named item is not found.
    if (!item && sources.item) {
        if (field.def.kind == parvela::db::FieldKind::Boolean)
            item = sources.item(QStringLiteral("qvCheckBox"));
        else if (field.def.kind == parvela::db::FieldKind::Float)
            item = sources.item(QStringLiteral("qvFloat"));
        else if (field.def.kind == parvela::db::FieldKind::DateTime && field.fieldType.compare(QLatin1String("time"), Qt::CaseInsensitive) != 0)
            item = sources.item(QStringLiteral("qvDate"));
    }
    if (item)
        grid->setItemDelegateForColumn(column, item->createDelegate(grid));
}

} // namespace

QString SubGridHint(const QString &packetTemplate)
{
    // Matches each PARAM element whose Name starts with "ostrane", case-insensitively, up to its
    // first ">"; for example, <PARAM Name="ostraneXLabel" Value="Y"/> is removed whole.
    static const QRegularExpression parameter(QStringLiteral("<PARAM Name=\"ostrane[^>]+>"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString hint = packetTemplate;
    return hint.remove(parameter);
}

QWidget *BuildUserSubGrid(QWidget *recordWindow, const QString &name, const QString &field, const QString &packetTemplate,
                          const SubGridSources &sources)
{
    // An unreadable template throws here, before any set or widget is created.
    const parvela::db::DataPacket packet = parvela::db::DataPacketXml::read(packetTemplate);
    auto *rows = new RecordSet(packet.fieldDefs(), recordWindow);
    // The name, editor name plus "CDS", is what pairs the set with its grid in the record window.
    rows->setObjectName(name + QStringLiteral("CDS"));
    parvela::db::DataPacketXml::loadInto(*rows, packetTemplate);

    auto *panel = new QWidget;
    panel->setObjectName(name + QStringLiteral("PL"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(panel);
    auto *grid = new QTableView(panel);
    grid->setObjectName(name);
    grid->setProperty("HelpKeyword", field);
    grid->setProperty("Hint", SubGridHint(packetTemplate));
    // The model is parented to the grid and destroyed with it, while the set it refers to belongs
    // to the window and lives longer.
    auto *model = new RecordSetGridModel(*rows, grid);
    grid->setModel(model);
    grid->horizontalHeader()->setMinimumHeight(20);
    grid->setMinimumHeight(120);
    // The set was built from this packet's field definitions, so column indexes here match the
    // model's.
    for (int column = 0; column < packet.fields.size(); ++column) {
        const QString columnName = packet.fields[column].def.name;
        const QString visible = packet.param(QStringLiteral("ostrane") + columnName + QStringLiteral("Visible"));
        // Only exactly "True" shows the column; any other non-empty value hides it, and an empty
        // one leaves it as it is.
        if (!visible.isEmpty())
            grid->setColumnHidden(column, visible != QLatin1String("True"));
        const QString caption = packet.param(QStringLiteral("ostrane") + columnName + QStringLiteral("Label"));
        if (!caption.isEmpty())
            model->setCaption(column, caption);
        setColumnEditor(grid, column, packet.fields[column], packet, sources);
    }
    bar->addAction(parvela::ui::themeIcon(QStringLiteral("list-add")), LocalizeText(QStringLiteral("Crear")), grid,
                   [model, grid] {
                       model->appendRow();
                       // Moves the current cell to the first column of the new last row, since the
                       // model reset cleared it.
                       grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
                   });
    bar->addAction(parvela::ui::themeIcon(QStringLiteral("list-remove")), LocalizeText(QStringLiteral("Eliminar")), grid,
                   [model, grid] { model->removeRowAt(grid->currentIndex().row()); });
    layout->addWidget(bar);
    layout->addWidget(grid, 1);
    return panel;
}
