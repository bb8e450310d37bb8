#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QToolBar;

namespace parvela::ui {
class PagePreview;
}

namespace parvela::report {

class PreparedReport;

// A window with the pages of a report: page buttons, zoom, print (with or without the print
// dialog) and export to the eight formats. Captions pass through the application's translation.
class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewWindow(QWidget *parent = nullptr);

    void setReport(const PreparedReport *report, const QString &title);
    // More pages were made: the status and the buttons follow.
    void pagesAdded();
    // Printing and exporting wait until every page is made (their buttons are off until then).
    void setComplete(bool complete);
    ui::PagePreview *preview() const { return m_preview; }

    void print(bool showDialog);
    // Asks for a file name and writes the report in the format (an ExportFormat index).
    void exportAs(int format);

private:
    QAction *addAction(QToolBar *bar, const char *name, const QString &caption, const char *icon, std::function<void()> run);
    void updatePageStatus();

    ui::PagePreview *m_preview;
    QLabel *m_status;
    const PreparedReport *m_report = nullptr;
    QString m_title;
    std::vector<QAction *> m_output;  // print, print with options, export
};

} // namespace parvela::report
