// The data module: its queries on both back ends, the copy of report models, the mail and link
// editors, and the repository items as grid delegates.
#include "core/DataModuleMain.h"
#include "core/EditorRepository.h"
#include "core/MailService.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UrlOpener.h"
#include "support/BackEnds.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <memory>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::ui::ShellTarget;

// The tests share one data module made in initTestCase, with the temporary folder as its data
// folder; the query tests lend it a scratch database and take it back at their end.
class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // Each query test gets its rows from testing::addBackEndRows and reads the back end of the row
    // through testing::currentBackEnd.
    void fullNamesOnEveryBackEnd_data() { testing::addBackEndRows(); }
    void fullNamesOnEveryBackEnd();
    void provincesOfACountry_data() { testing::addBackEndRows(); }
    void provincesOfACountry();
    void copyReportModelsCopiesPlainFiles();
    void shellOpensOnlySafeTargets_data();
    void shellOpensOnlySafeTargets();
    void mailLinkSendsOrOpens();
    void linkFileButtonSetsTheValue();
    void linkValueShowsInItsCompanionBrowser();
    void versionNoticeOpensTheNewsPage();
    void versionNoticeAsksByMailThroughTheMailService();
    void checkBoxPostsAtOnce();
    void calculatorTakesExpressions_data();
    void calculatorTakesExpressions();
    void itemsEditAndDrawGridCells_data();
    void itemsEditAndDrawGridCells();
    void moneyEditorsShowTheMoneyForm();

private:
    // The module's data folder; the report-model and shell tests write their files here, and
    // QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_dir;
    // Made in initTestCase rather than with the test object, so that it comes after the Spanish
    // default locale is set.
    std::unique_ptr<TDataModuleMain> m_module;
};

void TestDataModule::initTestCase()
{
    // The expected texts below, with comma decimals, dots for thousands, "€" after the amount and
    // dd/MM/yyyy dates, follow from this Spanish default locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    m_module = std::make_unique<TDataModuleMain>();
    m_module->setDataDir(m_dir.path());
    // Adding or removing one of the module's named queries changes this count.
    QCOMPARE(TDataModuleMain::queryNames().size(), 14);
}

void TestDataModule::fullNamesOnEveryBackEnd()
{
    // The scratch database is on the back end of the current data row and is a local, so it goes
    // at the end of this function.
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("fullname"));
    db::Database &db = scratch.database();
    db.execute(QStringLiteral("CREATE TABLE CLIENTES (ID_CLIENTES VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(50), "
                              "NombreComercial VARCHAR(50))"));
    // The four rows cover a commercial name that is empty, set, NULL, and made of digits, with an
    // ID that has leading zeros.
    db.execute(QStringLiteral("INSERT INTO CLIENTES VALUES ('C1', 'Ana', ''), ('C2', 'Bea', 'Bar'), ('C3', 'Cris', NULL), "
                              "('007', 'Dani', '12')"));
    m_module->setConnection(&db);
    QSqlQuery query = m_module->openQuery(QStringLiteral("QueryClientes"));
    QStringList names;
    while (query.next())
        names << query.value(QStringLiteral("NombreCompleto")).toString();
    // The name is followed by, in brackets, the ID alone when NombreComercial is empty or NULL,
    // else the ID, a space and the commercial name: 'Bea', 'C2', 'Bar' gives 'Bea (C2 Bar)', and
    // '007' keeps its zeros.
    QCOMPARE(names, (QStringList{QStringLiteral("Ana (C1)"), QStringLiteral("Bea (C2 Bar)"), QStringLiteral("Cris (C3)"),
                                 QStringLiteral("Dani (007 12)")}));
    // Taken back before scratch goes, so the module is not left holding the address of a database
    // about to be destroyed.
    m_module->setConnection(nullptr);
}

