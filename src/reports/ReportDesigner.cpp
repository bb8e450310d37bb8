/*
 * Runs the designer dialog: a tree of pages, bands, objects and queries, a canvas drawing the
 * current page, a property table and a script tab. The selection is a TemplatePath in m_selected.
 * Every document change emits changed, which calls rebuild to refill all views from the tree,
 * while m_filling suppresses the edit signals those refills fire. Edits from the canvas and the
 * table are queued, so the document changes, and the views are torn down, only after the current
 * event returns. Saving and previewing go through the Saver and Previewer callbacks given to the
 * constructor.
 */
#include "reports/ReportDesigner.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "reports/DesignProperties.h"
#include "reports/PropertyEditors.h"
#include "reports/ReportScriptEditor.h"
#include "platform/report/ReportModel.h"
#include "platform/report/TemplateXml.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using parvela::report::TemplateNode;

namespace {

// Item data role under which tree items keep their element's path.
constexpr int pathRole = Qt::UserRole + 1;
// Millimetres to pixels at 96 pixels per inch, so 210 mm is about 793.7 pixels.
constexpr double pixelsPerMm = 96 / 25.4;
constexpr double captionRoom = 130;  // left of the page, where the bands' names stand
// The report's script is kept in this attribute of the template's root, where the engine reads it.
const QString scriptAttribute = QStringLiteral("ScriptText.Text");

// Stores a path in item data as a list of ints, which pathOf turns back; a non-list value gives
// the empty path.
QVariant pathValue(const TemplatePath &path)
{
    QVariantList list;
    for (int index : path)
        list << index;
    return list;
}

TemplatePath pathOf(const QVariant &value)
{
    TemplatePath path;
    for (const QVariant &index : value.toList())
        path.push_back(index.toInt());
    return path;
}

// An object on the canvas: selected with a click, moved with the mouse, resized from its lower right
// corner; the change goes to the document when the mouse is released.
class ObjectItem : public QGraphicsRectItem {
public:
    // The rect is in band coordinates and the item sits at the band's origin on the scene, so
    // pos() minus that origin later gives how far it was dragged.
    ObjectItem(ReportDesigner &designer, TemplatePath path, const QRectF &rect, const QPointF &bandOrigin)
        : QGraphicsRectItem(rect), m_designer(designer), m_path(std::move(path)), m_origin(bandOrigin)
    {
        // Children are clipped, so the label text never spills outside the object's box.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemClipsChildrenToShape);
        setPos(bandOrigin);
        setBrush(QColor(255, 255, 255, 200));
        setPen(QPen(Qt::darkGray, 0));
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // A press within 8 pixels of Manhattan distance from the lower right corner starts a
        // resize instead of a move; 3 right and 4 up still counts.
        m_resizing = (rect().bottomRight() - event->pos()).manhattanLength() < 8;
        // The base handles selection and prepares the move. selectFromCanvas then refreshes the
        // tree and table without redrawing the canvas, which would delete this item mid-event.
        QGraphicsRectItem::mousePressEvent(event);
        m_designer.selectFromCanvas(m_path);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Moves fall through to the base. Resizes stretch the rect to the pointer, normalized so
        // dragging past the top left corner still gives a positive size.
        if (!m_resizing)
            return QGraphicsRectItem::mouseMoveEvent(event);
        setRect(QRectF(rect().topLeft(), event->pos()).normalized());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        // The canvas is drawn again after the change, this item with it: the change waits until
        // the mouse event is over.
        const QRectF placed = rect().translated(pos() - m_origin);
        // The lambda copies what it needs because this item is deleted when the canvas is rebuilt.
        ReportDesigner *designer = &m_designer;
        const TemplatePath path = m_path;
        QMetaObject::invokeMethod(designer, [designer, path, placed] { designer->document().setGeometry(path, placed); },
                                  Qt::QueuedConnection);
    }

private:
    ReportDesigner &m_designer;
    TemplatePath m_path;
    QPointF m_origin;
    bool m_resizing = false;
};

// Offered in this order in the menus, with captions that drop the Tfrx prefix.
const char *const bandKinds[] = {"TfrxReportTitle", "TfrxPageHeader", "TfrxHeader", "TfrxMasterData", "TfrxDetailData",
                                 "TfrxFooter", "TfrxGroupHeader", "TfrxGroupFooter", "TfrxPageFooter", "TfrxReportSummary",
                                 "TfrxChild"};
const char *const objectKinds[] = {"TfrxMemoView", "TfrxLineView", "TfrxShapeView", "TfrxPictureView", "TfrxSysMemoView"};

} // namespace

