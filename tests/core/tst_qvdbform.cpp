// The base record window: the unsaved-changes question on every way of closing, the notifications
// to the owning list, the grid companions kept in a field, and the window's own layout file.
#include "core/DataModuleMain.h"
#include "core/MessageDialogs.h"
#include "core/QvDBForm.h"
#include "platform/db/DataPacketXml.h"
#include "platform/db/Database.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SchemaCatalog.h"
#include "platform/ui/LayoutCustomizeDialog.h"
#include "support/BackEnds.h"

#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;

namespace {

// A list window as the record window's owner sees it.
class OwnerForm : public TQvDBForm {
public:
    // Built as the program builds its windows, on the data module the test installs.
    OwnerForm() : TQvDBForm(WindowContext::ofApplication()) {}
    // Returned from HasUnsavedChanges. The rows of closing show that this decides whether the
    // record window asks before closing.
    bool unsaved = false;
    // Each non-null notification the record window sends to its owner, in order.
    QList<QStringList> notifications;
    bool HasUnsavedChanges() const override { return unsaved; }
    void DataSourceMasterDataChange(const QStringList *notification, const QString &) override
    {
        if (notification)
            notifications.append(*notification);
    }
};

// The object name gives the layout file its name, LayoutQvDBFormConceptos.ini. MainTable appears
// in every notification as "Tabla=CONCEPTOS, Clave=". Registering the window as the owner's
// RecordForm is what sends its notifications to the owner.
TQvDBForm *recordWindow(OwnerForm &owner)
{
    auto *window = new TQvDBForm(owner.context(), &owner);
    window->setObjectName(QStringLiteral("QvDBFormConceptos"));
    window->MainTable = QStringLiteral("CONCEPTOS");
    // ItemNombre is added first; the show tests expect the focus to land on it.
    window->dxLayoutControl->addItem(QStringLiteral("ItemNombre"), QStringLiteral("Nombre:"), new QLineEdit);
    window->dxLayoutControl->addItem(QStringLiteral("ItemTexto"), QStringLiteral("Texto:"), new QLineEdit);
    owner.RecordForm = window;
    return window;
}

// An empty data packet with one string field, Linea, of width 20. It goes in the grid's Hint, and
// its empty ROWDATA is why a new companion has zero records.
const QString Template = QStringLiteral(
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Linea\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA></ROWDATA></DATAPACKET>");

} // namespace

class TestQvDBForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void closing_data();
    void closing();
    void showNotifiesOnlyWithVisibleLayout();
    void companionsLiveInTheirField();
    void unreadableCompanionKeepsItsField();
    void windowLayoutFile();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDataModuleMain> m_module;
};

// Layout files are written under the data folder, here the temporary folder.
void TestQvDBForm::initTestCase()
{
    m_module = std::make_unique<TDataModuleMain>();
    DataModuleMain = m_module.get();
    m_module->setDataDir(m_dir.path());
}

// The global is cleared before the module it points to is destroyed.
void TestQvDBForm::cleanupTestCase()
{
    DataModuleMain = nullptr;
    m_module.reset();
}

// answer is what the dialog returns. It is NoButton where no question is expected. result is the
// window's result, 1 when the changes are kept and 0 when dropped. notified means the owner got
// FormCloseQuery.
void TestQvDBForm::closing_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("notified");
    const int none = QMessageBox::NoButton;
    // OK never asks; it accepts and notifies.
    QTest::newRow("ok, changes") << true << "ok" << none << false << true << 1 << true;
    QTest::newRow("cancel, no changes") << false << "cancel" << none << false << true << 0 << false;
    // With changes, cancel asks. Yes keeps the changes (result 1), No drops them (result 0), and
    // Cancel leaves the window open.
    QTest::newRow("cancel, yes") << true << "cancel" << int(QMessageBox::Yes) << true << true << 1 << true;
    QTest::newRow("cancel, no") << true << "cancel" << int(QMessageBox::No) << true << true << 0 << false;
    QTest::newRow("cancel, cancel") << true << "cancel" << int(QMessageBox::Cancel) << true << false << 0 << false;
    // Esc, through ActionClose, and the title bar take the same path as cancel.
    QTest::newRow("esc, yes") << true << "esc" << int(QMessageBox::Yes) << true << true << 1 << true;
    QTest::newRow("title bar, cancel") << true << "title" << int(QMessageBox::Cancel) << true << false << 0 << false;
    QTest::newRow("title bar, no") << true << "title" << int(QMessageBox::No) << true << true << 0 << false;
}

