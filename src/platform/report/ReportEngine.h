#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"
#include "platform/report/TemplateNode.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace parvela::db {
class Database;
}
namespace parvela::script {
class DataSetAdapter;
class ScriptUnit;
} // namespace parvela::script

namespace parvela::report {

// Reads a template, binds its data, runs its script and lays it out into prepared pages.
//   engine.loadFromFile(path);
//   engine.bindDataSet("frxDBDataset1", settings);
//   engine.setDefaultConnection([&] { return &database; });
//   if (engine.prepare()) ... engine.prepared() ...
// Errors (a template that cannot be read, a script that fails) throw ReportError.
class ReportItemObject;

class ReportEngine : public QObject {
    Q_OBJECT
public:
    using ConnectionProvider = std::function<db::Database *()>;
    // Shows a dialog page of a template and puts what the person entered into its controls'
    // objects (objectOf gives the object of a control's element); false when the person cancels.
    using DialogRunner = std::function<bool(const TemplateNode &dialogPage,
                                            const std::function<ReportItemObject *(const TemplateNode &)> &objectOf)>;

    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    void clear();
    void loadFromFile(const QString &path);
    void loadTemplate(TemplateNode root, const QString &fileName);
    QString fileName() const { return m_fileName; }
    const TemplateNode &templateRoot() const { return m_root; }
    bool hasDialogPage() const;

    // The data sets templates know by name ("frxDBDataset1"...); they are read from a copy taken
    // when the report is prepared, so the caller's cursor never moves.
    void bindDataSet(const QString &name, script::DataSetAdapter *dataSet);
    void setDefaultConnection(ConnectionProvider connection) { m_connection = std::move(connection); }
    void setScriptParent(const script::ScriptUnit *parent) { m_scriptParent = parent; }
    // Who shows dialog pages; by default Qt dialogs (a program without widgets takes the defaults).
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    // Statements a script call or expression may take before it is stopped.
    void setInstructionBudget(qint64 steps) { m_budget = steps; }

    // While pages are made, the thread's other work runs every few milliseconds: by default
    // everything but the person's input; with input on, the window that shows the pages answers
    // throughout (paging, zoom, closing), and what it does must not prepare, load or clear this
    // engine until prepare() has returned (those throw ReportError meanwhile).
    void setInputWhilePreparing(bool on) { m_inputWhilePreparing = on; }
    // Makes the pages. False when a dialog page was cancelled or stop() was called.
    bool prepare();
    bool isPreparing() const { return m_preparing; }
    // The preparation under way ends at the next band.
    void stop() { m_stopped = true; }
    const PreparedReport &prepared() const { return m_prepared; }

signals:
    // The dialog pages were accepted (or there were none): the pages are being made.
    void layoutStarted();
    // A page is complete (counting from 0); the preview can show it while later pages are made.
    void pageReady(int index);

private:
    friend class LayoutRun;
    void refuseWhilePreparing() const;
    QString m_fileName;
    TemplateNode m_root;
    QHash<QString, QPointer<script::DataSetAdapter>> m_bound;  // lower-case name
    ConnectionProvider m_connection;
    const script::ScriptUnit *m_scriptParent = nullptr;
    DialogRunner m_dialogRunner;
    qint64 m_budget = 20'000'000;
    bool m_stopped = false;
    bool m_preparing = false;
    bool m_inputWhilePreparing = false;
    PreparedReport m_prepared;
};

} // namespace parvela::report
