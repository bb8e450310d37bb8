/*
 * Drives a TextIndexUpkeep for the journal table's text index and reports on a status label how
 * far its filling has come. start creates an upkeep only when none is running and the index
 * exists. Each progress report is queued onto this object's thread and dropped if the object is
 * gone or a newer start has begun. show writes the percentage while filling and, on the finished
 * report, clears the label and emits ended. stop, which the destructor also runs, frees the upkeep
 * and clears the label.
 */
#include "shell/JournalIndexFill.h"

#include "core/Localization.h"
#include "ledgers/search/TextIndex.h"
#include "platform/db/Database.h"
#include "platform/db/TextIndexUpkeep.h"

#include <QLabel>

using namespace parvela::db;

JournalIndexFill::JournalIndexFill(Database &database, QLabel *label, QObject *parent)
    : QObject(parent), m_database(database), m_label(label)
{
}

JournalIndexFill::~JournalIndexFill()
{
    stop();
}

void JournalIndexFill::start()
{
    if (m_upkeep)
        return;
    const TextIndex index = TextIndex::forTable(QStringLiteral("DIARIO"));
    const TextIndexState state = textIndexState(m_database, index.indexTable);
    if (state == TextIndexState::Absent)
        return;
    // A complete index is still kept up, but shows nothing: show returns at once while m_filling
    // is false.
    m_filling = state == TextIndexState::Filling;
    // What an earlier run still had on its way is not this run's news.
    const quint64 run = ++m_run;
    // The QPointer turns null when this object is destroyed, so a queued report that arrives later
    // does nothing.
    QPointer<JournalIndexFill> self(this);
    m_upkeep = std::make_unique<TextIndexUpkeep>(
        m_database.spec(), index.source(), [self, run](const TextIndexProgress &progress, bool finished) {
            QMetaObject::invokeMethod(
                self,
                [self, run, progress, finished] {
                    if (self && self->m_run == run)
                        self->show(progress.done, progress.total, finished);
                },
                Qt::QueuedConnection);
        });
}

void JournalIndexFill::stop()
{
    m_upkeep.reset();
    m_filling = false;
    if (m_label)
        m_label->clear();
}

void JournalIndexFill::show(qint64 done, qint64 total, bool finished)
{
    if (!m_filling)
        return;
    if (finished) {
        m_filling = false;
        if (m_label)
            m_label->clear();
        emit ended();
        return;
    }
    if (m_label)
        m_label->setText(LocalizeText(QStringLiteral("Preparando la búsqueda rápida del diario: %1 %"))
                             .arg(total > 0 ? done * 100 / total : 0));
}
