#pragma once

#include "platform/script/DataSetAdapter.h"

namespace parvela::db {
class RecordSet;
}

// A list's edit record (and the client data sets of its record window) as a window script sees
// it: a client data set with its fields, its cursor, editing and its XML data packet.
class RecordSetScriptDataSet : public parvela::script::DataSetAdapter {
    Q_OBJECT
public:
    RecordSetScriptDataSet(parvela::db::RecordSet &set, QObject *parent);

    bool isActive() const override;
    void open() override {}
    void close() override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    QVariant fieldValue(int index) const override;
    int recordCount() const override;
    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool eof() const override;
    bool bof() const override { return m_bof; }
    void setFieldValue(int index, const QVariant &value) override;
    void edit() override;
    void append() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    bool hasXmlData() const override { return true; }
    QString xmlData() const override;
    void setXmlData(const QString &xml) override;

private:
    parvela::db::RecordSet &m_set;
    bool m_bof = true;
};
