#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace parvela::db {

class RecordSet;

// Binds Qt editors to fields of a record set, both ways: the current row's values show in the
// editors, and what the user enters goes into the row (putting it into edit). Null shows as an
// empty text, an unticked box, a date or number edit at its minimum with its special value text;
// clearing an editor writes null. Supported editors: QLineEdit, QPlainTextEdit, QTextEdit (plain
// text), QCheckBox, QDateEdit/QDateTimeEdit, QSpinBox, QDoubleSpinBox, QComboBox.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(RecordSet &set, QObject *parent = nullptr);

    // Returns false for an editor of a kind it cannot bind, or a field the set does not have.
    // A bound editor names its field (see boundField).
    bool bind(QWidget *editor, const QString &field);
    // A numeric text editor showing its number with this many decimals (money: the settings'
    // currency decimals), grouped as the locale groups; typed numbers are read as ever.
    void setDecimals(QWidget *editor, int decimals);
    void unbind(QWidget *editor);
    // Shows the current row in every editor.
    void refresh();
    RecordSet &recordSet() const { return m_set; }
    // The field an editor shows, whichever binder bound it; empty for an editor bound to none.
    static QString boundField(const QWidget *editor);

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
        int decimals = -1;   // -1: as many as the number has
    };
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
