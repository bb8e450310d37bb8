#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"
#include "platform/script/ScriptValue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QObject>
#include <memory>
#include <vector>

namespace parvela::script {
class DataSetAdapter;
class Script;
class ScriptUnit;
} // namespace parvela::script

namespace parvela::report {

class ReportEngine;
class ReportItemObject;

// One preparation of a report: the script with the report's objects, the data sets, and the
// layout of the bands into pages. Made by ReportEngine::prepare for each run.
class LayoutRun {
public:
    LayoutRun(ReportEngine &engine, const ReportDef &def);
    ~LayoutRun();
    // Lays out every report page; false when stopped or a dialog page was cancelled.
    bool run();

private:
    struct Aggregate {
        QString function;    // SUM AVG MIN MAX COUNT
        QString expression;  // empty for COUNT(band)
        QString dataBand;
        const TemplateNode *ownerBand = nullptr;
        double sum = 0, min = 0, max = 0;
        qint64 count = 0;
        script::Value result() const;
        void reset() { sum = min = max = 0; count = 0; }
    };
    struct DataBlock {
        const BandDef *header = nullptr;
        std::vector<const BandDef *> groups;
        const BandDef *master = nullptr;
        std::vector<const BandDef *> details;
        std::vector<const BandDef *> groupFooters;  // innermost first
        const BandDef *footer = nullptr;
    };
    // An evaluated object of a band, placed relative to the band.
    struct Pending {
        const ViewDef *view = nullptr;
        ReportItemObject *object = nullptr;
        QString text;
        QRectF rect;
        quint16 style = 0;
        bool stretch = false;
        bool number = false;   // the text prints a number value
    };

    // set-up (ReportSetup.cpp)
    void makeObjects();
    void rewriteAggregates(const TemplateNode &band, ReportItemObject &memo);
    void makeDataSets();
    void buildScript();
    void openQuery(const QueryDef &query);
    void openQueries();
    // A detail's query with parameters runs again for each master row, its parameters taken anew
    // (they name the master's fields).
    void reopenDetailQuery(const QString &name);
    bool reportVariable(const QString &name, script::Value &value);
    bool runDialogs();
    script::DataSetAdapter *dataSet(const QString &name) const;

    // pages and bands (ReportLayout.cpp)
    void layoutPage(const PageDef &page);
    std::vector<DataBlock> dataBlocks(const PageDef &page) const;
    void printBlock(const DataBlock &block);
    void printDetail(const BandDef &detail);
    // A new page with its page header, unless the report title is to come first.
    void newPage(bool withHeader = true);
    void finishPage(bool last);
    void printBand(const BandDef &band);
    void placeBand(const BandDef &band, ReportItemObject &object);
    void accumulate(const BandDef &band);
    void runEvent(const TemplateNode &node, const char *event, ReportItemObject *object);
    // Lets the thread's other events through when a slice of work has run its time.
    void answerWhenDue();
    // While a query's rows are on their way: runs the thread's events until one comes; false once
    // the preparation is stopped.
    bool waitForRows();
    QEventLoop::ProcessEventsFlags eventsWhilePreparing() const;

    // objects (ReportViews.cpp)
    std::vector<Pending> evaluateViews(const BandDef &band);
    void stretchBand(std::vector<Pending> &pending, double &height) const;
    void emitPending(const std::vector<Pending> &pending, double y);
    // The memo's text; `number` tells whether the text is one number value as the memo formats it.
    QString memoValue(const ViewDef &view, ReportItemObject &object, bool &number);
    QString formatValue(const script::Value &value, const TemplateNode &memo) const;
    script::Value evaluate(const QString &expression);
    bool fieldReference(const QString &expression, QVariant &value) const;
    quint16 styleFor(const ViewDef &view, ReportItemObject &object);
    bool highlightHolds(QString condition);
    void emitPicture(const ViewDef &view, QRectF rect);
    void emitChart(const ViewDef &view, QRectF rect);  // ReportCharts.cpp
    void emitPlaceholder(const ViewDef &view, QRectF rect);

    ReportEngine &m_engine;
    const ReportDef &m_def;
    PreparedReport &m_out;
    std::unique_ptr<script::ScriptUnit> m_unit;
    std::unique_ptr<script::Script> m_script;
    QObject m_objectOwner;
    QHash<const TemplateNode *, ReportItemObject *> m_objects;
    QHash<QString, const BandDef *> m_bandsByName;  // lower-case
    QHash<QString, script::DataSetAdapter *> m_dataSets;  // lower-case
    std::vector<std::unique_ptr<script::DataSetAdapter>> m_ownedDataSets;
    std::vector<Aggregate> m_aggregates;
    QHash<QString, script::Value> m_variables;  // set by the script (Set), lower-case name
    QHash<const TemplateNode *, QString> m_lastTexts;  // for SuppressRepeated
    QImage m_measure;  // a 96 per inch device to measure texts on
    QElapsedTimer m_sinceAnswer;

    const PageDef *m_page = nullptr;
    const BandDef *m_pageHeader = nullptr;
    const BandDef *m_pageFooter = nullptr;
    std::vector<const BandDef *> m_reprint;
    bool m_pageOpen = false;
    bool m_bodyStarted = false;
    bool m_firstRow = false;
    bool m_reprinting = false; // headers repeated on a new page never break it again   // the data band about to print is its block's first row
    bool m_counting = false;   // the first of two passes: only the page count matters
    int m_pageNumber = 0;
    int m_totalPages = -1;
    int m_firstPageIndex = 0;
    qint64 m_line = 0;
    script::Value m_memoValue;  // the last value a memo printed: "Value" in its highlight condition
    double m_y = 0;
    double m_bottom = 0;
};

} // namespace parvela::report
