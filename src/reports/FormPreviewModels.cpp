/*
 * Builds and runs the models panel of the report window: a row of Copiar informe and Eliminar
 * buttons over a tree of the report's models, read from ReportModels for the store and report key.
 * Each model node holds its position in m_models, so the tree and that list are always rebuilt
 * together, and every action finds its model through selectedModel. A change of selection restarts
 * m_modelTimer and refreshes the Predeterminar action. previewSelectedModel waits for the page
 * making to stop before replacing the shown template. buildModelsPanel must run before the other
 * methods, which all reach m_tree or m_modelsPanel; the toggle and default actions must also
 * exist.
 */
#include "reports/FormPreview.h"

#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "platform/system/LogCategories.h"
#include "platform/text/PathResolver.h"
#include "reports/ReportKey.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

// The models panel of the report window: the tree of the report's models, the preview of the one
// chosen, and Predeterminar, Copiar informe and Eliminar on it.

using namespace parvela;

namespace {
constexpr int modelRole = Qt::UserRole + 1;  // index into the window's models; -1 for a folder
}

QWidget *TFormPreview::buildModelsPanel()
{
    m_modelsPanel = new QWidget(this);
    m_modelsPanel->setObjectName(QStringLiteral("PanelModelos"));
    m_modelsPanel->setMinimumWidth(240);
    auto *buttons = new QWidget(m_modelsPanel);
    buttons->setObjectName(QStringLiteral("Panel1"));
    buttons->setFixedHeight(41);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(8, 4, 7, 4);
    auto *copy = new QPushButton(LocalizeText(QStringLiteral("Copiar informe")), buttons);
    copy->setObjectName(QStringLiteral("cxButtonCopiar"));
    copy->setFixedWidth(137);
    auto *remove = new QPushButton(LocalizeText(QStringLiteral("Eliminar")), buttons);
    remove->setObjectName(QStringLiteral("cxButtonEliminar"));
    remove->setFixedWidth(81);
    row->addWidget(copy);
    row->addWidget(remove);
    row->addStretch();
    // Each button's work goes through act rather than being called straight from the click.
    connect(copy, &QPushButton::clicked, this, [this] { act([this] { copiarInforme(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { act([this] { eliminarInforme(); }); });

    m_tree = new QTreeWidget(m_modelsPanel);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        m_modelTimer.start();  // restarts: the preview follows 500 ms after the last change
        updateModelActions();
    });

    auto *layout = new QVBoxLayout(m_modelsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttons);
    layout->addWidget(m_tree, 1);
    return m_modelsPanel;
}

// ---- the models panel ---------------------------------------------------------------------------

void TFormPreview::setModelsPanelOpen(bool open)
{
    // The toggle is set first because updateModelActions reads the panel's state from the toggle,
    // not from the widget.
    m_modelsToggle->setChecked(open);
    m_modelsPanel->setVisible(open);
    m_modelsPanel->setEnabled(open);
    // The tree is read again on each opening, so it follows models copied or removed since the
    // last time.
    if (open)
        fillModelTree();
    updateModelActions();
}

bool TFormPreview::modelsPanelOpen() const
{
    return m_modelsToggle->isChecked();
}

void TFormPreview::fillModelTree()
{
    // Clearing the tree would emit currentItemChanged while m_models is being emptied, restarting
    // the timer against stale indices; the blocker stops that.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    m_models.clear();
    ModelFolder root;
    // When reading the tree fails, root stays empty and so does the panel.
    RunShowingFailures([&] { root = ReportModels(m_store, m_reportKey).tree(); });
    addModelFolder(nullptr, root);
    // Only top-level nodes whose text equals the configured language are opened.
    const QString language = settingText(QStringLiteral("Idioma"));
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(0) == language)
            m_tree->topLevelItem(i)->setExpanded(true);
    // Stopped so that no preview queued before the refill runs against the new nodes.
    m_modelTimer.stop();
}

void TFormPreview::addModelFolder(QTreeWidgetItem *parent, const ModelFolder &folder)
{
    // Folders are added before the models of the same level, each folder filled in turn before its
    // next sibling.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const ModelFolder &child : folder.folders) {
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        node->setText(0, child.name);
        node->setIcon(0, folderIcon);
        node->setData(0, modelRole, -1);
        addModelFolder(node, child);
    }
    // With no parent, the models go straight under the tree's top level.
    for (const ReportModel &model : folder.models)
        addModelNode(parent, model);
}

QTreeWidgetItem *TFormPreview::addModelNode(QTreeWidgetItem *parent, const ReportModel &model)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    node->setText(0, model.name);
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    // The index is the position the model takes in m_models on the next line: the third model
    // added gets 2.
    node->setData(0, modelRole, int(m_models.size()));
    m_models.append(model);
    // Only the parent's children are sorted, folders and models together by name; the role travels
    // with each node, so sorting leaves the mapping intact.
    if (parent)
        parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

const ReportModel *TFormPreview::selectedModel() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    // Folder nodes give -1, which the range check turns into no model.
    const int index = node ? node->data(0, modelRole).toInt() : -1;
    return node && index >= 0 && index < m_models.size() ? &m_models.at(index) : nullptr;
}

void TFormPreview::updateModelActions()
{
    // Only a model can be made the default (designing the shown report needs no model).
    m_makeDefault->setEnabled(modelsPanelOpen() && selectedModel());
}