void TestQvDBForm::closing()
{
    QFETCH(bool, unsaved);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(int, result);
    QFETCH(bool, notified);
    OwnerForm owner;
    owner.unsaved = unsaved;
    TQvDBForm *window = recordWindow(owner);
    QString question;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        question = dialog.text();
        return answer;
    });
    window->show();
    // Drops the FormShow notification from show, so only closing notifications are compared.
    owner.notifications.clear();
    if (how == "ok")
        window->accept();
    else if (how == "cancel")
        window->reject();
    else if (how == "esc")
        window->ActionClose->trigger();
    else
        window->close();
    QCOMPARE(question, asked ? QStringLiteral("¿Desea guardar los cambios?") : QString());
    QCOMPARE(window->isVisible(), !closed);
    // A window that stayed open has no result worth checking.
    if (closed)
        QCOMPARE(window->result(), result);
    const QList<QStringList> expected{{"FormCloseQuery", "Tabla=CONCEPTOS, Clave="}};
    QCOMPARE(owner.notifications, notified ? expected : QList<QStringList>{});
}

// Showing sends FormShow to the owner and focuses the first layout item. With the layout control
// hidden, a later show sends nothing.
void TestQvDBForm::showNotifiesOnlyWithVisibleLayout()
{
    OwnerForm owner;
    TQvDBForm *window = recordWindow(owner);
    window->show();
    QCOMPARE(owner.notifications, (QList<QStringList>{{"FormShow", "Tabla=CONCEPTOS, Clave="}}));
    QCOMPARE(window->focusWidget(), window->dxLayoutControl->itemControl("ItemNombre"));
    window->reject();
    window->dxLayoutControl->hide();
    owner.notifications.clear();
    window->show();
    QVERIFY(owner.notifications.isEmpty());
}

namespace {

// Members are destroyed in reverse order, so the record sets go before the catalog and the scratch
// database they use. The window belongs to owner, and the companion to the window.
struct CompanionFixture {
    testing::ScratchDatabase scratch{testing::backEnds().first(), "companion"};
    std::unique_ptr<db::SchemaCatalog> catalog;
    std::unique_ptr<db::RecordSet> master;
    OwnerForm owner;
    TQvDBForm *window = nullptr;
    db::RecordSet *companion = nullptr;

    CompanionFixture(const QVariant &stored)
    {
        scratch.database().execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Lineas TEXT)");
        // stored may be a null QVariant, which gives a SQL NULL, or text that is not a valid
        // packet.
        scratch.database().execute("INSERT INTO T VALUES (1, ?)", {stored});
        catalog = std::make_unique<db::SchemaCatalog>(scratch.database());
        master = std::make_unique<db::RecordSet>(scratch.database(), *catalog, "T");
        master->loadByKey(1);
        window = recordWindow(owner);
        window->DataSourceMaster = master.get();
        // The grid's HelpKeyword names the master field that holds its rows, and its Hint holds
        // the packet used while that field is empty.
        auto *grid = new QTableView(window);
        grid->setObjectName("GridLineas");
        grid->setProperty("HelpKeyword", "Lineas");
        grid->setProperty("Hint", Template);
        db::FieldDef line;
        line.name = "Linea";
        line.size = 20;
        companion = new db::RecordSet(QList<db::FieldDef>{line}, window);
        // Named after the grid with "CDS" appended.
        companion->setObjectName("GridLineasCDS");
    }
};

} // namespace

