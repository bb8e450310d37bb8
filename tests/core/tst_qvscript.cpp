// The script host: the "qv" functions, the data module's queries seen from scripts, loading script
// files in their encodings, calling their functions, and the stop of a function that re-enters
// itself through a data change.
#include "core/DataModuleMain.h"
#include "core/MessageDialogs.h"
#include "core/QvScript.h"
#include "core/QvScriptFunctions.h"
#include "core/ScriptApi.h"
#include "core/ScriptRunWatch.h"
#include "platform/script/MemoryDataSet.h"
#include "platform/script/SqlQueryDataSet.h"
#include "platform/ui/AlertWindow.h"
#include "support/BackEnds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::script::MemoryDataSet;
using parvela::script::ScriptError;
using parvela::script::Value;

namespace {
// QVERIFY only returns from this helper on failure; the caller carries on with the failure already
// recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Answers the message dialog as a person would, and records what was shown or would have been
// shown by the windows that are not part of the program yet.
struct RecordedDialogs {
    // In order: message dialog texts as they are, and the notes and box windows' texts with
    // "notes:" or "box:" in front.
    QStringList shown;
    // Reads answer on each call, so a test can change the reply between dialogs.
    parvela::system::HookOverride<MessageDlgAnswerer> answers{MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
        shown << dialog.text();
        return answer;
    }};
    parvela::system::HookOverride<ScriptDialogs> windows{
        scriptDialogs(), ScriptDialogs{[this](const QString &text) { shown << QStringLiteral("notes:") + text; },
                                       [this](const QString &text) { shown << QStringLiteral("box:") + text; }}};
    // Declared after the lambdas that use it, which is fine because they only run after
    // construction.
    int answer = QMessageBox::Yes;
};
} // namespace

class TestQvScript : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qvFunctions_data();
    void qvFunctions();
    void qvMsgAnswersAndNotes();
    void qvFileExistsFollowsLinksAndRefusesFolders();
    void qvFindComponentAndWrongObjects();
    void classesNamingEachOtherDoNotHang();
    void queriesOfTheDataModule_data() { testing::addBackEndRows(); }
    void queriesOfTheDataModule();
    void loadScriptFileEncodings_data();
    void loadScriptFileEncodings();
    void compileErrorIsShownAndCallsGiveNull();
    void callScriptFunction();
    void clearScriptForgetsObjects();
    void dataChangeThatReentersIsStopped();
    void scriptThatRunsLongIsOfferedToStop();
};

// Static, so one module outlives every test and the script API is registered once.
void TestQvScript::initTestCase()
{
    static TDataModuleMain module;  // registers the script API, as at start-up
    DataModuleMain = &module;
}

void TestQvScript::qvFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // Two places by default; 2.675 rounds up to 2,68, written with a decimal comma.
    QTest::newRow("round to two by default") << "qvRound(2.675)" << "2,68";
    // Halves round away from zero: -2.5 becomes -3.
    QTest::newRow("round half away from zero") << "qvRound(-2.5, 0)" << "-3";
    // Negative places round to tens: 1235 becomes 1240.
    QTest::newRow("round to tens") << "qvRound(1235, -1)" << "1240";
    // Each original 'a' is replaced once and the inserted text is not searched again: 'aa' gives
    // 'aaaa'.
    QTest::newRow("replace does not rescan") << "qvReplace('aa', 'a', 'aa')" << "aaaa";
    QTest::newRow("replace is case-sensitive") << "qvReplace('Casa casa', 'casa', 'x')" << "Casa x";
    QTest::newRow("replace of nothing") << "qvReplace('abc', '', 'x')" << "abc";
    QTest::newRow("localize without a row") << "qvLocalize('Texto sin fila')" << "Texto sin fila";
    // 31 January plus one month clamps to 29 February 2024, the last day of that month, and keeps
    // 10:30.
    QTest::newRow("month keeps the time, clamps the day")
        << "FormatDateTime('dd/mm/yyyy hh:nn', qvIncDate(EncodeDate(2024, 1, 31) + EncodeTime(10, 30, 0, 0), 'Month', 1))"
        << "29/02/2024 10:30";
    // 29 February plus one year clamps to 28 February 2025.
    QTest::newRow("year from a leap day") << "FormatDateTime('dd/mm/yyyy', qvIncDate(EncodeDate(2024, 2, 29), 'Year', 1))" << "28/02/2025";
    QTest::newRow("days") << "FormatDateTime('dd/mm/yyyy', qvIncDate(EncodeDate(2024, 12, 31), 'Day', 1))" << "01/01/2025";
    // Unit names match only as written; 'month' gives an empty result.
    QTest::newRow("unit in lower case gives nothing") << "VarIsEmpty(qvIncDate(EncodeDate(2024, 1, 31), 'month', 1))" << "True";
    QTest::newRow("message of another type shows nothing") << "VarIsEmpty(qvMsg('x', 1, 0))" << "True";
}

