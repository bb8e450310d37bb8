// The columns a user adds to a table, in its list window and record window: captions in the grid,
// an editor per column bound to the edited row, read-only when disabled, found by a search, and
// look-ups that run one SELECT with parameters taken from the edited row.
#include "ledgers/ListWindowFixture.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/listwindow/UserFieldEditors.h"
#include "ledgers/settings/UserFieldSchema.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/LayoutControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>

using namespace listfixture;

class TestUserFieldWindows : public QObject {
    Q_OBJECT
private slots:
    // Dates are typed and shown in the program's own form, Spanish on a system without a locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    void editedShownAndSearched_data() { parvela::testing::addBackEndRows(); }
    void editedShownAndSearched();
    void lookupFollowsTheEditedRow_data() { parvela::testing::addBackEndRows(); }
    void lookupFollowsTheEditedRow();
    void gridShowsListedAndRichTexts_data() { parvela::testing::addBackEndRows(); }
    void gridShowsListedAndRichTexts();
    void hostileLookupIsRefused_data() { parvela::testing::addBackEndRows(); }
    void hostileLookupIsRefused();
    void xmlLookupListsThePacketOfItsRow_data() { parvela::testing::addBackEndRows(); }
    void xmlLookupListsThePacketOfItsRow();
    void gridShowsPacketTextsReadOncePerLoad_data() { parvela::testing::addBackEndRows(); }
    void gridShowsPacketTextsReadOncePerLoad();
    void subGridRowsKeptInTheirField_data() { parvela::testing::addBackEndRows(); }
    void subGridRowsKeptInTheirField();
    void subGridColumnsTakeTheirEditors_data() { parvela::testing::addBackEndRows(); }
    void subGridColumnsTakeTheirEditors();
    void subGridDateCellKeepsARefusedText_data() { parvela::testing::addBackEndRows(); }
    void subGridDateCellKeepsARefusedText();
    void manyFieldsScrollWithinTheScreen_data();
    void manyFieldsScrollWithinTheScreen();
    void pictureShownAndBlankedOnClose_data() { parvela::testing::addBackEndRows(); }
    void pictureShownAndBlankedOnClose();
    void lookupSqlIsOneSelect_data();
    void lookupSqlIsOneSelect();
};

namespace {

void define(Company &company, const QString &column, const QString &kind, const QString &caption,
            const QString &values = {}, bool disabled = false)
{
    userfields::FieldDefinition field;
    field.table = QStringLiteral("REMITENTES");
    field.column = column;
    field.kind = kind;
    field.caption = caption;
    field.values = values;
    field.disabled = disabled;
    userfields::addField(company.db(), field);
}

void seed(Company &company)
{
    for (const auto &[key, name, city] : {std::tuple{"000001", "Ana", "Madrid"}, std::tuple{"000002", "Luis", "Madrid"},
                                          std::tuple{"000003", "Eva", "Soria"}})
        company.db().execute(QStringLiteral("INSERT INTO REMITENTES (ID_REMITENTES, Nombre, Ciudad) VALUES (?, ?, ?)"),
                             {QString::fromLatin1(key), QString::fromLatin1(name), QString::fromLatin1(city)});
}

// Luis's packet, its first row listed by the given text.
void setPacketText(Company &company, const QString &firstText)
{
    const QString packet = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Codigo\" fieldtype=\"string\" WIDTH=\"5\"/><FIELD attrname=\"Texto\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Codigo=\"A\" Texto=\"%1\"/><ROW Codigo=\"B\" Texto=\"Beta\"/></ROWDATA></DATAPACKET>")
                               .arg(firstText);
    company.db().execute(QStringLiteral("UPDATE REMITENTES SET Opciones = ? WHERE ID_REMITENTES = '000002'"), {packet});
}

// A look-up listing the packet Luis (Madrid) holds, codes A and B; Eva's (Soria) is no packet.
void definePacketLookup(Company &company, const QString &firstText)
{
    define(company, "Opciones", "Memo", "Opciones");
    define(company, "Preferido", "Texto", "Preferido",
           "SELECT Opciones AS XML, Nombre AS Codigo, Ciudad AS Texto FROM REMITENTES WHERE Opciones IS NOT NULL AND Ciudad = :Ciudad");
    setPacketText(company, firstText);
    company.db().execute(QStringLiteral("UPDATE REMITENTES SET Opciones = '<DATAPACKET><ROW' WHERE ID_REMITENTES = '000003'"));
}