// An empty field loads the template with no rows. Accept writes the rows as a packet into Lineas,
// and a second show reads them back. Removing the only row and accepting leaves the field empty,
// not the template.
void TestQvDBForm::companionsLiveInTheirField()
{
    CompanionFixture fixture(QVariant{});
    fixture.window->show();
    QCOMPARE(fixture.companion->recordCount(), 0);   // the template
    fixture.companion->insert();
    fixture.companion->setValue("Linea", "primera");
    fixture.companion->post();
    fixture.window->accept();
    const QString stored = fixture.master->value("Lineas").toString();
    QVERIFY(stored.contains("primera"));

    fixture.window->show();
    QCOMPARE(fixture.companion->recordCount(), 1);
    QCOMPARE(fixture.companion->value("Linea").toString(), QStringLiteral("primera"));
    fixture.companion->remove();
    fixture.window->accept();
    QVERIFY(fixture.master->value("Lineas").toString().isEmpty());
}

// A packet that cannot be read brings up a warning on show and leaves the companion empty. Accept
// then leaves the field's text as it was, with no change pending on the master.
void TestQvDBForm::unreadableCompanionKeepsItsField()
{
    CompanionFixture fixture(QStringLiteral("<DATAPACKET><broken"));
    QString warning;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        warning = dialog.text();
        return int(QMessageBox::Ok);
    });
    fixture.window->show();
    QVERIFY(!warning.isEmpty());
    QCOMPARE(fixture.companion->recordCount(), 0);
    fixture.window->accept();
    QCOMPARE(fixture.master->value("Lineas").toString(), QStringLiteral("<DATAPACKET><broken"));
    QCOMPARE(fixture.master->changeCount(), 0);
}

// The layout file is the data folder plus "Layout", the object name and ".ini".
void TestQvDBForm::windowLayoutFile()
{
    OwnerForm owner;
    TQvDBForm *window = recordWindow(owner);
    QCOMPARE(window->WindowLayoutFile(), m_dir.filePath("LayoutQvDBFormConceptos.ini"));
    // The runner takes the place of the interactive dialog: it hides ItemNombre and returns true,
    // as if accepted, so ActionLayout writes the file.
    window->setLayoutDialogRunner([](ui::LayoutCustomizeDialog &dialog) {
        dialog.tree().setHidden(QStringLiteral("ItemNombre"), true);
        dialog.refresh();
        return true;
    });
    window->show();
    window->ActionLayout->trigger();
    QVERIFY(QFile::exists(window->WindowLayoutFile()));
    window->reject();

    // Another window of that name takes the stored layout at its show.
    OwnerForm otherOwner;
    TQvDBForm *other = recordWindow(otherOwner);
    other->show();
    // A window with the same object name reads the file on show. Only ItemTexto is shown, so the
    // focus goes to it.
    QCOMPARE(other->dxLayoutControl->shownItems(), QStringList{"ItemTexto"});
    QCOMPARE(other->focusWidget(), other->dxLayoutControl->itemControl("ItemTexto"));
    other->reject();

    // A read-only file locks it: F2 does nothing.
    QFile file(window->WindowLayoutFile());
    // Owner-read only: the file can no longer be written.
    QVERIFY(file.setPermissions(QFile::ReadOwner));
    bool asked = false;
    // The assignment's value, true, is also the runner's result; asked shows whether the dialog
    // would have run.
    other->setLayoutDialogRunner([&asked](ui::LayoutCustomizeDialog &) { return asked = true; });
    other->show();
    other->ActionLayout->trigger();
    QVERIFY(!asked);
    other->reject();
}

QTEST_MAIN(TestQvDBForm)
#include "tst_qvdbform.moc"
