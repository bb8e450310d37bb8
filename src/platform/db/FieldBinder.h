#pragma once

#include "platform/db/FieldKind.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantHash>
#include <QWidget>
#include <functional>
#include <utility>

class QAbstractButton;
class QComboBox;

namespace parvela::db {

class RecordSet;

// Binds Qt editors to fields of a record set, both ways: the current row's values show in the
// editors, and what the user enters goes into the row (putting it into edit). Null shows as an
// empty text, an unticked box, a date or number edit at its minimum with its special value text;
// clearing an editor writes null. Supported editors: QLineEdit, QPlainTextEdit, QTextEdit (plain
// text), QCheckBox, DateField (the person's committed dates only), QDateEdit/QDateTimeEdit,
// QSpinBox, QDoubleSpinBox, QComboBox (by its text).
//
// Two more kinds stand for a key: a look-up, a drop-down over rows read from elsewhere, and a group
// of choices, buttons that each stand for a stored value. Both find the field's value among their
// keys as the database compares keys: text without regard to case, numbers by value.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    // The rows a look-up lists, read at each reload, each row's columns by name; the column
    // that holds a row's key and the one the drop-down shows (names without regard to case).
    struct Lookup {
        std::function<QList<QVariantHash>()> rows;
        QString keyColumn;
        QString listColumn;
    };
    using Choices = QList<std::pair<QAbstractButton *, QVariant>>;

    explicit FieldBinder(RecordSet &set, QObject *parent = nullptr);

    // Returns false for an editor of a kind it cannot bind, or a field the set does not have.
    // A bound editor names its field (see boundField).
    bool bind(QWidget *editor, const QString &field);
    // The drop-down lists the look-up's rows after an empty line that stands for none; it shows the
    // row whose key the field holds (the empty line for a key no row has), and the row the person
    // chooses writes its key (null for the empty line). Rows are read by reloadLookup.
    bool bindLookup(QComboBox *combo, const QString &field, Lookup lookup);
    // The buttons of the group check the one whose value the field holds (none for any other
    // value); a button the person clicks writes its value.
    bool bindChoices(QWidget *group, const Choices &choices, const QString &field);
    // A numeric text editor showing its number with this many decimals (money: the settings'
    // currency decimals), grouped as the locale groups; typed numbers are read as ever.
    void setDecimals(QWidget *editor, int decimals);
    void unbind(QWidget *editor);
    // Shows the current row in every editor.
    void refresh();
    // Reads the look-up's rows again and shows the field's value.
    void reloadLookup(QComboBox *combo);
    // The columns of the look-up's row whose key the field holds; empty when no row has it.
    QVariantHash lookupRow(QComboBox *combo) const;
    RecordSet &recordSet() const { return m_set; }
    // The field an editor shows, whichever binder bound it; empty for an editor bound to none.
    static QString boundField(const QWidget *editor);

    // Whether two keys are one for a field of that kind, as the database compares them.
    static bool sameKey(const QVariant &a, const QVariant &b, FieldKind kind);

signals:
    // The person changed the editor (chose a row, clicked a choice, typed) and the field holds the
    // new value.
    void edited(QWidget *editor, const QString &field);
    // The field refused what the person put in the editor (the message says why, and shows by the
    // editor); the editor shows the field's value again.
    void refused(QWidget *editor, const QString &field, const QString &message);

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
        Lookup lookup;
        QList<QVariantHash> rows;             // a look-up's, as last read
        QList<std::pair<QPointer<QAbstractButton>, QVariant>> choices;
        int decimals = -1;   // -1: as many as the number has
    };
    bool addBinding(QWidget *editor, const QString &field);
    Binding *bindingOf(QWidget *editor);
    int lookupIndex(const Binding &binding, const QVariant &key) const;
    void showLookup(const Binding &binding);
    void showChoices(const Binding &binding);
    void writeValue(QWidget *editor, const QVariant &value);
    void show(const Binding &binding);
    void write(QWidget *editor);
    void fieldChanged(const QString &field);
    const Binding *bindingOf(QWidget *editor) const;

    RecordSet &m_set;
    QList<Binding> m_bindings;
    bool m_showing = false;    // editors are being filled from the row
    QWidget *m_writing = nullptr;
};

} // namespace parvela::db
