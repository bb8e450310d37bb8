// Translation from the language database, the language switch with the dialog texts and Qt's own
// texts, and the walk that translates and dresses a window.
#include "core/DataModuleMain.h"
#include "core/EditorRepository.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "platform/text/MoneyFormat.h"
#include "core/SettingsAccess.h"
#include "platform/db/Database.h"
#include "platform/script/DelphiFormat.h"
#include "platform/script/ScriptDates.h"
#include "platform/text/NamesLocale.h"
#include "platform/text/ShortDate.h"
#include "platform/ui/FocusedRowDelegate.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using parvela::db::ConnectionSpec;
using parvela::db::Database;

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void localizeText_data();
    void localizeText();
    void chineseByItsOwnName();
    void unknownLanguageKeepsCodeAndQtTexts();
    void messageDialogInTheChosenLanguage();
    void qtOwnTextsFollowTheLanguage();
    void monthAndDayNamesFollowTheLanguageFormatsStay();
    void walkTranslatesWhatTheRulesSay();
    void mainWindowTakesMoneyDecimalsAndBackground();
    void focusedRowDrawingWithoutFocus();
    void editorInAGridCellCountsAsGrid();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDataModuleMain> m_module;
};

// Fixes a Spanish default locale, builds a SQLite language database whose Idioma table has a
// Native column plus one column per language, and opens it. It then installs the data module
// through the global DataModuleMain, which the window walk and the dialog helpers reach.
void TestLocalization::initTestCase()
{
    // Amounts are written with the separators of the user's locale; the test fixes a Spanish one.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // The file keeps an .mdb name but is opened as a SQLite file through
    // ConnectionSpec::sqliteFile.
    const QString path = m_dir.filePath(QStringLiteral("idioma.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    {
        // The inner scope ends this connection before LanguageDatabase opens the same file.
        auto db = Database::open(ConnectionSpec::sqliteFile(path));
        // "Español" is quoted because of its non-ASCII letter. The tests pick columns by these
        // names: English, Deutsch, Chinese.
        db->execute(QStringLiteral("CREATE TABLE Idioma (Native TEXT, \"Español\" TEXT, English TEXT, Deutsch TEXT, Chinese TEXT)"));
        // Native is the text looked up. "Vacío" has empty translations and "Nulo" a missing
        // English one. "Fecha" appears twice so the first-row rule can be checked.
        const QList<QStringList> rows = {
            {"Aceptar", "Aceptar", "OK", "OK", "确定"},
            {"Confirmar", "Confirmar", "Confirm", "Bestätigen", "确认"},
            {"Sí", "Sí", "Yes", "Ja", "是"},
            {"No", "No", "No", "Nein", "否"},
            {"Cancelar", "Cancelar", "Cancel", "Abbrechen", "取消"},
            {"Vacío", "Vacío", "", "", ""},
            {"Nulo", "Nulo", QString(), "Null", "空"},
            {"Fecha", "Fecha", "Date", "Datum", "日期"},
            {"Fecha", "Fecha", "Second row", "Zweite", "第二"},
            {"Guardar", "Guardar", "Save", "Speichern", "保存"},
            {"Importe", "Importe", "Amount", "Betrag", "金额"},
            {"Ventana", "Ventana", "Window", "Fenster", "窗口"},
            {"Activo", "Activo", "Active", "Aktiv", "活动"},
        };
        // An empty English cell ("") is stored as text, while the null QString of "Nulo" becomes a
        // null QVariant, so the table holds both an empty and a NULL translation.
        for (const QStringList &row : rows)
            db->execute(QStringLiteral("INSERT INTO Idioma VALUES (?, ?, ?, ?, ?)"),
                        {row[0], row[1], row[2].isNull() ? QVariant() : QVariant(row[2]), row[3], row[4]});
    }
    LanguageDatabase::instance().open(path);
    m_module = std::make_unique<TDataModuleMain>();
    DataModuleMain = m_module.get();
}

// language empty means no SetLanguage call, so the Español column set in localizeText stays in
// force.
void TestLocalization::localizeText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before any language: Español") << "" << "Aceptar" << "Aceptar";
    QTest::newRow("row") << "English" << "Guardar" << "Save";
    // An empty translation yields "", not the original text, unlike a text that has no row.
    QTest::newRow("empty translation stays empty") << "English" << "Vacío" << "";
    // A NULL cell reads back as "", the same as an empty one.
    QTest::newRow("null translation is empty") << "English" << "Nulo" << "";
    // Only the whole text, compared with case, finds a row; anything else comes back unchanged.
    QTest::newRow("no row: unchanged") << "English" << "Sin fila" << "Sin fila";
    QTest::newRow("case counts") << "English" << "guardar" << "guardar";
    QTest::newRow("no partial match") << "English" << "Guardar cambios" << "Guardar cambios";
    // Both "Fecha" rows match. Deutsch gives "Datum" from the first row rather than "Zweite" from
    // the second.
    QTest::newRow("first row wins") << "Deutsch" << "Fecha" << "Datum";
}

