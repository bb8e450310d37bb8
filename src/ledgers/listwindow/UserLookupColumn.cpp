/*
 * Draws each cell of a user look-up column in a list grid as the text its look-up lists for the
 * stored key. Results are cached in m_lists, keyed by the row's parameter values, so the look-up
 * runs only on a cache miss. The cache is cleared when the set resets, when a row changes or is
 * removed, and when rows are inserted outside a load. Failures are logged every time and shown to
 * the person once, through a deferred message.
 */
#include "ledgers/listwindow/UserLookupColumn.h"

#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "ledgers/listwindow/LookupChoices.h"
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/DbError.h"
#include "platform/system/LogCategories.h"
#include "platform/system/ShownFailure.h"

#include <QAbstractItemView>
#include <QTimer>

using parvela::db::BrowseSet;

UserLookupColumn::UserLookupColumn(parvela::db::Database &database, BrowseSet &set, const QString &sql,
                                   const QStringList &parameters, bool packetList, const QString &column, QObject *parent)
    : ShownCellDelegate(parent), m_database(database), m_set(set), m_sql(sql), m_parameters(parameters),
      m_packetList(packetList), m_column(column)
{
    connect(&set, &BrowseSet::reset, this, [this] { m_lists.clear(); });
    // A saved row may change what the look-up lists (its table, or the packet a row holds); rows
    // arriving while the list is read change nothing.
    connect(&set, &BrowseSet::rowChanged, this, &UserLookupColumn::forget);
    connect(&set, &BrowseSet::rowsRemoved, this, &UserLookupColumn::forget);
    connect(&set, &BrowseSet::rowsInserted, this, [this] {
        if (!m_set.isLoading())
            forget();
    });
}

void UserLookupColumn::forget()
{
    m_lists.clear();
    // The cache is cleared whatever the parent is, but a repaint is asked for only when the parent
    // is an item view.
    if (auto *view = qobject_cast<QAbstractItemView *>(parent()))
        view->viewport()->update();
}

const QHash<QString, QString> &UserLookupColumn::listed(const QModelIndex &index) const
{
    const int record = index.data(parvela::db::BrowseModel::RecordRole).toInt();
    QVariantList values;
    QStringList valueKey;
    for (const QString &name : m_parameters) {
        // A parameter naming no column of the set is passed as null.
        const QVariant value = m_set.columnIndex(name) >= 0 ? m_set.value(record, name) : QVariant();
        values << value;
        // A null adds an empty piece, and any other value adds "=" and its text, so null and an
        // empty string differ: the values (5, null, "") give the pieces "=5", "" and "=".
        valueKey << (value.isNull() ? QString() : QLatin1Char('=') + value.toString());
    }
    // The unit separator 0x1f keeps the pieces apart.
    const QString key = valueKey.join(QChar(0x1f));
    auto found = m_lists.find(key);
    if (found != m_lists.end())
        return *found;
    QHash<QString, QString> texts;
    try {
        for (const auto &[text, listedKey] : ReadLookupChoices(m_database, m_sql, values, m_packetList, m_column)) {
            if (!texts.contains(listedKey.toString()))   // the first of a repeated key, as the drop-down shows
                texts.insert(listedKey.toString(), text);
        }
    } catch (const parvela::db::DbError &error) {
        // An empty table is cached for a failed look-up, so it is not run again for these values
        // until the cache is cleared; meanwhile the cells show the stored keys.
        texts.clear();
        tellFailure(error);
    } catch (const parvela::system::ShownFailure &error) {
        // A row whose packet cannot be read: the record window says so when it shows that row;
        // the grid shows the keys.
        qCInfo(parvela::log::database) << "The list's look-up texts could not be read:" << error.message();
        texts.clear();
    }
    // The reference returned stays valid only until m_lists changes, so callers use it at once.
    return *m_lists.insert(key, texts);
}

void UserLookupColumn::tellFailure(const parvela::db::DbError &error) const
{
    qCWarning(parvela::log::database).noquote() << "The look-up of the grid column" << m_column
                                                << "lists nothing:" << error.message();
    // m_told is set on the first failure, so the person hears of it once for the life of this
    // column.
    if (m_told)
        return;
    m_told = true;
    const parvela::system::ShownFailure failure(
        LocalizeText(QStringLiteral("La columna %1 muestra los valores guardados: no se ha podido leer su lista de valores."))
                .arg(m_column)
            + QLatin1Char('\n') + error.message(),
        error.details(), m_column);
    // Never from inside the drawing that ran the look-up.
    QTimer::singleShot(0, this, [failure] { ShowFailure(failure, QMessageBox::Warning); });
}

std::optional<QString> UserLookupColumn::listedText(const QModelIndex &index) const
{
    const QVariant key = index.data(Qt::EditRole);
    // A null key runs no look-up and shows as the base delegate would show it.
    if (key.isNull())
        return std::nullopt;
    const QHash<QString, QString> &texts = listed(index);
    // Keys are compared by their text, matching how listed stores them.
    const auto found = texts.constFind(key.toString());
    return found == texts.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString UserLookupColumn::cellText(const QModelIndex &index, const QLocale &locale) const
{
    const std::optional<QString> text = listedText(index);
    // A key the look-up does not list shows as stored.
    return text ? *text : ShownCellDelegate::cellText(index, locale);
}

QVariant UserLookupColumn::cellValue(const QModelIndex &index) const
{
    const std::optional<QString> text = listedText(index);
    return text ? QVariant(*text) : ShownCellDelegate::cellValue(index);
}
