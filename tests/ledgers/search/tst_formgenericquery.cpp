// The search dialog over a real table: which fields it offers, what a search opens, the message
// when nothing can be searched, the modes, and how it closes.
#include "core/MessageDialogs.h"
#include "ledgers/search/FormGenericQuery.h"
#include "ledgers/search/SearchDataSet.h"
#include "support/BackEnds.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace parvela;

namespace {

// The rows of a query on a real database, as the search sees a browse set.
class QueryDataSet : public SearchDataSet {
public:
    // Keeps a reference to the database, so the database must outlive the set; cleanup() resets
    // them in that order.
    explicit QueryDataSet(db::Database &db) : m_db(db) {}

    QList<SearchField> fields;
    // The text last opened, cleared by close(); the tests read it to see which query the dialog
    // built.
    QString sql;
    int rows = 0;
    bool isOpen = false;

    QList<SearchField> searchFields() const override { return fields; }
    QString databaseType() const override { return m_db.databaseType(); }
    db::Dialect dialect() const override { return m_db.dialect(); }
    // Runs the query with its bound values and counts the rows by stepping through them, so
    // atEnd() is true exactly when the search matched nothing.
    void open(const QString &text, const QVariantList &values) override
    {
        QSqlQuery query = m_db.run(text, values);
        sql = text;
        rows = 0;
        while (query.next())
            ++rows;
        isOpen = true;
    }
    void close() override
    {
        sql.clear();
        rows = 0;
        isOpen = false;
    }
    bool atEnd() const override { return rows == 0; }
    // The query already ran synchronously in open(), so the callback is made at once.
    void whenSettled(QObject *, const std::function<void()> &settled) override { settled(); }

private:
    db::Database &m_db;
};

// The label is left empty unless one is given, and the offered list shows the label when it is set
// ("Nombre completo") and the name otherwise ("Alta").
SearchField field(const QString &name, SearchFieldClass fieldClass, bool visible = true, const QString &label = {})
{
    SearchField f;
    f.name = name;
    f.label = label;
    f.fieldClass = fieldClass;
    f.visible = visible;
    return f;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestFormGenericQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offersVisibleSearchableFields();
    void fieldListTakesNamesEndedByLineBreaks();
    void searchOpensMatchingRowsAndCloses();
    void searchWithoutRowsStaysOpen();
    void nothingSearchableIsToldAndCloses();
    void textThatIsNoDateIsRefusedByTheDateField();
    void originsNameTheColumns();
    void advancedModeShowsTheFieldList();
    void escapeCancels();

private:
    std::unique_ptr<testing::ScratchDatabase> m_scratch;
    std::unique_ptr<QueryDataSet> m_set;
};

void TestFormGenericQuery::init()
{
    // Only the first back end is used. Row 1 holds an apostrophe in 'O''Neil' and a date, and row
    // 2 has no date.
    m_scratch = std::make_unique<testing::ScratchDatabase>(testing::backEnds().first(), QStringLiteral("dialog"));
    db::Database &db = m_scratch->database();
    db.execute(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY, Nombre VARCHAR(50), Alta DATETIME, Foto BLOB)"));
    db.execute(QStringLiteral("INSERT INTO R VALUES (1, 'O''Neil', '2015-12-31 00:00:00', NULL), (2, 'Pan', NULL, NULL)"));
    m_set = std::make_unique<QueryDataSet>(db);
    // ID is hidden and Foto is of class Other.
    m_set->fields = {field("ID", SearchFieldClass::Integer, false), field("Nombre", SearchFieldClass::WideString, true, "Nombre completo"),
                     field("Alta", SearchFieldClass::DateTime), field("Foto", SearchFieldClass::Other)};
}

void TestFormGenericQuery::cleanup()
{
    // The set holds a reference into the scratch database, so it is reset first.
    m_set.reset();
    m_scratch.reset();
}

void TestFormGenericQuery::offersVisibleSearchableFields()
{
    TFormGenericQuery dialog;
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R"), {}, {}, {});
    // Hidden ID and Foto, which is of class Other, are not offered; both offered fields start
    // selected.
    QCOMPARE(itemTexts(dialog.ListBoxFields()), QStringList({"Nombre completo", "Alta"}));
    QCOMPARE(dialog.ListBoxFields()->selectedItems().size(), 2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Buscar..."));
}

void TestFormGenericQuery::fieldListTakesNamesEndedByLineBreaks()
{
    TFormGenericQuery dialog;
    // Each name must end with a line break, either \r\n or \n. Here ID and Foto are offered even
    // though they are hidden or Other, NoSuchField is dropped, and Nombre, which has no break
    // after it, is not taken.
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R"), {},
                      QStringLiteral("ID\r\nNoSuchField\nFoto\nNombre"), {});
    QCOMPARE(itemTexts(dialog.ListBoxFields()), QStringList({"ID", "Foto"}));
}

void TestFormGenericQuery::searchOpensMatchingRowsAndCloses()
{
    TFormGenericQuery dialog;
    // The ORDER BY is on its own line, and the opened text must no longer contain it.
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R\nORDER BY ID DESC"), {}, {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.EditFields());
    // Lower-case text with an apostrophe matches O'Neil, giving one row; Return runs the search
    // and accepts the dialog.
    QTest::keyClicks(dialog.EditFields(), QStringLiteral("o'neil"));
    QTest::keyClick(dialog.EditFields(), Qt::Key_Return);
    QCOMPARE(m_set->rows, 1);
    QVERIFY(!m_set->sql.contains(QLatin1String("ORDER BY")));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFormGenericQuery::searchWithoutRowsStaysOpen()
{
    TFormGenericQuery dialog;
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R"), {}, {}, {});
    dialog.show();
    dialog.EditFields()->setText(QStringLiteral("zzz"));
    dialog.findChild<QPushButton *>(QStringLiteral("ButtonBuscar"))->click();
    QVERIFY(m_set->isOpen);
    QCOMPARE(m_set->rows, 0);
    QVERIFY(dialog.isVisible());
}

void TestFormGenericQuery::nothingSearchableIsToldAndCloses()
{
    TFormGenericQuery dialog;
    // The set is opened beforehand and no field is left selected, so the search has nothing to
    // search in.
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R WHERE ID = 1"), {}, {}, {});
    m_set->open(QStringLiteral("SELECT * FROM R"), {});
    dialog.ListBoxFields()->clearSelection();
    dialog.EditFields()->setText(QStringLiteral("pan"));
    QString shown;
    // The timer fires inside the message box's own event loop, reads the text and accepts the box,
    // so RunSearch() can return.
    QTimer::singleShot(0, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    dialog.RunSearch();
    QCOMPARE(shown, QStringLiteral("Ha introducido valores incorrectos.\nPruebe con otros valores."));
    // The search also closed the set that was opened beforehand.
    QVERIFY(!m_set->isOpen);
    QVERIFY(m_set->sql.isEmpty());
}

// The person's text for a date that is none is refused naming the field and stays to be mended;
// the list is left as it was.
void TestFormGenericQuery::textThatIsNoDateIsRefusedByTheDateField()
{
    // The Spanish locale makes dates read as day/month/year; it is put back to the system locale
    // at the end.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QStringList told;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        told << box.text();
        return int(QMessageBox::Ok);
    });
    TFormGenericQuery dialog;
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R"), {}, {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The three-digit year is refused for the date field Alta; the dialog stays open with the text
    // kept and the focus on it.
    QTest::keyClicks(dialog.EditFields(), QStringLiteral("31/12/015"));
    QTest::keyClick(dialog.EditFields(), Qt::Key_Return);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("«31/12/015» no es una fecha válida para «Alta».")), qPrintable(told.first()));
    QVERIFY(!m_set->isOpen);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.EditFields()->text(), QStringLiteral("31/12/015"));
    QCOMPARE(QApplication::focusWidget(), dialog.EditFields());

    // The three backspaces remove "015" and "15" is typed, giving 31/12/15, which is accepted
    // without a further message, matches one row and closes the dialog.
    QTest::keyClick(dialog.EditFields(), Qt::Key_Backspace);
    QTest::keyClick(dialog.EditFields(), Qt::Key_Backspace);
    QTest::keyClick(dialog.EditFields(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.EditFields(), QStringLiteral("15"));
    QTest::keyClick(dialog.EditFields(), Qt::Key_Return);
    QCOMPARE(told.size(), 1);
    QCOMPARE(m_set->rows, 1);
    QVERIFY(!dialog.isVisible());
    QLocale::setDefault(QLocale::system());
}

