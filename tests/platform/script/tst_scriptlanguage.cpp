// The script language: one table of snippets and what they give (a value, or an error at line:col),
// and the limits that keep a hostile script from crashing or hanging the program.
#include "platform/script/MemoryDataSet.h"
#include "platform/script/ReportText.h"
#include "platform/script/Script.h"
#include "platform/script/StandardLibrary.h"
#include "platform/script/StringListObject.h"

#include <QTest>

using namespace parvela::script;

namespace {
// Compiles the script and calls its function F; the value as text, or "compile l:c" / "error l:c".
QString outcome(const QString &source)
{
    Script script;
    script.setText(source);
    // A failed compile reports the error's position and never runs, so rows can tell compile
    // errors from run-time errors.
    if (!script.compile())
        return QStringLiteral("compile ") + script.error().positionText();
    try {
        // The expected texts show how values print: reals with a decimal comma, as in "3,5", and
        // booleans as True.
        return script.call(QStringLiteral("F")).toString();
    } catch (const ScriptError &e) {
        return QStringLiteral("error ") + e.positionText();
    }
}

QString fn(const QString &body, const QString &declarations = {})
{
    return declarations + QStringLiteral("function F: Variant;\n") + body + QStringLiteral("\n");
}
} // namespace

class TestScriptLanguage : public QObject {
    Q_OBJECT
private slots:
    void snippets_data();
    void snippets();
    void mainBlockAndGlobalsPersist();
    void compileErrorNamesMessageAndPlace();
    void runawayScriptsAreStopped_data();
    void runawayScriptsAreStopped();
    void freedHostObjectIsAScriptError();
    void expressionMode();
    void reportTextWithDataFields();
};

