#include "ledgers/record/RecordRadioGroup.h"

#include "platform/db/RecordFieldWatch.h"
#include "platform/db/RecordSet.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

using parvela::db::RecordSet;

RecordRadioGroup::RecordRadioGroup(QWidget *parent)
    : QGroupBox(parent), m_watch(new RecordFieldWatch([this] { refresh(); }, this))
{
    new QGridLayout(this);
}

QRadioButton *RecordRadioGroup::addChoice(const QString &caption, const QString &value)
{
    auto *button = new QRadioButton(caption, this);
    button->setAutoExclusive(false);
    const int index = int(m_choices.size());
    static_cast<QGridLayout *>(layout())->addWidget(button, index / m_columns, index % m_columns);
    m_choices.append({button, value});
    connect(button, &QRadioButton::clicked, this, [this, button] { choose(button); });
    return button;
}

void RecordRadioGroup::setRecord(RecordSet *record, const QString &field)
{
    m_watch->watch(record, field);
}

void RecordRadioGroup::refresh()
{
    if (!m_watch->onRow())
        return;
    const QString value = m_watch->record()->value(m_watch->field()).toString();
    m_showing = true;
    for (const Choice &choice : m_choices)
        choice.button->setChecked(choice.value == value);
    m_showing = false;
}

void RecordRadioGroup::choose(QRadioButton *button)
{
    RecordSet *record = m_watch->record();
    if (m_showing || !m_watch->onRow())
        return;
    for (const Choice &choice : m_choices) {
        if (choice.button != button)
            continue;
        if (record->state() == parvela::db::RecordState::Browse)
            record->edit();
        record->setValue(m_watch->field(), choice.value);
    }
    refresh();
}
