#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QLabel;
namespace parvela::db {
class Database;
class TextIndexUpkeep;
}

// The journal's text index kept while the program works: filled after an upgrade made it empty,
// and its pieces merged as the program's saves add them. The main window starts it once shown and
// stops it on closing or before replacing the database file; the next start goes on where it
// stopped. While the index is filled, the label tells how far the filling has come; it is left
// empty when the filling ends. Nothing happens when the database has no such index.
class JournalIndexFill : public QObject {
    Q_OBJECT
public:
    JournalIndexFill(parvela::db::Database &database, QLabel *label, QObject *parent = nullptr);
    ~JournalIndexFill() override;

    // Starts when the database has the index; an upkeep under way goes on.
    void start();
    // Stops after the transaction under way.
    void stop();
    // Whether rows are still being read into the index.
    bool isFilling() const { return m_filling; }

signals:
    // The filling has ended (the index is complete, or an error left it for the next start).
    void ended();

private:
    void show(qint64 done, qint64 total, bool finished);

    parvela::db::Database &m_database;
    QPointer<QLabel> m_label;
    std::unique_ptr<parvela::db::TextIndexUpkeep> m_upkeep;
    bool m_filling = false;
    quint64 m_run = 0;  // the number of the latest start
};