void TestScriptLanguage::snippets_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Each row's name becomes its data tag in test output.
    auto row = [](const char *name, const QString &source, const QString &expected) {
        QTest::newRow(name) << source << expected;
    };
    // operators and precedence
    row("precedence", fn("begin Result := 2 + 3 * 4 - 10 div 3 mod 2; end;"), "13");
    row("real division", fn("begin Result := 7 / 2; end;"), "3,5");
    row("unary minus and parentheses", fn("begin Result := -(2 + 3) * -2; end;"), "10");
    row("comparison chain with and", fn("begin Result := (1 < 2) and (3 >= 3) and not (2 = 3); end;"), "True");
    // a is 2^62, so a + a overflows to the lowest 64-bit integer with no error. Dividing it by -1
    // and negating it leave it unchanged, and mod -1 gives 0.
    row("integers wrap around", fn("var a, b: integer; begin a := 4611686018427387904; b := a + a; Result := IntToStr(b) + ' ' + IntToStr(b div -1) + ' ' + IntToStr(b mod -1) + ' ' + IntToStr(-b); end;"),
        "-9223372036854775808 -9223372036854775808 0 -9223372036854775808");
    // xor shares the level of + and binds left to right, while shl binds tighter. For i = 1 that
    // is (0 xor 8) + -1 = 7, for i = 2 (7 xor 16) - 2 = 21. Continuing to i = 10 gives 49, and the
    // trailing terms add nothing.
    row("integer loop with every operator", fn("const K = 3; var i, t: integer; begin t := 0; for i := 1 to 10 do t := t xor (i shl K) + -i; Result := t + (64 shr 2) * 0 + (t and 0) or 0; end;"), "49");
    // 1 + 2.5 = 3.5, converted to an integer on assignment, gives 4.
    row("integer variable given a real stays integer", fn("var i: integer; v: Variant; begin v := 2.5; i := 1; i := i + v; Result := i; end;"), "4");
    // The left side is true, so the division by zero on the right is never evaluated.
    row("short-circuit or", fn("var x: integer; begin x := 0; Result := (x = 0) or (10 div x > 1); end;"), "True");
    // 8 + 15 + 4 + 16 = 43.
    row("bitwise on integers", fn("begin Result := (12 and 10) + (12 or 3) + (5 xor 1) + (1 shl 4); end;"), "43");
    row("string join and quotes", fn("begin Result := 'it''s' + ' ' + 'ok'; end;"), "it's ok");
    // The string is four characters long, giving 40, and Ord(#$41) - 65 adds 0.
    row("character codes", fn("begin Result := Length('a'#13#10'b') * 10 + Ord(#$41) - 65; end;"), "40");
    row("keywords ignore case", fn("BEGIN RESULT := 1; If result = 1 THEN result := 2; End;"), "2");
    row("three comment styles", fn("begin { a } Result := 1; (* b *) // c\n Result := Result + 1; end;"), "2");
    row("in with ranges", fn("begin Result := (5 in [1..3, 5]) and not ('x' in ['a', 'b']); end;"), "True");
    row("null spreads through arithmetic", fn("begin Result := VarIsNull(Null + 1); end;"), "True");
    // The string is taken as a number, so + adds rather than joins.
    row("string beside a number", fn("begin Result := '10' + 5; end;"), "15");
    row("integer wraps around", fn("var i: integer; begin i := $7FFFFFFFFFFFFFFF; i := i + 1; Result := i < 0; end;"), "True");
    // statements
    row("if else", fn("begin if 1 > 2 then Result := 'a' else if 2 > 1 then Result := 'b' else Result := 'c'; end;"), "b");
    row("case with ranges and else", fn("var i: integer; begin i := 7; case i of 1, 2: Result := 'low'; 5..8: Result := 'mid'; else Result := 'high'; end; end;"), "mid");
    row("case of strings", fn("begin case 'b' of 'a': Result := 1; 'b': Result := 2; end; end;"), "2");
    row("for downto", fn("var i: integer; s: string; begin for i := 3 downto 1 do s := s + IntToStr(i); Result := s; end;"), "321");
    row("for with empty range", fn("var i, n: integer; begin n := 0; for i := 5 to 1 do n := n + 1; Result := n; end;"), "0");
    // Only the even values 2 to 10 are added: 2 + 4 + 6 + 8 + 10 = 30.
    row("while with break and continue", fn("var i, n: integer; begin i := 0; n := 0; while true do begin i := i + 1; if i > 10 then break; if odd(i) then continue; n := n + i; end; Result := n; end;"), "30");
    row("repeat until", fn("var i: integer; begin i := 0; repeat i := i + 3; until i > 10; Result := i; end;"), "12");
    row("exit with value", fn("begin Result := 1; Exit(5); Result := 2; end;"), "5");
    row("assign to the function name", fn("begin F := 'by name'; end;"), "by name");
    row("try except with message", fn("begin try raise Exception.Create('boom'); except Result := 'caught ' + ExceptionMessage; end; end;"), "caught boom");
    // The finally block runs even though Exit leaves the try, and it sees s as "ab".
    row("try finally runs on exit", fn("var s: string; begin s := 'a'; try s := s + 'b'; Exit; finally Result := s + 'c'; end; end;"), "abc");
    row("library errors are catchable", fn("begin try Result := StrToInt('x'); except Result := 'bad'; end; end;"), "bad");
    // A bare raise inside except raises the same exception again, so the outer handler sees its
    // message.
    row("raise inside except re-raises", fn("begin try try raise Exception.Create('in'); except raise; end; except Result := ExceptionMessage; end; end;"), "in");
    // routines
    row("var parameter", fn("var n: integer; begin n := 1; Twice(n); Twice(n); Result := n; end;", "procedure Twice(var x: integer); begin x := x * 2; end;\n"), "4");
    // Add(1) takes the default of 10, giving 11, and 11 + 6 = 17.
    row("default parameter", fn("begin Result := Add(1) + Add(1, 5); end;", "function Add(a: integer; b: integer = 10): integer; begin Result := a + b; end;\n"), "17");
    row("recursion", fn("begin Result := Fact(10); end;", "function Fact(n: integer): integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;\n"), "3628800");
    // '42' becomes the integer 42 and 7 becomes the one-character string '7', so the result is 42
    // + 1 = 43.
    row("typed conversion on assignment", fn("var i: integer; s: string; begin i := '42'; s := 7; Result := i + Length(s); end;"), "43");
    row("local constants", fn("const K = 3 * 4; begin Result := K; end;"), "12");
    // arrays and strings
    row("static array with bounds", fn("var a: array[1..3] of integer; i: integer; begin for i := 1 to 3 do a[i] := i * i; Result := a[1] + a[2] + a[3]; end;"), "14");
    row("dynamic array", fn("var a: array of string; begin SetLength(a, 2); a[0] := 'x'; a[1] := 'y'; Result := a[0] + a[High(a)] + IntToStr(Length(a)); end;"), "xy2");
    // The static array's bounds are 1 to 3. The run-time error points at the index bracket, column
    // 49.
    row("array index out of bounds", fn("var a: array[1..3] of integer; begin Result := a[4]; end;"), "error 2:49");
    // Storing a in a[0] stores a copy of a as it was, with a[1] = 7. The later change to 8 does
    // not reach the copy, giving "78".
    row("an array stored in itself is a copy", fn("var a: array of variant; i: integer; begin SetLength(a, 2); a[1] := 7; a[0] := a; a[1] := 8; Result := IntToStr(a[0][1]) + IntToStr(a[1]); end;"), "78");
    // The loop nests the array 100 levels deep, and the error is reported at the assignment inside
    // the loop, column 82.
    row("arrays nested too deep", fn("var a: array of variant; i: integer; begin SetLength(a, 1); for i := 1 to 100 do a[0] := a; end;"), "error 2:82");
    row("string indexing and change", fn("var s: string; begin s := 'cat'; s[1] := 'b'; Result := s + s[3]; end;"), "batt");
    // 'Hello world' loses its first six characters, becoming 'world', then becomes 'big world'.
    // Copy takes 'big' and Pos finds 'world' at 5.
    row("copy pos delete insert", fn("var s: string; begin s := 'Hello world'; Delete(s, 1, 6); Insert('big ', s, 1); Result := Copy(s, 1, 3) + IntToStr(Pos('world', s)); end;"), "big5");
    row("case and trim", fn("begin Result := UpperCase(Trim('  ab ')) + LowerCase('CD') + IntToStr(CompareText('a', 'A')); end;"), "ABcd0");
    // library
    row("round halves to even", fn("begin Result := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)); end;"), "24-2");
    // %5s pads 'r' on the left to width 5, %-3s pads 'l' on the right, %x prints 255 as FF, %%
    // prints one percent sign, and reals use a decimal comma.
    row("format", fn("begin Result := Format('%s=%d %.2f %5s|%-3s|%x %%', ['a', 42, 3.14159, 'r', 'l', 255]); end;"), "a=42 3,14     r|l  |FF %");
    // %n groups thousands with a dot and uses a decimal comma.
    row("format thousands", fn("begin Result := Format('%.2n', [1234567.891]); end;"), "1.234.567,89");
    // The text after the semicolon is the pattern for negative numbers, so -3 prints as (3,00).
    row("format float patterns", fn("begin Result := FormatFloat('#,##0.00', 1234.5) + ' ' + FormatFloat('0.###', 2.5) + ' ' + FormatFloat('0.00;(0.00)', -3); end;"), "1.234,50 2,5 (3,00)");
    row("float to text", fn("begin Result := FloatToStr(2.5) + ' ' + FloatToStr(StrToFloat('1,25') * 2); end;"), "2,5 2,5");
    // The leap day is valid, and adding one day moves to the first of March.
    row("dates", fn("var y, m, d: integer; begin DecodeDate(EncodeDate(2024, 2, 29) + 1, y, m, d); Result := Format('%d-%d-%d', [y, m, d]); end;"), "2024-3-1");
    row("format date time", fn("begin Result := FormatDateTime('dd/mm/yyyy hh:nn', EncodeDate(2024, 1, 5) + EncodeTime(9, 7, 0, 0)); end;"), "05/01/2024 09:07");
    // StrToDate reads day before month. DayOfWeek counts Sunday as 1.
    row("date to text and back", fn("begin Result := DateToStr(StrToDate('3/4/2024')) + ' ' + IntToStr(DayOfWeek(EncodeDate(2024, 4, 7))); end;"), "03/04/2024 1");
    // After sorting, the three lines are a, b and k=v, so Count is 3. Free in finally runs even if
    // a line in between fails.
    row("string list", fn("var l: TStringList; begin l := TStringList.Create; try l.Add('b'); l.Add('a'); l.Values['k'] := 'v'; l.Sort; Result := l.CommaText + ';' + l.Values['k'] + IntToStr(l.Count); finally l.Free; end; end;"), "a,b,k=v;v3");
    row("with on an object", fn("var l: TStringList; begin l := TStringList.Create; with l do begin Add('x'); Add('y'); Result := Count; end; l.Free; end;"), "2");
    // Twice and Bump are not members of l, so inside with they fall back to the script's routines.
    // Bump runs once: n = 1, Twice gives 2, Count gives 100 and n gives 1000, for 1102.
    row("with falls back to routines, arguments once", fn("var l: TStringList; n: integer; begin l := TStringList.Create; n := 0; with l do begin Add('a'); Result := Twice(Bump(n)) + Count * 100 + n * 1000; end; l.Free; end;",
        "function Bump(var k: integer): integer; begin k := k + 1; Result := k; end;\nfunction Twice(x: integer): integer; begin Result := 2 * x; end;\n"), "1102");
    // Using the list after Free is a run-time error at the member access, column 72.
    row("object used after free", fn("var l: TStringList; begin l := TStringList.Create; l.Free; Result := l.Count; end;"), "error 2:72");
    // errors at their place
    row("undeclared identifier", fn("begin\n  Result := Foo + 1;\nend;"), "compile 3:13");
    // The missing semicolon is reported where the next statement begins.
    row("missing semicolon", fn("var i: integer; begin i := 1\n i := 2; end;"), "compile 3:2");
    // An unterminated string is reported at its opening quote, column 17.
    row("unterminated string", fn("begin Result := 'abc; end;"), "compile 2:17");
    // A wrong argument count is reported at the call's opening parenthesis.
    row("wrong argument count", fn("begin Result := Copy('a'); end;"), "compile 2:21");
    row("break outside a loop", fn("begin break; end;"), "compile 2:7");
    // This row and the next report the position of the div operator.
    row("division by zero at run time", fn("var z: integer; begin z := 0;\n  Result := 1 div z; end;"), "error 3:15");
    row("division by zero in integer arithmetic", fn("var i, z: integer; begin z := 0;\n  i := 2 + 1 div z; end;"), "error 3:14");
    // The nil object is reported at the member name, column 39.
    row("nil object", fn("var l: TStringList; begin Result := l.Count; end;"), "error 2:39");
    // An unknown member is found only when run, not at compile.
    row("undeclared member", fn("var l: TStringList; begin l := TStringList.Create; Result := l.Nothing; end;"), "error 2:64");
    // Text that is not a number fails on assignment to an integer, at run time.
    row("type conversion error", fn("var i: integer; begin i := 'abc'; end;"), "error 2:23");
}