TestList *openList(Company &company, QMdiArea &area)
{
    auto *list = new TestList(company.context(), "REMITENTES", "ID_REMITENTES", "Nombre", "000001");
    area.addSubWindow(list);
    list->show();
    list->action("ActionRefrescar")->trigger();
    return list;
}

// The list window of the seeded company whose user column "Lineas" is a sub-grid of the data packet
// template made of the fields, parameters and rows given.
TestList *openWithSubGrid(Company &company, QMdiArea &area, const QString &fields, const QString &params, const QString &rows)
{
    seed(company);
    define(company, "Lineas", "Memo", "Líneas",
           QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>%1</FIELDS>"
                          "<PARAMS>%2</PARAMS></METADATA><ROWDATA>%3</ROWDATA></DATAPACKET>")
               .arg(fields, params, rows));
    area.show();
    return openList(company, area);
}

QTableView *subGrid(TestList *list)
{
    return list->RecordForm->findChild<QTableView *>("REMITENTESLineas");
}

// What the list grid shows in a column for the row of a key, and what an export of it writes.
struct ShownCell {
    QString text;
    QVariant exported;
};
ShownCell shownCell(TestList &list, const QString &key, const QString &column)
{
    const parvela::ui::DataGrid &grid = *list.grid();
    const parvela::ui::GridTable table = parvela::ui::readGrid(&grid);
    const int keyAt = int(table.captions.indexOf(grid.columnCaption("ID_REMITENTES")));
    const int columnAt = int(table.captions.indexOf(grid.columnCaption(column)));
    for (qsizetype row = 0; row < table.texts.size(); ++row) {
        if (keyAt >= 0 && columnAt >= 0 && table.texts[row][keyAt] == key)
            return {table.texts[row][columnAt], table.values[row][columnAt]};
    }
    return {};
}

} // namespace