void TestDataModule::provincesOfACountry()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("provinces"));
    db::Database &db = scratch.database();
    db.execute(QStringLiteral("CREATE TABLE PROVINCIAS (ID_PROVINCIAS VARCHAR(5), ID_PAISES VARCHAR(2), Nombre VARCHAR(30))"));
    // Two of the three provinces are in ES, the value passed in the query's parameter list.
    db.execute(QStringLiteral("INSERT INTO PROVINCIAS VALUES ('1', 'ES', 'Soria'), ('2', 'FR', 'Aude'), ('3', 'ES', 'Álava')"));
    m_module->setConnection(&db);
    QSqlQuery query = m_module->openQuery(QStringLiteral("QueryProvincias"), {QStringLiteral("ES")});
    QStringList names;
    while (query.next())
        names << query.value(QStringLiteral("Nombre")).toString();
    // Only the count and one name are checked, so the order the back end returns rows in does not
    // matter.
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains(QStringLiteral("Soria")));
    // A name that is not one of the module's queries is expected to throw db::DbError.
    QVERIFY_THROWS_EXCEPTION(db::DbError, m_module->openQuery(QStringLiteral("Query")));
    m_module->setConnection(nullptr);
}

void TestDataModule::copyReportModelsCopiesPlainFiles()
{
    const QDir data(m_dir.path());
    // The model folder holds a subfolder whose file must not be copied.
    QVERIFY(data.mkpath(QStringLiteral("Informes/Modelos/English/default/sub")));
    QVERIFY(data.mkpath(QStringLiteral("Informes")));
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(data.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(QStringLiteral("Informes/Modelos/English/default/10.fr3"), "new ten");
    write(QStringLiteral("Informes/Modelos/English/default/20.fr3"), "twenty");
    write(QStringLiteral("Informes/Modelos/English/default/sub/30.fr3"), "not copied");
    // An older file of the same name already sits in the target.
    write(QStringLiteral("Informes/10.fr3"), "old ten");
    // The source is given in upper case with backslashes, while the folders on disk are Informes
    // with slashes; the copy is expected to land in the existing Informes.
    m_module->CopyReportModels(QStringLiteral("INFORMES\\Modelos\\English\\default\\"));
    QFile ten(data.filePath(QStringLiteral("Informes/10.fr3")));
    QVERIFY(ten.open(QIODevice::ReadOnly));
    // The model's content replaced the old file instead of being skipped.
    QCOMPARE(ten.readAll(), QByteArray("new ten"));
    QVERIFY(QFile::exists(data.filePath(QStringLiteral("Informes/20.fr3"))));
    // Only the plain files at the top of the model folder are copied; the subfolder's 30.fr3 does
    // not reach the target.
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("Informes/30.fr3"))));
    QVERIFY(!data.exists(QStringLiteral("INFORMES"))); // the existing folder was used, whatever its case
}

void TestDataModule::shellOpensOnlySafeTargets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    const QDir data(m_dir.path());
    // Writes a file in the data folder and returns its full path: a .desktop name gets launcher
    // contents, other names a few bytes of text, and executable adds the owner's execute bit.
    const auto make = [&](const QString &name, bool executable) {
        QFile file(data.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(name.endsWith(QLatin1String(".desktop")) ? "[Desktop Entry]\nExec=xterm\n" : "text");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return data.filePath(name);
    };
    // Each row pairs a text with the kind classifyShellTarget is expected to give; web and mail
    // forms are accepted, and of files only an existing, non-executable document that is neither a
    // launcher nor a script.
    QTest::newRow("web") << "https://www.example.org/a?b=c" << int(ShellTarget::Web);
    QTest::newRow("www") << "www.example.org" << int(ShellTarget::Web);
    QTest::newRow("mailto") << "mailto:ana@example.org" << int(ShellTarget::Mail);
    QTest::newRow("bare address") << "ana@example.org" << int(ShellTarget::Mail);
    QTest::newRow("document") << make(QStringLiteral("nota.pdf"), false) << int(ShellTarget::File);
    // No file is made for this row; it names the nota.pdf written for the row above.
    QTest::newRow("file url") << QUrl::fromLocalFile(data.filePath(QStringLiteral("nota.pdf"))).toString()
                              << int(ShellTarget::File);
    QTest::newRow("executable") << make(QStringLiteral("tool"), true) << int(ShellTarget::Refused);
    QTest::newRow("launcher") << make(QStringLiteral("x.desktop"), false) << int(ShellTarget::Refused);
    // Written without the execute bit and still expected to be refused.
    QTest::newRow("script") << make(QStringLiteral("x.sh"), false) << int(ShellTarget::Refused);
    QTest::newRow("folder") << m_dir.path() << int(ShellTarget::Refused);
    QTest::newRow("missing") << data.filePath(QStringLiteral("none.pdf")) << int(ShellTarget::Refused);
    QTest::newRow("other scheme") << "javascript:alert(1)" << int(ShellTarget::Refused);
    QTest::newRow("empty") << "" << int(ShellTarget::Refused);
}