void TestScriptLanguage::snippets()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(outcome(source), expected);
}

void TestScriptLanguage::mainBlockAndGlobalsPersist()
{
    // Counter starts at 5 without the main block having run. Routine names are looked up
    // regardless of case.
    Script script;
    script.setText(QStringLiteral(
        "var Counter: integer = 5;\n"
        "function Bump(Step: string): integer; begin Counter := Counter + StrToIntDef(Step, 1); Result := Counter; end;\n"
        "begin Counter := 100; end."));
    QVERIFY(script.compile());
    QCOMPARE(script.call(QStringLiteral("bump")).toInt(), 6);          // missing argument takes the empty value
    QCOMPARE(script.call(QStringLiteral("Bump"), {Value(QStringLiteral("3"))}).toInt(), 9);
    // runMain runs the final begin..end. block, setting Counter to 100.
    script.runMain();
    // A second argument beyond Bump's one parameter is accepted, and Counter goes from 100 to 101.
    QCOMPARE(script.call(QStringLiteral("BUMP"), {Value(QStringLiteral("1")), Value(7)}).toInt(), 101);
    QVERIFY(script.call(QStringLiteral("IntToStr")).isNull());         // only the script's own routines
    // An unknown routine name gives a null value, not an exception.
    QVERIFY(script.call(QStringLiteral("Nothing")).isNull());
}