void TestUserFieldWindows::editedShownAndSearched()
{
    Company company;
    seed(company);
    define(company, "Notas", "Texto", "Observaciones");
    define(company, "Historia", "Memo", "Historia");
    define(company, "Alta", "Fecha", "Fecha de alta");
    define(company, "Activo", "Sí/No", "Activo");
    define(company, "Codigo", "Texto", "Código interno", QString(), true);
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    QPointer<TestList> alive(list);

    QCOMPARE(list->grid()->columnCaption("Notas"), QStringLiteral("Observaciones"));
    parvela::ui::LayoutControl *layout = list->RecordForm->dxLayoutControl;
    QVERIFY(layout->itemControl("LayoutREMITENTESNotas"));
    QCOMPARE(layout->itemLabel("LayoutREMITENTESAlta")->text(), QStringLiteral("Fecha de alta:"));
    QVERIFY(!layout->itemLabel("LayoutREMITENTESActivo") || layout->itemLabel("LayoutREMITENTESActivo")->text().isEmpty());
    QVERIFY(!list->RecordForm->findChild<QWidget *>("REMITENTESCodigo")->isEnabled());

    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        QTest::keyClicks(list->RecordForm->findChild<QLineEdit *>("REMITENTESNotas"), QStringLiteral("007 zafiro"));
        list->RecordForm->findChild<QPlainTextEdit *>("REMITENTESHistoria")->setPlainText(QStringLiteral("007"));
        QTest::keyClicks(list->RecordForm->findChild<parvela::ui::DateField *>("REMITENTESAlta"), QStringLiteral("04/03/2026"));
        list->RecordForm->findChild<QCheckBox *>("REMITENTESActivo")->click();
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QVERIFY2(person.messages.isEmpty(), qPrintable(person.messages.join('\n')));
    QCOMPARE(company.scalar("SELECT Notas FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(),
             QStringLiteral("007 zafiro"));
    QVERIFY(company.scalar("SELECT Alta FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString().startsWith("2026-03-04"));
    QCOMPARE(company.scalar("SELECT Historia FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("007"));
    QCOMPARE(company.scalar("SELECT Activo FROM REMITENTES WHERE ID_REMITENTES = '000001'").toInt(), 1);
    const int record = list->browseSet()->currentRecord();
    QCOMPARE(list->browseSet()->value(record, "Notas").toString(), QStringLiteral("007 zafiro"));

    // The quick search looks in the user's text column too.
    list->findChild<QLineEdit *>("cxTextEditSearch")->setText(QStringLiteral("zafiro"));
    list->TimerDelayTimer();
    QCOMPARE(list->browseSet()->recordCount(), 1);
    QCOMPARE(list->browseSet()->value(0, "ID_REMITENTES").toString(), QStringLiteral("000001"));
    area.closeAllSubWindows();
}

// The look-up's choices are the rows its SELECT gives for the edited row's own values.
void TestUserFieldWindows::lookupFollowsTheEditedRow()
{
    Company company;
    seed(company);
    define(company, "Vecino", "Texto", "Vecino", "SELECT ID_REMITENTES, Nombre FROM REMITENTES WHERE Ciudad = :Ciudad");
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    auto *lookup = list->RecordForm->findChild<QComboBox *>("REMITENTESVecino");
    QVERIFY(lookup);
    QStringList before;
    QStringList after;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        for (int i = 0; i < lookup->count(); ++i)
            before << lookup->itemText(i);
        list->editRecord()->setValue("Ciudad", "Soria");
        for (int i = 0; i < lookup->count(); ++i)
            after << lookup->itemText(i);
        lookup->setCurrentIndex(1);
        emit lookup->activated(1);
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(before, (QStringList{"", "Ana", "Luis"}));
    QCOMPARE(after, (QStringList{"", "Eva"}));
    QCOMPARE(company.scalar("SELECT Vecino FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("000003"));
    area.closeAllSubWindows();
}

// The grid shows a look-up column by the text the look-up lists for each row's key (a key it does
// not list as it is), a rich text column by its words; exports write the same.
void TestUserFieldWindows::gridShowsListedAndRichTexts()
{
    Company company;
    seed(company);
    define(company, "Vecino", "Texto", "Vecino", "SELECT ID_REMITENTES, Nombre FROM REMITENTES WHERE Ciudad = :Ciudad");
    define(company, "Ficha", "Memo", "Ficha", "qvRTF");
    company.db().execute("UPDATE REMITENTES SET Vecino = '000002', Ficha = ? WHERE ID_REMITENTES = '000001'",
                         {QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Cliente \\b preferente\\b0\\par desde 2019\\par}")});
    company.db().execute("UPDATE REMITENTES SET Vecino = '000001' WHERE ID_REMITENTES = '000003'");
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    const ShownCell neighbour = shownCell(*list, "000001", "Vecino");
    QCOMPARE(neighbour.text, QStringLiteral("Luis"));
    QCOMPARE(neighbour.exported.toString(), QStringLiteral("Luis"));
    // Ana lives in Madrid, Eva's look-up lists Soria only.
    QCOMPARE(shownCell(*list, "000003", "Vecino").text, QStringLiteral("000001"));
    QCOMPARE(shownCell(*list, "000001", "Ficha").text, QStringLiteral("Cliente preferente desde 2019"));
    QCOMPARE(shownCell(*list, "000002", "Ficha").text, QString());
    area.closeAllSubWindows();
}

// A look-up comes from the company's data: what would reach outside it is refused with a word to
// the person, and no choice shows what it read.
void TestUserFieldWindows::hostileLookupIsRefused()
{
    Company company;
    seed(company);
    const bool sqlite = company.db().engine() == parvela::db::Engine::Sqlite;
    define(company, "Vecino", "Texto", "Vecino",
           sqlite ? "SELECT ID_REMITENTES, fts3_tokenizer('simple') FROM REMITENTES"
                  : "SELECT ID_REMITENTES, CONCAT(Nombre, LOAD_FILE('/etc/hostname')) FROM REMITENTES");
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    auto *lookup = list->RecordForm->findChild<QComboBox *>("REMITENTESVecino");
    QVERIFY(lookup);
    int choices = -1;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) { choices = lookup->count(); };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(choices, 1);  // the empty choice only
    QVERIFY(!person.messages.isEmpty());
    QVERIFY2(person.messages.first().startsWith("Por seguridad"), qPrintable(person.messages.first()));
    QVERIFY(person.messages.first().contains(sqlite ? "fts3_tokenizer" : "LOAD_FILE"));
    // The grid shows the stored keys, says nothing while it draws, and says why once it has drawn,
    // naming the column; not again when the list is read anew, though each failure is logged.
    company.db().execute("UPDATE REMITENTES SET Vecino = '000002'");
    const qsizetype messages = person.messages.size();
    for (int refresh = 0; refresh < 2; ++refresh) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("grid column Vecino lists nothing"));
        list->action("ActionRefrescar")->trigger();
        QCOMPARE(shownCell(*list, "000001", "Vecino").text, QStringLiteral("000002"));
        QCOMPARE(person.messages.size(), messages + refresh);
        QCoreApplication::processEvents();
        QCOMPARE(person.messages.size(), messages + 1);
    }
    const QString told = person.messages.last();
    QVERIFY2(told.contains("Vecino") && told.contains(sqlite ? "fts3_tokenizer" : "LOAD_FILE"), qPrintable(told));
    area.closeAllSubWindows();
}

// " AS XML": the choices are the rows of the packet in the first column of the look-up's row, keyed
// and listed by the packet fields its second and third columns name, read again as the row changes;
// a text that is no packet is said and gives no choices.
void TestUserFieldWindows::xmlLookupListsThePacketOfItsRow()
{
    Company company;
    seed(company);
    definePacketLookup(company, "Alfa");
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    auto *lookup = list->RecordForm->findChild<QComboBox *>("REMITENTESPreferido");
    QVERIFY(lookup);
    const auto texts = [lookup] {
        QStringList shown;
        for (int i = 0; i < lookup->count(); ++i)
            shown << lookup->itemText(i);
        return shown;
    };
    QStringList madrid;
    QStringList soria;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        madrid = texts();
        lookup->setCurrentIndex(2);
        emit lookup->activated(2);
        list->editRecord()->setValue("Ciudad", "Soria");
        soria = texts();
        list->editRecord()->setValue("Ciudad", "Madrid");
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(madrid, (QStringList{"", "Alfa", "Beta"}));
    QCOMPARE(soria, QStringList{""});
    QCOMPARE(person.messages.size(), 1);
    QCOMPARE(company.scalar("SELECT Preferido FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), QStringLiteral("B"));
    area.closeAllSubWindows();
}

// An " AS XML" column of the grid shows what the packet of each row's look-up lists (a key it does
// not list, or a look-up giving no packet, as it is), in exports too. The look-up runs once per set
// of parameter values: a change behind the list's back shows after a saved row or a refresh.
void TestUserFieldWindows::gridShowsPacketTextsReadOncePerLoad()
{
    Company company;
    seed(company);
    definePacketLookup(company, "Alfa");
    company.db().execute("UPDATE REMITENTES SET Preferido = 'B' WHERE ID_REMITENTES IN ('000001', '000002')");
    company.db().execute("UPDATE REMITENTES SET Preferido = 'A' WHERE ID_REMITENTES = '000003'");
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    Person person;
    person.attendTo(*list);
    const ShownCell ana = shownCell(*list, "000001", "Preferido");
    QCOMPARE(ana.text, QStringLiteral("Beta"));
    QCOMPARE(ana.exported.toString(), QStringLiteral("Beta"));
    QCOMPARE(shownCell(*list, "000002", "Preferido").text, QStringLiteral("Beta"));
    QCOMPARE(shownCell(*list, "000003", "Preferido").text, QStringLiteral("A"));
    QVERIFY2(person.messages.isEmpty(), qPrintable(person.messages.join('\n')));

    setPacketText(company, "Alfa nueva");
    company.db().execute("UPDATE REMITENTES SET Preferido = 'A' WHERE ID_REMITENTES = '000002'");
    list->action("ActionRefrescar")->trigger();
    QCOMPARE(shownCell(*list, "000002", "Preferido").text, QStringLiteral("Alfa nueva"));
    setPacketText(company, "Alfa");
    QCOMPARE(shownCell(*list, "000002", "Preferido").text, QStringLiteral("Alfa nueva"));
    person.names = {"Ana"};
    person.beforeOk = [&](int) { list->editRecord()->setValue("Preferido", "A"); };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(shownCell(*list, "000001", "Preferido").text, QStringLiteral("Alfa"));
    QCOMPARE(shownCell(*list, "000002", "Preferido").text, QStringLiteral("Alfa"));
    area.closeAllSubWindows();
}

// A memo holding a data packet template is a grid of rows written to the field when the record
// window closes, and read back at its next show; a column the template hides stays hidden.
void TestUserFieldWindows::subGridRowsKeptInTheirField()
{
    Company company;
    QMdiArea area;
    TestList *list = openWithSubGrid(
        company, area,
        "<FIELD attrname=\"Linea\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"Oculta\" fieldtype=\"string\" WIDTH=\"5\"/>",
        "<PARAM Name=\"ostraneOcultaVisible\" Value=\"False\"/><PARAM Name=\"ostraneLineaLabel\" Value=\"Línea\"/>", "");
    auto *grid = subGrid(list);
    QVERIFY(grid);
    QVERIFY(!grid->property("Hint").toString().contains("ostrane"));
    QStringList seen;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana", "Ana"};
    person.beforeOk = [&](int show) {
        QAbstractItemModel *model = grid->model();
        seen << QString::number(model->rowCount()) + (show == 0 ? QString() : model->index(0, 0).data().toString());
        if (show == 0) {
            list->RecordForm->findChild<QToolBar *>()->actions().first()->trigger();
            model->setData(model->index(0, 0), QStringLiteral("primera"));
            seen << model->headerData(0, Qt::Horizontal).toString() + (grid->isColumnHidden(1) ? " hidden" : " shown");
        }
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    const QString stored = company.scalar("SELECT Lineas FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString();
    QVERIFY2(stored.contains("primera"), qPrintable(stored));
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(seen, (QStringList{"0", "Línea hidden", "1primera"}));
    area.closeAllSubWindows();
}

// More user fields than the screen can show, on the real list windows: the record window stays on
// the screen, the window's own fields and buttons stay put, and the user's fields scroll, each at its
// full height; Tab from a memo moves on to the last field and scrolls it into view (its caret line);
// the scrolling area is no Tab stop of its own. The list shows each user column's caption whole.
// Fields are "kind" or "kind|values"; Tab goes from the last but one to the last.
void TestUserFieldWindows::manyFieldsScrollWithinTheScreen_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("listClass");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("kinds");
    const QStringList memos(40, QStringLiteral("Memo"));
    const QStringList mixed = {
        "Texto", "Texto|Uno\nDos", "Texto|SELECT ID_CUENTAS, Descripcion FROM CUENTAS", "Sí/No", "Sí/No", "Sí/No",
        "Fecha", "Fecha", "Fecha", "Número", "Número", "Número", "Enlace", "Enlace|qvMail", "Memo|qvRTF", "Memo",
        "Texto", "Memo", "Imagen"};
    for (const parvela::testing::BackEnd &backEnd : parvela::testing::backEnds()) {
        QTest::newRow(qPrintable(backEnd.name + " third parties, 40 memos"))
            << backEnd.name << "TQvDBFormListTerceros" << "REMITENTES" << memos;
        QTest::newRow(qPrintable(backEnd.name + " journal, 19 fields of every kind"))
            << backEnd.name << "TQvDBFormListDiario" << "DIARIO" << mixed;
    }
}

void TestUserFieldWindows::manyFieldsScrollWithinTheScreen()
{
    QFETCH(QString, listClass);
    QFETCH(QString, table);
    QFETCH(QStringList, kinds);
    Company company;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        userfields::FieldDefinition field;
        field.table = table;
        field.column = QStringLiteral("Campo%1").arg(i + 1);
        field.kind = kinds[i].section(QLatin1Char('|'), 0, 0);
        field.values = kinds[i].section(QLatin1Char('|'), 1);
        field.caption = QStringLiteral("Campo de usuario %1").arg(i + 1);
        userfields::addField(company.db(), field);
    }
    // The new row is not kept when the window closes.
    parvela::system::HookOverride<MessageDlgAnswerer> answers(MessageDlgAnswererHook(),
                                                              [](QMessageBox &) { return int(QMessageBox::No); });
    std::unique_ptr<TQvDBFormList> list(
        qobject_cast<TQvDBFormList *>(CreateListWindow(listClass, company.context(), nullptr)));
    QVERIFY(list);
    list->show();
    // Each user column's header shows its caption whole.
    QHeaderView *header = list->grid()->horizontalHeader();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const int column = list->grid()->columnOf(QStringLiteral("Campo%1").arg(i + 1));
        QVERIFY(column >= 0);
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(QString::number(i + 1)));
    }
    const QString first = table + QStringLiteral("Campo1");
    const QString last = table + QStringLiteral("Campo%1").arg(kinds.size());
    const QString memo = table + QStringLiteral("Campo%1").arg(kinds.size() - 1);
    QString fit;
    bool fullHeight = false;
    bool tabbedToTheLast = false;
    bool lastShown = false;
    QString tabbedIntoTheFields;
    list->RecordFormRunner = [&](TQvDBForm &window) {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return int(QDialog::Rejected);
        const QRect screen = window.screen()->availableGeometry();
        if (!screen.contains(window.frameGeometry()) || window.height() >= screen.height())
            fit = QStringLiteral("%1 on %2").arg(window.height()).arg(screen.height());
        auto *scrolling = window.findChild<QScrollArea *>("ScrollingGroups");
        auto *lastEditor = window.findChild<QWidget *>(last);
        auto *memoEditor = window.findChild<QWidget *>(memo);
        auto *firstEditor = window.findChild<QWidget *>(first);
        if (scrolling && lastEditor && memoEditor && firstEditor && scrolling->isAncestorOf(lastEditor)
            && !scrolling->isAncestorOf(window.findChild<QWidget *>("ButtonAceptar"))) {
            fullHeight = lastEditor->height() >= lastEditor->minimumSizeHint().height();
            scrolling->verticalScrollBar()->setValue(0);
            memoEditor->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(memoEditor, Qt::Key_Tab);
            tabbedToTheLast = lastEditor->hasFocus();
            // Where the person types in it is in view, as Tab shows a field.
            const QRect caret = lastEditor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            lastShown = scrolling->viewport()->rect().contains(
                QRect(lastEditor->mapTo(scrolling->viewport(), caret.topLeft()), caret.size()));
            // Tab goes from the window's field before them straight to the first of them.
            firstEditor->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(firstEditor, Qt::Key_Tab, Qt::ShiftModifier);
            QWidget *before = QApplication::focusWidget();
            if (!before || before == scrolling || scrolling->isAncestorOf(before))
                tabbedIntoTheFields = QStringLiteral("Shift+Tab lands on %1").arg(before ? before->objectName() : QString());
            else
                QTest::keyClick(before, Qt::Key_Tab);
            if (tabbedIntoTheFields.isEmpty() && QApplication::focusWidget() != firstEditor)
                tabbedIntoTheFields = QStringLiteral("Tab lands elsewhere");
        }
        window.reject();
        return window.result();
    };
    list->action("DataSetInsert1")->trigger();
    QVERIFY2(fit.isEmpty(), qPrintable(fit));
    QVERIFY(fullHeight);
    QVERIFY(tabbedToTheLast);
    QVERIFY(lastShown);
    QVERIFY2(tabbedIntoTheFields.isEmpty(), qPrintable(tabbedIntoTheFields));
}

// Each sub-grid column edits with what its "Editor" parameter names (a look-up's cells show the
// listed text of their key, from the SELECT run for the edited row), yes/no columns with a check
// box, date columns with the date field; "Crear" appends after the rows there are.
void TestUserFieldWindows::subGridColumnsTakeTheirEditors()
{
    Company company;
    QMdiArea area;
    TestList *list = openWithSubGrid(
        company, area,
        "<FIELD attrname=\"Linea\" fieldtype=\"string\" WIDTH=\"200\"/><FIELD attrname=\"Hecho\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"Importe\" fieldtype=\"r8\"/><FIELD attrname=\"Quien\" fieldtype=\"string\" WIDTH=\"6\"/>"
        "<FIELD attrname=\"Dia\" fieldtype=\"dateTime\"/><FIELD attrname=\"Fin\" fieldtype=\"dateTime\"/>",
        "<PARAM Name=\"ostraneLineaEditor\" Value=\"qvMemo\"/><PARAM Name=\"ostraneImporteEditor\" Value=\"qvMoney\"/>"
        "<PARAM Name=\"ostraneQuienEditor\" Value=\"LookupComboBox\"/>"
        "<PARAM Name=\"ostraneQuienEditorValues\" Value=\"SELECT ID_REMITENTES, Nombre FROM REMITENTES WHERE Ciudad = :Ciudad\"/>"
        "<PARAM Name=\"ostraneDiaEditor\" Value=\"qvDate\"/>",
        "<ROW Linea=\"primera\" Hecho=\"TRUE\" Importe=\"1234.5\" Quien=\"000002\"/>");
    auto *grid = subGrid(list);
    QVERIFY(grid);
    QStringList editors;
    QStringList shown;
    QStringList rows;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        QAbstractItemModel *model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(0, column);
            QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(cell);
            std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
            editors << QString::fromLatin1(editor->metaObject()->className());
            shown << static_cast<QStyledItemDelegate *>(delegate)->displayText(cell.data(Qt::EditRole), QLocale());
            if (auto *combo = qobject_cast<QComboBox *>(editor.get()); combo && column == 3)
                shown << QString::number(combo->count());
        }
        list->RecordForm->findChild<QToolBar *>()->actions().first()->trigger();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(editors, (QStringList{"parvela::ui::PopupTextEditor", "QCheckBox", "QLineEdit", "QComboBox", "parvela::ui::DateField",
                                   "parvela::ui::DateField"}));
    QCOMPARE(shown, (QStringList{"primera", "", "1.234,50 €", "Luis", "3", "", ""}));
    QCOMPARE(rows, (QStringList{"primera", ""}));
    area.closeAllSubWindows();
}

// A date cell's text that is no date is refused, naming the column, whichever way the person
// tries to leave the cell; it stays as typed until Esc gives back the cell's date. A day typed is
// kept in the field at the time of day the cell held.
void TestUserFieldWindows::subGridDateCellKeepsARefusedText()
{
    Company company;
    QMdiArea area;
    TestList *list = openWithSubGrid(
        company, area, "<FIELD attrname=\"Linea\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"Dia\" fieldtype=\"dateTime\"/>",
        "<PARAM Name=\"ostraneDiaEditor\" Value=\"qvDate\"/><PARAM Name=\"ostraneDiaLabel\" Value=\"Día\"/>",
        "<ROW Linea=\"primera\" Dia=\"20261212T10:30:00000\"/><ROW Linea=\"segunda\"/>");
    auto *grid = subGrid(list);
    QVERIFY(grid);
    QStringList kept;      // the cell's text after each way out
    QString afterEsc;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        QVERIFY(QTest::qWaitForWindowActive(list->RecordForm));
        const QModelIndex cell = grid->model()->index(0, 1);
        const auto openEditor = [&] {
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            return qobject_cast<parvela::ui::DateField *>(grid->indexWidget(cell));
        };
        QPointer<parvela::ui::DateField> editor = openEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral("1/3/202"));
        const QPoint otherCell = grid->visualRect(grid->model()->index(0, 0)).center();
        for (const auto &leave : QList<std::function<void()>>{
                 [&] { QTest::keyClick(editor, Qt::Key_Tab); }, [&] { QTest::keyClick(editor, Qt::Key_Return); },
                 [&] { QTest::keyClick(editor, Qt::Key_Down); },
                 [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, otherCell); }}) {
            leave();
            QTRY_VERIFY(!editor || grid->indexWidget(cell) != editor || editor->hasFocus());
            if (!editor || grid->indexWidget(cell) != editor)
                return;
            kept << editor->text();
        }
        QTest::keyClick(editor, Qt::Key_Escape);
        afterEsc = grid->indexWidget(cell) ? QStringLiteral("open") : cell.data().toDateTime().toString(Qt::ISODate);

        editor = openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("4/3/26"));
        QTest::keyClick(editor, Qt::Key_Tab);
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(kept, QStringList(4, QStringLiteral("1/3/202")));
    QCOMPARE(person.messages.size(), 4);
    for (const QString &message : std::as_const(person.messages))
        QVERIFY2(message.startsWith(QStringLiteral("«1/3/202» no es una fecha válida para «Día».")), qPrintable(message));
    QCOMPARE(afterEsc, QStringLiteral("2026-12-12T10:30:00"));
    const QString stored = company.scalar("SELECT Lineas FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString();
    QVERIFY2(stored.contains("Dia=\"20260304T10:30:00"), qPrintable(stored));
    area.closeAllSubWindows();
}

// An "Imagen" field shows in the browser below it what its text names, a file or a web address, as
// the text changes; the browser is blank once the window closes. Its caption stands beside the name.
void TestUserFieldWindows::pictureShownAndBlankedOnClose()
{
    Company company;
    seed(company);
    define(company, "Foto", "Imagen", "Foto");
    const QString file = company.folder.filePath("foto.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(file));
    company.db().execute(QStringLiteral("UPDATE REMITENTES SET Foto = ? WHERE ID_REMITENTES = '000001'"), {file});
    QMdiArea area;
    area.show();
    TestList *list = openList(company, area);
    QWidget *browser = list->RecordForm->findChild<QWidget *>("REMITENTESFotoWB");
    QVERIFY(browser);
    const QString web = QStringLiteral("https://example.org/foto.png");
    QList<QUrl> shown;
    bool captionBesideName = false;
    Person person;
    person.attendTo(*list);
    person.names = {"Ana"};
    person.beforeOk = [&](int) {
        shown << browser->property("url").toUrl();
        auto *name = list->RecordForm->findChild<QLineEdit *>("REMITENTESFoto");
        // The caption names the name's box, level with it, not the tall preview under it.
        auto *caption = list->RecordForm->findChild<QLabel *>("LayoutREMITENTESFotoCaption");
        if (caption && name) {
            const int middle = caption->mapTo(list->RecordForm, caption->rect().center()).y();
            const int top = name->mapTo(list->RecordForm, QPoint()).y();
            captionBesideName = middle > top && middle < top + name->height();
        }
        name->selectAll();
        QTest::keyClicks(name, web);
        shown << browser->property("url").toUrl();
    };
    list->grid()->focusFirstRow();
    list->action("DataSetEdit1")->trigger();
    QCOMPARE(shown, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl(web)}));
    QVERIFY(captionBesideName);
    QCOMPARE(browser->property("url").toUrl(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(company.scalar("SELECT Foto FROM REMITENTES WHERE ID_REMITENTES = '000001'").toString(), web);
    area.closeAllSubWindows();
}

void TestUserFieldWindows::lookupSqlIsOneSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("select with parameters") << "select a from t where c = :C and d = :Dia;" << true << QStringList{"C", "Dia"};
    QTest::newRow("quoted colon and semicolon") << "SELECT a FROM t WHERE b = ':x;'" << true << QStringList{};
    QTest::newRow("delete") << "DELETE FROM t" << false << QStringList{};
    QTest::newRow("two statements") << "SELECT 1 FROM t; DELETE FROM t" << false << QStringList{};
}

void TestUserFieldWindows::lookupSqlIsOneSelect()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    QFETCH(QStringList, parameters);
    QStringList names;
    QCOMPARE(!ReadOnlyLookupSql(sql, &names).isEmpty(), accepted);
    QCOMPARE(names, parameters);
}

QTEST_MAIN(TestUserFieldWindows)
#include "tst_userfieldwindows.moc"
