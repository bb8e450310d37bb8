// The settings dialog on the settings row that its caller holds in edit state: the password rules,
// the values it writes, the skin shown at once, the pictures stored whole.
#include "core/FormMainHelpers.h"
#include "core/MessageDialogs.h"
#include "core/QvDBForm.h"
#include "core/SettingsRow.h"
#include "ledgers/settings/FieldDefinitionsPage.h"
#include "ledgers/settings/FormConfiguracion.h"
#include "platform/ui/PopupTextEditor.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/TestMainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::testing::ScratchDatabase;

namespace {

// The company database with its settings row open and put in edit state, as the settings action does.
struct Fixture {
    // Each test builds its own Fixture, so each gets its own scratch database on the SQLite back
    // end, with the company schema loaded by the constructor.
    ScratchDatabase scratch{testing::BackEnd{QStringLiteral("sqlite"), db::Engine::Sqlite}, "settingsdialog"};
    // The settings row the dialog writes into; the dialog never posts it, so each test posts or
    // cancels it as the settings action would.
    SettingsRow row;
    // Texts of every message box answered through the hook, in the order they appeared; tests
    // compare it with the single message they expect, or with an empty list.
    QStringList shown;

    // The order matters: the password is written before the row is opened, so the row reads it,
    // and the row is put in edit state before any dialog writes to it.
    explicit Fixture(const QString &password = {})
    {
        testing::loadCompanySchema(scratch.database());
        // A null password, the default, leaves Clave as the schema loads it; any non-null one,
        // even an empty string, is written first.
        if (!password.isNull())
            scratch.database().execute(QStringLiteral("UPDATE configuracion SET Clave = ?"), {password});
        row.open(scratch.database());
        row.edit();
        // From here on every message box records its text and is answered Ok; tests that need
        // another answer install their own override for a scope.
        answers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &box) {
            shown << box.text();
            return int(QMessageBox::Ok);
        });
    }
    // Held for the whole life of the fixture, so the Ok answerer stays in place until the fixture
    // goes away.
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> answers;
    // Reads the column straight from the table, so it shows only what was posted: with the row
    // edited to 4 but not posted, DecimalesMoneda still reads "2".
    QString stored(const QString &column)
    {
        return scratch.database().scalar(QStringLiteral("SELECT %1 FROM configuracion").arg(column)).toString();
    }
};

} // namespace

class TestFormConfiguracion : public QObject {
    Q_OBJECT
private slots:
    void passwordChange_data();
    void passwordChange();
    void passwordRemoval();
    void valuesReachTheRowAndTheCallerDecides();
    void emptyTableGetsRowOne();
    void skinShownAtOnceAndKept();
    void picturesStoredWhole();
    void fieldRowsAreStoredOrAskedFor();
    void fieldDeletionAsksFirst();
    void fieldOfAnOpenWindowIsKept();
    void escapeClosesOnlyTheValuesDropDown();
};

// Each row gives the three typed passwords, whether accept closes the dialog, the one message
// expected (empty for none) and what the table holds after the row is posted.
void TestFormConfiguracion::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // With no new password typed nothing changes and the dialog closes, whatever the current field
    // holds.
    QTest::newRow("all empty") << "" << "" << "" << true << "" << "Secreto";
    QTest::newRow("only current") << "Secreto" << "" << "" << true << "" << "Secreto";
    // "secreto" against the stored "Secreto" is refused, so the current password is compared case
    // by case.
    QTest::newRow("current in other case") << "secreto" << "Nueva" << "Nueva" << false
                                           << "Error: La contraseña actual es incorrecta." << "Secreto";
    QTest::newRow("repetition differs") << "Secreto" << "Nueva" << "Nuevo" << false
                                        << "Error: Las contraseñas no coinciden." << "Secreto";
    // The trailing blank survives into the table, so the new password is stored untrimmed.
    QTest::newRow("right") << "Secreto" << "Nueva " << "Nueva " << true << "" << "Nueva ";
    // With no password stored, typing any current password is refused and Clave stays empty.
    QTest::newRow("none stored, current typed") << "x" << "Nueva" << "Nueva" << false
                                                << "Error: La contraseña actual es incorrecta." << "";
}