void TestDataModule::shellOpensOnlySafeTargets()
{
    QFETCH(QString, text);
    QFETCH(int, target);
    QCOMPARE(int(ui::classifyShellTarget(text).target), target);
    QList<QUrl> opened;
    // The replacement kept in opening records each URL instead of opening it, and answers true.
    const auto opening = ui::urlOpenerHook().replaceFor([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // openWithShell is expected to return true exactly when the text is not refused, and then to
    // hand one URL to the opener; a refused text never reaches it.
    QCOMPARE(ui::openWithShell(text), target != int(ShellTarget::Refused));
    QCOMPARE(opened.size(), target != int(ShellTarget::Refused) ? 1 : 0);
}

void TestDataModule::mailLinkSendsOrOpens()
{
    EditorRepository repository;
    QStringList mailed;
    QList<QUrl> opened;
    // Mail addresses are recorded here instead of being sent.
    repository.sendMailTo = [&](const QString &to) { mailed << to; };
    const auto opening = ui::urlOpenerHook().replaceFor([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QWidget *editor = repository.item(QStringLiteral("qvMail"))->createEditor(nullptr);
    // The same handler is expected to pass a text with an address to sendMailTo as given, name and
    // brackets kept, and to open a web address through the URL opener as http.
    repository.qvMailPropertiesStartClick(editor, QStringLiteral("Ana <ana@example.org>"));
    repository.qvMailPropertiesStartClick(editor, QStringLiteral("www.example.org"));
    QCOMPARE(mailed, QStringList{QStringLiteral("Ana <ana@example.org>")});
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org"))});
    // The editor was made without a parent, so the test deletes it.
    delete editor;
}

void TestDataModule::linkFileButtonSetsTheValue()
{
    EditorRepository repository;
    auto *editor = qobject_cast<QLineEdit *>(repository.item(QStringLiteral("qvLink"))->createEditor(nullptr));
    QVERIFY(editor);
    // Stands in for the file dialog; the empty answer given later leaves the value as it was.
    repository.chooseFile = [](QWidget *) { return QStringLiteral("/datos/plano.png"); };
    // Button 0 is expected to leave the text alone; only button 1 asks for a file.
    repository.LinkButtonClick(editor, 0);
    QCOMPARE(editor->text(), QString());
    repository.LinkButtonClick(editor, 1);
    QCOMPARE(editor->text(), QStringLiteral("/datos/plano.png"));
    repository.chooseFile = [](QWidget *) { return QString(); };
    repository.LinkButtonClick(editor, 1);
    QCOMPARE(editor->text(), QStringLiteral("/datos/plano.png"));
    delete editor;
}

namespace {
// Stands in for the web view beside a link field: it records where it was sent and reports the
// load when told to (a real page load cannot be driven here).
class BrowserStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QUrl url MEMBER url)
public:
    using QWidget::QWidget;
    // Set through the url property, which is how the editor is expected to send its address.
    QUrl url;
signals:
    void loadFinished(bool ok);
};
} // namespace

void TestDataModule::linkValueShowsInItsCompanionBrowser()
{
    EditorRepository repository;
    QWidget form;
    QWidget *editor = repository.item(QStringLiteral("qvLink"))->createEditor(&form);
    editor->setObjectName(QStringLiteral("cxImagen"));
    auto *panel = new QWidget(&form);
    auto *browser = new BrowserStandIn(panel);
    // The browser is named after the editor with WB appended and sits in another panel of the same
    // form; the editor is expected to reach it through those names.
    browser->setObjectName(QStringLiteral("cxImagenWB"));
    auto *line = qobject_cast<QLineEdit *>(editor);
    line->setText(QStringLiteral("https://example.org/plano.png"));
    QCOMPARE(browser->url, QUrl(QStringLiteral("https://example.org/plano.png")));
    // Sending an address disables the browser's panel until loadFinished comes, even with ok
    // false.
    QVERIFY(!panel->isEnabled());
    emit browser->loadFinished(false);
    QVERIFY(panel->isEnabled());
    // An empty text and a refused scheme both leave the browser on its last address and the panel
    // enabled.
    line->setText(QString());
    QCOMPARE(browser->url, QUrl(QStringLiteral("https://example.org/plano.png")));
    QVERIFY(panel->isEnabled());
    line->setText(QStringLiteral("javascript:alert(1)"));
    QCOMPARE(browser->url, QUrl(QStringLiteral("https://example.org/plano.png")));
    QVERIFY(panel->isEnabled());
}

void TestDataModule::versionNoticeOpensTheNewsPage()
{
    QList<QUrl> opened;
    const auto opening = ui::urlOpenerHook().replaceFor([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Button 0 opens the news page and button 7 is expected to do nothing, so exactly one URL is
    // recorded.
    m_module->dxAlertWindowManagerVersionButtonClick(0);
    m_module->dxAlertWindowManagerVersionButtonClick(7);
    QCOMPARE(opened, QList<QUrl>{QUrl(TDataModuleMain::NewsPage)});
}

void TestDataModule::versionNoticeAsksByMailThroughTheMailService()
{
    // Without the mail feature the caller hears that mail is not available.
    InstallMailSender({});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_module->dxAlertWindowManagerVersionButtonClick(1));
    QList<MailRequest> requests;
    // The recording sender captures requests by reference, so it is taken out again right after,
    // before that list goes out of scope.
    InstallMailSender([&](const MailRequest &request) { requests << request; });
    m_module->dxAlertWindowManagerVersionButtonClick(1);
    InstallMailSender({});
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().to, TDataModuleMain::EnquiryAddress);
    QVERIFY(requests.first().interactive);
    QCOMPARE(requests.first().dataDir, m_module->dataDir());
}

void TestDataModule::calculatorTakesExpressions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    // Both decimal commas and points are read: 10+2,5*2 gives 10+5 = 15 with multiplication first,
    // and -(1.5+0,5)*3 gives -2*3 = -6.
    QTest::newRow("precedence") << "10+2,5*2" << QVariant(15.0);
    QTest::newRow("parentheses and unary minus") << "-(1.5+0,5)*3" << QVariant(-6.0);
    QTest::newRow("plain number") << "1234,5" << QVariant(1234.5);
    // Division by zero and an unreadable expression both give a null QVariant rather than a
    // number.
    QTest::newRow("division by zero") << "(1+2)/0" << QVariant();
    QTest::newRow("unreadable") << "2+*3" << QVariant();
}

void TestDataModule::calculatorTakesExpressions()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    ui::EditorItem *calculator = m_module->cxEditRepository1->item(QStringLiteral("qvCalcMoney"));
    std::unique_ptr<QWidget> editor(calculator->createEditor(nullptr));
    qobject_cast<QLineEdit *>(editor.get())->setText(typed);
    QCOMPARE(ui::EditorItem::editorValue(editor.get()), value);
    // Shown to four places with a comma: 15.123456 rounds to 15,1235.
    QCOMPARE(calculator->displayText(15.123456), QStringLiteral("15,1235"));
}