void TestQvScript::qvFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    RecordedDialogs dialogs;
    parvela::script::Script script(&GlobalScriptUnit());
    QCOMPARE(script.evaluate(expression).toString(), expected);
    // No row may show any dialog.
    QVERIFY(dialogs.shown.isEmpty());
}

void TestQvScript::qvMsgAnswersAndNotes()
{
    RecordedDialogs dialogs;
    parvela::script::Script script(&GlobalScriptUnit());
    // A question answered Yes returns 6. Answered No, the next one returns 7.
    QCOMPARE(script.evaluate(QStringLiteral("qvMsg('¿Seguro?', 0, 99)")).toInt(), 6);
    dialogs.answer = QMessageBox::No;
    QCOMPARE(script.evaluate(QStringLiteral("qvMsg('¿Otra?', 0, 0)")).toInt(), 7);
    // Type -1 opens the notes window and returns 0.
    QCOMPARE(script.evaluate(QStringLiteral("qvMsg('texto largo', -1, 0)")).toInt(), 0);
    QCOMPARE(dialogs.shown, QStringList({QStringLiteral("¿Seguro?"), QStringLiteral("¿Otra?"),
                                         QStringLiteral("notes:texto largo")}));

    // Counted beforehand because the static module keeps alert windows from earlier tests.
    const auto alertsBefore = DataModuleMain->dxAlertWindowManager()->windows().size();
    QVERIFY(script.evaluate(QStringLiteral("qvAlert('Aviso', 'Hecho')")).toString().isEmpty());
    const auto alerts = DataModuleMain->dxAlertWindowManager()->windows();
    QCOMPARE(alerts.size(), alertsBefore + 1);
    QStringList texts;
    // The new alert's caption and text are found among its labels.
    for (const QLabel *label : alerts.last()->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Aviso")) && texts.contains(QStringLiteral("Hecho")), qPrintable(texts.join('|')));
}

void TestQvScript::qvFileExistsFollowsLinksAndRefusesFolders()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Datos.txt")), "x");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Datos.txt")), dir.filePath(QStringLiteral("enlace"))));
    // A link to a file that does not exist.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral("roto"))));
    parvela::script::Script script(&GlobalScriptUnit());
    auto exists = [&](const QString &path) {
        return script.evaluate(QStringLiteral("qvFileExists('%1')").arg(path)).toBool();
    };
    QVERIFY(exists(dir.filePath(QStringLiteral("Datos.txt"))));
    // A name in other letter case still finds the file.
    QVERIFY(exists(dir.filePath(QStringLiteral("DATOS.TXT"))));   // names as Windows wrote them
    QVERIFY(exists(dir.filePath(QStringLiteral("enlace"))));
    // A dangling link, a folder and a missing file all count as absent.
    QVERIFY(!exists(dir.filePath(QStringLiteral("roto"))));
    QVERIFY(!exists(dir.path()));
    QVERIFY(!exists(dir.filePath(QStringLiteral("falta.txt"))));
}