void TestFormConfiguracion::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QString, typedNew);
    QFETCH(QString, repeated);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    // Only the row whose tag starts with "none" gets a fixture with no password; every other row
    // stores "Secreto" first.
    const bool noneStored = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("none"));
    Fixture fixture(noneStored ? QString() : QStringLiteral("Secreto"));
    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    dialog.show();
    dialog.EditClaveActual->setText(current);
    dialog.EditClaveNueva->setText(typedNew);
    dialog.EditClaveNueva2->setText(repeated);
    // Accept runs the dialog's checks; a refused change shows its message and keeps the dialog
    // open.
    dialog.accept();
    QCOMPARE(!dialog.isVisible(), closes);
    QCOMPARE(fixture.shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (!closes)
        QCOMPARE(dialog.EditClaveNueva->text(), typedNew);   // the editors keep what was typed
    // Posted as the caller would; for the refused rows the table keeps the old password.
    fixture.row.post();
    QCOMPARE(fixture.stored(QStringLiteral("Clave")), stored);
}

// The removal empties the password of the row being edited: cancelling the dialog keeps the old one.
void TestFormConfiguracion::passwordRemoval()
{
    Fixture fixture(QStringLiteral("Secreto"));
    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    dialog.show();
    // "Secret" is not the stored password, so the removal is refused and the row keeps "Secreto".
    dialog.EditClaveActual->setText(QStringLiteral("Secret"));
    dialog.cxButton1->click();
    QCOMPARE(fixture.shown, QStringList{QStringLiteral("Error: La contraseña actual es incorrecta.")});
    QCOMPARE(fixture.row.text(QStringLiteral("Clave")), QStringLiteral("Secreto"));

    dialog.EditClaveActual->setText(QStringLiteral("Secreto"));
    dialog.cxButton1->click();
    // With the right current password the row's Clave becomes empty and the current-password
    // editor is cleared.
    QCOMPARE(fixture.row.text(QStringLiteral("Clave")), QString());
    QVERIFY(dialog.EditClaveActual->text().isEmpty());
    // Rejecting the dialog and cancelling the row undo the removal, because the dialog only wrote
    // to the row being edited.
    dialog.reject();
    fixture.row.cancel();
    QCOMPARE(fixture.stored(QStringLiteral("Clave")), QStringLiteral("Secreto"));

    // The same row is put back in edit state for a second dialog; this time the removal is
    // accepted and posted, so the table holds an empty Clave.
    fixture.row.edit();
    TFormConfiguracion again(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    again.show();
    again.EditClaveActual->setText(QStringLiteral("Secreto"));
    again.cxButton1->click();
    again.accept();
    fixture.row.post();
    QCOMPARE(fixture.stored(QStringLiteral("Clave")), QString());
}

void TestFormConfiguracion::valuesReachTheRowAndTheCallerDecides()
{
    Fixture fixture;
    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    dialog.show();
    // The language drop-down is shown but cannot be changed here.
    QVERIFY(!dialog.cxDBComboBoxIdioma->isEnabled());
    QCOMPARE(dialog.SpinDecimalesMoneda->value(), 2);
    dialog.SpinDecimalesMoneda->setValue(4);
    // Totals take 0 or 2 decimals only.
    QSpinBox *totals = dialog.SpinDecimalesTotalMoneda;
    // Selecting all first makes each typed digit replace the text: "1" is refused and the text
    // stays "2", while "0" is taken.
    totals->selectAll();
    QTest::keyClicks(totals, QStringLiteral("1"));
    QCOMPARE(totals->text(), QStringLiteral("2"));
    totals->selectAll();
    QTest::keyClicks(totals, QStringLiteral("0"));
    QCOMPARE(totals->value(), 0);
    // The box is toggled from whatever state it loaded with, and the result is kept to check the
    // row against.
    dialog.CheckVerTodos->setChecked(!dialog.CheckVerTodos->isChecked());
    const bool verTodos = dialog.CheckVerTodos->isChecked();
    // The keystroke is added to the text already in the editor; the posted height is expected as
    // 805.
    QTest::keyClicks(dialog.EditAltura, QStringLiteral("5"));
    // The row holds the new value before accept, while the table still holds the old one.
    QCOMPARE(fixture.row.integer(QStringLiteral("DecimalesMoneda")), 4);
    QCOMPARE(fixture.stored(QStringLiteral("DecimalesMoneda")), QStringLiteral("2"));   // nothing posted by the dialog
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    fixture.row.post();
    QCOMPARE(fixture.stored(QStringLiteral("DecimalesMoneda")), QStringLiteral("4"));
    QCOMPARE(fixture.stored(QStringLiteral("DecimalesTotalMoneda")), QStringLiteral("0"));
    QCOMPARE(fixture.stored(QStringLiteral("ImagenFondoHeight")), QStringLiteral("805"));
    QCOMPARE(fixture.row.boolean(QStringLiteral("VerTodos")), verTodos);
}

void TestFormConfiguracion::emptyTableGetsRowOne()
{
    Fixture fixture;
    // The pending edit is cancelled before the rows are deleted; reload then reads the empty
    // table, and edit starts on no row.
    fixture.row.cancel();
    fixture.scratch.database().execute(QStringLiteral("DELETE FROM configuracion"));
    fixture.row.reload();
    fixture.row.edit();
    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    dialog.show();
    dialog.SpinDecimalesMoneda->setValue(3);
    dialog.accept();
    fixture.row.post();
    // Posting after accept creates the only settings row, with Codigo 1.
    QCOMPARE(fixture.stored(QStringLiteral("Codigo")), QStringLiteral("1"));
    QCOMPARE(fixture.stored(QStringLiteral("DecimalesMoneda")), QStringLiteral("3"));
}

// A style chosen shows on every window at once; it stays when the caller posts the row, and the
// caller's own ApplySkin after a cancel brings the stored one back.
void TestFormConfiguracion::skinShownAtOnceAndKept()
{
    Fixture fixture;
    // The two skin files are copied into a temporary folder given to the host as its data folder,
    // so ApplySkin can load "Parvela" from there.
    QTemporaryDir dataDir;
    for (const char *skin : {"Parvela", "Noche"})
        QFile::copy(QDir(testing::sourceDir()).filePath(QStringLiteral("data/files/%1.skinres").arg(QLatin1String(skin))),
                    dataDir.filePath(QStringLiteral("%1.skinres").arg(QLatin1String(skin))));
    testing::TestMainWindow host(dataDir.path());
    SetMainWindowHost(&host, nullptr);
    ApplySkin(QStringLiteral("Parvela"));
    // Kept to prove that choosing another style changes the application's sheet before accept.
    const QString parvelaSheet = qApp->styleSheet();

    // Opened in "EN": the drop-down lists the names in that language, while the row stores the
    // name "Noche".
    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("EN"));
    dialog.show();
    QCOMPARE(dialog.cxDBComboBoxEstilo->currentText(), QStringLiteral("Parvela"));
    const int night = dialog.cxDBComboBoxEstilo->findText(QStringLiteral("Night"));   // the names of the language
    QVERIFY(night >= 0);
    // Choosing the style applies it at once and writes it into the row, before accept.
    dialog.cxDBComboBoxEstilo->setCurrentIndex(night);
    QVERIFY(qApp->styleSheet() != parvelaSheet);
    QCOMPARE(fixture.row.text(QStringLiteral("Apariencia")), QStringLiteral("Noche"));
    dialog.accept();
    fixture.row.post();
    QCOMPARE(fixture.stored(QStringLiteral("Apariencia")), QStringLiteral("Noche"));
    // The host is unregistered and the sheet cleared so the later tests in this process start
    // unstyled.
    SetMainWindowHost(nullptr, nullptr);
    qApp->setStyleSheet(QString());
}

