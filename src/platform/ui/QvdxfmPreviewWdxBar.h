#pragma once

#include <QDialog>
#include <functional>

class QAbstractItemView;
class QAction;

namespace parvela::ui {

class PagedDocument;
class PagePreview;
class RibbonBar;

// The print preview window: a one-tab ribbon ("Imprimir", "Zoom", "Vista previa", "Configurar")
// over the pages of a document, which are painted as they come into view. It opens maximised,
// zooms in steps of 10 and closes with Esc. It prints directly or through the print dialog,
// exports to PDF, and lays the pages out again on the paper chosen in the page setup.
class TQvdxfmPreviewWdxBar : public QDialog {
    Q_OBJECT
public:
    TQvdxfmPreviewWdxBar(PagedDocument &document, const QString &title, QWidget *parent = nullptr);

    PagePreview *preview() const { return m_preview; }
    QAction *action(const QString &name) const;

    // The PDF file an export goes to, asked of the user (empty: no export). Tests answer it.
    using FileAsk = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void setExportAsk(FileAsk ask);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRibbon();
    QAction *addButton(const char *name, const char *caption, const char *hint, const char *icon, void (TQvdxfmPreviewWdxBar::*handler)());
    void retranslate();
    void documentChanged();
    void printDirect();
    void printWithDialog();
    void exportPdf();
    void designPage();
    void zoomOut();
    void zoomIn();
    void zoom100();
    void zoomFit();
    void zoomWidth();
    void priorPage();
    void nextPage();

    PagedDocument &m_document;
    QString m_title;
    RibbonBar *m_ribbon = nullptr;
    PagePreview *m_preview = nullptr;
    bool m_activated = false;
};

// The print preview of a grid as it shows (see GridPrinter), modal; it is printed from there.
void showGridPreview(QAbstractItemView *grid, const QString &title);

} // namespace parvela::ui