void TestScriptLanguage::compileErrorNamesMessageAndPlace()
{
    Script script;
    script.setText(QStringLiteral("procedure P;\nbegin\n  x := 1;\nend;"));
    QVERIFY(!script.compile());
    QCOMPARE(script.error().fullText(), QStringLiteral("Identificador no declarado: 'x': 3:3"));
}

// Each row would run forever, recurse without end or keep using more memory if nothing stopped it.
void TestScriptLanguage::runawayScriptsAreStopped_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("endless loop") << QStringLiteral("procedure F; begin while true do ; end;");
    QTest::newRow("endless loop that swallows errors")
        << QStringLiteral("procedure F; begin repeat try raise Exception.Create('x'); except end; until false; end;");
    QTest::newRow("endless recursion") << QStringLiteral("procedure F; begin F; end;");
    QTest::newRow("recursion under try") << QStringLiteral("procedure F; begin try F; except F; end; end;");
    // Running out of room for the text is caught by the script, which cuts the text and carries
    // on. The run must still end in an abort.
    QTest::newRow("doubling a text") << QStringLiteral(
        "procedure F; var s: string; begin s := 'x'; repeat try s := s + s; except s := Copy(s, 1, 8000000); end; until false; end;");
    // Each recursive call gets its own 60000-element array.
    QTest::newRow("arrays on every call") << QStringLiteral(
        "procedure F; var a: array[1..60000] of string; begin a[1] := 'x'; F; end;");
    QTest::newRow("growing arrays") << QStringLiteral(
        "procedure F; var a: array of string; i: integer; begin i := 0; while true do begin i := i + 1; SetLength(a, i * 1000); end; end;");
}

