#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace parvela::script {

// What a script (and a report expression) needs of a data set: fields by name, a cursor, values,
// and optionally editing. The program's data sets (browse sets, edit records, queries) are adapted
// to it. Its "scriptClass" property names the class scripts see it as ("TDataSet" by default).
class DataSetAdapter : public QObject {
    Q_OBJECT
public:
    explicit DataSetAdapter(QObject *parent = nullptr);

    virtual bool isActive() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // The field of that name (case does not matter), or -1.
    virtual int fieldIndex(const QString &name) const;
    virtual QVariant fieldValue(int index) const = 0;

    virtual int recordCount() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;

    // Editing; a data set that cannot edit throws ScriptError from these.
    virtual void setFieldValue(int index, const QVariant &value);
    virtual void edit();
    virtual void append();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();

    // The XML data packet of a client data set; others throw ScriptError.
    virtual bool hasXmlData() const { return false; }
    virtual QString xmlData() const;
    virtual void setXmlData(const QString &xml);

protected:
    [[noreturn]] void unsupported(const char *what) const;
};

} // namespace parvela::script
