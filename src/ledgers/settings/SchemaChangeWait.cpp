/*
 * Starts the statement as a background job and loops until a finished piece arrives, while
 * runWhileAnswering keeps the window responsive and shows the progress window only after
 * ShowAfterMs. The window's stop action sets stopped, interrupts the job and starts a timer that
 * interrupts again every StopAgainMs until the loop ends.
 */
#include "ledgers/settings/SchemaChangeWait.h"

#include "core/Localization.h"
#include "ledgers/settings/UserFieldSchema.h"
#include "platform/db/BackgroundQuery.h"
#include "platform/db/Database.h"
#include "platform/ui/WorkWhileAnswering.h"

#include <QApplication>
#include <QTimer>
#include <optional>

namespace userfields {

namespace {

// A change that goes through at once shows no window.
constexpr int ShowAfterMs = 300;
constexpr int StopAgainMs = 500;

} // namespace

void runSchemaChange(parvela::db::Database &database, const QString &table, const QString &sql)
{
    parvela::db::BackgroundQuery background(database, {});
    const quint64 job = background.start(sql, {});
    std::optional<parvela::db::BackgroundPiece> end;
    bool stopped = false;
    // A stop that reached the server before the statement did is sent again until it ends.
    QTimer stopAgain;
    stopAgain.setInterval(StopAgainMs);
    QObject::connect(&stopAgain, &QTimer::timeout, [&background] { background.interrupt(); });
    const parvela::ui::WorkProgressWindow window{
        QStringLiteral("SchemaChangeWait"), LocalizeText(QStringLiteral("Campos adicionales")),
        LocalizeText(QStringLiteral("Esperando a que otra sesión libere la tabla «%1»...")).arg(table),
        LocalizeText(QStringLiteral("Dejando de esperar..."))};
    parvela::ui::runWhileAnswering(
        [&] {
            // The loop ends only when take returns a piece marked finished; that piece's error
            // decides what happens below.
            while (!end) {
                for (parvela::db::BackgroundPiece &piece : background.take(job, true)) {
                    if (piece.finished)
                        end = std::move(piece);
                }
            }
        },
        window,
        [&] {
            // Recorded so that an error after a stop is reported as FieldRefused with the table
            // unchanged, not as a server error.
            stopped = true;
            background.interrupt();
            stopAgain.start();
        },
        {}, QApplication::activeWindow(), ShowAfterMs);
    // An empty error means the statement completed, even if a stop was asked for too late to take
    // effect.
    if (end->error.isEmpty())
        return;
    if (stopped)
        throw FieldRefused(LocalizeText(QStringLiteral("Se ha dejado de esperar a la otra sesión: la tabla «%1» no ha cambiado."))
                               .arg(table),
                           end->error);
    // Without a stop, the server's own error kind and text are passed on.
    throw parvela::db::DbError(end->errorKind, end->error);
}

} // namespace userfields
