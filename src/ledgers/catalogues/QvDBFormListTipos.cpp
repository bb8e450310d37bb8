/*
 * Sets up the concepts list. The operation type names are read once into QueryConceptosBase. A
 * ConceptTypeDelegate on the type column shows each code's name, coloured by whether it is an
 * expense or an income. The delegate holds a reference to that hash, not a copy.
 */
#include "ledgers/catalogues/QvDBFormListTipos.h"

#include "core/SchemaNames.h"
#include "ledgers/listwindow/Ledgers.h"
#include "ledgers/catalogues/QvDBFormTipos.h"
#include "platform/db/Database.h"
#include "platform/ui/DataGrid.h"

#include <QSqlQuery>

namespace {

const QColor ExpenseColour(255, 0, 0);   // colour value 255
const QColor IncomeColour(0, 128, 0);    // colour value 32768

} // namespace

TQvDBFormListTipos::TQvDBFormListTipos(const WindowContext &context, QWidget *owner) : TQvDBFormList(context, owner)
{
    Describe(DescriptionOf(Ledger::Concepts));
    RecordForm = new TQvDBFormTipos(context, this);
    BindRecordFormDataSources();
    // The names are loaded before the delegate is first set, since the delegate reads the hash
    // each time a cell is drawn.
    loadConceptosBase();
    ShowLedgerColumns();
    // The grid gives every column its plain look again whenever the rows are read anew.
    connect(cxGrid1->model(), &QAbstractItemModel::modelReset, this, &TQvDBFormListTipos::setTypeDelegate);
    setTypeDelegate();
}

void TQvDBFormListTipos::loadConceptosBase()
{
    QSqlQuery query = Connection().run(QStringLiteral("SELECT * FROM ") + schema::table::ConceptTypes);
    // Column 0 is the code and column 1 its name; a code repeated in the table keeps the name from
    // its last row.
    while (query.next())
        QueryConceptosBase.insert(query.value(0).toString(), query.value(1).toString());
}

void TQvDBFormListTipos::setTypeDelegate()
{
    const int column = cxGrid1->columnOf(schema::column::ConceptType);
    if (column < 0)
        return;
    QAbstractItemDelegate *old = cxGrid1->itemDelegateForColumn(column);
    // A model reset calls this again; the check keeps a second delegate from replacing the one
    // already in place.
    if (qobject_cast<ConceptTypeDelegate *>(old))
        return;
    cxGrid1->setItemDelegateForColumn(column, new ConceptTypeDelegate(QueryConceptosBase, cxGrid1));
}

void TQvDBFormListTipos::cxGrid1DBTableView1TipoCustomDrawCell(const QVariant &type, QStyleOptionViewItem &option)
{
    const QString code = type.toString();
    if (code == QLatin1String("-"))
        option.palette.setColor(QPalette::Text, ExpenseColour);
    else if (code == QLatin1String("+"))
        option.palette.setColor(QPalette::Text, IncomeColour);
}

ConceptTypeDelegate::ConceptTypeDelegate(const QHash<QString, QString> &names, QObject *parent)
    : QStyledItemDelegate(parent), m_names(names)
{
}

void ConceptTypeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant type = index.data(Qt::EditRole);
    // The raw code comes from the edit role; a code without a name shows as the code itself.
    option->text = m_names.value(type.toString(), type.toString());
    TQvDBFormListTipos::cxGrid1DBTableView1TipoCustomDrawCell(type, *option);
}
