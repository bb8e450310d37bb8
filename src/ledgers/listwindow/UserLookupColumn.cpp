#include "ledgers/listwindow/UserLookupColumn.h"

#include "core/Localization.h"
#include "core/FailureMessages.h"
#include "platform/db/BrowseModel.h"
#include "platform/db/BrowseSet.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/GuardedStatement.h"
#include "platform/system/LogCategories.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

using parvela::db::BrowseSet;

UserLookupColumn::UserLookupColumn(parvela::db::Database &database, BrowseSet &set, const QString &caption,
                                   const QString &sql, const QStringList &parameters, QObject *parent)
    : ShownCellDelegate(parent), m_database(database), m_set(set), m_caption(caption), m_sql(sql), m_parameters(parameters)
{
    connect(&set, &BrowseSet::reset, this, [this] { m_lists.clear(); });
}

const QHash<QString, QString> &UserLookupColumn::listed(const QModelIndex &index) const
{
    const int record = index.data(parvela::db::BrowseModel::RecordRole).toInt();
    QVariantList values;
    QStringList valueKey;
    for (const QString &name : m_parameters) {
        const QVariant value = m_set.columnIndex(name) >= 0 ? m_set.value(record, name) : QVariant();
        values << value;
        valueKey << (value.isNull() ? QString() : QLatin1Char('=') + value.toString());
    }
    const QString key = valueKey.join(QChar(0x1f));
    auto found = m_lists.find(key);
    if (found != m_lists.end())
        return *found;
    QHash<QString, QString> texts;
    try {
        parvela::db::runGuarded(m_database, m_sql, [&](parvela::db::Database &database) {
            texts.clear();
            QSqlQuery query = database.run(m_sql, values);
            const bool twoFields = query.record().count() > 1;
            while (twoFields && query.next()) {
                const QString listedKey = query.value(0).toString();
                if (!texts.contains(listedKey))
                    texts.insert(listedKey, query.value(1).toString());
            }
        });
    } catch (const parvela::db::DbError &error) {
        texts.clear();
        tellFailure(error);
    }
    return *m_lists.insert(key, texts);
}

void UserLookupColumn::tellFailure(const parvela::db::DbError &error) const
{
    qCWarning(parvela::log::database).noquote() << "The look-up of the grid column" << m_caption
                                                << "lists nothing:" << error.message();
    if (m_told)
        return;
    m_told = true;
    const parvela::system::ShownFailure failure(
        LocalizeText(QStringLiteral("La columna %1 muestra los valores guardados: no se ha podido leer su lista de valores."))
                .arg(m_caption)
            + QLatin1Char('\n') + error.message(),
        error.details(), m_caption);
    // Never from inside the drawing that ran the look-up.
    QTimer::singleShot(0, this, [failure] { ShowFailure(failure, QMessageBox::Warning); });
}

std::optional<QString> UserLookupColumn::listedText(const QModelIndex &index) const
{
    const QVariant key = index.data(Qt::EditRole);
    if (key.isNull())
        return std::nullopt;
    const QHash<QString, QString> &texts = listed(index);
    const auto found = texts.constFind(key.toString());
    return found == texts.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString UserLookupColumn::cellText(const QModelIndex &index, const QLocale &locale) const
{
    const std::optional<QString> text = listedText(index);
    return text ? *text : ShownCellDelegate::cellText(index, locale);
}

QVariant UserLookupColumn::cellValue(const QModelIndex &index) const
{
    const std::optional<QString> text = listedText(index);
    return text ? QVariant(*text) : ShownCellDelegate::cellValue(index);
}
