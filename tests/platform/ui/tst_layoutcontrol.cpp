// The record windows' layout control: a customisation is stored and comes back the same, a
// read-only file locks it, and stored layouts that do not fit the window lose nothing.
#include "platform/ui/LayoutControl.h"
#include "platform/ui/LayoutCustomizeDialog.h"
#include "platform/ui/LayoutStore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace parvela::ui;

namespace {

// A record window's own layout: a data group, and two tabs.
void buildEntryLayout(LayoutControl &control, const QStringList &extraItems = {})
{
    // Items go into the group named by their last argument, and pages go into the tab group the
    // same way; these names are the keys that the stored file and the tests below use.
    control.addGroup(QStringLiteral("GrupoDatos"), QStringLiteral("Datos"), LayoutArrangement::Vertical);
    control.addItem(QStringLiteral("ItemFecha"), QStringLiteral("Fecha:"), new QLineEdit, QStringLiteral("GrupoDatos"));
    control.addItem(QStringLiteral("ItemImporte"), QStringLiteral("Importe:"), new QLineEdit, QStringLiteral("GrupoDatos"));
    control.addGroup(QStringLiteral("GrupoPestanas"), QString(), LayoutArrangement::Tabs);
    control.addGroup(QStringLiteral("PaginaNotas"), QStringLiteral("Notas"), LayoutArrangement::Vertical, QStringLiteral("GrupoPestanas"));
    control.addItem(QStringLiteral("ItemNotas"), QString(), new QLineEdit, QStringLiteral("PaginaNotas"));
    control.addGroup(QStringLiteral("PaginaFoto"), QStringLiteral("Foto"), LayoutArrangement::Vertical, QStringLiteral("GrupoPestanas"));
    control.addItem(QStringLiteral("ItemFoto"), QString(), new QLabel, QStringLiteral("PaginaFoto"));
    // Extra items always land at the end of GrupoDatos, after ItemImporte, so a window with an
    // extra field lists it third in that group.
    for (const QString &name : extraItems)
        control.addItem(name, name + QLatin1Char(':'), new QLineEdit, QStringLiteral("GrupoDatos"));
}

// What a person does in the dialog, then OK.
LayoutControl::DialogRunner edits(const std::function<void(LayoutTree &)> &change)
{
    // The runner edits the dialog's working tree and returns true, which customize takes as OK.
    // Returning false counts as cancel: nothing is applied and no file is written, as the cancel
    // test shows.
    return [change](LayoutCustomizeDialog &dialog) {
        change(dialog.tree());
        dialog.refresh();
        return true;
    };
}

} // namespace

class TestLayoutControl : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function. Replacing m_dir removes the previous temporary
    // directory with its file, so every test starts with a path that does not exist yet.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("LayoutQvDBFormDiario.ini"));
    }
    void customisedLayoutComesBack();
    void dialogEditsReachTheTree();
    void readOnlyFileLocks();
    void cancelledCustomisationWritesNothing();
    void missingAndUnknownItemsLoseNothing();
    void unusableFilesFallBackToTheWindowsLayout_data();
    void unusableFilesFallBackToTheWindowsLayout();
    void regroupingKeepsTheTreeSound();
    void itemOnAHiddenTabIsBroughtToFront();
    void editorsAreNamedByTheirItemsCaptions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // The same store object is reused by every test; only the file path changes with each init.
    IniLayoutStore m_store;
};

