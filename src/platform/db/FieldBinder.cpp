/*
 * Keeps Qt editors and the fields of a RecordSet in step. Each bound editor gets a Binding. The
 * set's signals make show() fill the editors from the current row, and each editor's change signal
 * makes write() read the editor and writeValue() pass the value to RecordSet::setValue. m_showing
 * stops the change signals fired while an editor is being filled from writing back, and m_writing
 * keeps fieldChanged from refilling the editor that caused the change. Look-ups and choice groups
 * are Bindings too, matched against the field's value with sameKey.
 */
#include "platform/db/FieldBinder.h"

#include "platform/text/ShortDate.h"

#include "platform/db/RecordSet.h"
#include "platform/db/SqlDates.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/DateField.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolTip>

namespace parvela::db {

namespace {

// The dynamic property through which a bound editor names its field.
constexpr const char *BoundFieldProperty = "parvelaBoundField";

// A decimals count gives a fixed format: 12345.5 with 2 decimals shows as "12.345,50" under a
// Spanish locale. Float and money fields without a count use 15 significant digits, so 0.1 shows
// as "0,1" rather than a long binary tail. Other numeric kinds keep the value's own text.
QString numberText(const QVariant &value, FieldKind kind, int decimals)
{
    if (decimals >= 0)
        return QLocale().toString(value.toDouble(), 'f', decimals);
    if (kind == FieldKind::Float || kind == FieldKind::Money)
        return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

// The number a person typed: in the locale's form first ("1.234,5" in Spanish), then with either
// "," or "." as the decimal separator when the text has only one of them ("12,5", "7.25"), so
// that a number typed in the other usual form is taken, never dropped.
QVariant numberFromText(const QString &text, FieldKind kind)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QLocale locale;
    bool ok = false;
    double d = locale.toDouble(trimmed, &ok);
    // "1.234,5": both separators written, but Spanish groups only from 10.000 on.
    if (!ok && !locale.groupSeparator().isEmpty() && trimmed.contains(locale.decimalPoint())
        && trimmed.contains(locale.groupSeparator()))
        d = locale.toDouble(QString(trimmed).remove(locale.groupSeparator()), &ok);
    // Reached only when one kind of separator appears. In a locale whose own read fails, "7.25" is
    // read by the C locale as 7.25 and "12,5" as 12.5; text holding both separators is left to the
    // locale reads above.
    if (!ok && !(trimmed.contains(QLatin1Char(',')) && trimmed.contains(QLatin1Char('.')))) {
        QString plain = trimmed;
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        d = QLocale::c().toDouble(plain, &ok);
    }
    // Integer and LargeInt fields get a whole number; the conversion cuts towards zero.
    if (ok)
        return kind == FieldKind::Integer || kind == FieldKind::LargeInt ? QVariant(qlonglong(d)) : QVariant(d);
    return text;   // the set converts it, or leaves it null when it is no number
}

// A column of a row by its name, without regard to case.
QVariant columnValue(const QVariantHash &row, const QString &column)
{
    // An exact key is tried first. The case-insensitive scan is needed only when the look-up's
    // column names differ in case from the row's.
    const auto exact = row.constFind(column);
    if (exact != row.cend())
        return exact.value();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// Numeric editors take only what can make a number: digits, signs, separators and blanks.
void restrictToNumbers(QLineEdit *line)
{
    // Built once. An editor that already has a validator keeps it. Partial text such as "-" still
    // passes, and numberFromText then reads it or passes it on as text.
    static const QRegularExpression numeric(QStringLiteral(R"(^[+-]?[0-9.,' \x{00A0}\x{202F}]*$)"));
    if (!line->validator())
        line->setValidator(new QRegularExpressionValidator(numeric, line));
}

} // namespace

// The whole row is shown again when the current row moves or the set reloads; fieldChanged redraws
// only the editors of the field that changed.
FieldBinder::FieldBinder(RecordSet &set, QObject *parent) : QObject(parent), m_set(set)
{
    connect(&set, &RecordSet::currentChanged, this, &FieldBinder::refresh);
    connect(&set, &RecordSet::reloaded, this, &FieldBinder::refresh);
    connect(&set, &RecordSet::fieldChanged, this, &FieldBinder::fieldChanged);
}

const FieldBinder::Binding *FieldBinder::bindingOf(QWidget *editor) const
{
    for (const Binding &binding : m_bindings) {
        if (binding.editor == editor)
            return &binding;
    }
    return nullptr;
}

FieldBinder::Binding *FieldBinder::bindingOf(QWidget *editor)
{
    // One search serves both overloads: this one casts away const from the result of the const
    // one.
    return const_cast<Binding *>(std::as_const(*this).bindingOf(editor));
}

bool FieldBinder::sameKey(const QVariant &a, const QVariant &b, FieldKind kind)
{
    // Null matches nothing, not even null, so a null field checks no choice and selects the empty
    // look-up line.
    if (a.isNull() || b.isNull())
        return false;
    // Numeric kinds compare by value when both sides convert, so "5" and 5.0 are one key.
    // Otherwise both sides are compared as text: an empty text never matches, and case is ignored
    // only for text kinds, so "abc" and "ABC" are one key there.
    if (isNumericKind(kind)) {
        bool aNumber = false;
        bool bNumber = false;
        const double x = a.toDouble(&aNumber);
        const double y = b.toDouble(&bNumber);
        if (aNumber && bNumber)
            return x == y;
    }
    const QString left = a.toString();
    const QString right = b.toString();
    if (left.isEmpty() || right.isEmpty())
        return false;
    return left.compare(right, isTextKind(kind) ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// Refuses a null editor, a field the set lacks and an editor already bound. The destroyed
// connection drops the binding when the editor goes, and the property lets boundField name the
// field from the editor alone.
bool FieldBinder::addBinding(QWidget *editor, const QString &field)
{
    if (!editor || !m_set.field(field) || bindingOf(editor))
        return false;
    connect(editor, &QObject::destroyed, this, [this, editor] { unbind(editor); });
    editor->setProperty(BoundFieldProperty, field);
    m_bindings.append({editor, field, {}, {}, {}});
    return true;
}

bool FieldBinder::bindLookup(QComboBox *combo, const QString &field, Lookup lookup)
{
    // Non-editable, so the person can only pick a listed row.
    if (!lookup.rows || !addBinding(combo, field))
        return false;
    combo->setEditable(false);
    m_bindings.last().lookup = std::move(lookup);
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const Binding *binding = bindingOf(combo);
        if (!binding)
            return;
        // Index 0 is the empty line and stands for null; index k is rows[k - 1]. An index past the
        // rows read also gives null.
        const bool none = index <= 0 || index > binding->rows.size();
        writeValue(combo, none ? QVariant() : columnValue(binding->rows[index - 1], binding->lookup.keyColumn));
    });
    showLookup(m_bindings.last());
    return true;
}

bool FieldBinder::bindChoices(QWidget *group, const Choices &choices, const QString &field)
{
    if (choices.isEmpty() || !addBinding(group, field))
        return false;
    for (const auto &[button, value] : choices) {
        m_bindings.last().choices.append({button, value});
        // After the write, the group is marked again from the field, so the buttons show what the
        // field really holds.
        connect(button, &QAbstractButton::clicked, this, [this, group, value = value] {
            writeValue(group, value);
            if (const Binding *binding = bindingOf(group))
                showChoices(*binding);
        });
    }
    showChoices(m_bindings.last());
    return true;
}

void FieldBinder::reloadLookup(QComboBox *combo)
{
    Binding *binding = bindingOf(combo);
    if (!binding || !binding->lookup.rows)
        return;
    // The rows are read anew on each call. The empty line goes first, so a combo index is always
    // the row index + 1.
    binding->rows = binding->lookup.rows();
    // The combo's signals are blocked while it is cleared and refilled, so nothing listening to it
    // sees those steps.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QString());
    for (const QVariantHash &row : std::as_const(binding->rows))
        combo->addItem(columnValue(row, binding->lookup.listColumn).toString(), columnValue(row, binding->lookup.keyColumn));
    showLookup(*binding);
}

// The index in rows of the first row whose key column equals key by sameKey, or -1 when there is
// none.
int FieldBinder::lookupIndex(const Binding &binding, const QVariant &key) const
{
    const FieldKind kind = m_set.field(binding.field)->kind;
    for (int row = 0; row < binding.rows.size(); ++row) {
        if (sameKey(key, columnValue(binding.rows[row], binding.lookup.keyColumn), kind))
            return row;
    }
    return -1;
}

// A copy of the columns of the row that holds the field's current value, or an empty hash.
QVariantHash FieldBinder::lookupRow(QComboBox *combo) const
{
    const Binding *binding = bindingOf(combo);
    if (!binding)
        return {};
    const int row = lookupIndex(*binding, m_set.value(binding->field));
    return row < 0 ? QVariantHash() : binding->rows[row];
}

void FieldBinder::showLookup(const Binding &binding)
{
    auto *combo = static_cast<QComboBox *>(binding.editor.data());
    const QSignalBlocker quiet(combo);
    // A miss gives -1, and -1 + 1 selects the empty line, so a key no row has shows as none.
    combo->setCurrentIndex(lookupIndex(binding, m_set.value(binding.field)) + 1);
}

void FieldBinder::showChoices(const Binding &binding)
{
    const QVariant value = m_set.value(binding.field);
    const FieldKind kind = m_set.field(binding.field)->kind;
    for (const auto &[button, choice] : binding.choices) {
        if (!button)
            continue;
        // Exclusive buttons could not all show unchecked for a value none of them stands for.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(sameKey(value, choice, kind));
        button->setAutoExclusive(exclusive);
    }
}

QString FieldBinder::boundField(const QWidget *editor)
{
    // Reads the property that addBinding set, so it works for any binder and gives empty text once
    // unbind clears it.
    return editor ? editor->property(BoundFieldProperty).toString() : QString();
}

bool FieldBinder::bind(QWidget *editor, const QString &field)
{
    if (!editor || !m_set.field(field) || bindingOf(editor))
        return false;
    // Each editor kind is wired to the signal it fires on a change. An unknown kind returns false
    // before any binding is added.
    const auto written = [this, editor] { write(editor); };
    if (auto *dateField = qobject_cast<ui::DateField *>(editor)) {
        connect(dateField, &ui::DateField::dateEdited, this, written);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (isNumericKind(m_set.field(field)->kind))
            restrictToNumbers(line);
        // textEdited fires only on the person's typing, so setText in show() does not write back.
        connect(line, &QLineEdit::textEdited, this, written);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        connect(plain, &QPlainTextEdit::textChanged, this, written);
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        connect(rich, &QTextEdit::textChanged, this, written);
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        connect(check, &QCheckBox::clicked, this, written);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        // A blank special value text makes the minimum date show as empty: show() uses that form
        // for null, and write() reads it back as null.
        if (date->specialValueText().isEmpty())
            date->setSpecialValueText(QStringLiteral(" "));
        if (qobject_cast<QDateEdit *>(editor))   // the year in four digits, as the grids write it
            date->setDisplayFormat(text::shortDateFormat(QLocale()));
        connect(date, &QDateTimeEdit::dateTimeChanged, this, written);
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        connect(spin, &QSpinBox::valueChanged, this, written);
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
        connect(dspin, &QDoubleSpinBox::valueChanged, this, written);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        connect(combo, &QComboBox::currentTextChanged, this, written);
    } else {
        return false;
    }
    // Cannot fail here, since it repeats the checks made at the top of bind.
    addBinding(editor, field);
    show(m_bindings.last());
    return true;
}

void FieldBinder::setDecimals(QWidget *editor, int decimals)
{
    for (Binding &binding : m_bindings) {
        if (binding.editor == editor) {
            // Applies to every binding of that editor, and shows the value again in the new
            // format.
            binding.decimals = decimals;
            show(binding);
        }
    }
}

void FieldBinder::unbind(QWidget *editor)
{
    // Walks backwards so that removeAt skips no entry. It also drops bindings whose editor is
    // already gone, which is how a destroyed editor's entry is found. A live editor loses its
    // connections to this binder and its field property.
    for (int i = m_bindings.size() - 1; i >= 0; --i) {
        if (m_bindings[i].editor == editor || m_bindings[i].editor.isNull()) {
            if (m_bindings[i].editor) {
                m_bindings[i].editor->disconnect(this);
                m_bindings[i].editor->setProperty(BoundFieldProperty, QVariant());
            }
            m_bindings.removeAt(i);
        }
    }
}

void FieldBinder::refresh()
{
    for (const Binding &binding : m_bindings)
        show(binding);
}

void FieldBinder::fieldChanged(const QString &field)
{
    for (const Binding &binding : m_bindings) {
        // The editor that is writing is left alone, so a half-typed "12," is not replaced by the
        // field's formatted value while the person types.
        if (binding.editor != m_writing && binding.field.compare(field, Qt::CaseInsensitive) == 0)
            show(binding);
    }
}

void FieldBinder::show(const Binding &binding)
{
    QWidget *editor = binding.editor;
    if (!editor)
        return;
    // Look-ups and choice groups have their own display; the branches below fill a plain editor by
    // its kind.
    if (binding.lookup.rows) {
        showLookup(binding);
        return;
    }
    if (!binding.choices.isEmpty()) {
        showChoices(binding);
        return;
    }
    const QVariant value = m_set.value(binding.field);
    const FieldKind kind = m_set.field(binding.field)->kind;
    const bool null = value.isNull();
    // While this is set, the change signals that filling an editor fires reach write(), which
    // returns at once, so showing never writes back.
    m_showing = true;
    if (auto *dateField = qobject_cast<ui::DateField *>(editor)) {
        dateField->setDate(null ? QDate() : parseDateValue(value).date());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(null ? QString() : (isNumericKind(kind) ? numberText(value, kind, binding.decimals) : value.toString()));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        // Replaced only when the text differs, so an unchanged text keeps its cursor and
        // selection.
        if (plain->toPlainText() != value.toString())
            plain->setPlainText(value.toString());
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        if (rich->toPlainText() != value.toString())
            rich->setPlainText(value.toString());
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        check->setChecked(!null && value.toBool());
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        // Null shows as the minimum, which the special value text set by bind() displays as blank.
        date->setDateTime(null ? date->minimumDateTime() : value.toDateTime());
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        spin->setValue(null ? spin->minimum() : value.toInt());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
        dspin->setValue(null ? dspin->minimum() : value.toDouble());
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Null selects no item. An editable combo shows a text it does not list as its edit text;
        // a non-editable one selects nothing.
        const int index = null ? -1 : combo->findText(value.toString());
        if (combo->isEditable() && index < 0)
            combo->setEditText(value.toString());
        else
            combo->setCurrentIndex(index);
    }
    m_showing = false;
}

void FieldBinder::write(QWidget *editor)
{
    const Binding *binding = bindingOf(editor);
    // Nothing is written while showing, for an unbound editor, or when the set is closed or has no
    // current row.
    if (m_showing || !binding || !m_set.isOpen() || m_set.currentIndex() < 0)
        return;
    const FieldKind kind = m_set.field(binding->field)->kind;
    QVariant value;
    if (auto *dateField = qobject_cast<ui::DateField *>(editor)) {
        // A new day keeps the time of day the field held.
        value = dateField->valueReplacing(parseDateValue(m_set.value(binding->field)));
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        value = isNumericKind(kind) ? numberFromText(line->text(), kind) : QVariant(line->text());
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        value = plain->toPlainText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        value = rich->toPlainText();
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        value = check->isChecked();
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(editor)) {
        // The minimum date stands for null, as it does in show().
        if (date->dateTime() != date->minimumDateTime())
            value = date->dateTime();
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // A spin box's minimum means null only when a special value text marks it; without one,
        // the minimum is an ordinary value and is written.
        if (spin->specialValueText().isEmpty() || spin->value() != spin->minimum())
            value = spin->value();
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
        if (dspin->specialValueText().isEmpty() || dspin->value() != dspin->minimum())
            value = dspin->value();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A combo box writes its text, not an item's data.
        value = combo->currentText();
    }
    writeValue(editor, value);
}

void FieldBinder::writeValue(QWidget *editor, const QVariant &value)
{
    const Binding *binding = bindingOf(editor);
    if (m_showing || !binding || !m_set.isOpen() || m_set.currentIndex() < 0)
        return;
    const QString field = binding->field;
    // Marks this editor as the one writing, so that fieldChanged, if setValue signals it, skips
    // this editor.
    m_writing = editor;
    try {
        m_set.setValue(field, value);
    } catch (const DbError &error) {
        // A set that cannot take the value keeps its own; the editor shows it again, and why.
        m_writing = nullptr;
        // The editor is filled again from the field, which kept its old value, and the message is
        // logged and shown as a tooltip just below the editor.
        show(*binding);
        qCInfo(log::editing) << "The value typed into" << field << "was not taken:" << error.message();
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), error.message(), editor);
        emit refused(editor, field, error.message());
        return;
    }
    // Cleared on both paths, so later changes of the field reach this editor again; edited fires
    // only after the set has taken the value.
    m_writing = nullptr;
    emit edited(editor, field);
}

} // namespace parvela::db