void TestDataModule::itemsEditAndDrawGridCells_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("edited");
    // Each row gives the stored value, the text the delegate shows for it, and what the editor
    // writes back: qvInt shows 41.6 as 42 yet hands back 41.6, and a date stored as text comes
    // back as that date and time.
    QTest::newRow("money") << "qvMoney" << QVariant(-1234.5) << "-1.234,50 €" << QVariant(-1234.5);
    QTest::newRow("float") << "qvFloat" << QVariant(0.1234567) << "0,123457" << QVariant(0.1234567);
    QTest::newRow("int") << "qvInt" << QVariant(41.6) << "42" << QVariant(41.6);
    QTest::newRow("percent") << "qvPercent2d" << QVariant(12.5) << "12,5 %" << QVariant(12.5);
    QTest::newRow("empty number") << "qvMoney" << QVariant() << "" << QVariant();
    QTest::newRow("date") << "qvDate" << QVariant(QStringLiteral("2024-02-29 00:00:00")) << "29/02/2024"
                          << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // A null check box shows no text but writes false back.
    QTest::newRow("check null") << "qvCheckBox" << QVariant() << "" << QVariant(false);
    QTest::newRow("text") << "qvText" << QVariant(QStringLiteral("Ñandú")) << "Ñandú" << QVariant(QStringLiteral("Ñandú"));
    QTest::newRow("picture bytes kept") << "qvImage" << QVariant(QByteArray("not a picture")) << ""
                                        << QVariant(QByteArray("not a picture"));
    // A rich text cell shows the words; the editor gives the stored value back untouched.
    QTest::newRow("rtf kept as stored") << "qvRTF" << QVariant(QStringLiteral("{\\rtf1 {\\b x}}")) << "x"
                                        << QVariant(QStringLiteral("{\\rtf1 {\\b x}}"));
    QTest::newRow("html kept when untouched") << "qvRTF" << QVariant(QStringLiteral("<b>x</b>")) << "x"
                                              << QVariant(QStringLiteral("<b>x</b>"));
    // The popup item shows three spaces in place of its text.
    QTest::newRow("hidden popup text") << "qvRTFPopup" << QVariant(QStringLiteral("abc")) << "   "
                                       << QVariant(QStringLiteral("abc"));
}