void TestFormConfiguracion::picturesStoredWhole()
{
    Fixture fixture;
    QTemporaryDir dir;
    // A 30 by 20 red JPEG; its file bytes, read back whole, are what the row and the table must
    // hold unchanged.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("logo.jpg"));
    QVERIFY(image.save(file, "JPG"));
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QByteArray bytes = read.readAll();

    TFormConfiguracion dialog(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    QString chosen = file;
    // The first chooser returns whatever chosen holds when called, since it captures it by
    // reference; an empty result stands for a cancelled file dialog.
    dialog.setChoosers({[&] { return chosen; }, {}, {}});
    dialog.show();
    // The header picture is loaded through the first chooser and shown at once.
    dialog.cxButton4->click();
    QVERIFY(!dialog.DBImageCabecera->pixmap().isNull());
    chosen.clear();   // a cancelled file dialog keeps the picture
    dialog.cxButton4->click();
    QCOMPARE(fixture.row.blob(QStringLiteral("ImagenCabecera")), bytes);
    // After cxButton2 the background picture's blob in the row is empty.
    dialog.cxButton2->click();
    QVERIFY(fixture.row.blob(QStringLiteral("ImagenFondo")).isEmpty());
    dialog.accept();
    fixture.row.post();
    // The header bytes in the table after posting equal the file's bytes.
    QCOMPARE(fixture.scratch.database().scalar(QStringLiteral("SELECT ImagenCabecera FROM configuracion")).toByteArray(), bytes);

    // A new dialog on the same row, back in edit state, shows the stored header; cxButton5 then
    // clears both the picture shown and the row's blob.
    fixture.row.edit();
    TFormConfiguracion again(nullptr, fixture.row, fixture.scratch.database(), QStringLiteral("ES"));
    again.show();
    QVERIFY(!again.DBImageCabecera->pixmap().isNull());
    again.cxButton5->click();
    QVERIFY(again.DBImageCabecera->pixmap().isNull());
    QVERIFY(fixture.row.blob(QStringLiteral("ImagenCabecera")).isEmpty());
}

namespace {
// Fills one row of the page's model, cell by cell, starting at ColTabla; the callers pass table,
// field, kind and caption in that column order.
void typeRow(FieldDefinitionsPage *page, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column)
        page->model()->item(row, FieldDefinitionsPage::ColTabla + column)->setText(cells[column]);
}
} // namespace

