/*
 * Presents a RecordSet to window scripts as a client data set: nearly every call passes straight
 * to the record set, and the XML data packet is read and written through DataPacketXml. Only the
 * begin-of-data flag is kept here, set by each cursor move.
 */
#include "ledgers/listwindow/RecordSetScriptDataSet.h"

#include "platform/db/DataPacketXml.h"
#include "platform/db/RecordSet.h"

RecordSetScriptDataSet::RecordSetScriptDataSet(parvela::db::RecordSet &set, QObject *parent)
    : DataSetAdapter(parent), m_set(set)
{
    setObjectName(set.objectName());
    // Scripts see this object as a TClientDataSet.
    setProperty("scriptClass", QStringLiteral("TClientDataSet"));
}

bool RecordSetScriptDataSet::isActive() const
{
    return m_set.isOpen();
}

void RecordSetScriptDataSet::close()
{
    m_set.close();
}

int RecordSetScriptDataSet::fieldCount() const
{
    return int(m_set.fields().size());
}

QString RecordSetScriptDataSet::fieldName(int index) const
{
    return m_set.fields().at(index).name;
}

QVariant RecordSetScriptDataSet::fieldValue(int index) const
{
    return m_set.value(index);
}

int RecordSetScriptDataSet::recordCount() const
{
    return m_set.recordCount();
}

void RecordSetScriptDataSet::first()
{
    m_set.first();
    // Stays true after first() even when records exist; the next next() clears it.
    m_bof = true;
}

void RecordSetScriptDataSet::next()
{
    m_set.next();
    m_bof = false;
}

void RecordSetScriptDataSet::prior()
{
    const int index = m_set.currentIndex();
    // At index 0 or below the cursor stays put and bof turns true; from index 2 it moves to 1 with
    // bof false.
    m_bof = index <= 0;
    if (index > 0)
        m_set.moveTo(index - 1);
}

void RecordSetScriptDataSet::last()
{
    m_set.moveTo(m_set.recordCount() - 1);
    // With no records this moves to index -1, and only then is bof true.
    m_bof = m_set.recordCount() == 0;
}

bool RecordSetScriptDataSet::eof() const
{
    return m_set.eof();
}

void RecordSetScriptDataSet::setFieldValue(int index, const QVariant &value)
{
    // Writes by the name at that index.
    m_set.setValue(fieldName(index), value);
}

void RecordSetScriptDataSet::edit()
{
    m_set.edit();
}

void RecordSetScriptDataSet::append()
{
    m_set.insert();
}

void RecordSetScriptDataSet::post()
{
    m_set.post();
}

void RecordSetScriptDataSet::cancel()
{
    m_set.cancel();
}

void RecordSetScriptDataSet::deleteRecord()
{
    m_set.remove();
}

QString RecordSetScriptDataSet::xmlData() const
{
    return parvela::db::DataPacketXml::write(parvela::db::DataPacketXml::fromRecordSet(m_set));
}

void RecordSetScriptDataSet::setXmlData(const QString &xml)
{
    parvela::db::DataPacketXml::loadInto(m_set, xml);
}
