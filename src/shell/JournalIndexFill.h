#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QLabel;
namespace parvela::db {
class Database;
class TextIndexFiller;
}

// The journal's text index filled while the program works (after an upgrade made it empty): the
// main window starts it once shown and stops it on closing or before replacing the database file;
// the next start goes on where it stopped. The label tells how far the filling has come and is
// left empty when it ends. Nothing happens when the index is complete or the database has none.
class JournalIndexFill : public QObject {
    Q_OBJECT
public:
    JournalIndexFill(parvela::db::Database &database, QLabel *label, QObject *parent = nullptr);
    ~JournalIndexFill() override;

    // Starts when there is work left; a fill under way goes on.
    void start();
    // Stops after the transaction under way.
    void stop();
    bool isRunning() const { return m_filler != nullptr; }

signals:
    // The filling has ended (the index is complete, or an error left it for the next start).
    void ended();

private:
    void show(qint64 done, qint64 total, bool finished);

    parvela::db::Database &m_database;
    QPointer<QLabel> m_label;
    std::unique_ptr<parvela::db::TextIndexFiller> m_filler;
    quint64 m_run = 0;  // the number of the latest start
};
