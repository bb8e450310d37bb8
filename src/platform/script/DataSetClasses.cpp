// TDataSet and TField as scripts see them, over any DataSetAdapter.
#include "platform/script/DataSetAdapter.h"
#include "platform/script/ScriptDates.h"
#include "platform/script/ScriptError.h"
#include "platform/script/SqlQueryDataSet.h"
#include "platform/script/StandardLibrary.h"

#include <QPointer>

namespace parvela::script {

namespace {
// One field of a data set, as FieldByName hands it out; it reads the data set's current row.
class FieldObject : public QObject {
public:
    // Keeps the data set as a QPointer so that a field object a script still holds after its data
    // set is destroyed finds a null pointer instead of a dangling one.
    FieldObject(DataSetAdapter *dataSet, int index) : dataSet(dataSet), index(index) {}
    QPointer<DataSetAdapter> dataSet;
    // Column position as fieldIndex reported it when the field was handed out; it is never checked
    // again, and it reads whichever row the data set is on at the time of access.
    int index;

    // Every read and write of the field passes through here, so using a field whose data set has
    // been destroyed raises a script error before any member of the adapter is touched.
    DataSetAdapter &owner() const
    {
        if (!dataSet)
            throw ScriptError(scriptMessage("El conjunto de datos ya no existe"));
        return *dataSet;
    }
    // Asks the adapter at each call, so one field object follows the current row as the script
    // moves with First, Next, Prior or Last.
    Value value() const { return Value::fromVariant(owner().fieldValue(index)); }
    void setValue(const QVariant &v) const { owner().setFieldValue(index, v); }
};

// Resolves the receiver of every TDataSet member; qobject_cast returns null for any object that is
// not a DataSetAdapter, and that case becomes a script error instead of a bad call.
DataSetAdapter *dataSet(QObject *self)
{
    auto *adapter = qobject_cast<DataSetAdapter *>(self);
    if (!adapter)
        throw ScriptError(scriptMessage("El objeto no es un conjunto de datos"));
    return adapter;
}

FieldObject *field(QObject *self)
{
    // Unchecked cast: the TField members rely on their receiver having been built by fieldValue
    // below, which always places a FieldObject in a handle of class tfield.
    return static_cast<FieldObject *>(self);
}

// Shared by FieldByName and FieldValues: a negative index from fieldIndex means the name is
// unknown and becomes an error naming the field, so callers only ever get a valid column.
int requireField(DataSetAdapter *ds, const QString &name)
{
    const int index = ds->fieldIndex(name);
    if (index < 0)
        throw ScriptError(scriptMessage("Campo no encontrado: '%1'").arg(name));
    return index;
}

// Each call builds a new FieldObject, so two FieldByName calls for the same name give two distinct
// script objects that read the same column.
Value fieldValue(const ScriptUnit &u, DataSetAdapter *ds, int index)
{
    auto handle = std::make_shared<ObjectHandle>();
    auto object = std::make_shared<FieldObject>(ds, index);
    // The raw pointer is taken before ownership moves into the handle; owned then keeps the object
    // alive for as long as the handle exists.
    handle->object = object.get();
    // The class is looked up by its lowercase name at each call rather than cached.
    handle->cls = u.findClass(QStringLiteral("tfield"));
    handle->owned = std::move(object);
    return Value::object(std::move(handle));
}

// One named parameter of a query (Parameters.ParamByName('X')).
class ParameterObject : public QObject {
public:
    // Same pattern as FieldObject, but keyed by parameter name; the name is not checked here, only
    // when the value is read or written through owner().
    ParameterObject(SqlQueryDataSet *query, QString name) : query(query), name(std::move(name)) {}
    QPointer<SqlQueryDataSet> query;
    QString name;