ReportDesigner::ReportDesigner(ReportDesignDocument &document, Saver save, Previewer preview, QWidget *parent)
    : QDialog(parent), m_document(document), m_save(std::move(save)), m_preview(std::move(preview)),
      m_tree(new QTreeWidget(this)), m_scene(new QGraphicsScene(this)), m_view(new QGraphicsView(m_scene, this)),
      m_properties(new QTableWidget(0, 2, this)), m_scriptEditor(new ReportScriptEditor(this)), m_script(m_scriptEditor->editor())
{
    setObjectName(QStringLiteral("frxDesigner1"));
    setWindowTitle(LocalizeText(QStringLiteral("Diseñar informe")));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1200, 800);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar(layout);

    m_tree->setObjectName(QStringLiteral("DesignerTree"));
    m_tree->setHeaderHidden(true);
    m_view->setObjectName(QStringLiteral("DesignerCanvas"));
    m_view->setBackgroundBrush(palette().dark());
    m_properties->setObjectName(QStringLiteral("DesignerProperties"));
    m_properties->setHorizontalHeaderLabels({LocalizeText(QStringLiteral("Propiedad")), LocalizeText(QStringLiteral("Valor"))});
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    // Only the value column gets the typed editors; names in column 0 are not editable (see
    // fillProperties).
    m_properties->setItemDelegateForColumn(1, m_editors = new PropertyEditors(this));
    // Filled before the signals are connected, so loading the script pushes no undo step.
    m_script->setPlainText(m_document.root().attr(scriptAttribute));

    auto *tabs = new QTabWidget(this);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_view);
    splitter->addWidget(m_properties);
    splitter->setSizes({240, 700, 260});
    tabs->addTab(splitter, LocalizeText(QStringLiteral("Diseño")));
    tabs->addTab(m_scriptEditor, LocalizeText(QStringLiteral("Código")));
    layout->addWidget(tabs, 1);

    // Picking in the tree selects and redraws, but not while fillTree itself sets the current
    // item.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_filling && item)
            select(pathOf(item->data(0, pathRole)));
    });
    connect(m_properties, &QTableWidget::cellChanged, this, &ReportDesigner::propertyEdited);
    // Every keystroke in the script becomes a setAttribute on the root, one undo step each;
    // m_filling stops rebuild's own setPlainText from writing back.
    connect(m_script, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_document.setAttribute({}, scriptAttribute, m_script->toPlainText());
    });
    connect(&m_document, &ReportDesignDocument::changed, this, &ReportDesigner::rebuild);
    // Starts on the first design page, if there is one, before the first fill.
    if (!m_document.pages().empty())
        m_selected = m_document.pages().front();
    rebuild();
}

