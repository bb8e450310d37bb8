/*
 * Holds a loaded template and turns it into prepared pages. Loading and clearing replace the
 * template and drop any earlier pages. prepare hands the described report to a LayoutRun, which
 * reads the engine's private state as a friend. A preparing flag is set only while prepare runs,
 * and during that time clear, loadTemplate and prepare all throw, because events processed
 * mid-layout can reach the engine.
 */
#include "platform/report/ReportEngine.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/text/Translate.h"

#include <QScopeGuard>

namespace parvela::report {

ReportEngine::ReportEngine(QObject *parent) : QObject(parent)
{
}

ReportEngine::~ReportEngine() = default;

void ReportEngine::refuseWhilePreparing() const
{
    // The running layout reads the template and writes the pages: neither may change under it.
    if (m_preparing)
        throw ReportError(text::translate(QStringLiteral("El informe se está preparando todavía.")));
}

void ReportEngine::clear()
{
    refuseWhilePreparing();
    m_fileName.clear();
    m_root = TemplateNode();
    m_prepared.clear();
}

void ReportEngine::loadFromFile(const QString &path)
{
    loadTemplate(readTemplateFile(path), path);
}

void ReportEngine::loadTemplate(TemplateNode root, const QString &fileName)
{
    refuseWhilePreparing();
    describeReport(root, fileName);  // refuses what is not a report before anything is replaced
    m_root = std::move(root);
    m_fileName = fileName;
    m_prepared.clear();
}

bool ReportEngine::hasDialogPage() const
{
    // Only direct children of the root are checked, and the element name is compared without
    // regard to case.
    for (const TemplateNode &child : m_root.children)
        if (child.name.compare(QLatin1String("TfrxDialogPage"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ReportEngine::bindDataSet(const QString &name, script::DataSetAdapter *dataSet)
{
    m_bound.insert(name.toLower(), dataSet);
}

// Each call starts from empty pages with any earlier stop request cleared. The scope guard resets
// the preparing flag on every exit, whether by return or by throw. A failure never leaves partial
// pages, and errors other than ReportError are rethrown as ReportError with the file name.
bool ReportEngine::prepare()
{
    refuseWhilePreparing();
    m_stopped = false;
    m_prepared.clear();
    if (m_root.name.isEmpty())
        throw ReportError(text::translate(QStringLiteral("No hay ningún informe cargado.")));
    const ReportDef def = describeReport(m_root, m_fileName);
    m_preparing = true;
    const auto done = qScopeGuard([this] { m_preparing = false; });
    LayoutRun run(*this, def);
    try {
        return run.run();
    } catch (const ReportError &) {
        m_prepared.clear();
        throw;
    } catch (const std::exception &error) {
        m_prepared.clear();
        throw ReportError(text::translate(QStringLiteral("El informe %1 no se puede preparar: %2"))
                              .arg(m_fileName, QString::fromUtf8(error.what())));
    }
}

} // namespace parvela::report