// qvFindComponent searches every descendant by name, ignoring case, and yields nil for no match or
// a nil root. The data functions raise ScriptError when the object is of the wrong kind.
void TestQvScript::qvFindComponentAndWrongObjects()
{
    QObject window;
    window.setObjectName(QStringLiteral("FormX"));
    auto *panel = new QObject(&window);
    auto *edit = new QObject(panel);
    edit->setObjectName(QStringLiteral("EditNombre"));
    MemoryDataSet plain;
    // The host is given the folder its script files are loaded from.
    TQvScript host(QDir::tempPath());
    host.AddScriptObject(QStringLiteral("FormX"), &window);
    host.AddScriptObject(QStringLiteral("Plain"), &plain);
    host.script().setText(QStringLiteral(
        "function Found: string; begin Result := qvFindComponent(FormX, 'editnombre').Name; end;\n"
        "function Missing: boolean; begin Result := Assigned(qvFindComponent(FormX, 'Nada')); end;\n"
        "function OfNil: boolean; begin Result := Assigned(qvFindComponent(nil, 'EditNombre')); end;\n"
        "function Xml: string; begin Result := qvGetXMLData(Plain, '<DATAPACKET/>'); end;\n"
        "function Grid: string; begin Result := qvGetCurrentValue(FormX, 'Nombre'); end;\n"));
    QVERIFY2(host.script().compile(), qPrintable(host.script().error().fullText()));
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Found"), {}).toString(), QStringLiteral("EditNombre"));
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Missing"), {}).toBool(), false);
    QCOMPARE(host.CallScriptFunction(QStringLiteral("OfNil"), {}).toBool(), false);
    QVERIFY_THROWS_EXCEPTION(ScriptError, host.CallScriptFunction(QStringLiteral("Xml"), {}));
    QVERIFY_THROWS_EXCEPTION(ScriptError, host.CallScriptFunction(QStringLiteral("Grid"), {}));
}

// Reading a member that does not exist on an object with the scriptClass TADConnection must end
// with a ScriptError, not hang.
void TestQvScript::classesNamingEachOtherDoNotHang()
{
    auto *connection = new QObject;
    connection->setProperty("scriptClass", QStringLiteral("TADConnection"));
    TQvScript host(QDir::tempPath());
    host.AddScriptObject(QStringLiteral("Conn"), connection);
    host.script().setText(QStringLiteral("function F: string; begin Result := Conn.Missing; end;"));
    QVERIFY(host.script().compile());
    QVERIFY_THROWS_EXCEPTION(ScriptError, host.CallScriptFunction(QStringLiteral("F"), {}));
    delete connection;
}

// Scripts use the module's QueryCuentas on whatever connection the module has. Parameter and field
// names match without regard to case, and parameters are bound as values.
void TestQvScript::queriesOfTheDataModule()
{
    testing::ScratchDatabase scratch(testing::currentBackEnd(), QStringLiteral("scriptquery"));
    db::Database &database = scratch.database();
    database.execute(QStringLiteral("CREATE TABLE CUENTAS (ID_CUENTAS VARCHAR(20) PRIMARY KEY, Nombre VARCHAR(50), "
                                    "Saldo DOUBLE, Alta DATETIME)"));
    database.execute(QStringLiteral("INSERT INTO CUENTAS VALUES ('1', 'Caja', 10.5, '2024-01-05 00:00:00'), "
                                    "('2', 'Banco d''Or', 20, '2024-03-01 00:00:00'), ('3', 'Otra', 1, '2023-12-31 00:00:00')"));
    // Makes the module's queries run on the scratch database of this back-end row.
    DataModuleMain->setConnection(&database);
    TQvScript host(QDir::tempPath());
    host.script().setText(QStringLiteral(
        "function Count: integer; begin QueryCuentas.Open; Result := QueryCuentas.RecordCount; end;\n"
        "function Names(Limit: string): string;\n"
        "begin\n"
        "  QueryCuentas.Close;\n"
        "  QueryCuentas.SQL.Text := 'SELECT Nombre, Saldo FROM CUENTAS WHERE Saldo > :Limite ORDER BY ID_CUENTAS';\n"
        "  QueryCuentas.Parameters.ParamByName('limite').Value := StrToFloat(Limit);\n"
        "  QueryCuentas.Open;\n"
        "  Result := IntToStr(QueryCuentas.RecordCount);\n"
        "  while not QueryCuentas.Eof do begin\n"
        "    Result := Result + ';' + QueryCuentas.FieldByName('nombre').AsString + '=' + FloatToStr(QueryCuentas['Saldo']);\n"
        "    QueryCuentas.Next;\n"
        "  end;\n"
        "end;\n"
        "function SinceFebruary: string;\n"
        "begin\n"
        "  QueryCuentas.Close;\n"
        "  QueryCuentas.SQL.Text := 'SELECT Nombre FROM CUENTAS WHERE Alta >= :Desde';\n"
        "  QueryCuentas.Parameters.ParamByName('Desde').AsDateTime := EncodeDate(2024, 2, 1);\n"
        "  QueryCuentas.Open;\n"
        "  Result := QueryCuentas.FieldByName('Nombre').AsString + IntToStr(QueryCuentas.RecordCount);\n"
        "end;\n"
        "function Nobody(Name: string): integer;\n"
        "begin\n"
        "  QueryCuentas.Close;\n"
        "  QueryCuentas.SQL.Text := 'SELECT COUNT(*) AS N FROM CUENTAS WHERE Nombre = :N';\n"
        "  QueryCuentas.Parameters.ParamByName('N').Value := Name;\n"
        "  QueryCuentas.Open;\n"
        "  Result := QueryCuentas.Fields[0].AsInteger;\n"
        "end;\n"));
    QVERIFY2(host.script().compile(), qPrintable(host.script().error().fullText()));
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Count"), {}).toInt(), 3);  // the module's own SQL
    // Limit "5" keeps balances above 5.0, IDs 1 and 2 in ID order, so the count 2 comes first.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Names"), QStringLiteral("5")).toString(),
             QStringLiteral("2;Caja=10,5;Banco d'Or=20"));
    // Only the row from 2024-03-01 is on or after 1 February 2024: the name followed by count 1.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("SinceFebruary"), {}).toString(), QStringLiteral("Banco d'Or1"));
    // The quotes and OR are compared as part of one name, so no row matches; the name with an
    // apostrophe matches once.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Nobody"), QStringLiteral("x' OR '1'='1")).toInt(), 0);
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Nobody"), QStringLiteral("Banco d'Or")).toInt(), 1);
    auto *query = DataModuleMain->findChild<parvela::script::SqlQueryDataSet *>(QStringLiteral("QueryCuentas"));
    query->close();
    // Resets the query so the next back-end row starts again from the module's own SQL.
    query->setSqlText(QString());  // back to the module's own SQL for the next back end
    // Detached because the scratch database is destroyed at the end of this function.
    DataModuleMain->setConnection(nullptr);
}

