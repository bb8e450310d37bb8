/*
 * Keeps the designed template as one TemplateNode tree addressed by index paths, and routes every
 * edit through TemplateEdit commands on the undo stack. Each public change method builds the new
 * element or value, then pushes a command that snapshots the affected subtree before and after.
 * Pushing runs redo at once, which writes the after-state into the tree and emits changed. Paths
 * are positions, so a path returned by an add method stays valid only until a later change shifts
 * that parent's children. save marks the stack clean and serializes the root.
 */
#include "reports/ReportDesignDocument.h"

#include "core/Localization.h"
#include "platform/report/TemplateXml.h"

#include <QSet>
#include <QUndoCommand>
#include <cmath>
#include <functional>

using parvela::report::TemplateNode;

namespace {

// Twelve significant digits drop the floating-point noise of unit conversions while keeping whole
// values whole: 793.7007874015748 becomes 793.700787402.
QString numberText(double value)
{
    return QString::number(value, 'g', 12);
}

// Gathers every Name in the whole tree in lower case, so clashes are found regardless of case or
// of which page or band holds the element.
void collectNames(const TemplateNode &node, QSet<QString> &names)
{
    if (node.has(QStringLiteral("Name")))
        names.insert(node.attr(QStringLiteral("Name")).toLower());
    for (const TemplateNode &child : node.children)
        collectNames(child, names);
}

} // namespace

// One step of the undo stack: the tree's state before and after a change of one element's subtree
// (the parent for adding and removing, the element for attribute changes).
class TemplateEdit : public QUndoCommand {
public:
    // Computes the after-state at once by running change on a copy, so the lambda runs only here
    // and redo and undo just copy snapshots back. The node at path must exist when the command is
    // built.
    TemplateEdit(ReportDesignDocument &document, TemplatePath path, const QString &text,
                 const std::function<void(TemplateNode &)> &change)
        : QUndoCommand(text), m_document(document), m_path(std::move(path))
    {
        TemplateNode *node = m_document.mutableNode(m_path);
        m_before = *node;
        TemplateNode after = *node;
        change(after);
        m_after = std::move(after);
    }
    // QUndoStack::push calls redo right away, and that call is what actually applies a change.
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    // Replaces the whole subtree at the stored path and notifies listeners. The stack undoes and
    // redoes in order, so the tree is in the state this command saw whenever it runs.
    void apply(const TemplateNode &state)
    {
        *m_document.mutableNode(m_path) = state;
        emit m_document.changed();
    }

    // The command lives in this document's own stack, so the reference is never held past the
    // document.
    ReportDesignDocument &m_document;
    TemplatePath m_path;
    TemplateNode m_before;
    TemplateNode m_after;
};

ReportDesignDocument::ReportDesignDocument(TemplateNode root, QObject *parent) : QObject(parent), m_root(std::move(root))
{
}

// Walks the path from the root, one child index per step; any out-of-range index gives nullptr,
// and the empty path gives the root.
const TemplateNode *ReportDesignDocument::node(const TemplatePath &path) const
{
    const TemplateNode *current = &m_root;
    for (int index : path) {
        if (index < 0 || index >= int(current->children.size()))
            return nullptr;
        current = &current->children.at(size_t(index));
    }
    return current;
}

// Shares node()'s lookup and removes const from a node this object owns, called on a non-const
// object.
TemplateNode *ReportDesignDocument::mutableNode(const TemplatePath &path)
{
    return const_cast<TemplateNode *>(node(path));
}

// One single-index path for each top-level TfrxReportPage, in document order; other root children
// are skipped.
std::vector<TemplatePath> ReportDesignDocument::pages() const
{
    std::vector<TemplatePath> out;
    for (int i = 0; i < int(m_root.children.size()); ++i)
        if (m_root.children.at(size_t(i)).name.compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0)
            out.push_back({i});
    return out;
}

// The first TfrxDataPage at the root. An empty path means there is none, which is also the root's
// path, so callers test for empty.
TemplatePath ReportDesignDocument::dataPage() const
{
    for (int i = 0; i < int(m_root.children.size()); ++i)
        if (m_root.children.at(size_t(i)).name.compare(QLatin1String("TfrxDataPage"), Qt::CaseInsensitive) == 0)
            return {i};
    return {};
}