// A row being appended is stored by the page's 'Aceptar', refused with its message while a value is
// missing, and never dropped unasked when the dialog closes.
void TestFormConfiguracion::fieldRowsAreStoredOrAskedFor()
{
    Fixture fixture;
    db::Database &database = fixture.scratch.database();
    TFormConfiguracion dialog(nullptr, fixture.row, database, QStringLiteral("ES"));
    dialog.show();
    FieldDefinitionsPage *page = dialog.FieldsPage;
    // The page opens browsing; its grid is read-only then, unless it has no rows to check.
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Browse);
    QVERIFY(!(page->model()->flags(page->model()->index(0, 0)) & Qt::ItemIsEditable) || page->model()->rowCount() == 0);

    // Insert starts a new row and puts the page in Appending.
    page->DataSetInsert1->trigger();
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Appending);
    typeRow(page, 0, {QStringLiteral("DIARIO"), QStringLiteral("Notas"), QStringLiteral("Memo"), QString()});
    // The caption is empty, so posting is refused with the message, the row stays appended and no
    // column is added to DIARIO.
    page->DataSetPost1->trigger();
    QCOMPARE(fixture.shown, QStringList{QStringLiteral("Todos los campos son obligatorios.")});
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Appending);
    QVERIFY(!database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));

    // OK of the dialog asks; Yes stores the row, and then the dialog closes.
    typeRow(page, 0, {QStringLiteral("DIARIO"), QStringLiteral("Notas"), QStringLiteral("Memo"), QStringLiteral("Notas")});
    fixture.shown.clear();
    // While this override lives it answers Yes and replaces the fixture's Ok answerer.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        fixture.shown << box.text();
        return int(QMessageBox::Yes);
    });
    // Accept finds the pending row, asks, and on Yes stores it (column and definition) before the
    // dialog closes.
    dialog.accept();
    QCOMPARE(fixture.shown, QStringList{QStringLiteral("¿Desea guardar el campo que está editando?")});
    QVERIFY(!dialog.isVisible());
    QVERIFY(database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Browse);
    fixture.row.cancel();   // the column stays whatever becomes of the settings
    QVERIFY(database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));

    // A modified row keeps table, name and kind; only the caption, the mark and the values change.
    page->grid()->setCurrentIndex(page->model()->index(0, FieldDefinitionsPage::ColEtiqueta));
    page->DataSetEdit1->trigger();
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Editing);
    QVERIFY(!(page->model()->item(0, FieldDefinitionsPage::ColCampo)->flags() & Qt::ItemIsEditable));
    QVERIFY(page->model()->item(0, FieldDefinitionsPage::ColEtiqueta)->flags() & Qt::ItemIsEditable);
    page->model()->item(0, FieldDefinitionsPage::ColEtiqueta)->setText(QStringLiteral("Observaciones"));
    // postRow reports success, and the new caption reaches the stored definition.
    QVERIFY(page->postRow());
    QCOMPARE(database.scalar(QStringLiteral("SELECT Etiqueta FROM CAMPOS")).toString(), QStringLiteral("Observaciones"));
}