// Every row encodes the same script text and the same expected string. They are Windows-1252
// without a mark, UTF-8 with and without its mark, and UTF-16 with an FF FE mark.
void TestQvScript::loadScriptFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray body = "function F: string; begin Result := '";
    const QByteArray tail = "'; end;";
    QTest::newRow("windows-1252") << body + "\x80 \xF1" + tail;
    QTest::newRow("utf-8") << body + "\xE2\x82\xAC \xC3\xB1" + tail;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + body + "\xE2\x82\xAC \xC3\xB1" + tail;
    const QString text = QString::fromLatin1(body) + QStringLiteral("€ ñ") + QString::fromLatin1(tail);
    QByteArray utf16("\xFF\xFE");
    // Raw UTF-16 units in host byte order, which matches the FF FE mark on little-endian hosts.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("utf-16 with mark") << utf16;
}

void TestQvScript::loadScriptFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Scripts")));
    writeFile(dir.filePath(QStringLiteral("Scripts/Ventana.fs")), bytes);
    TQvScript host(dir.path());
    // Backslash separators and a different letter case still find Scripts/Ventana.fs.
    QVERIFY(host.LoadScriptFile(QStringLiteral("SCRIPTS\\ventana.fs")));
    QCOMPARE(host.CallScriptFunction(QStringLiteral("F"), {}).toString(), QStringLiteral("€ ñ"));
}

// A compile error makes LoadScriptFile return false and shows the message with line and column 3:3
// in the box window. The script's functions then return null. A missing file throws instead.
void TestQvScript::compileErrorIsShownAndCallsGiveNull()
{
    RecordedDialogs dialogs;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Mal.fs")), "procedure FormShow(s: string);\nbegin\n  Foo(s);\nend;\n");
    TQvScript host(dir.path());
    QVERIFY(!host.LoadScriptFile(QStringLiteral("Mal.fs")));
    QCOMPARE(dialogs.shown, QStringList(QStringLiteral("box:Identificador no declarado: 'Foo': 3:3")));
    QVERIFY(host.CallScriptFunction(QStringLiteral("FormShow"), QStringLiteral("Tabla=DIARIO, Clave=")).isNull());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, host.LoadScriptFile(QStringLiteral("Falta.fs")));
}

