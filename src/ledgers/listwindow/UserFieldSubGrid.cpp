#include "ledgers/listwindow/UserFieldSubGrid.h"

#include "core/Localization.h"
#include "platform/db/DataPacketXml.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ThemeIcons.h"

#include <QAbstractTableModel>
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
        connect(&set, &RecordSet::reloaded, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_set.recordCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_set.fields().size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        m_set.moveTo(index.row());
        return m_set.value(index.column());
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        m_set.moveTo(index.row());
        m_set.setValue(m_set.fields()[index.column()].name, value);
        m_set.post();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_set.fields().size())
            return m_captions.value(section, m_set.fields()[section].name);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void setCaption(int column, const QString &caption) { m_captions.insert(column, caption); }
    void appendRow()
    {
        beginResetModel();
        m_set.moveTo(m_set.recordCount());
        m_set.insert();
        m_set.post();
        endResetModel();
    }
    void removeRowAt(int row)
    {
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

} // namespace

QString SubGridHint(const QString &packetTemplate)
{
    static const QRegularExpression parameter(QStringLiteral("<PARAM Name=\"ostrane[^>]+>"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString hint = packetTemplate;
    return hint.remove(parameter);
}

QWidget *BuildUserSubGrid(QWidget *recordWindow, const QString &name, const QString &field, const QString &packetTemplate)
{
    const parvela::db::DataPacket packet = parvela::db::DataPacketXml::read(packetTemplate);
    auto *rows = new RecordSet(packet.fieldDefs(), recordWindow);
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
    auto *model = new RecordSetGridModel(*rows, grid);
    grid->setModel(model);
    grid->horizontalHeader()->setMinimumHeight(20);
    grid->setMinimumHeight(120);
    for (int column = 0; column < packet.fields.size(); ++column) {
        const QString columnName = packet.fields[column].def.name;
        const QString visible = packet.param(QStringLiteral("ostrane") + columnName + QStringLiteral("Visible"));
        if (!visible.isEmpty())
            grid->setColumnHidden(column, visible != QLatin1String("True"));
        const QString caption = packet.param(QStringLiteral("ostrane") + columnName + QStringLiteral("Label"));
        if (!caption.isEmpty())
            model->setCaption(column, caption);
    }
    bar->addAction(parvela::ui::themeIcon(QStringLiteral("list-add")), LocalizeText(QStringLiteral("Crear")), grid,
                   [model] { model->appendRow(); });
    bar->addAction(parvela::ui::themeIcon(QStringLiteral("list-remove")), LocalizeText(QStringLiteral("Eliminar")), grid,
                   [model, grid] { model->removeRowAt(grid->currentIndex().row()); });
    layout->addWidget(bar);
    layout->addWidget(grid, 1);
    return panel;
}
