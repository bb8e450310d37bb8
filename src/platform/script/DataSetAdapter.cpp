/*
 * Holds the shared defaults of the data set interface that scripts use. Field lookup by name is a
 * linear scan over fieldCount and fieldName. Every editing and XML operation throws a ScriptError
 * naming the data set and the operation by default, so a subclass overrides only what it supports.
 */
#include "platform/script/DataSetAdapter.h"

#include "platform/script/ScriptError.h"

namespace parvela::script {

DataSetAdapter::DataSetAdapter(QObject *parent) : QObject(parent)
{
    // Scripts take the class name from this property; a subclass may set another after
    // construction.
    setProperty("scriptClass", QStringLiteral("TDataSet"));
}

int DataSetAdapter::fieldIndex(const QString &name) const
{
    const int count = fieldCount();
    // When names differ only in case, the lowest index wins.
    for (int i = 0; i < count; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataSetAdapter::unsupported(const char *what) const
{
    // The operation name goes through scriptMessage too, and objectName identifies which data set
    // refused.
    throw ScriptError(scriptMessage("El conjunto de datos '%1' no admite %2")
                          .arg(objectName(), scriptMessage(what)));
}

void DataSetAdapter::setFieldValue(int, const QVariant &) { unsupported("cambios"); }
void DataSetAdapter::edit() { unsupported("Edit"); }
void DataSetAdapter::append() { unsupported("Append"); }
void DataSetAdapter::post() { unsupported("Post"); }
void DataSetAdapter::cancel() { unsupported("Cancel"); }
void DataSetAdapter::deleteRecord() { unsupported("Delete"); }
QString DataSetAdapter::xmlData() const { unsupported("XMLData"); }
void DataSetAdapter::setXmlData(const QString &) { unsupported("XMLData"); }

} // namespace parvela::script