// With a persistent editor open, checking the box is expected to reach the model at once, without
// the editor being closed or committed.
void TestDataModule::checkBoxPostsAtOnce()
{
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    auto *delegate = m_module->cxEditRepository1->item(QStringLiteral("qvCheckBox"))->createDelegate(&view);
    view.setItemDelegateForColumn(0, delegate);
    view.openPersistentEditor(model.index(0, 0));
    auto *check = view.findChild<QCheckBox *>();
    QVERIFY(check);
    check->setChecked(true);
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole), QVariant(true));
}

void TestDataModule::itemsEditAndDrawGridCells()
{
    QFETCH(QString, item);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QVariant, edited);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), stored, Qt::EditRole);
    QTableView view;
    view.setModel(&model);
    auto *delegate = m_module->cxEditRepository1->item(item)->createDelegate(&view);
    view.setItemDelegateForColumn(0, delegate);
    // displayText is asked only for a value that is not null; the null row expects an empty text.
    QCOMPARE(stored.isNull() ? QString() : delegate->displayText(stored, QLocale()), shown);
    QStyleOptionViewItem option;
    QWidget *editor = delegate->createEditor(view.viewport(), option, model.index(0, 0));
    delegate->setEditorData(editor, model.index(0, 0));
    // The cell is overwritten before setModelData, so the value read back comes from the editor,
    // not from what the model held.
    model.setData(model.index(0, 0), QStringLiteral("changed"), Qt::EditRole);
    delegate->setModelData(editor, &model, model.index(0, 0));
    const QVariant back = model.data(model.index(0, 0), Qt::EditRole);
    // Values are compared as text, so a number and its string form, or a date and its text, count
    // as equal.
    QCOMPARE(back.isNull(), edited.isNull());
    if (!edited.isNull())
        QCOMPARE(back.toString(), edited.toString());
    delete editor;
}

// Both money items: an amount being edited shows the places of the settings, as the grid does.
void TestDataModule::moneyEditorsShowTheMoneyForm()
{
    // Both money items go through the same values.
    for (const char *name : {"qvMoney", "qvMoneyTotal"}) {
        parvela::ui::EditorItem *item = m_module->cxEditRepository1->item(QString::fromLatin1(name));
        std::unique_ptr<QWidget> editor(item->createEditor(nullptr));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(line);
        item->setEditorValue(line, -10000.0);
        // -10000 shows with a dot for thousands and two places, and reads back as the same number.
        QCOMPARE(line->text(), QStringLiteral("-10.000,00"));
        QCOMPARE(item->editorValue(line).toDouble(), -10000.0);
        item->setEditorValue(line, -25.5);
        QCOMPARE(line->text(), QStringLiteral("-25,50"));
        QCOMPARE(item->editorValue(line).toDouble(), -25.5);
    }
}

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