void TestLocalization::localizeText()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Reset on every row so that a language chosen by an earlier row does not leak into the
    // "before any language" case.
    LanguageDatabase::instance().setLanguageColumn(QStringLiteral("Español"));
    if (!language.isEmpty())
        SetLanguage(language);
    QCOMPARE(LocalizeText(text), expected);
}

// SetLanguage also accepts a language's own name. "中文" selects the entry named Chinese with code
// CN, whose column gives "保存". The report designer file is the folder, a slash, the name and
// ".xml".
void TestLocalization::chineseByItsOwnName()
{
    SetLanguage(QStringLiteral("中文"));
    QCOMPARE(CurrentLanguageName(), QStringLiteral("Chinese"));
    QCOMPARE(CurrentLanguageCode(), QStringLiteral("CN"));
    QCOMPARE(LocalizeText(QStringLiteral("Guardar")), QStringLiteral("保存"));
    QCOMPARE(ReportDesignerLanguageFile(QStringLiteral("/datos")), QStringLiteral("/datos/Chinese.xml"));
    // FindLanguage also finds an entry by its own name; the test expects localeId 1041 for this
    // one.
    QCOMPARE(FindLanguage(QStringLiteral("日本語"))->localeId, 1041);
}

// An unknown name is taken as the current name, but the code and Qt's texts stay those of the
// language before it (DE, German).
void TestLocalization::unknownLanguageKeepsCodeAndQtTexts()
{
    SetLanguage(QStringLiteral("Deutsch"));
    SetLanguage(QStringLiteral("Klingon"));
    QCOMPARE(CurrentLanguageName(), QStringLiteral("Klingon"));
    QCOMPARE(CurrentLanguageCode(), QStringLiteral("DE"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The column does not exist: texts come back as they are, nothing raises.
    QCOMPARE(LocalizeText(QStringLiteral("Guardar")), QStringLiteral("Guardar"));
}

// The answerer hook receives each dialog before it is shown. It records the caption and button
// texts, and its return value becomes ShowMessageDlg's result.
void TestLocalization::messageDialogInTheChosenLanguage()
{
    SetLanguage(QStringLiteral("English"));
    QString caption;
    QStringList buttons;
    // The override is held in answers for the rest of the test.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        caption = dialog.windowTitle();
        // Cleared on each call, so after the second dialog only its own buttons remain.
        buttons.clear();
        for (QAbstractButton *button : dialog.buttons())
            buttons << button->text();
        return int(QMessageBox::No);
    });
    const int answer = ShowMessageDlg(QStringLiteral("¿Seguro?"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(answer, int(QMessageBox::No));
    // The caption is the English entry of the "Confirmar" row; the German run expects that row's
    // German entry.
    QCOMPARE(caption, QStringLiteral("Confirm"));
    // Sorted so the check does not depend on the order the dialog lays its buttons out in.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));

    SetLanguage(QStringLiteral("Deutsch"));
    // The Yes and Cancel buttons become "Ja" and "Abbrechen". The answer is not needed here; only
    // the captured texts are checked.
    ShowMessageDlg(QStringLiteral("¿Seguro?"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::Cancel);
    QCOMPARE(caption, QStringLiteral("Bestätigen"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja")}));
}

// Switching the language also switches the texts Qt itself translates. English gives back the
// untranslated source text.
void TestLocalization::qtOwnTextsFollowTheLanguage()
{
    SetLanguage(QStringLiteral("Deutsch"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    SetLanguage(QStringLiteral("English"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// A C system locale starts with Spanish formats; a German UI names months and days in German
// (calendars, date pop-ups, FormatDateTime in reports and scripts) and keeps the formats.
void TestLocalization::monthAndDayNamesFollowTheLanguageFormatsStay()
{
    // A default-constructed QLocale copies the current default, which is restored at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    SetLanguage(QStringLiteral("Deutsch"));
    const double day = parvela::script::dateToDays(QDate(2026, 12, 2));
    // Names are German while d stays unpadded: 2 December 2026 gives "Mittwoch 2 Dezember 2026".
    QCOMPARE(parvela::script::formatDateTime(QStringLiteral("dddd d mmmm yyyy"), day), QStringLiteral("Mittwoch 2 Dezember 2026"));
    QCOMPARE(parvela::text::namesLocale().language(), QLocale::German);
    // Short dates still follow the Spanish default locale, day first: "02/12/2026".
    QCOMPARE(parvela::text::shortDateText(QDate(2026, 12, 2), QLocale()), QStringLiteral("02/12/2026"));
    SetLanguage(QStringLiteral("Español"));
    // Back in Spanish, the month name comes out in lower case.
    QCOMPARE(parvela::script::formatDateTime(QStringLiteral("mmmm"), day), QStringLiteral("diciembre"));
    QLocale::setDefault(previous);
}

// One widget of each kind the walk handles. Each starts with a Native text, so the English result
// shows which texts the walk translated and which it left alone.
void TestLocalization::walkTranslatesWhatTheRulesSay()
{
    SetLanguage(QStringLiteral("English"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ventana"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Fecha"), &window);
    auto *dataLabel = new QLabel(QStringLiteral("Fecha"), &window);
    // A label marked "untranslated" keeps its text; the check after the walk expects "Fecha"
    // still.
    dataLabel->setProperty("untranslated", true);
    auto *edit = new QLineEdit(QStringLiteral("Fecha"), &window);
    auto *check = new QCheckBox(QStringLiteral("Activo"), &window);
    auto *ok = new QPushButton(QStringLiteral("Aceptar"), &window);
    // Tag 0 makes the walk give the button an icon, while Tag -1 leaves it without one, as the
    // icon checks after the walk expect.
    ok->setProperty("Tag", 0);
    auto *own = new QPushButton(QStringLiteral("Cancelar"), &window);
    own->setProperty("Tag", -1);
    auto *action = new QAction(QStringLiteral("Guardar"), &window);
    auto *tool = new QToolButton(&window);
    // The tool button shows its default action's text, so translating the action also changes the
    // button.
    tool->setDefaultAction(action);
    auto *model = new QStandardItemModel(1, 1, &window);
    model->setHorizontalHeaderLabels({QStringLiteral("Importe")});
    auto *grid = new QTableView(&window);
    grid->setModel(model);
    for (QWidget *w : std::initializer_list<QWidget *>{label, dataLabel, edit, check, ok, own, tool, grid})
        layout->addWidget(w);

    // The walk translates the title, label, check box, button, action and header, leaves the line
    // edit's content, and gives the grid a FocusedRowDelegate.
    LocalizeForm(&window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Window"));
    QCOMPARE(label->text(), QStringLiteral("Date"));
    QCOMPARE(dataLabel->text(), QStringLiteral("Fecha"));
    QCOMPARE(edit->text(), QStringLiteral("Fecha"));
    QCOMPARE(check->text(), QStringLiteral("Active"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(!ok->icon().isNull());
    QVERIFY(own->icon().isNull());
    QCOMPARE(action->text(), QStringLiteral("Save"));
    QCOMPARE(tool->text(), QStringLiteral("Save"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Amount"));
    QVERIFY(qobject_cast<parvela::ui::FocusedRowDelegate *>(grid->itemDelegate()));

    // A second walk in another language leaves what is no longer Spanish as it is.
    SetLanguage(QStringLiteral("Deutsch"));
    // "Date" is not a Native key, so the German walk leaves it, and the grid keeps a
    // FocusedRowDelegate.
    LocalizeForm(&window);
    QCOMPARE(label->text(), QStringLiteral("Date"));
    QVERIFY(qobject_cast<parvela::ui::FocusedRowDelegate *>(grid->itemDelegate()));
}

// Settings reach LocalizeForm through SettingsSourceHook. A key that is absent from the hash gives
// an invalid QVariant.
void TestLocalization::mainWindowTakesMoneyDecimalsAndBackground()
{
    // A 4×4 red picture is encoded as PNG bytes, the form in which ImagenFondo is stored.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QHash<QString, QVariant> settings{{QStringLiteral("DecimalesMoneda"), QStringLiteral("3")},
                                      {QStringLiteral("DecimalesTotalMoneda"), QStringLiteral("0")},
                                      {QStringLiteral("ImagenFondo"), png}};
    const auto settingsSource = SettingsSourceHook().replaceFor([&](const QString &column) { return settings.value(column); });
    QWidget mainWindow;
    // The MDI area is a child of the main window; the walk puts the stored picture on its
    // background.
    auto *area = new QMdiArea(&mainWindow);
    // The second argument true asks for the main-window work: money decimals for the qvMoney and
    // qvMoneyTotal repository items, and the background.
    LocalizeForm(&mainWindow, true);
    QCOMPARE(CurrencyDecimals(), 0);
    QCOMPARE(DataModuleMain->cxEditRepository1->item(QStringLiteral("qvMoney"))->decimals, 3);
    // Three decimals with Spanish separators: -1234.5 becomes "-1.234,500 €".
    QCOMPARE(DataModuleMain->cxEditRepository1->item(QStringLiteral("qvMoney"))->displayText(-1234.5),
             QStringLiteral("-1.234,500 €"));
    // Zero decimals round 1234.5 up to "1.235 €".
    QCOMPARE(DataModuleMain->cxEditRepository1->item(QStringLiteral("qvMoneyTotal"))->displayText(1234.5),
             QStringLiteral("1.235 €"));
    QCOMPARE(area->background().textureImage().pixelColor(0, 0), QColor(Qt::red));

    // A picture that cannot be read does not stop the window, and keeps what it shows.
    settings[QStringLiteral("ImagenFondo")] = QByteArray("\x89PNG garbage");
    // An empty decimals value keeps the 3 set by the earlier walk.
    settings[QStringLiteral("DecimalesMoneda")] = QString();
    LocalizeForm(&mainWindow, true);
    QCOMPARE(area->background().textureImage().pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(DataModuleMain->cxEditRepository1->item(QStringLiteral("qvMoney"))->decimals, 3);
}

// Paints single cells through the grid's delegate onto a magenta canvas and samples pixels. The
// centre (20,10) shows the fill and the left edge (0,10) shows the frame.
void TestLocalization::focusedRowDrawingWithoutFocus()
{
    QStandardItemModel model(2, 3);
    QTableView view;
    view.setModel(&model);
    view.resize(320, 120);
    // Replaces the view's delegate; paintCell reads it back through itemDelegate().
    parvela::ui::FocusedRowDelegate::install(&view);
    // Row 1 becomes the focused row and cell (1,1) the focused cell.
    view.setCurrentIndex(model.index(1, 1));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 20);
    option.palette = view.palette();
    QImage canvas(40, 20, QImage::Format_RGB32);
    const auto paintCell = [&](int row, int column) {
        canvas.fill(Qt::magenta);
        QPainter painter(&canvas);
        view.itemDelegate()->paint(&painter, option, model.index(row, column));
    };
    // While the grid lacks focus, the focused row's other cells take the Button colour.
    paintCell(1, 0); // focused row, other cell, grid without focus
    QCOMPARE(canvas.pixelColor(20, 10), view.palette().color(QPalette::Button));
    paintCell(1, 1); // the focused cell: button face with the light-blue frame
    QCOMPARE(canvas.pixelColor(20, 10), view.palette().color(QPalette::Button));
    // The light-blue frame of the focused cell reaches the rect's left edge.
    QCOMPARE(canvas.pixelColor(0, 10), parvela::ui::FocusedRowDelegate::FocusedCellColor);
    paintCell(0, 0); // another row: the default drawing
    QCOMPARE(canvas.pixelColor(20, 10) == parvela::ui::FocusedRowDelegate::FocusedCellColor, false);

    // With the focus: the focused cell in light blue, the rest of the row highlighted.
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    paintCell(1, 1);
    // With focus, the focused cell is filled light blue and the other cells of its row take the
    // Highlight colour.
    QCOMPARE(canvas.pixelColor(20, 10), parvela::ui::FocusedRowDelegate::FocusedCellColor);
    paintCell(1, 2);
    QCOMPARE(canvas.pixelColor(20, 10), view.palette().color(QPalette::Highlight));
}

// ActiveControlInGrid is false for a focused line edit, true for the focused grid, and still true
// when focus is in an editor inside the grid's viewport.
void TestLocalization::editorInAGridCellCountsAsGrid()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(&window);
    QStandardItemModel model(2, 2);
    auto *grid = new QTableView(&window);
    grid->setModel(&model);
    layout->addWidget(line);
    layout->addWidget(grid);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    line->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), line);
    QVERIFY(!ActiveControlInGrid());
    grid->setFocus();
    QTRY_VERIFY(ActiveControlInGrid());
    // Parented to the viewport, where cell editors live.
    auto *dateEdit = new QDateEdit(grid->viewport());
    dateEdit->show();
    dateEdit->setFocus();
    // Wait until focus has really left the grid, so the next check sees the editor and not the
    // grid.
    QTRY_VERIFY(QApplication::focusWidget() != grid);
    QVERIFY(ActiveControlInGrid());
}

QTEST_MAIN(TestLocalization)
#include "tst_localization.moc"