// Loading does not run the main block, so the first FormShow starts from an empty Log. Running
// main, with an empty name, sets Log to 'main' and calls FormShow('x'). The next FormShow('y')
// then gives "main[x][y]".
void TestQvScript::callScriptFunction()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Lista.fs")),
              "var Log: string;\n"
              "function FormShow(Info: string): string; begin Log := Log + '[' + Info + ']'; Result := Log; end;\n"
              "function NoArgs: integer; begin Result := 7; end;\n"
              "begin Log := 'main'; FormShow('x'); end.\n");
    TQvScript host(dir.path());
    QVERIFY(host.LoadScriptFile(QStringLiteral("Lista.fs")));
    // Function names match without regard to case.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("formshow"), QStringLiteral("Tabla=DIARIO, Clave=")).toString(),
             QStringLiteral("[Tabla=DIARIO, Clave=]"));
    QCOMPARE(host.CallScriptFunction(QStringLiteral("NoArgs"), {}).toInt(), 7);
    // An argument given to a function without parameters is dropped.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("NoArgs"), QStringLiteral("ignored")).toInt(), 7);
    const Value main = host.CallScriptFunction(QString(), QString());
    QCOMPARE(main.type(), parvela::script::ValueType::Integer);
    QCOMPARE(main.toInt(), 0);
    QCOMPARE(host.CallScriptFunction(QStringLiteral("FormShow"), QStringLiteral("y")).toString(), QStringLiteral("main[x][y]"));
    // A function the file lacks gives null, and so does a global-unit function such as qvRound,
    // which is not the file's own.
    QVERIFY(host.CallScriptFunction(QStringLiteral("FormCloseQuery"), QStringLiteral("z")).isNull());
    QVERIFY(host.CallScriptFunction(QStringLiteral("qvRound"), QStringLiteral("1")).isNull());
    // What the list windows keep of every call.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("NoArgs"), {}).toVariant(), QVariant(qint64(7)));
    QVERIFY(host.CallScriptFunction(QStringLiteral("Missing"), {}).toVariant().isNull());
}

// ClearScript drops the registered objects as well as the text, so the same source no longer
// compiles.
void TestQvScript::clearScriptForgetsObjects()
{
    MemoryDataSet data;
    data.setData({QStringLiteral("A")}, {{QVariant(1)}});
    TQvScript host(QDir::tempPath());
    host.AddScriptObject(QStringLiteral("ClientDataSetMaster"), &data);
    host.script().setText(QStringLiteral("function F: integer; begin Result := ClientDataSetMaster.RecordCount; end;"));
    QVERIFY(host.script().compile());
    QCOMPARE(host.CallScriptFunction(QStringLiteral("F"), {}).toInt(), 1);
    host.ClearScript();
    host.script().setText(QStringLiteral("function F: integer; begin Result := ClientDataSetMaster.RecordCount; end;"));
    QVERIFY(!host.script().compile());
}

// Setting Importe runs DataChange, which sets Doble. That fires fieldChanged again and re-enters
// DataChange. The nested call is refused with a ScriptError naming DataChange, and the error
// leaves through setFieldValue.
void TestQvScript::dataChangeThatReentersIsStopped()
{
    MemoryDataSet master;
    master.setObjectName(QStringLiteral("ClientDataSetMaster"));
    master.setData({QStringLiteral("Importe"), QStringLiteral("Doble")}, {{QVariant(1.0), QVariant(2.0)}});
    TQvScript host(QDir::tempPath());
    host.AddScriptObject(QStringLiteral("ClientDataSetMaster"), &master);
    host.script().setText(QStringLiteral(
        "var Calls: integer;\n"
        "procedure DataChange(Info: string);\n"
        "begin\n"
        "  Calls := Calls + 1;\n"
        "  if Pos('Field=Importe', Info) > 0 then\n"
        "    ClientDataSetMaster.FieldByName('Doble').AsFloat := ClientDataSetMaster.FieldByName('Importe').AsFloat * 2\n"
        "  else\n"
        "    ClientDataSetMaster.FieldByName('Importe').AsFloat := 0;\n"
        "end;\n"
        "function CallCount: integer; begin Result := Calls; end;\n"));
    QVERIFY(host.script().compile());
    QStringList errors;
    // Sends the same info text for each field change as the list windows pass to DataChange.
    QObject::connect(&master, &MemoryDataSet::fieldChanged, [&](int index) {
        const QString info = QStringLiteral("DataSet=ClientDataSetMaster, Field=%1\n").arg(master.fieldName(index));
        host.CallScriptFunction(QStringLiteral("DataChange"), info);
    });
    master.edit();
    try {
        master.setFieldValue(0, 5.0);
        QFAIL("the re-entering data change was not stopped");
    } catch (const ScriptError &e) {
        errors << e.message();
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("DataChange")), qPrintable(errors.first()));
    // The nested call never ran its body, so Calls counted once.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("CallCount"), {}).toInt(), 1);
    // The first change went through: Doble is 5.0 × 2 = 10.0.
    QCOMPARE(master.fieldValue(1).toDouble(), 10.0);  // the first change went through
}