void TestLayoutControl::customisedLayoutComesBack()
{
    LayoutControl first;
    buildEntryLayout(first);
    // The temporary directory is fresh, so there is no file yet, and loadLayout returns false.
    QVERIFY(!first.loadLayout(m_path, m_store));
    QVERIFY(first.customize(m_path, m_store, edits([](LayoutTree &tree) {
        tree.setHidden(QStringLiteral("ItemImporte"), true);
        tree.setCaption(QStringLiteral("ItemFecha"), QStringLiteral("Día, mes y año:"));
        // Moving ItemNotas into GrupoDatos puts it after ItemImporte. The moveUp then leaves the
        // group as ItemFecha, ItemNotas, ItemImporte.
        tree.moveInto(QStringLiteral("ItemNotas"), QStringLiteral("GrupoDatos"));
        tree.moveUp(QStringLiteral("ItemNotas"));
        // The caption holds brackets, which INI uses for section headers, so the round trip below
        // also covers such a caption. The group is referred to by the name that addUserGroup
        // returns, not by its caption.
        const QString group = tree.addUserGroup(QStringLiteral("Imagen [grande]"));
        tree.moveInto(QStringLiteral("ItemFoto"), group);
        tree.setArrangement(QStringLiteral("GrupoDatos"), LayoutArrangement::Horizontal);
        tree.moveUp(QStringLiteral("GrupoPestanas"));
    })));
    QVERIFY(QFile::exists(m_path));
    // ItemImporte is hidden, so it drops out of the shown items. The rest follow display order:
    // GrupoDatos as reordered, then ItemFoto from the user group.
    QCOMPARE(first.shownItems(), QStringList({"ItemFecha", "ItemNotas", "ItemFoto"}));
    QCOMPARE(first.itemLabel(QStringLiteral("ItemFecha"))->text(), QStringLiteral("Día, mes y año:"));

    LayoutControl second;
    buildEntryLayout(second);
    QVERIFY(second.loadLayout(m_path, m_store));
    // Comparing whole trees means every edit, including the arrangement and the user group's
    // caption, survives the write and the read.
    QVERIFY(second.layoutTree() == first.layoutTree());
    QCOMPARE(second.shownItems(), first.shownItems());
    QCOMPARE(second.itemLabel(QStringLiteral("ItemFecha"))->text(), QStringLiteral("Día, mes y año:"));
    // A hidden item keeps its control, hidden rather than removed.
    QVERIFY(second.itemControl(QStringLiteral("ItemImporte"))->isHidden());
}

void TestLayoutControl::dialogEditsReachTheTree()
{
    LayoutControl control;
    buildEntryLayout(control);
    // The dialog works on its own copy of the tree, so edits reach the control only through
    // customize.
    LayoutCustomizeDialog dialog(control.layoutTree());
    QTreeWidget *tree = dialog.treeWidget();
    // Rows are found by caption text, searched recursively through nested groups.
    QTreeWidgetItem *fecha = tree->findItems(QStringLiteral("Fecha:"), Qt::MatchRecursive).value(0);
    QVERIFY(fecha);
    // Unchecking a row hides its item in the dialog's tree.
    fecha->setCheckState(0, Qt::Unchecked);
    // The row is fetched again by its caption before it is renamed, rather than reusing the
    // pointer from before the check change.
    fecha = tree->findItems(QStringLiteral("Fecha:"), Qt::MatchRecursive).value(0);
    fecha->setText(0, QStringLiteral("Fecha del apunte:"));
    QVERIFY(dialog.tree().find(QStringLiteral("ItemFecha"))->hidden);
    QCOMPARE(dialog.tree().find(QStringLiteral("ItemFecha"))->caption, QStringLiteral("Fecha del apunte:"));
    // The original stays as it was until the dialog is accepted.
    QVERIFY(!control.layoutTree().find(QStringLiteral("ItemFecha"))->hidden);
}