void ReportDesigner::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Actions made by the stack enable themselves and show the command text as the stack changes.
    QAction *undo = m_document.undoStack()->createUndoAction(this, LocalizeText(QStringLiteral("Deshacer")));
    undo->setObjectName(QStringLiteral("ActionDeshacer"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_document.undoStack()->createRedoAction(this, LocalizeText(QStringLiteral("Rehacer")));
    redo->setObjectName(QStringLiteral("ActionRehacer"));
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();

    auto *bands = new QMenu(this);
    for (const char *kind : bandKinds)
        bands->addAction(QString::fromLatin1(kind).mid(4), this, [this, kind] { addBand(QString::fromLatin1(kind)); });
    auto *objects = new QMenu(this);
    for (const char *kind : objectKinds)
        objects->addAction(QString::fromLatin1(kind).mid(4), this, [this, kind] {
            // Objects go only into a band of the current page, and without one the action does
            // nothing. The new object is 120 by 20 at 8,4 in the band.
            if (!currentBand().empty())
                select(m_document.addObject(currentBand(), QString::fromLatin1(kind), QRectF(8, 4, 120, 20)));
        });
    for (auto [caption, menu] : {std::pair{QStringLiteral("Añadir banda"), bands}, std::pair{QStringLiteral("Añadir objeto"), objects}}) {
        auto *button = new QToolButton(bar);
        button->setText(LocalizeText(caption));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        bar->addWidget(button);
    }
    bar->addAction(LocalizeText(QStringLiteral("Añadir consulta")), this, [this] {
        select(m_document.addQuery(QStringLiteral("Consulta"), QStringLiteral("SELECT ")));
    })->setObjectName(QStringLiteral("ActionAñadirConsulta"));
    bar->addAction(LocalizeText(QStringLiteral("Eliminar")), this, [this] {
        // Only paths deeper than a page can be removed. The selection steps up to the parent
        // first, so the rebuild after the removal shows the parent instead of a shifted sibling.
        if (m_selected.size() > 1) {
            const TemplatePath gone = m_selected;
            m_selected.pop_back();
            m_document.remove(gone);
        }
    });
    bar->addSeparator();
    // Preview gets the current tree as XML without saving or marking the document clean.
    bar->addAction(LocalizeText(QStringLiteral("Vista previa")), this, [this] { m_preview(parvela::report::writeTemplate(m_document.root())); });
    QAction *saveAction = bar->addAction(LocalizeText(QStringLiteral("Guardar")), this, [this] { save(); });
    saveAction->setObjectName(QStringLiteral("ActionGuardar"));
    saveAction->setShortcut(QKeySequence::Save);
    layout->addWidget(bar);
}

// The data sets feed the DataSet, Text and DataField editors.
void ReportDesigner::setDataSets(const QMap<QString, QStringList> &fields)
{
    m_editors->setDataSets(fields);
}

// Returns what the Saver callback reports; the document is already marked clean when the callback
// runs.
bool ReportDesigner::save()
{
    return m_save(m_document.save());
}

// Closing with changes asks first: Cancel keeps the dialog open, Yes closes only when saving
// succeeds, and No closes without saving.
void ReportDesigner::reject()
{
    if (m_document.isModified()) {
        const int answer = ShowMessageDlg(LocalizeText(QStringLiteral("¿Desea guardar los cambios?")), QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

// A band goes below the page's last one; a child band becomes the child of the band selected when it
// has none yet, so that it prints after it.
TemplatePath ReportDesigner::addBand(const QString &className)
{
    const TemplatePath page = currentPage();
    if (page.empty())
        return {};
    // Read before adding the band, because the add rebuilds the views.
    const TemplatePath parent = currentBand();
    const TemplatePath added = m_document.addBand(page, className, 40);
    // The link is made only for a TfrxChild, only when a band of the current page is selected, and
    // only when that band has no child yet. It is a second undo step.
    if (className == QLatin1String("TfrxChild") && !parent.empty() && m_document.node(parent)->attr(QStringLiteral("Child")).isEmpty())
        m_document.setAttribute(parent, QStringLiteral("Child"), m_document.node(added)->attr(QStringLiteral("Name")));
    select(added);
    return added;
}

// The page holding the selection when its first index is a report page; otherwise the first report
// page, so a selected query still leaves a page on the canvas. The result is empty when the
// template has no page.
TemplatePath ReportDesigner::currentPage() const
{
    if (!m_selected.empty() && m_document.node({m_selected.front()})->name.compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0)
        return {m_selected.front()};
    return m_document.pages().empty() ? TemplatePath{} : m_document.pages().front();
}

// The first two indexes of the selection when it lies on the current page, so selecting an object
// also makes its band current; a page alone gives no band.
TemplatePath ReportDesigner::currentBand() const
{
    if (m_selected.size() < 2 || TemplatePath{m_selected.front()} != currentPage())
        return {};
    return TemplatePath{m_selected.at(0), m_selected.at(1)};
}

// Unknown paths are ignored and the old selection stays.
void ReportDesigner::select(const TemplatePath &path)
{
    if (!m_document.node(path))
        return;
    m_selected = path;
    rebuild();
}

// Refreshes the tree and table but not the canvas, because the clicked item is still handling its
// mouse event; the canvas shows the selection through the item's own selected state.
void ReportDesigner::selectFromCanvas(const TemplatePath &path)
{
    m_selected = path;
    m_filling = true;
    fillTree();
    fillProperties();
    m_filling = false;
}

// Drops trailing indexes until the selection names an existing node, so after an undo removes an
// element its parent is selected; the loop stops at the root path.
void ReportDesigner::rebuild()
{
    while (!m_selected.empty() && !m_document.node(m_selected))
        m_selected.pop_back();
    m_filling = true;
    fillTree();
    fillCanvas();
    fillProperties();
    QStringList childBands;
    // Refreshed on every rebuild, so the Child editor offers only the TfrxChild bands of the page
    // shown.
    for (const TemplatePath &band : m_document.children(currentPage()))
        if (m_document.node(band)->name == QLatin1String("TfrxChild"))
            childBands << m_document.node(band)->attr(QStringLiteral("Name"));
    m_editors->setChildBands(childBands);
    const QString script = m_document.root().attr(scriptAttribute);
    // Compares first so an unchanged script keeps its cursor and scroll position.
    if (m_script->toPlainText() != script)
        m_script->setPlainText(script);
    m_filling = false;
}

// Pages come first, then the data page. Children are listed only for paths shorter than three, so
// objects at depth three appear but their own children do not.
void ReportDesigner::fillTree()
{
    m_tree->clear();
    const std::function<void(QTreeWidgetItem *, const TemplatePath &)> add = [&](QTreeWidgetItem *parent, const TemplatePath &path) {
        const TemplateNode *element = m_document.node(path);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        // The element's Name and its class without the first four characters, for example "Memo1
        // (MemoView)".
        item->setText(0, element->attr(QStringLiteral("Name")) + QStringLiteral(" (") + element->name.mid(4) + QLatin1Char(')'));
        item->setData(0, pathRole, pathValue(path));
        // Setting the current item fires currentItemChanged, and m_filling keeps that from
        // reselecting.
        if (path == m_selected)
            m_tree->setCurrentItem(item);
        if (path.size() < 3)
            for (const TemplatePath &child : m_document.children(path))
                add(item, child);
    };
    for (const TemplatePath &page : m_document.pages())
        add(nullptr, page);
    if (const TemplatePath data = m_document.dataPage(); !data.empty())
        add(nullptr, data);
    m_tree->expandAll();
}

// The page as it prints: the paper, each band at its stored place inside the margins (or under the
// band before when it would overlap it) with its name beside the page, and each object at its place
// in its band, its text in its own font.
void ReportDesigner::fillCanvas()
{
    // clear() deletes every item, each ObjectItem included, which is why item edits are queued.
    m_scene->clear();
    const TemplatePath page = currentPage();
    if (page.empty())
        return;
    const TemplateNode &pageNode = *m_document.node(page);
    // Paper size and margins are in millimetres, with 210 × 297 and 10 passed as defaults,
    // converted to pixels; bands and objects are drawn in their stored units unchanged.
    const QSizeF paper(pageNode.number(QStringLiteral("PaperWidth"), 210) * pixelsPerMm,
                       pageNode.number(QStringLiteral("PaperHeight"), 297) * pixelsPerMm);
    const QPointF margin(pageNode.number(QStringLiteral("LeftMargin"), 10) * pixelsPerMm,
                         pageNode.number(QStringLiteral("TopMargin"), 10) * pixelsPerMm);
    const QFont pageFont = parvela::report::delphiFont(pageNode, QFont(QStringLiteral("Arial"), 10));
    const QFont caption(QStringLiteral("Sans"), 7);
    double bottom = paper.height();
    double below = 0;  // a band without a place of its own (or overlapping) goes under the one before
    m_scene->addRect(QRectF(QPointF(0, 0), paper), QPen(Qt::gray, 0), Qt::white);
    for (const TemplatePath &bandPath : m_document.children(page)) {
        const TemplateNode *band = m_document.node(bandPath);
        // A band starts at its Top or at the bottom of the band before, whichever is lower: when
        // the previous band ends at 60 and this Top is 40, it is drawn at 60 below the top margin.
        const QPointF origin = margin + QPointF(0, std::max(below, band->number(QStringLiteral("Top"))));
        below = origin.y() - margin.y() + band->number(QStringLiteral("Height"));
        // Width defaults to the paper width inside both side margins.
        const double width = band->number(QStringLiteral("Width"), paper.width() - 2 * margin.x());
        auto *area = m_scene->addRect(QRectF(origin, QSizeF(width, band->number(QStringLiteral("Height")))),
                                      QPen(bandPath == m_selected ? Qt::blue : Qt::lightGray, 0), QColor(250, 250, 245));
        // The band rectangle carries its path in data slot 0.
        area->setData(0, pathValue(bandPath));
        auto *name = m_scene->addSimpleText(band->attr(QStringLiteral("Name")) + QStringLiteral(": ") + band->name.mid(4), caption);
        // The caption stands in the room left of the paper, level with the band.
        name->setPos(-captionRoom, origin.y());
        // Tracks the lowest drawn edge so the scene grows when bands run past the paper.
        bottom = std::max(bottom, area->rect().bottom());
        for (const TemplatePath &objectPath : m_document.children(bandPath)) {
            const TemplateNode &object = *m_document.node(objectPath);
            // Objects are placed at the band's origin, so their stored Left and Top are relative
            // to the band.
            auto *item = new ObjectItem(*this, objectPath, ReportDesignDocument::geometry(object), origin);
            const QString text = parvela::report::memoText(object);
            item->setToolTip(text);
            item->setSelected(objectPath == m_selected);
            m_scene->addItem(item);
            auto *label = m_scene->addSimpleText(text, parvela::report::delphiFont(object, pageFont));
            const QColor color = parvela::report::delphiColor(object.attr(QStringLiteral("Font.Color")));
            // Falls back to black when the template's Font.Color does not give a valid colour.
            label->setBrush(color.isValid() ? color : QColor(Qt::black));
            // Parented to the item so it moves with it and is clipped to its box.
            label->setParentItem(item);
            label->setPos(item->rect().topLeft() + QPointF(1, 1));
        }
    }
    // The scene covers the caption room left of the paper and an 8-pixel border.
    m_scene->setSceneRect(QRectF(-captionRoom - 8, -8, paper.width() + captionRoom + 16, bottom + 16));
}

void ReportDesigner::fillProperties()
{
    // Rows are the element's stored attributes in stored order, then the properties offered for
    // its class that it lacks, with empty values. The root path shows no table.
    m_properties->setRowCount(0);
    const TemplateNode *element = m_document.node(m_selected);
    if (!element || m_selected.empty())
        return;
    QList<QPair<QString, QString>> rows = element->attributes;
    for (const QString &offered : offeredProperties(element->name))
        if (!element->has(offered))
            rows.append({offered, QString()});
    m_properties->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        auto *name = new QTableWidgetItem(rows.at(row).first);
        // Names are enabled but neither selectable nor editable.
        name->setFlags(Qt::ItemIsEnabled);
        if (!element->has(rows.at(row).first))
            name->setForeground(palette().placeholderText());
        m_properties->setItem(row, 0, name);
        m_properties->setItem(row, 1, new QTableWidgetItem(rows.at(row).second));
    }
    m_properties->resizeColumnToContents(0);
}

// cellChanged fires for every setItem during a fill, hence the m_filling test; only the value
// column is handled.
void ReportDesigner::propertyEdited(int row, int column)
{
    if (m_filling || column != 1)
        return;
    const QString name = m_properties->item(row, 0)->text();
    const QString value = m_properties->item(row, 1)->text();
    if (value.isEmpty() && !m_document.node(m_selected)->has(name))
        return;  // an offered property left empty is not written
    // Queued because setAttribute triggers rebuild, which clears the table while its own signal is
    // still being delivered.
    QMetaObject::invokeMethod(this, [this, name, value] { m_document.setAttribute(m_selected, name, value); }, Qt::QueuedConnection);
}
