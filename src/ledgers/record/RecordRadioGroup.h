#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

class QRadioButton;
class RecordFieldWatch;

namespace parvela::db {
class RecordSet;
}

// A framed group of choices, each a caption standing for a stored value, bound to a field of the
// edited record: the field's value ticks its choice (none for any other value), and the person's
// choice writes its value.
class RecordRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RecordRadioGroup(QWidget *parent = nullptr);

    // Items are laid out in the given number of columns.
    void setColumns(int columns) { m_columns = columns; }
    QRadioButton *addChoice(const QString &caption, const QString &value);
    void setRecord(parvela::db::RecordSet *record, const QString &field);
    // Shows the field's value.
    void refresh();

private:
    void choose(QRadioButton *button);

    struct Choice {
        QRadioButton *button;
        QString value;
    };
    QList<Choice> m_choices;
    int m_columns = 1;
    RecordFieldWatch *m_watch;
    bool m_showing = false;
};