void TestLayoutControl::readOnlyFileLocks()
{
    LayoutControl first;
    buildEntryLayout(first);
    QVERIFY(first.customize(m_path, m_store, edits([](LayoutTree &tree) { tree.setHidden(QStringLiteral("ItemNotas"), true); })));
    QFile file(m_path);
    // Removing every write permission makes the file read-only, which isLayoutFileLocked reports
    // as locked.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are kept so the end of the test can show that nothing rewrote the file.
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(isLayoutFileLocked(m_path));

    LayoutControl second;
    buildEntryLayout(second);
    // A locked file still loads; only customizing is refused.
    QVERIFY(second.loadLayout(m_path, m_store));
    QVERIFY(!second.shownItems().contains(QStringLiteral("ItemNotas")));
    bool asked = false;
    // The runner would set asked if it ran. customize returns false without calling it, so no
    // dialog is offered on a locked layout.
    QVERIFY(!second.customize(m_path, m_store, [&asked](LayoutCustomizeDialog &) { return asked = true; }));
    QVERIFY(!asked);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestLayoutControl::cancelledCustomisationWritesNothing()
{
    LayoutControl control;
    buildEntryLayout(control);
    // A copy of the tree is taken so that cancelling can be shown to change nothing.
    const LayoutTree before = control.layoutTree();
    QVERIFY(!control.customize(m_path, m_store, [](LayoutCustomizeDialog &dialog) {
        dialog.tree().setHidden(QStringLiteral("ItemFecha"), true);
        return false;
    }));
    // The runner returned false, so its edit to the dialog's tree is discarded and no file is
    // created.
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(control.layoutTree() == before);
}

// A layout stored by a window that had a user-defined field the window now lacks, read by the
// window that has a new one: the stored field waits in its place, the new one shows where the
// window puts it; when the stored field comes back it is where the user left it.
void TestLayoutControl::missingAndUnknownItemsLoseNothing()
{
    LayoutControl withOld;
    buildEntryLayout(withOld, {QStringLiteral("ItemCampoViejo")});
    // GrupoDatos starts as ItemFecha, ItemImporte, ItemCampoViejo. The first moveUp gives
    // ItemImporte, ItemFecha, ItemCampoViejo, and the second gives ItemImporte, ItemCampoViejo,
    // ItemFecha.
    QVERIFY(withOld.customize(m_path, m_store, edits([](LayoutTree &tree) {
        tree.moveUp(QStringLiteral("ItemImporte"));
        tree.moveUp(QStringLiteral("ItemCampoViejo"));
        tree.setCaption(QStringLiteral("ItemCampoViejo"), QStringLiteral("Viejo renombrado"));
    })));

    LayoutControl withNew;
    buildEntryLayout(withNew, {QStringLiteral("ItemCampoNuevo")});
    QVERIFY(withNew.loadLayout(m_path, m_store));
    // ItemCampoViejo is in the file but not in this window, and ItemCampoNuevo is in the window
    // but not in the file. The new one shows after ItemImporte, ahead of ItemFecha.
    QCOMPARE(withNew.shownItems(), QStringList({"ItemImporte", "ItemCampoNuevo", "ItemFecha", "ItemNotas", "ItemFoto"}));
    // The missing item stays in the tree, marked dormant and not shown.
    QVERIFY(withNew.layoutTree().find(QStringLiteral("ItemCampoViejo"))->dormant);
    // An unchanged customize writes the file again from the window that lacks ItemCampoViejo. The
    // dormant entry must survive that save.
    QVERIFY(withNew.customize(m_path, m_store, edits([](LayoutTree &) {})));

    LayoutControl withBoth;
    buildEntryLayout(withBoth, {QStringLiteral("ItemCampoViejo"), QStringLiteral("ItemCampoNuevo")});
    QVERIFY(withBoth.loadLayout(m_path, m_store));
    // ItemCampoViejo is back in the slot the user chose, between ItemImporte and ItemFecha, and
    // ItemCampoNuevo follows it.
    QCOMPARE(withBoth.shownItems(),
             QStringList({"ItemImporte", "ItemCampoViejo", "ItemCampoNuevo", "ItemFecha", "ItemNotas", "ItemFoto"}));
    // The stored caption comes back with the item.
    QCOMPARE(withBoth.itemLabel(QStringLiteral("ItemCampoViejo"))->text(), QStringLiteral("Viejo renombrado"));
}

void TestLayoutControl::unusableFilesFallBackToTheWindowsLayout_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("shown");

    // Every row expects the window's own four items in the window's own order.
    const QStringList own{"ItemFecha", "ItemImporte", "ItemNotas", "ItemFoto"};
    QTest::newRow("empty file") << QByteArray() << own;
    QTest::newRow("not a layout") << QByteArray("garbage\n\x01\x02[[[\n=\n") << own;
    // The root section is named differently from the window's root, so the file belongs to another
    // layout.
    QTest::newRow("another window's root") << QByteArray("[Layout]\nRoot=OtherRoot\n[OtherRoot]\nChildren=ItemFecha\n") << own;
    // GrupoDatos lists itself and the root among its children, which would form a cycle.
    QTest::newRow("group inside itself")
        << QByteArray("[Layout]\nRoot=dxLayoutControlGroup_Root\n[dxLayoutControlGroup_Root]\nKind=Group\n"
                      "Children=GrupoDatos\n[GrupoDatos]\nKind=Group\nChildren=GrupoDatos,dxLayoutControlGroup_Root,ItemImporte\n")
        << own;
    // The keys and the root name differ in case, and ItemFoto is listed twice.
    QTest::newRow("item listed twice, names in other case")
        << QByteArray("[Layout]\nroot=DXLAYOUTCONTROLGROUP_ROOT\n[dxlayoutcontrolgroup_root]\nchildren=ItemFoto,ItemFoto\n")
        << own;
}