// Recognizes a band by its class-name pattern alone: TfrxMasterData, TfrxPageHeader,
// TfrxGroupFooter and TfrxChild all match. Unlike the page tests, this check is case-sensitive.
bool ReportDesignDocument::isBand(const TemplateNode &node)
{
    return node.name.startsWith(QLatin1String("Tfrx")) &&
           (node.name.endsWith(QLatin1String("Data")) || node.name.endsWith(QLatin1String("Header")) ||
            node.name.endsWith(QLatin1String("Footer")) || node.name.endsWith(QLatin1String("Title")) ||
            node.name.endsWith(QLatin1String("Summary")) || node.name == QLatin1String("TfrxChild"));
}

// Only named elements are listed, and under a report page only bands. Each returned path uses the
// child's real position, so the indexes can skip numbers.
std::vector<TemplatePath> ReportDesignDocument::children(const TemplatePath &parent) const
{
    std::vector<TemplatePath> out;
    const TemplateNode *owner = node(parent);
    if (!owner)
        return out;
    // A report page holds bands and other elements (the designer leaves those alone).
    const bool bandsOnly = owner->name.compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0;
    for (int i = 0; i < int(owner->children.size()); ++i) {
        const TemplateNode &child = owner->children.at(size_t(i));
        if (child.has(QStringLiteral("Name")) && (!bandsOnly || isBand(child))) {
            TemplatePath path = parent;
            path.push_back(i);
            out.push_back(path);
        }
    }
    return out;
}

// Left, Top, Width and Height as stored, which the canvas draws directly as pixels.
QRectF ReportDesignDocument::geometry(const TemplateNode &node)
{
    return {node.number(QStringLiteral("Left")), node.number(QStringLiteral("Top")), node.number(QStringLiteral("Width")),
            node.number(QStringLiteral("Height"))};
}

// Rounds to the nearest multiple of gridStep (4), with halves rounding away from zero: 9.9 gives 8
// and 10 gives 12.
double ReportDesignDocument::snap(double value)
{
    return std::round(value / gridStep) * gridStep;
}

// Strips Tfrx and View and appends the smallest number not used by any name in the tree, ignoring
// case: TfrxMemoView becomes Memo1, or Memo3 when memo1 and memo2 exist.
QString ReportDesignDocument::freeName(const QString &className) const
{
    QString base = className;
    base.remove(QStringLiteral("Tfrx"));
    base.remove(QStringLiteral("View"));
    QSet<QString> taken;
    collectNames(m_root, taken);
    for (int i = 1;; ++i)
        if (!taken.contains((base + QString::number(i)).toLower()))
            return base + QString::number(i);
}

// Places the band 20 units below the lowest bottom among the page's bands, then snaps it. Bands
// ending at 40 and 100 give Top 120, and the first band on a page goes to Top 0.
TemplatePath ReportDesignDocument::addBand(const TemplatePath &page, const QString &className, double height)
{
    double top = 0;
    for (const TemplatePath &band : children(page)) {
        const TemplateNode *existing = node(band);
        top = std::max(top, existing->number(QStringLiteral("Top")) + existing->number(QStringLiteral("Height")) + 20);
    }
    TemplateNode band;
    band.name = className;
    band.setAttr(QStringLiteral("Name"), freeName(className));
    band.setAttr(QStringLiteral("Left"), QStringLiteral("0"));
    band.setAttr(QStringLiteral("Top"), numberText(snap(top)));
    // The band spans the paper width, converted from millimetres at 96 pixels per inch with 210
    // passed as the default, giving about 793.7. The width is not snapped.
    band.setAttr(QStringLiteral("Width"), numberText(node(page)->number(QStringLiteral("PaperWidth"), 210) * 96 / 25.4));
    band.setAttr(QStringLiteral("Height"), numberText(snap(height)));
    TemplatePath added = page;
    // The new band becomes the page's last child, so its path is taken before the push appends it.
    added.push_back(int(node(page)->children.size()));
    m_undo.push(new TemplateEdit(*this, page, LocalizeText(QStringLiteral("Añadir banda")),
                                 [band](TemplateNode &owner) { owner.children.push_back(band); }));
    return added;
}

// All four edges are snapped. The band path must lead to an existing node.
TemplatePath ReportDesignDocument::addObject(const TemplatePath &band, const QString &className, const QRectF &rect)
{
    TemplateNode object;
    object.name = className;
    object.setAttr(QStringLiteral("Name"), freeName(className));
    object.setAttr(QStringLiteral("Left"), numberText(snap(rect.left())));
    object.setAttr(QStringLiteral("Top"), numberText(snap(rect.top())));
    object.setAttr(QStringLiteral("Width"), numberText(snap(rect.width())));
    object.setAttr(QStringLiteral("Height"), numberText(snap(rect.height())));
    TemplatePath added = band;
    added.push_back(int(node(band)->children.size()));
    m_undo.push(new TemplateEdit(*this, band, LocalizeText(QStringLiteral("Añadir objeto")),
                                 [object](TemplateNode &owner) { owner.children.push_back(object); }));
    return added;
}

