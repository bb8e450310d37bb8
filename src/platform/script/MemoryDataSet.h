#pragma once

#include "platform/script/DataSetAdapter.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace parvela::script {

// A data set held in memory: named fields, rows, a cursor, and editing in the usual states
// (browse, edit, insert). Every change of a field value is signalled, as data-aware controls and
// window scripts expect.
class MemoryDataSet : public DataSetAdapter {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit MemoryDataSet(QObject *parent = nullptr);
    ~MemoryDataSet() override;

    // Replaces fields and rows, and opens the data set on its first row.
    void setData(const QStringList &fields, std::vector<QVariantList> rows);
    State state() const { return m_state; }
    int currentRow() const { return m_row; }
    // Every row, read to the end first when rows come on demand; the cursor does not move. A
    // copy of the result shares the values with this data set until one side changes them.
    const std::vector<QVariantList> &allRows();

    bool isActive() const override { return m_state != State::Inactive; }
    void open() override;
    void close() override;
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int index) const override { return m_fields.value(index); }
    QVariant fieldValue(int index) const override;
    int recordCount() const override;
    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool eof() const override { return m_eof; }
    bool bof() const override { return m_bof; }
    void setFieldValue(int index, const QVariant &value) override;
    void edit() override;
    void append() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;

signals:
    void fieldChanged(int index);

protected:
    // Loads the rows when the data set opens; the default keeps what setData gave.
    virtual void load() {}
    // A data set that reads its rows as they are needed: appends the next ones with appendRows and
    // returns true, or false when there are no more. The cursor never waits for rows it has passed.
    virtual bool fetchMore() { return false; }
    void appendRows(std::vector<QVariantList> rows);
    void fetchAll();
    void requireActive() const;

private:
    void checkField(int index) const;
    void browseTo(int row);

    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    QVariantList m_saved;  // the row as it was before Edit, or the new row of Insert
    State m_state = State::Inactive;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace parvela::script