void TestLayoutControl::unusableFilesFallBackToTheWindowsLayout()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, shown);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    LayoutControl control;
    buildEntryLayout(control);
    // The return value is not checked. Only the shown items matter: whatever the content, the
    // window's own layout must remain.
    control.loadLayout(m_path, m_store);
    QCOMPARE(control.shownItems(), shown);
}

void TestLayoutControl::regroupingKeepsTheTreeSound()
{
    LayoutTree tree;
    tree.addGroup(QStringLiteral("A"), QStringLiteral("A"), LayoutArrangement::Vertical);
    tree.addGroup(QStringLiteral("B"), QStringLiteral("B"), LayoutArrangement::Vertical, QStringLiteral("A"));
    tree.addItem(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("B"));
    // B is A's child, so moving A into B would make a cycle and is refused.
    QVERIFY(!tree.moveInto(QStringLiteral("A"), QStringLiteral("B")));       // into its own child
    // An item cannot hold children.
    QVERIFY(!tree.moveInto(QStringLiteral("x"), QStringLiteral("x")));       // into an item
    // Only groups made with addUserGroup can be removed, not the window's own.
    QVERIFY(!tree.removeUserGroup(QStringLiteral("A")));                     // the window's own
    const QString user = tree.addUserGroup(QStringLiteral("Nuevo"));
    QVERIFY(tree.moveInto(QStringLiteral("B"), user));
    // Removing the user group keeps its children: B ends up directly under the root.
    QVERIFY(tree.removeUserGroup(user));
    QCOMPARE(tree.parentOf(QStringLiteral("B"))->name, tree.root().name);
    // No item is lost through the regrouping.
    QCOMPARE(tree.itemNames(), QStringList({"x"}));
    // An item named x already exists, so adding another x is refused.
    QVERIFY(!tree.addItem(QStringLiteral("x"), QString()));                  // names are unique
}

void TestLayoutControl::itemOnAHiddenTabIsBroughtToFront()
{
    LayoutControl control;
    buildEntryLayout(control);
    // The tab group becomes a QTabWidget whose object name is the group's name.
    auto *tabs = control.findChild<QTabWidget *>(QStringLiteral("GrupoPestanas"));
    QVERIFY(tabs);
    // The first page, Notas, is current at the start; ItemFoto is on the second page.
    QCOMPARE(tabs->currentIndex(), 0);
    control.makeItemVisible(QStringLiteral("ItemFoto"));
    QCOMPARE(tabs->currentIndex(), 1);
}

// Messages name a field by the caption of the item that shows its editor: as the layout shown
// renames it, whether the editor is the item's control or sits inside it.
void TestLayoutControl::editorsAreNamedByTheirItemsCaptions()
{
    LayoutControl control;
    buildEntryLayout(control);
    auto *panel = new QWidget;
    auto *inside = new QLineEdit(panel);
    // The panel is the item's control, and the line edit sits inside it.
    control.addItem(QStringLiteral("ItemRemitente"), QStringLiteral("&Remitente:"), panel);
    // The caption "Importe:" is given without its trailing colon.
    QCOMPARE(control.captionOf(control.itemControl(QStringLiteral("ItemImporte"))), QStringLiteral("Importe"));
    // "&Remitente:" loses its ampersand and colon. The inner line edit resolves through its parent
    // panel to ItemRemitente.
    QCOMPARE(control.captionOf(inside), QStringLiteral("Remitente"));
    // ItemNotas was added with an empty caption, so it yields an empty name.
    QCOMPARE(control.captionOf(control.itemControl(QStringLiteral("ItemNotas"))), QString());
    QLineEdit elsewhere;
    // A widget that belongs to no item of this control yields an empty name.
    QCOMPARE(control.captionOf(&elsewhere), QString());
    LayoutTree renamed = control.ownLayout();
    renamed.setCaption(QStringLiteral("ItemImporte"), QStringLiteral("Cantidad :"));
    // The shown layout now renames ItemImporte; "Cantidad :" gives "Cantidad", so the space before
    // the colon goes too.
    control.setLayoutTree(renamed);
    QCOMPARE(control.captionOf(control.itemControl(QStringLiteral("ItemImporte"))), QStringLiteral("Cantidad"));
}

QTEST_MAIN(TestLayoutControl)
#include "tst_layoutcontrol.moc"