void TFormPreview::previewSelectedModel()
{
    // Stopped here so that a direct call is not followed by a second preview from the timer.
    m_modelTimer.stop();
    const ReportModel *model = selectedModel();
    if (!model)
        return;
    // The queued work calls this method again, so the selection is read anew once the making has
    // stopped.
    if (m_engine->isPreparing()) {
        whenPrepared(WhilePreparing::StopPreparing, [this] { previewSelectedModel(); });
        return;
    }
    QString file;
    try {
        file = ReportModels(m_store, m_reportKey).previewFile(*model);
    } catch (const ReportTemplateError &error) {
        // A model gone meanwhile: the preview stays as it is.
        qCInfo(log::reports) << "The model" << model->name << "is no longer there to preview:" << error.message();
        return;
    }
    // What the designer writes back to: the model's own file, or its own row.
    m_shown = LoadedTemplate{file, model->rowKey, model->rowKey.isNull() ? QByteArray() : ReportTemplateStore::readTemplateFile(file)};
    // A template that cannot be read is reported and the preview is left as it was.
    RunShowingFailures([&] { showTemplate(report::readTemplateFile(file), file); });
}

void TFormPreview::predeterminar()
{
    const ReportModel *model = selectedModel();
    if (!model)
        return;
    try {
        // The report's path is resolved against an empty base before the model is made its
        // default.
        ReportModels(m_store, m_reportKey).Predeterminar(*model, text::resolvePath(QString(), m_reportPath));
    } catch (const ReportTemplateError &error) {
        // Said as the model not fitting this report; the window's action shows it.
        throw system::ShownFailure(LocalizeText(QStringLiteral("Informe no compatible.")) + QLatin1Char('\n') + error.message(),
                                   error.details(), error.subject());
    }
}

// The selected model; with a language node (or nothing) selected, the report shown, so that a report
// without models can be copied as the first model of a language.
ReportModel TFormPreview::copySource() const
{
    if (const ReportModel *model = selectedModel())
        return *model;
    const QTreeWidgetItem *node = m_tree->currentItem();
    ReportModel shown;
    // A top-level node is a language node: selecting "English" gives language "English"; any
    // deeper folder or no selection falls back to the configured language.
    shown.language = node && !node->parent() ? node->text(0) : settingText(QStringLiteral("Idioma"));
    shown.storedName = ReportFileName(m_reportPath);
    // Name stays empty, which copiarInforme takes to mean the report shown rather than a model.
    shown.file = m_loaded.file;
    shown.rowKey = m_loaded.rowKey;
    return shown;
}

void TFormPreview::copiarInforme()
{
    const ReportModel source = copySource();
    const ReportModels models(m_store, m_reportKey);
    QString chosen;
    QString folder;
    // Models kept in the database only need a new name; file models need a whole path, and only
    // then is folder set.
    if (m_store.TemplatesInDatabase()) {
        bool ok = false;
        chosen = QInputDialog::getText(this, LocalizeText(QStringLiteral("Copiar informe")), LocalizeText(QStringLiteral("Nombre:")),
                                       QLineEdit::Normal, QString(), &ok);
        if (!ok || chosen.trimmed().isEmpty())
            return;
    } else {
        int filter = 0;
        // With the report key "ABC" the filter reads "Informes (ABC.*.fr3)".
        const QStringList filters{LocalizeText(QStringLiteral("Informes")) + QStringLiteral(" (%1.*.fr3)").arg(m_reportKey)};
        // The report shown starts in the data folder's Informes/Modelos/<language>; a model starts
        // in its own file's folder.
        const QString start = source.name.isEmpty()
            ? text::resolvePath(m_dataDir, QStringLiteral("Informes/Modelos/") + source.language)
            : QFileInfo(source.file).absolutePath();
        chosen = m_askFile(this, LocalizeText(QStringLiteral("Copiar informe")), start, filters, filter);
        if (chosen.isEmpty())
            return;
        folder = QFileInfo(chosen).absolutePath();
    }
    ReportModel copy;
    // CopiarInforme gets only the chosen file name, with folder left empty for the database.
    if (!RunShowingFailures([&] { copy = models.CopiarInforme(source, QFileInfo(chosen).fileName(), folder); }))
        return;
    // The copy goes under the language node of its folder (file models) or of its row.
    if (!folder.isEmpty())
        copy.language = QFileInfo(folder).fileName();
    // With no top-level node of that language, the copy is made but the tree is left as it is.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *language = m_tree->topLevelItem(i);
        if (language->text(0) == copy.language) {
            language->setExpanded(true);
            m_tree->setCurrentItem(addModelNode(language, copy));
            return;
        }
    }
}

void TFormPreview::eliminarInforme()
{
    const ReportModel *model = selectedModel();
    if (!model) {
        showError(LocalizeText(QStringLiteral("Seleccione un informe de la lista.")));
        return;
    }
    // The confirmation names the model by its name in the database and by its file otherwise.
    const QString what = m_store.TemplatesInDatabase() ? model->name : model->file;
    const int answer = ShowMessageDlg(LocalizeText(QStringLiteral("¿Está seguro que desea eliminar el informe seleccionado?")) + QStringLiteral("\r\n") + what,
                                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (!RunShowingFailures([&] { ReportModels(m_store, m_reportKey).EliminarInforme(*model); }))
        return;
    // The entry in m_models stays, so the indices held by the other nodes keep pointing at their
    // models.
    delete m_tree->currentItem();
    updateModelActions();
}