void ReportDesignDocument::setGeometry(const TemplatePath &path, const QRectF &rect)
{
    // Only what was moved or resized goes onto the grid: a value left as it was stays exactly as
    // stored, so selecting an object or moving it never changes its size.
    const QRectF stored = geometry(*node(path));
    // An unchanged coordinate keeps its stored value, and a changed one is snapped and held at
    // least at least. qFuzzyCompare is given 1 + each value so that values near zero still
    // compare. A stored width of 37 asked as 37.000000001 stays 37, while a wanted width of 1
    // snaps to 0 and becomes max(4, 0) = 4.
    const auto placed = [](double wanted, double was, double least) {
        return qFuzzyCompare(1 + wanted, 1 + was) ? was : std::max(least, snap(wanted));
    };
    // Position has a lower bound of -1e9, which is practically none, while width and height never
    // drop below one grid step.
    const QRectF snapped(placed(rect.left(), stored.left(), -1e9), placed(rect.top(), stored.top(), -1e9),
                         placed(rect.width(), stored.width(), gridStep), placed(rect.height(), stored.height(), gridStep));
    // No command is pushed when nothing changed, so a plain click leaves the undo stack and the
    // modified state alone.
    if (snapped == stored)
        return;
    m_undo.push(new TemplateEdit(*this, path, LocalizeText(QStringLiteral("Mover")), [snapped](TemplateNode &element) {
        element.setAttr(QStringLiteral("Left"), numberText(snapped.left()));
        element.setAttr(QStringLiteral("Top"), numberText(snapped.top()));
        element.setAttr(QStringLiteral("Width"), numberText(snapped.width()));
        element.setAttr(QStringLiteral("Height"), numberText(snapped.height()));
    }));
}

// The query goes into the existing data page. When there is none, a new data page holding the
// query is appended to the root in one step, so a single undo removes both.
TemplatePath ReportDesignDocument::addQuery(const QString &name, const QString &sql)
{
    TemplateNode query;
    query.name = QStringLiteral("TfrxADOQuery");
    query.setAttr(QStringLiteral("Name"), freeName(query.name));
    query.setAttr(QStringLiteral("UserName"), name);
    query.setAttr(QStringLiteral("SQL.Text"), sql);
    TemplatePath page = dataPage();
    if (page.empty()) {
        TemplateNode data;
        data.name = QStringLiteral("TfrxDataPage");
        data.setAttr(QStringLiteral("Name"), freeName(QStringLiteral("Data")));
        data.children.push_back(query);
        m_undo.push(new TemplateEdit(*this, {}, LocalizeText(QStringLiteral("Añadir consulta")),
                                     [data](TemplateNode &root) { root.children.push_back(data); }));
        // Read after the push has run redo, so the new data page is the root's last child and the
        // query its first.
        return {int(m_root.children.size()) - 1, 0};
    }
    TemplatePath added = page;
    // Taken before the push, because the query lands after the page's current children.
    added.push_back(int(node(page)->children.size()));
    m_undo.push(new TemplateEdit(*this, page, LocalizeText(QStringLiteral("Añadir consulta")),
                                 [query](TemplateNode &owner) { owner.children.push_back(query); }));
    return added;
}

// Both tests are needed because attr alone cannot tell an absent attribute from one holding the
// same text; an absent attribute is still written.
void ReportDesignDocument::setAttribute(const TemplatePath &path, const QString &name, const QString &value)
{
    if (node(path)->attr(name) == value && node(path)->has(name))
        return;
    m_undo.push(new TemplateEdit(*this, path, LocalizeText(QStringLiteral("Cambiar propiedad")),
                                 [name, value](TemplateNode &element) { element.setAttr(name, value); }));
}

// The root cannot be removed. The command acts on the parent and erases the child at the last
// index, and the parent's snapshot lets undo put the child back in place.
void ReportDesignDocument::remove(const TemplatePath &path)
{
    if (path.empty())
        return;
    TemplatePath parent(path.begin(), path.end() - 1);
    const int index = path.back();
    m_undo.push(new TemplateEdit(*this, parent, LocalizeText(QStringLiteral("Eliminar")),
                                 [index](TemplateNode &owner) { owner.children.erase(owner.children.begin() + index); }));
}

// Marks the stack clean first, so isModified turns false as soon as the XML is produced, whatever
// the caller then does with it.
QByteArray ReportDesignDocument::save()
{
    m_undo.setClean();
    return parvela::report::writeTemplate(m_root);
}