void TestScriptLanguage::runawayScriptsAreStopped()
{
    QFETCH(QString, source);
    Script script;
    // The small budget makes the loop rows end quickly.
    script.setInstructionBudget(200000);
    script.setText(source);
    QVERIFY(script.compile());
    // Stopped for good: an abort cannot be caught by the script's own try..except.
    QVERIFY_THROWS_EXCEPTION(ScriptAbort, script.call(QStringLiteral("F")));
}

// The host object is registered in a unit whose parent is the standard unit, and the test deletes
// it while the unit still names it as Shared.
void TestScriptLanguage::freedHostObjectIsAScriptError()
{
    ScriptUnit unit(&standardUnit());
    auto *list = new StringListObject;
    list->lines << QStringLiteral("one");
    unit.addObject(QStringLiteral("Shared"), list);
    Script script(&unit);
    script.setText(QStringLiteral("function F: integer; begin Result := Shared.Count; end;"));
    QVERIFY(script.compile());
    QCOMPARE(script.call(QStringLiteral("F")).toInt(), 1);
    delete list;
    try {
        script.call(QStringLiteral("F"));
        QFAIL("a freed object was used");
    } catch (const ScriptError &e) {
        // The error points at the use of Shared, column 38.
        QCOMPARE(e.positionText(), QStringLiteral("1:38"));
    }
}

