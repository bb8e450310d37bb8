#pragma once

#include "platform/report/ReportPages.h"
#include "platform/report/TemplateNode.h"
#include "reports/ReportModels.h"
#include "reports/ReportTemplateStore.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QToolButton;
class ReportDesigner;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SettingsRow;
namespace parvela::db {
class Database;
}
namespace parvela::report {
class ReportEngine;
} // namespace parvela::report
namespace parvela::script {
class DataSetAdapter;
}
namespace parvela::ui {
class PagePreview;
class RibbonBar;
} // namespace parvela::ui

// The report window: one per request. It takes its templates from files or from the table INFORMES
// (decided when it is made), binds the caller's data sets as frxDBDataset1, frxDBDataset2, ... and
// writes the report as a PDF, prints it or shows it in a modal, maximised preview with its ribbon
// (print, export to eight formats, zoom, pages, find, the models panel, design, make default).
class TFormPreview : public QDialog {
    Q_OBJECT
public:
    // How the window asks for a file: the caption, the filters ("Name (*.ext)") and the one chosen
    // first (changed to the one used); an empty text when the person cancels.
    using FileAsker = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                                            const QStringList &filters, int &filter)>;

    TFormPreview(QWidget *owner, const QString &addressBookSql, const QString &dataDir, SettingsRow *config,
                 parvela::db::Database *database);
    ~TFormPreview() override;

    void ExecuteReport(const QString &templatePath, bool exportReport, const QString &outputFile,
                       const QString &exportKind, bool showPreview, const QList<QObject *> &dataSets,
                       bool showPrintDialog);

    QString reportPath() const { return m_reportPath; }
    QString reportKey() const { return m_reportKey; }
    const ReportTemplateStore &store() const { return m_store; }
    parvela::report::ReportEngine &engine() const { return *m_engine; }
    parvela::ui::PagePreview *preview() const { return m_preview; }
    // The area of the found text, in report pixels; empty when nothing is marked.
    QRectF highlight() const { return m_mark.area; }
    QTimer *modelTimer() { return &m_modelTimer; }
    void setFileAsker(FileAsker asker) { m_askFile = std::move(asker); }
    // The preview is shown without waiting for the person (tests drive it, then close it).
    void setModalRun(bool modal) { m_modal = modal; }
    // "Enviar" is hidden in the windows the program's report buttons open.
    void setSendVisible(bool visible);

    // Export in one of the eight formats (1 PDF ... 8 XML, the order of the drop-down) to a file;
    // PDF exports of the signed reports are signed. False when it failed (the person was told) or the
    // person stopped it (the file keeps what it held).
    bool exportTo(int format, const QString &file);
    // The next place holding the text, marked; false (and no mark) when none holds it.
    bool find(const QString &text);
    void UpdatePageStatus();
    QString pageStatus() const;

    // The models panel.
    void setModelsPanelOpen(bool open);
    bool modelsPanelOpen() const;
    QTreeWidget *modelTree() const { return m_tree; }
    // The model of the selected node, or none.
    const ReportModel *selectedModel() const;
    void previewSelectedModel();
    // "Diseñar" on the template shown. The designer runs modally; a test gives what drives it instead.
    void designReport();
    void setDesignerRun(std::function<void(ReportDesigner &)> run) { m_runDesigner = std::move(run); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Work that needs every page (printing, exporting, sending) waits until they are made; work
    // that replaces the template (a model's preview, the designer) stops the making first. Both
    // run at once when no pages are being made.
    enum class WhilePreparing { WaitForPages, StopPreparing };
    void whenPrepared(WhilePreparing how, std::function<void()> work);
    void runDeferred(bool complete);
    struct Deferred;
    std::vector<Deferred> dropDeferred();
    QAction *makeAction(const char *name, const QString &caption, const QString &hint, const char *icon,
                        std::function<void()> run);
    void buildRibbon();
    QWidget *buildModelsPanel();
    void act(const std::function<void()> &run);
    bool loadTemplate(const QString &templatePath);
    bool prepareAndShow();
    void showModal();
    void printReport(bool showDialog);
    void exportChosen(int format, bool fromDropDown);
    void sendReport();
    void showTemplate(parvela::report::TemplateNode root, const QString &file);
    QMap<QString, QStringList> boundDataFields() const;
    void showPagesOver(QWidget *owner);
    void fillModelTree();
    void addModelFolder(QTreeWidgetItem *parent, const ModelFolder &folder);
    QTreeWidgetItem *addModelNode(QTreeWidgetItem *parent, const ReportModel &model);
    void updateModelActions();
    void predeterminar();
    ReportModel copySource() const;
    void copiarInforme();
    void eliminarInforme();
    QString settingText(const QString &column) const;
    void showError(const QString &text);
    // The pages made so far, in the preview and the status.
    void showPagesMade();

    QString m_addressBookSql;
    QString m_dataDir;
    SettingsRow *m_config;
    ReportTemplateStore m_store;
    std::unique_ptr<parvela::report::ReportEngine> m_engine;
    std::vector<std::unique_ptr<parvela::script::DataSetAdapter>> m_boundCopies;
    QList<QPointer<QObject>> m_dataSets;
    LoadedTemplate m_loaded;   // the report's active template
    LoadedTemplate m_shown;    // the template on screen: the active one or the model previewed last
    QString m_reportPath;
    QString m_reportKey;
    bool m_modal = true;
    FileAsker m_askFile;
    int m_findPage = 0;
    int m_findItem = -1;

    parvela::ui::RibbonBar *m_ribbon = nullptr;
    parvela::ui::PagePreview *m_preview = nullptr;
    parvela::report::PageMark m_mark;
    QLabel *m_status = nullptr;
    QWidget *m_modelsPanel = nullptr;
    QTreeWidget *m_tree = nullptr;
    QAction *m_modelsToggle = nullptr;
    QAction *m_design = nullptr;
    QAction *m_makeDefault = nullptr;
    QAction *m_send = nullptr;
    QToolButton *m_sendButton = nullptr;
    QTimer m_modelTimer;
    QTimer m_morePages;  // while pages are made, they join the preview a few times a second
    std::function<void(ReportDesigner &)> m_runDesigner;
    struct Deferred {
        WhilePreparing how;
        std::function<void()> work;
    };
    std::vector<Deferred> m_deferred;
    bool m_showWhenLaidOut = false;  // a template with a dialog page: the window comes after it
    QList<ReportModel> m_models;
};

// Installs the window as the one that runs the program's report requests.
void InstallFormPreview();
