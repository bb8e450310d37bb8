#pragma once

#include <QWidget>

class QLabel;

namespace parvela::ui {
class PagePreview;
class PdfPages;
} // namespace parvela::ui

// The help window: the guide (a PDF file) shown by the program itself, so that help needs no viewer
// installed: pages one under the other, page buttons, zoom and the page shown in the status line.
class TFormAyuda : public QWidget {
    Q_OBJECT
public:
    explicit TFormAyuda(QWidget *parent = nullptr);

    // Shows the guide in that file; false (and the window stays empty) when it cannot be read.
    bool open(const QString &path);
    parvela::ui::PagePreview *preview() const { return m_preview; }
    QString pageStatus() const;

private:
    void addButton(class QToolBar *bar, const char *name, const char *caption, const char *icon, const std::function<void()> &run);
    void updateStatus();

    parvela::ui::PagePreview *m_preview;
    parvela::ui::PdfPages *m_pages;
    QLabel *m_status;
};
