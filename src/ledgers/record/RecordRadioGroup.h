#pragma once

#include "platform/db/FieldBinder.h"

#include <QGroupBox>
#include <QString>

class QRadioButton;

// A framed group of choices laid out in columns, each a caption standing for a stored value; the
// record window binds it to its field (FieldBinder::bindChoices).
class RecordRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RecordRadioGroup(QWidget *parent = nullptr);

    // Items are laid out in the given number of columns.
    void setColumns(int columns) { m_columns = columns; }
    QRadioButton *addChoice(const QString &caption, const QString &value);
    const parvela::db::FieldBinder::Choices &choices() const { return m_choices; }

private:
    parvela::db::FieldBinder::Choices m_choices;
    int m_columns = 1;
};
