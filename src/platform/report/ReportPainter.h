#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace parvela::report {

class PreparedReport;

// The one way prepared pages are drawn: the screen, printers, PDF files and images all come here.
// scale is the device's pixels per report pixel (96 per inch); the painter's origin is the page's
// top left corner.
void paintPage(QPainter &painter, const PreparedReport &report, int page, double scale);

// Called before each page is drawn with how many are done and how many there are to draw; false
// stops the drawing there.
using PageProgress = std::function<bool(int done, int count)>;

// A progress handed on to a step of the work, remembering whether it stopped the work.
class PageProgressWatch {
public:
    explicit PageProgressWatch(const PageProgress &progress) : m_progress(progress) {}
    bool goOn(int done, int count)
    {
        if (!m_stopped && m_progress && !m_progress(done, count))
            m_stopped = true;
        return !m_stopped;
    }
    // What to give a step that takes a progress; none when there is none to watch.
    PageProgress forStep()
    {
        return m_progress ? PageProgress([this](int done, int count) { return goOn(done, count); }) : PageProgress();
    }
    bool stopped() const { return m_stopped; }

private:
    const PageProgress &m_progress;
    bool m_stopped = false;
};

// Draws pages first..last (counting from 0; -1 for the last page) on a paged device (a printer, a
// PDF writer) of that resolution, each page on paper of its own size. False when it cannot start.
// A printer whose drawing the progress stops is aborted, so no part of the report is printed.
bool paintPages(const PreparedReport &report, QPagedPaintDevice &device, int resolution, int first = 0, int last = -1,
                const PageProgress &progress = {});
// Prints pages first..last (counting from 0; -1 for the last page) on a printer that is set up.
// False when the printer cannot be started.
bool printReport(const PreparedReport &report, QPrinter &printer, int first = 0, int last = -1,
                 const PageProgress &progress = {});

} // namespace parvela::report