// A run that does not end is stopped when the person says so: a window script called through the
// host and a report template's script (any script of the global unit). "No" lets it go on and asks
// again later; the script stays usable afterwards.
void TestQvScript::scriptThatRunsLongIsOfferedToStop()
{
    // Long enough that a run nobody watches takes many seconds, bounded so that it ends anyway.
    const QString loop = QStringLiteral("var i: integer; begin i := 0; while i < 400000000 do i := i + 1; Result := ''; end;\n");
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("QvDBFormListDiario.fs")),
              (QStringLiteral("function FormShow(Arg: string): string; ") + loop
               + QStringLiteral("function Quick(Arg: string): string; begin Result := 'sigue'; end;\nbegin end.\n"))
                  .toUtf8());
    // The stop question comes 200 ms into a run. A No answer waits another 200 ms before asking
    // again, so two questions take at least 400 ms.
    SetScriptStopOfferDelay(200);
    QStringList questions;
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        questions << dialog.text();
        // No to the first question and Yes to the second.
        return questions.size() < 2 ? QMessageBox::No : QMessageBox::Yes;
    });
    TQvScript host(dir.path());
    QVERIFY(host.LoadScriptFile(QStringLiteral("QvDBFormListDiario.fs")));
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        host.CallScriptFunction(QStringLiteral("FormShow"), QStringLiteral("Tabla=DIARIO, Clave="));
    } catch (const ScriptError &e) {
        error = e.fullText();
    }
    QVERIFY2(error.contains(QStringLiteral("detenido")), qPrintable(error));
    // The stop message must not contain ".:".
    QVERIFY2(!error.contains(QStringLiteral(".:")), qPrintable(error));
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions.first().contains(QStringLiteral("¿Desea detenerlo?")), qPrintable(questions.first()));
    QVERIFY(clock.elapsed() >= 400);
    // The host still runs its functions after a run was stopped.
    QCOMPARE(host.CallScriptFunction(QStringLiteral("Quick"), QStringLiteral("x")).toString(), QStringLiteral("sigue"));

    questions.clear();
    // Scripts of the global unit, such as a report template's, are watched the same way: again a
    // No, then a Yes.
    parvela::script::Script templateScript(&GlobalScriptUnit());
    templateScript.setText(QStringLiteral("var i: integer;\nbegin i := 0; while i < 400000000 do i := i + 1; end.\n"));
    QVERIFY(templateScript.compile());
    QVERIFY_THROWS_EXCEPTION(ScriptError, templateScript.runMain());
    QCOMPARE(questions.size(), 2);

    // The time the person takes to answer the script's own question is not the script's.
    questions.clear();
    // Each answer takes 400 ms, longer than the 200 ms delay. The short loop must still not be
    // offered a stop, because time spent in the dialog does not count.
    const auto slowAnswers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        questions << dialog.text();
        QTest::qSleep(400);
        return QMessageBox::Yes;
    });
    parvela::script::Script asking(&GlobalScriptUnit());
    asking.setText(QStringLiteral("var i: integer;\nbegin i := qvMsg('¿Seguimos?', 0, 0); while i < 200000 do i := i + 1; end.\n"));
    QVERIFY(asking.compile());
    asking.runMain();
    QCOMPARE(questions, QStringList{QStringLiteral("¿Seguimos?")});

    // A long delay for whatever runs after this test.
    SetScriptStopOfferDelay(5000);
}

QTEST_MAIN(TestQvScript)
#include "tst_qvscript.moc"
