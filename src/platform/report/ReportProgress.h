#pragma once

#include "platform/report/ReportExport.h"
#include "platform/report/ReportPainter.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace parvela::report {

class ReportEngine;

// The window over a report's long work when no preview shows it (a report printed or written to a
// file straight away), and over printing and writing from a preview: the page being made, then
// "page n of m" printed or written, and "Detener". The person's input reaches it throughout (the
// rest of the program waits behind it); stopping ends the preparation at the next band and the
// output before the next page, and is no failure: nothing is printed or written.
//   ReportProgress progress(parent, title);
//   if (progress.prepare(engine))
//       exportReport(engine.prepared(), format, path, title, progress.writing());
class ReportProgress : public QProgressDialog {
    Q_OBJECT
public:
    ReportProgress(QWidget *parent, const QString &title);

    // Makes the engine's pages with the window showing once the pages are being made (a dialog page
    // of the template comes first). False when the person stopped it or cancelled the dialog page;
    // the engine's errors pass through.
    bool prepare(ReportEngine &engine);
    // Progress for exportReport and printReport: the window shows the page and answers between pages;
    // false once the person has stopped.
    PageProgress writing();
    PageProgress printing();
    bool stopped() const { return m_stopped; }

private:
    PageProgress output(const QString &label);
    void stop();

    ReportEngine *m_engine = nullptr;  // while it prepares
    QElapsedTimer m_sinceAnswer;
    bool m_stopped = false;
};

// Makes the engine's pages and writes them to the file in the format, the window over both. False
// when the person stopped (the file keeps what it held) or cancelled a dialog page.
bool prepareAndExport(ReportEngine &engine, ExportFormat format, const QString &path, const QString &title, QWidget *parent);

} // namespace parvela::report