void TestScriptLanguage::expressionMode()
{
    Script script;
    script.setText(QStringLiteral("var Total: double = 2.5;"));
    QVERIFY(script.compile());
    // Names in angle brackets go to this callback, which matches Page# regardless of case.
    // Returning false says the name is unknown.
    script.setReportVariableLookup([](const QString &name, Value &value) {
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) != 0)
            return false;
        value = Value(3);
        return true;
    });
    // Total comes from the compiled script's global: 2.5 * 2 formats as "5,00", and <Page#> gives
    // 3.
    QCOMPARE(script.evaluate(QStringLiteral("FormatFloat('0.00', Total * 2) + ' / ' + IntToStr(<Page#>)")).toString(),
             QStringLiteral("5,00 / 3"));
    // The < right after <Page#> is read as a comparison, not as another opening bracket.
    QCOMPARE(script.evaluate(QStringLiteral("<Page#> < 4")).toBool(), true);
    // A bracketed name the callback rejects is a ScriptError.
    QVERIFY_THROWS_EXCEPTION(ScriptError, script.evaluate(QStringLiteral("<Unknown>")));
}

// Each [expression] in the text is replaced by its value. Fields are written as <Dataset."Field">,
// and the current row supplies the values.
void TestScriptLanguage::reportTextWithDataFields()
{
    MemoryDataSet data;
    data.setData({QStringLiteral("Concepto"), QStringLiteral("Importe")},
                 {{QStringLiteral("Luz"), QVariant(-45.5)}, {QStringLiteral("Nómina"), QVariant(1200.0)}});
    Script script;
    // The dataset is reachable from expressions under this name.
    script.addObject(QStringLiteral("frxDBDataset2"), &data);
    QVERIFY(script.compile());
    const QString text = QStringLiteral("[<frxDBDataset2.\"Concepto\">]: [FormatFloat('#,##0.00', <frxDBDataset2.\"IMPORTE\">)] "
                                        "[IIF_free] ['[x]'] [Copy('abc', 1, 2)]");
    // Expanding stops with an error at the first bracket whose content cannot be evaluated.
    QVERIFY_THROWS_EXCEPTION(ScriptError, expandExpressions(script, text));  // IIF_free is no name
    // "IMPORTE" matches the field "Importe", so field names are compared regardless of case.
    // Brackets inside a string literal stay text, and [1, 2] inside an expression is part of that
    // expression.
    const QString good = QStringLiteral("[<frxDBDataset2.\"Concepto\">]: [FormatFloat('#,##0.00', <frxDBDataset2.\"IMPORTE\">)] ['[x]'] [IIF(Length([1, 2]) = 2, 'dos', 'no')]");
    // On the first row, -45.5 formats as "-45,50".
    QCOMPARE(expandExpressions(script, good), QStringLiteral("Luz: -45,50 [x] dos"));
    // next moves the dataset to its second row, so the same text now shows that row's values.
    data.next();
    QCOMPARE(expandExpressions(script, good), QStringLiteral("Nómina: 1.200,00 [x] dos"));
    // An opening bracket that is never closed is left as plain text.
    QCOMPARE(expandExpressions(script, QStringLiteral("sin expresiones [ abierta")), QStringLiteral("sin expresiones [ abierta"));
    // An unknown field is an error, not an empty value.
    QVERIFY_THROWS_EXCEPTION(ScriptError, expandExpressions(script, QStringLiteral("[<frxDBDataset2.\"Nada\">]")));
}

// No GUI application object is created, since these tests draw nothing.
QTEST_GUILESS_MAIN(TestScriptLanguage)
#include "tst_scriptlanguage.moc"