    SqlQueryDataSet &owner() const
    {
        if (!query)
            throw ScriptError(scriptMessage("El conjunto de datos ya no existe"));
        return *query;
    }
};

// Resolves the receiver of TADOQuery and TParameter-list members; any object that is not a
// SqlQueryDataSet becomes a script error.
SqlQueryDataSet *sqlQuery(QObject *self)
{
    auto *query = qobject_cast<SqlQueryDataSet *>(self);
    if (!query)
        throw ScriptError(scriptMessage("El objeto no es una consulta"));
    return query;
}

// Common body of the argument-less TDataSet methods: resolve the adapter, call the given member,
// and return an empty Value as the result of a procedure.
Value voidCall(void (DataSetAdapter::*fn)(), QObject *self)
{
    (dataSet(self)->*fn)();
    return Value();
}
} // namespace

// The lambdas capture unit by pointer, so the ScriptUnit must outlive every class registered here;
// TADOQuery declares TDataSet as its parent, so its scripts also get every TDataSet member.
void registerDataSetClasses(ScriptUnit &u)
{
    const ScriptUnit *unit = &u;
    u.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"))
        .property(QStringLiteral("Active"), [](QObject *self) { return Value(dataSet(self)->isActive()); },
                  [](QObject *self, const Value &v) { v.toBool() ? dataSet(self)->open() : dataSet(self)->close(); })
        .property(QStringLiteral("Eof"), [](QObject *self) { return Value(dataSet(self)->eof()); })
        .property(QStringLiteral("Bof"), [](QObject *self) { return Value(dataSet(self)->bof()); })
        .property(QStringLiteral("RecordCount"), [](QObject *self) { return Value(qint64(dataSet(self)->recordCount())); })
        .property(QStringLiteral("FieldCount"), [](QObject *self) { return Value(qint64(dataSet(self)->fieldCount())); })
        .property(QStringLiteral("IsEmpty"), [](QObject *self) { return Value(dataSet(self)->recordCount() == 0); })
        .property(QStringLiteral("XMLData"), [](QObject *self) { return Value(dataSet(self)->xmlData()); },
                  [](QObject *self, const Value &v) { dataSet(self)->setXmlData(v.toString()); })
        .method(QStringLiteral("Open"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::open, self); })
        .method(QStringLiteral("Close"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::close, self); })
        .method(QStringLiteral("First"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::first, self); })
        .method(QStringLiteral("Next"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::next, self); })
        .method(QStringLiteral("Prior"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::prior, self); })
        .method(QStringLiteral("Last"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::last, self); })
        .method(QStringLiteral("Edit"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::edit, self); })
        .method(QStringLiteral("Append"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::append, self); })
        .method(QStringLiteral("Insert"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::append, self); })
        .method(QStringLiteral("Post"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::post, self); })
        .method(QStringLiteral("Cancel"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::cancel, self); })
        .method(QStringLiteral("Delete"), 0, 0, [](QObject *self, Args &) { return voidCall(&DataSetAdapter::deleteRecord, self); })
        .method(QStringLiteral("FieldByName"), 1, 1, [unit](QObject *self, Args &a) {
            // Unknown names throw through requireField; FindField below is the variant that
            // returns nil instead.
            return fieldValue(*unit, dataSet(self), requireField(dataSet(self), a[0].toString()));
        })
        .method(QStringLiteral("FindField"), 1, 1, [unit](QObject *self, Args &a) {
            const int index = dataSet(self)->fieldIndex(a[0].toString());
            // An empty handle is the script's nil, so a missing field can be tested for rather
            // than caught as an error.
            return index < 0 ? Value::object(std::shared_ptr<ObjectHandle>()) : fieldValue(*unit, dataSet(self), index);
        })
        .indexedProperty(QStringLiteral("Fields"), 1, [unit](QObject *self, const Args &i) {
            // The index is kept as a 64-bit value through the range check, so a huge script
            // integer is rejected instead of wrapping when narrowed to int; with three fields,
            // Fields[3] throws.
            const qint64 index = i[0].toInt();
            if (index < 0 || index >= dataSet(self)->fieldCount())
                throw ScriptError(scriptMessage("Índice de lista fuera de los límites (%1)").arg(index));
            return fieldValue(*unit, dataSet(self), int(index));
        })
        .indexedProperty(QStringLiteral("FieldValues"), 1,
                         [](QObject *self, const Args &i) {
                             DataSetAdapter *ds = dataSet(self);
                             // Reads a value by field name straight from the current row, without
                             // building a TField object.
                             return Value::fromVariant(ds->fieldValue(requireField(ds, i[0].toString())));
                         },
                         [](QObject *self, const Args &i, const Value &v) {
                             DataSetAdapter *ds = dataSet(self);
                             // Writes through the same name check, so assigning to an unknown
                             // field name throws instead of being ignored.
                             ds->setFieldValue(requireField(ds, i[0].toString()), v.toVariant());
                         },
                         true);

    u.addClass(QStringLiteral("TADOQuery"), QStringLiteral("TDataSet"))
        .property(QStringLiteral("SQL"), [unit](QObject *self) { return unit->wrap(sqlQuery(self)->sql()); })
        .property(QStringLiteral("Parameters"), [unit](QObject *self) {
            // Parameters hands back the query itself under the tparameters class, so the
            // ParamByName lambda receives the query as its self and sqlQuery can check it.
            return Value::object(sqlQuery(self), unit->findClass(QStringLiteral("tparameters")));
        })
        .method(QStringLiteral("ExecSQL"), 0, 0, [](QObject *self, Args &) { return Value(qint64(sqlQuery(self)->execSql())); });

    u.addClass(QStringLiteral("TParameters"), QStringLiteral("TObject"))
        .method(QStringLiteral("ParamByName"), 1, 1, [unit](QObject *self, Args &a) {
            auto handle = std::make_shared<ObjectHandle>();
            // The query pointer is taken from self at this moment; the parameter object later
            // fails through owner() if that query is destroyed.
            auto object = std::make_shared<ParameterObject>(sqlQuery(self), a[0].toString());
            handle->object = object.get();
            handle->cls = unit->findClass(QStringLiteral("tparameter"));
            handle->owned = std::move(object);
            return Value::object(std::move(handle));
        });

    // Dates are numbers in scripts; AsDateTime binds a date as the data layer binds dates.
    auto parameterValue = [](QObject *self) {
        // Unchecked cast: TParameter members rely on the handle built by ParamByName, which always
        // holds a ParameterObject.
        auto *p = static_cast<ParameterObject *>(self);
        return Value::fromVariant(p->owner().parameter(p->name));
    };
    auto setParameter = [](QObject *self, const QVariant &value) {
        auto *p = static_cast<ParameterObject *>(self);
        p->owner().setParameter(p->name, value);
    };
    // All five properties read through the same getter; the setters differ only in the conversion
    // applied before binding, and AsDateTime turns the script's day number into a QDateTime.
    u.addClass(QStringLiteral("TParameter"), QStringLiteral("TObject"))
        .property(QStringLiteral("Value"), parameterValue,
                  [setParameter](QObject *self, const Value &v) { setParameter(self, v.toVariant()); })
        .property(QStringLiteral("AsString"), parameterValue,
                  [setParameter](QObject *self, const Value &v) { setParameter(self, v.toString()); })
        .property(QStringLiteral("AsInteger"), parameterValue,
                  [setParameter](QObject *self, const Value &v) { setParameter(self, QVariant(v.toInt())); })
        .property(QStringLiteral("AsFloat"), parameterValue,
                  [setParameter](QObject *self, const Value &v) { setParameter(self, QVariant(v.toDouble())); })
        .property(QStringLiteral("AsDateTime"), parameterValue,
                  [setParameter](QObject *self, const Value &v) { setParameter(self, QVariant(daysToDateTime(v.toDouble()))); });

    // Every TField property reads the current row afresh through FieldObject::value, so no value
    // is cached between calls.
    u.addClass(QStringLiteral("TField"), QStringLiteral("TObject"))
        .property(QStringLiteral("FieldName"), [](QObject *self) { return Value(field(self)->owner().fieldName(field(self)->index)); })
        .property(QStringLiteral("Value"), [](QObject *self) { return field(self)->value(); },
                  [](QObject *self, const Value &v) { field(self)->setValue(v.toVariant()); })
        .property(QStringLiteral("IsNull"), [](QObject *self) { return Value(field(self)->value().isEmptyOrNull()); })
        .property(QStringLiteral("AsString"), [](QObject *self) { return Value(field(self)->value().toString()); },
                  [](QObject *self, const Value &v) { field(self)->setValue(v.toString()); })
        .property(QStringLiteral("DisplayText"), [](QObject *self) { return Value(field(self)->value().toString()); })
        .property(QStringLiteral("AsInteger"), [](QObject *self) {
            const Value v = field(self)->value();
            // A null or empty field reads as 0 instead of converting the null value.
            return Value(v.isEmptyOrNull() ? qint64(0) : v.toInt());
        }, [](QObject *self, const Value &v) { field(self)->setValue(QVariant(v.toInt())); })
        .property(QStringLiteral("AsFloat"), [](QObject *self) {
            const Value v = field(self)->value();
            return Value(v.isEmptyOrNull() ? 0.0 : v.toDouble());
        }, [](QObject *self, const Value &v) { field(self)->setValue(QVariant(v.toDouble())); })
        .property(QStringLiteral("AsBoolean"), [](QObject *self) {
            const Value v = field(self)->value();
            // Null or empty reads as false; only a present value is converted with toBool.
            return Value(!v.isEmptyOrNull() && v.toBool());
        }, [](QObject *self, const Value &v) { field(self)->setValue(QVariant(v.toBool())); })
        .property(QStringLiteral("AsDateTime"), [](QObject *self) {
            const Value v = field(self)->value();
            // Dates are plain day numbers in scripts, so the field's value is returned as a
            // double; a null field gives 0.0.
            return Value(v.isEmptyOrNull() ? 0.0 : v.toDouble());
        }, [](QObject *self, const Value &v) { field(self)->setValue(QVariant(daysToDateTime(v.toDouble()))); });
}

} // namespace parvela::script
