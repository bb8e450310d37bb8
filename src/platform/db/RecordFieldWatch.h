#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace parvela::db {
class RecordSet;
}

// Tells its owner whenever one field of a record may show another value: the field changed, the
// record moved to another row, or its rows were read again.
class RecordFieldWatch : public QObject {
    Q_OBJECT
public:
    RecordFieldWatch(std::function<void()> changed, QObject *parent);

    void watch(parvela::db::RecordSet *record, const QString &field);
    parvela::db::RecordSet *record() const { return m_record; }
    QString field() const { return m_field; }
    // The record is open on a row.
    bool onRow() const;

private:
    std::function<void()> m_changed;
    QPointer<parvela::db::RecordSet> m_record;
    QString m_field;
};