void TestFormGenericQuery::originsNameTheColumns()
{
    // The browse field "Nombre" stands for column R.Nombre of the query.
    m_set->fields[1].name = QStringLiteral("Titular");
    TFormGenericQuery dialog;
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT ID, Nombre AS Titular FROM R"),
                      {QString(), QStringLiteral("R.Nombre")}, QStringLiteral("Titular\n"), {});
    dialog.EditFields()->setText(QStringLiteral("pan"));
    dialog.RunSearch();
    QCOMPARE(m_set->rows, 1);
    QVERIFY(m_set->sql.contains(QLatin1String("\"R\".\"Nombre\" LIKE ?")));
}

void TestFormGenericQuery::advancedModeShowsTheFieldList()
{
    TFormGenericQuery dialog;
    dialog.show();
    // The height is taken after show(); QTRY waits because the resize after each toggle may be
    // applied later.
    const int normalHeight = dialog.height();
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("LabelBusqueda"));
    QVERIFY(!dialog.ListBoxFields()->isVisible());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(dialog.isAdvancedMode());
    QCOMPARE(label->text(), QStringLiteral(">> Búsqueda normal"));
    QVERIFY(dialog.ListBoxFields()->isVisible());
    QTRY_VERIFY(dialog.height() > normalHeight);
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!dialog.isAdvancedMode());
    QCOMPARE(label->text(), QStringLiteral(">> Búsqueda avanzada"));
    QTRY_COMPARE(dialog.height(), normalHeight);
}

void TestFormGenericQuery::escapeCancels()
{
    TFormGenericQuery dialog;
    dialog.InitSearch(m_set.get(), QStringLiteral("SELECT * FROM R"), {}, {}, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape rejects the dialog without opening the set.
    QTest::keyClick(dialog.EditFields(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!m_set->isOpen);
}

QTEST_MAIN(TestFormGenericQuery)
#include "tst_formgenericquery.moc"
