/*
 * Adds the group's choices as radio buttons, filled row by row across the set columns, each kept
 * with its value.
 */
#include "ledgers/record/RecordRadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

RecordRadioGroup::RecordRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    new QGridLayout(this);
}

QRadioButton *RecordRadioGroup::addChoice(const QString &caption, const QString &value)
{
    auto *button = new QRadioButton(caption, this);
    button->setAutoExclusive(false);
    const int index = int(m_choices.size());
    // With three columns, the fifth choice (index 4) goes to row 1, column 1.
    static_cast<QGridLayout *>(layout())->addWidget(button, index / m_columns, index % m_columns);
    m_choices.append({button, value});
    return button;
}