void TestFormConfiguracion::fieldDeletionAsksFirst()
{
    Fixture fixture;
    db::Database &database = fixture.scratch.database();
    // The column and its definition are created directly, so the page opens with exactly one row
    // to delete.
    database.execute(QStringLiteral("ALTER TABLE DIARIO ADD COLUMN Notas TEXT"));
    database.execute(QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES ('DIARIO', 'Notas', 'Memo', 'Notas')"));
    TFormConfiguracion dialog(nullptr, fixture.row, database, QStringLiteral("ES"));
    dialog.show();
    FieldDefinitionsPage *page = dialog.FieldsPage;
    page->grid()->setCurrentIndex(page->model()->index(0, FieldDefinitionsPage::ColCampo));
    // The answer is read through the reference at each question: No first, then Yes.
    int answer = QMessageBox::No;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        fixture.shown << box.text();
        return answer;
    });
    // On No the column stays.
    page->DataSetDelete1->trigger();
    QCOMPARE(fixture.shown, QStringList{QStringLiteral("¿Desea eliminar este campo?")});
    QVERIFY(database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    answer = QMessageBox::Yes;
    // On Yes the column is dropped from DIARIO and the row leaves the grid.
    page->DataSetDelete1->trigger();
    QVERIFY(!database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    QCOMPARE(page->model()->rowCount(), 0);
}

// A field of a table whose window is open is not deleted: that window reads and writes the column.
void TestFormConfiguracion::fieldOfAnOpenWindowIsKept()
{
    Fixture fixture;
    db::Database &database = fixture.scratch.database();
    database.execute(QStringLiteral("ALTER TABLE DIARIO ADD COLUMN Notas TEXT"));
    database.execute(QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES ('DIARIO', 'Notas', 'Memo', 'Notas')"));
    // A window on DIARIO is kept open; while it exists the deletion is refused with the message
    // even though the question would be answered Yes.
    auto journal = std::make_unique<TQvDBForm>(WindowContext{});
    journal->MainTable = QStringLiteral("DIARIO");
    journal->show();
    TFormConfiguracion dialog(nullptr, fixture.row, database, QStringLiteral("ES"));
    dialog.show();
    FieldDefinitionsPage *page = dialog.FieldsPage;
    page->grid()->setCurrentIndex(page->model()->index(0, FieldDefinitionsPage::ColCampo));
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        fixture.shown << box.text();
        return int(QMessageBox::Yes);
    });
    page->DataSetDelete1->trigger();
    QCOMPARE(fixture.shown, QStringList{QStringLiteral("Cierre las ventanas abiertas de la tabla DIARIO antes de eliminar uno de sus campos.")});
    QVERIFY(database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
    // Once the window is destroyed, the same action deletes the column.
    journal.reset();
    page->DataSetDelete1->trigger();
    QVERIFY(!database.hasColumn(QStringLiteral("DIARIO"), QStringLiteral("Notas")));
}

// Escape in the open "Valores" drop-down of a field being modified closes the drop-down only: the
// dialog stays, nothing is asked, and the typed text is the field's, stored by the page's 'Aceptar'.
void TestFormConfiguracion::escapeClosesOnlyTheValuesDropDown()
{
    Fixture fixture;
    db::Database &database = fixture.scratch.database();
    database.execute(QStringLiteral("ALTER TABLE DIARIO ADD COLUMN Estado TEXT"));
    database.execute(QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES ('DIARIO', 'Estado', 'Texto', 'Estado')"));
    TFormConfiguracion dialog(nullptr, fixture.row, database, QStringLiteral("ES"));
    dialog.show();
    // The fields page is shown and the dialog made the active window, so the typed keys reach the
    // focused widget.
    dialog.PageControl->setCurrentWidget(dialog.FieldsPage);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    FieldDefinitionsPage *page = dialog.FieldsPage;
    page->grid()->setCurrentIndex(page->model()->index(0, FieldDefinitionsPage::ColEtiqueta));
    // The row is put in Editing before the values cell is made current.
    page->DataSetEdit1->trigger();
    const QModelIndex values = page->model()->index(0, FieldDefinitionsPage::ColValores);
    page->grid()->setCurrentIndex(values);
    // The values cell of a row being edited carries a PopupTextEditor as its index widget.
    auto *memo = qobject_cast<ui::PopupTextEditor *>(page->grid()->indexWidget(values));
    QVERIFY(memo);
    memo->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(memo->popup()));
    // The keys go to the focused widget, which must be the open drop-down's editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abierto;Cerrado"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The drop-down closes after the key event; QTRY waits for it.
    QTRY_VERIFY(!memo->popup());
    QVERIFY(dialog.isVisible());
    QCOMPARE(fixture.shown, QStringList());
    QCOMPARE(page->state(), FieldDefinitionsPage::State::Editing);
    QVERIFY(page->postRow());
    QCOMPARE(database.scalar(QStringLiteral("SELECT Valores FROM CAMPOS")).toString(), QStringLiteral("Abierto;Cerrado"));
}

// Runs the test class in a single application, so state such as the style sheet carries from one
// test to the next.
QTEST_MAIN(TestFormConfiguracion)
#include "tst_formconfiguracion.moc"
