/*
 * Keeps a group of radio buttons in step with one field of a RecordSet. refresh checks the button
 * whose value equals the field's text. A click writes the chosen value back, putting a browsing
 * record into edit first.
 */
#include "ledgers/RecordRadioGroup.h"

#include "platform/db/RecordSet.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

using parvela::db::RecordSet;

RecordRadioGroup::RecordRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    new QGridLayout(this);
}

QRadioButton *RecordRadioGroup::addChoice(const QString &caption, const QString &value)
{
    auto *button = new QRadioButton(caption, this);
    // Exclusivity is left to refresh, which checks buttons by the record's value; a value that
    // matches no choice leaves every button unchecked.
    button->setAutoExclusive(false);
    const int index = int(m_choices.size());
    // Buttons fill the grid row by row: with three columns, the fifth choice (index 4) goes to row
    // 1, column 1.
    static_cast<QGridLayout *>(layout())->addWidget(button, index / m_columns, index % m_columns);
    m_choices.append({button, value});
    connect(button, &QRadioButton::clicked, this, [this, button] { choose(button); });
    return button;
}

void RecordRadioGroup::setRecord(RecordSet *record, const QString &field)
{
    // Setting the same record again keeps its connections and only changes the field; a different
    // record first drops every connection from the old one.
    if (m_record != record) {
        if (m_record)
            disconnect(m_record, nullptr, this, nullptr);
        m_record = record;
        if (m_record) {
            connect(m_record, &RecordSet::fieldChanged, this, [this](const QString &changed) {
                if (changed.compare(m_field, Qt::CaseInsensitive) == 0)
                    refresh();
            });
            connect(m_record, &RecordSet::currentChanged, this, &RecordRadioGroup::refresh);
            connect(m_record, &RecordSet::reloaded, this, &RecordRadioGroup::refresh);
        }
    }
    m_field = field;
    refresh();
}

void RecordRadioGroup::refresh()
{
    // With no record, a closed record or no rows, the buttons keep whatever they show.
    if (!m_record || !m_record->isOpen() || m_record->isEmpty())
        return;
    const QString value = m_record->value(m_field).toString();
    m_showing = true;
    for (const Choice &choice : m_choices)
        choice.button->setChecked(choice.value == value);
    m_showing = false;
}

void RecordRadioGroup::choose(QRadioButton *button)
{
    if (m_showing || !m_record || !m_record->isOpen())
        return;
    for (const Choice &choice : m_choices) {
        if (choice.button != button)
            continue;
        if (m_record->state() == parvela::db::RecordState::Browse)
            m_record->edit();
        m_record->setValue(m_field, choice.value);
    }
    // Refreshing after the write re-checks the buttons from the stored value. So a click on the
    // already checked button, which a non-exclusive button would uncheck, leaves it checked.
    refresh();
}
