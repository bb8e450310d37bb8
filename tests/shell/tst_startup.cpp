// The program's start-up and shut-down on a copy of the delivered data folder: cfg.ini in its
// forms, the first run, databases that cannot be opened, the access prompt and the notes.
#include "shell/FormMain.h"
#include "shell/FormSplash.h"
#include "shell/MainActions.h"
#include "shell/FormAcceso.h"
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "core/StartupHooks.h"
#include "shell/WinMain.h"
#include "platform/db/Database.h"
#include "platform/text/IniFile.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "tools/FormQvNotesMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <sqlite3.h>

using namespace parvela;
using parvela::db::ConnectionSpec;
using parvela::db::Database;

namespace {

// What one run of the program showed and how far it got.
struct Outcome {
    int exitCode = -1;
    // Texts handed to the showException hook, in order; each failure test expects exactly one.
    QStringList exceptions;
    // Texts handed to the showMessage hook, in the order asked. Boxes shown without the hook, such
    // as the count of automatic entries, are not recorded here.
    QStringList messages;
    QStringList modalWindows;   // "prompt" or "notes"
    // Set only by the running hook, so false means the start ended before the message loop.
    bool reachedLoop = false;
    // The main window as the message loop found it.
    QString dataDir;
    QString languageName;
    // Text of status panel 3, read as a QLabel.
    QString statusText;
    // True when the MDI area shows its windows as tabs.
    bool tabbed = false;
    bool enabled = false;
};

// A copy of the delivered data folder that the program starts in.
class RunFolder {
public:
    // m_dir has made the folder before this body runs. A partial copy only warns, so the test
    // fails later at whichever file is missing.
    RunFolder()
    {
        if (!testing::copyDeliveredFiles(path()))
            qWarning("The delivered data folder was not copied whole");
    }
    // Puts back the working directory saved at construction, because run() moves it into the
    // temporary folder.
    ~RunFolder() { QDir::setCurrent(m_previous); }

    // An empty name gives the folder itself; path("DB.mdb") gives the file inside it.
    QString path(const QString &name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    // A missing or unreadable file reads as an empty array, so "file absent" and "file empty"
    // compare equal here.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Truncate replaces any old content, so empty bytes leave an empty file. A failed open fails
    // the test through QVERIFY and returns without writing.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Opens its own SQLite connection to DB.mdb on each call and splices the column name into the
    // query text, so the name must be a real column of configuracion.
    QVariant setting(const QString &column) const
    {
        auto db = Database::open(ConnectionSpec::sqliteFile(path("DB.mdb")));
        return db->scalar(QStringLiteral("SELECT %1 FROM configuracion").arg(column));
    }
    void setSetting(const QString &column, const QVariant &value) const
    {
        auto db = Database::open(ConnectionSpec::sqliteFile(path("DB.mdb")));
        // The UPDATE has no WHERE, so every row of configuracion gets the value; tests use this
        // between runs to stand for changes the person made.
        db->execute(QStringLiteral("UPDATE configuracion SET %1 = ?").arg(column), {value});
    }

    // Runs the program here; the person answers messages with `answers` (then OK) and the access
    // prompt, when it shows, with a request to end the program.
    // beforeClose runs once the message loop runs, just before the main window is closed.
    Outcome run(QList<int> answers = {}, const std::function<void()> &beforeClose = {}) const
    {
        Outcome outcome;
        // The program opens cfg.ini, and a relative Data Source such as DB.mdb, from the working
        // directory, so the run starts here.
        QDir::setCurrent(path());
        StartupHooks hooks;
        hooks.showException = [&](const QString &message) { outcome.exceptions << message; };
        hooks.showMessage = [&](const QString &text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            outcome.messages << text;
            // Answers are used in order, one per message: for {Yes, No} the first message returns
            // Yes, the second No, and any third gets OK.
            return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
        };
        // Modal windows are never really shown. The access prompt is recognised by its type, and
        // any other modal window is counted as a notes pad.
        hooks.showModal = [&](QWidget *window) {
            if (dynamic_cast<TFormAcceso *>(window)) {
                outcome.modalWindows << "prompt";
                // Asks the program to end from inside the prompt, as the person would; the start
                // then stops with exit code 0.
                ApplicationTerminate();
            } else {
                outcome.modalWindows << "notes";
                if (onNotes)
                    onNotes(*qobject_cast<TFormQvNotesMain *>(window));
                if (failAtNotes)
                    throw std::runtime_error("the notes window broke");
            }
        };
        hooks.running = [&] {
            outcome.reachedLoop = true;
            // The main window's state is copied before beforeClose can change it.
            outcome.dataDir = FormMain->DataDir;
            outcome.languageName = FormMain->LanguageName;
            outcome.statusText = static_cast<QLabel *>(FormMain->statusPanel(3))->text();
            outcome.tabbed = FormMain->mdiArea()->viewMode() == QMdiArea::TabbedView;
            outcome.enabled = FormMain->isEnabled();
            if (beforeClose)
                beforeClose();
            // Closing the main window is what lets RunApplication return.
            FormMain->close();
            if (FormMain->isVisible())   // the close was refused: the next answer closes it
                FormMain->close();
        };
        // The result of replaceFor is kept in a local, so it lives until RunApplication has
        // returned.
        const auto answering = StartupHooksHook().replaceFor(hooks);
        outcome.exitCode = RunApplication();
        return outcome;
    }

    // When set, every notes window shown modally throws after onNotes has run, ending the start.
    bool failAtNotes = false;
    // Runs with each notes pad shown modally.
    std::function<void(TFormQvNotesMain &)> onNotes;

private:
    // QTemporaryDir deletes the folder, with its copied files, when the object goes.
    QTemporaryDir m_dir;
    QString m_previous = QDir::currentPath();
};

QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The UTF-16 little-endian byte-order mark FF FE is written by hand in front of the encoded
    // text, so "[S" becomes FF FE 5B 00 53 00.
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

// Where a pad's "Abrir" starts, and then its "Guardar" after "Nuevo"; nothing is opened or saved.
QStringList dialogFolders(TFormQvNotesMain &pad)
{
    QStringList folders;
    // Each dialog request records the absolute folder it would start in and returns an empty name,
    // as a cancelled dialog does.
    const auto choose = [&folders](QWidget *, const QString &folder) {
        folders << QDir(folder).absolutePath();
        return QString();
    };
    pad.chooseOpenFile = choose;
    pad.chooseSaveFile = choose;
    pad.OpenDocument(QString());
    pad.NewDocument();
    // After NewDocument, this asks where to save, which records the second folder.
    pad.SaveDocument(false);
    // Clears the modified state, so the pad has no unsaved changes to ask about when it is closed
    // later.
    pad.SetDocumentModified(false);
    return folders;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstRunRecordsTheFolderOnce();
    // Gives one row per back end: "sqlite" always, and also "mariadb" when PARVELA_TEST_MARIADB is
    // set.
    void startsOnEitherEngine_data() { testing::addBackEndRows(); }
    void startsOnEitherEngine();
    void configurationForms_data();
    void configurationForms();
    void databaseThatCannotBeOpened_data();
    void databaseThatCannotBeOpened();
    void lockedDatabase();
    void readOnlyConfigurationIsReported();
    void emptyLanguageReadsAsSpanish();
    void terminationAtThePromptEndsEverything();
    void failedStartExitsWithAnError();
    void notesAtStartAndAtClose();
    void openNotesPadAsksFirstAtClose();
    void notesPadsStartInTheDataFolder();
    void dueEntriesAreReportedAfterTheSplash();
};

void TestStartup::firstRunRecordsTheFolderOnce()
{
    RunFolder folder;
    // The ";" comment lines and the empty Path make this a first run.
    folder.write("cfg.ini", "; delivered\n[Server]\nType=MSACCESS\nConnectionString=Data Source=DB.mdb\n\n"
                            "; the folder\n[Directory]\nPath=\n");
    const Outcome first = folder.run();
    QVERIFY2(first.exceptions.isEmpty(), qPrintable(first.exceptions.join('\n')));
    QCOMPARE(first.exitCode, 0);
    QVERIFY(first.reachedLoop);
    QVERIFY(first.enabled);
    QVERIFY(first.tabbed);
    QCOMPARE(first.statusText, QStringLiteral("Parvela 2014 vol 1"));
    // The recorded folder is the canonical path, with links resolved, of the folder the program
    // started in.
    QCOMPARE(first.dataDir, QDir(folder.path()).canonicalPath());
    const QByteArray rewritten = folder.read("cfg.ini");
    // The first run rewrites cfg.ini as UTF-8 with a byte-order mark (EF BB BF). The ";" lines are
    // dropped, the blank line between sections stays, and Path gets the data folder followed by a
    // blank line.
    QCOMPARE(rewritten, "\xEF\xBB\xBF[Server]\nType=MSACCESS\nConnectionString=Data Source=DB.mdb\n\n[Directory]\nPath="
                            + first.dataDir.toUtf8() + "\n\n");
    QCOMPARE(folder.setting("Idioma").toString(), QStringLiteral("Español"));   // Idiom missing
    QCOMPARE(first.languageName, QStringLiteral("Español"));
    // The schema was upgraded from Version.mdb and the day's copy made.
    auto versions = Database::open(ConnectionSpec::sqliteFile(folder.path("Version.mdb")));
    // After the start, the database version equals the highest ID_VERSION in the delivered
    // Version.mdb.
    QCOMPARE(folder.setting("DBVersion").toInt(), versions->scalar("SELECT MAX(ID_VERSION) FROM Version").toInt());
    QVERIFY(QFile::exists(folder.path("last.mdb")));

    // The second run reads the folder from cfg.ini and leaves the file alone.
    folder.setSetting("Idioma", "English");
    const Outcome second = folder.run();
    QVERIFY(second.reachedLoop);
    QCOMPARE(folder.read("cfg.ini"), rewritten);
    // Once Path is recorded, only the database's Idioma decides the language.
    QCOMPARE(second.languageName, QStringLiteral("English"));
    QCOMPARE(folder.setting("Idioma").toString(), QStringLiteral("English"));
}

void TestStartup::startsOnEitherEngine()
{
    const testing::BackEnd backEnd = testing::currentBackEnd();
    testing::ScratchDatabase scratch(backEnd, "startup");
    // Fills the empty scratch database with the company schema and seed rows, so the program finds
    // its tables there.
    testing::loadCompanySchema(scratch.database());
    RunFolder folder;
    const ConnectionSpec &spec = scratch.spec();
    // MariaDB is reached with Type=MYSQL and a server connection string. The SQLite scratch file
    // is given as an MSACCESS Data Source, the same form the delivered DB.mdb uses.
    const QString server = QStringLiteral("Type=MYSQL\nConnectionString=Server=%1;Port=%2;Database=%3;User=%4;Password=%5\n")
                               .arg(spec.host).arg(spec.port).arg(spec.database, spec.user, spec.password);
    const QString file = QStringLiteral("Type=MSACCESS\nConnectionString=Data Source=%1\n").arg(spec.filePath);
    // Path is empty, so this is a first run and Idiom=English from cfg.ini is written into the
    // scratch database's configuracion.
    folder.write("cfg.ini", ("[Server]\n" + (backEnd.engine == db::Engine::MariaDb ? server : file)
                             + "Idiom=English\n[Directory]\nPath=\n").toUtf8());
    const Outcome outcome = folder.run();
    QVERIFY2(outcome.exceptions.isEmpty(), qPrintable(outcome.exceptions.join('\n')));
    QVERIFY(outcome.reachedLoop);
    QCOMPARE(outcome.languageName, QStringLiteral("English"));
    QCOMPARE(scratch.database().scalar("SELECT Idioma FROM configuracion").toString(), QStringLiteral("English"));
    // A DBVersion of at least 1 shows the schema upgrade ran against the scratch database.
    QVERIFY(scratch.database().scalar("SELECT DBVersion FROM configuracion").toInt() >= 1);
}

void TestStartup::configurationForms_data()
{
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<QString>("apariencia");

    // An empty array keeps the delivered cfg.ini, which gives Español and Parvela.
    QTest::newRow("delivered") << QByteArray() << "Español" << "Parvela";
    // UTF-16LE with a byte-order mark and CRLF line ends; the ç must come through as written.
    QTest::newRow("utf-16") << utf16le("[Server]\r\nType=MSACCESS\r\nConnectionString=Data Source=DB.mdb\r\n"
                                       "Idiom=Français\r\n[Directory]\r\nPath=\r\n")
                            << "Français" << "Parvela";
    // Section and key names match without regard to case, and values are trimmed; Look sets
    // Apariencia.
    QTest::newRow("odd case and spaces") << QByteArray("  [SERVER]\n  type =  msaccess \n CONNECTIONSTRING = data source = db.MDB \n"
                                                       " idiom = Deutsch \n look = Noche\n[directory]\n path = \n")
                                         << "Deutsch" << "Noche";
    // There is no byte-order mark, and the byte E0 is not valid UTF-8, so the file is read as
    // Windows-1252, where E0 is à. The row also lacks Type and [Directory], and the start still
    // goes on.
    QTest::newRow("windows-1252") << QByteArray("[Server]\nConnectionString=Data Source=DB.mdb\nIdiom=Catal\xE0\n")
                                  << "Català" << "Parvela";
}

void TestStartup::configurationForms()
{
    QFETCH(QByteArray, cfg);
    QFETCH(QString, idioma);
    QFETCH(QString, apariencia);
    RunFolder folder;
    if (!cfg.isEmpty())
        folder.write("cfg.ini", cfg);
    const Outcome outcome = folder.run();
    QVERIFY2(outcome.exceptions.isEmpty(), qPrintable(outcome.exceptions.join('\n')));
    QVERIFY(outcome.reachedLoop);
    QCOMPARE(folder.setting("Idioma").toString(), idioma);
    QCOMPARE(folder.setting("Apariencia").toString(), apariencia);
    // In every form, the folder the program works in is written back as Directory/Path, read here
    // with the program's own ini reader.
    QCOMPARE(text::IniFile::load(folder.path("cfg.ini")).value("Directory", "Path"), outcome.dataDir);
}

void TestStartup::databaseThatCannotBeOpened_data()
{
    // A leading '-' means the named file is deleted from the copy instead of written.
    QTest::addColumn<QString>("file");      // what to write
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // a part of the message shown

    QTest::newRow("no cfg.ini") << "-cfg.ini" << QByteArray() << "cadena de conexión";
    QTest::newRow("empty cfg.ini") << "cfg.ini" << QByteArray() << "[Server]";
    QTest::newRow("cfg.ini of printable garbage") << "cfg.ini" << QByteArray("Lorem ipsum dolor sit amet\nPath=/tmp\n") << "[Server]";
    QTest::newRow("no database file") << "-DB.mdb" << QByteArray() << "DB.mdb";
    QTest::newRow("not a database") << "DB.mdb" << QByteArray(8192, 'x') << "DB.mdb";
    // A Type with no matching driver is named in the message.
    QTest::newRow("no driver") << "cfg.ini" << QByteArray("[Server]\nType=ORACLE\n[Directory]\nPath=.\n") << "ORACLE";
    QTest::newRow("empty database file") << "DB.mdb" << QByteArray() << "vacío";
    QByteArray garbage;
    // 7919 is odd, so i * 7919 mod 256 runs through all 256 byte values once in every 256 steps
    // (13, 252, …). That gives 4096 bytes of non-text holding every byte, zero included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    QTest::newRow("cfg.ini of binary garbage") << "cfg.ini" << garbage << "cfg.ini";
}

void TestStartup::databaseThatCannotBeOpened()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    RunFolder folder;
    if (file.startsWith('-'))
        QFile::remove(folder.path(file.mid(1)));
    else
        folder.write(file, bytes);
    // Read before the run. A removed DB.mdb reads as empty, and it must still read that way
    // afterwards.
    const QByteArray database = folder.read("DB.mdb");

    const Outcome outcome = folder.run();
    // Every row fails the start, shows one error and exits before any modal window.
    QCOMPARE(outcome.exitCode, StartupFailedExitCode);
    QCOMPARE(outcome.exceptions.size(), 1);
    QVERIFY2(outcome.exceptions.first().contains(message), qPrintable(outcome.exceptions.first()));
    QVERIFY(!outcome.reachedLoop);
    QVERIFY(outcome.modalWindows.isEmpty());
    QCOMPARE(folder.read("DB.mdb"), database);   // nothing lost, nothing made in its place
    // DB.mdb exists afterwards exactly when the row did not remove it, so the program never
    // creates one.
    QCOMPARE(QFile::exists(folder.path("DB.mdb")), !file.startsWith("-DB"));
    // Rows that write nothing to cfg.ini skip this. "empty database file" is still checked because
    // its file is DB.mdb, which must stay zero bytes.
    if (!bytes.isEmpty() || file == "DB.mdb")
        QCOMPARE(folder.read(file), bytes);   // the file at fault is kept as it was
}

void TestStartup::lockedDatabase()
{
    RunFolder folder;
    // Another program holds the database for itself.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(folder.path("DB.mdb").toUtf8().constData(), &other), SQLITE_OK);
    // Exclusive locking with an open write transaction keeps the file locked until ROLLBACK, for
    // the whole run.
    QCOMPARE(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE configuracion SET Clave = '';",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    const Outcome outcome = folder.run();
    // Rolling back undoes the change to Clave, so later reads see the delivered data.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(outcome.exitCode, StartupFailedExitCode);
    QCOMPARE(outcome.exceptions.size(), 1);
    QVERIFY2(outcome.exceptions.first().contains("bloqueada"), qPrintable(outcome.exceptions.first()));
    QVERIFY(!outcome.reachedLoop);
    // Apariencia keeps its delivered value, so the failed start wrote nothing.
    QCOMPARE(folder.setting("Apariencia").toString(), QStringLiteral("Parvela"));
}

void TestStartup::readOnlyConfigurationIsReported()
{
    RunFolder folder;
    const QByteArray delivered = folder.read("cfg.ini");
    // Owner and group may only read, so the program cannot rewrite cfg.ini.
    QVERIFY(QFile::setPermissions(folder.path("cfg.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    const Outcome first = folder.run();
    QVERIFY(first.reachedLoop);
    // The failure to write cfg.ini is shown as one message naming the file, and the start goes on.
    QCOMPARE(first.messages.size(), 1);
    QVERIFY2(first.messages.first().contains("cfg.ini"), qPrintable(first.messages.first()));
    QCOMPARE(folder.read("cfg.ini"), delivered);
    QCOMPARE(folder.setting("Idioma").toString(), QStringLiteral("Español"));

    // Reported again, but the user's settings are not reset at every start.
    folder.setSetting("Idioma", "English");
    folder.setSetting("Apariencia", "Pizarra");
    const Outcome second = folder.run();
    QVERIFY(second.reachedLoop);
    QCOMPARE(second.messages.size(), 1);
    QCOMPARE(second.languageName, QStringLiteral("English"));
    QCOMPARE(folder.setting("Idioma").toString(), QStringLiteral("English"));
    QCOMPARE(folder.setting("Apariencia").toString(), QStringLiteral("Pizarra"));
}

void TestStartup::emptyLanguageReadsAsSpanish()
{
    RunFolder folder;
    // Idiom=English here should have no effect; the delivered database's empty Idioma decides.
    folder.write("cfg.ini", "[Server]\nConnectionString=Data Source=DB.mdb\nIdiom=English\n[Directory]\nPath=.\n");
    const Outcome outcome = folder.run();
    QVERIFY(outcome.reachedLoop);
    // An empty Idioma is shown as Español without being written back.
    QCOMPARE(outcome.languageName, QStringLiteral("Español"));
    QCOMPARE(folder.setting("Idioma").toString(), QString());   // not a first run: cfg.ini's language is not taken
    QCOMPARE(outcome.dataDir, QDir(folder.path()).canonicalPath());   // "." made absolute
}

// An error that escapes the start-up is shown, and the program ends with a failure status.
void TestStartup::failedStartExitsWithAnError()
{
    RunFolder folder;
    // A notes file with text makes the start show the notes window, where failAtNotes throws.
    folder.write("qvnotas.rtf", "Llamar al banco");
    folder.failAtNotes = true;
    const Outcome outcome = folder.run();
    QCOMPARE(outcome.exitCode, StartupFailedExitCode);
    // The error display receives the exception's own text, exactly once.
    QCOMPARE(outcome.exceptions, QStringList{"the notes window broke"});
    QVERIFY(!outcome.reachedLoop);
}

void TestStartup::terminationAtThePromptEndsEverything()
{
    RunFolder folder;
    // A non-empty Clave makes the start show the access prompt, which the run hook answers by
    // asking the program to end.
    folder.setSetting("Clave", "secreto");
    folder.write("qvnotas.rtf", "Llamar al banco");
    const Outcome outcome = folder.run();
    // Ending at the prompt is a normal end with exit code 0, not StartupFailedExitCode.
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.modalWindows, QStringList({"prompt"}));   // no notes after the request
    QVERIFY(!outcome.reachedLoop);
    QVERIFY(outcome.exceptions.isEmpty());
}

void TestStartup::notesAtStartAndAtClose()
{
    RunFolder folder;
    // The RTF holds Windows-1252 text and bold formatting; its plain text is not empty.
    folder.write("qvnotas.rtf", "{\\rtf1\\ansi\\ansicpg1252 Llamar al {\\b banco} ma\\'f1ana\\par\r\n}");
    // At the close the person first wants to review the notes (the window stays), then not.
    const Outcome outcome = folder.run({QMessageBox::Yes, QMessageBox::No});
    QVERIFY(outcome.reachedLoop);
    QCOMPARE(outcome.modalWindows, QStringList({"notes", "notes"}));   // at start, then at the first close
    // Both messages are the question asked at a close; the notes at start come without a question.
    QCOMPARE(outcome.messages.size(), 2);
    QCOMPARE(outcome.messages.first(), QStringLiteral("Tiene anotaciones en el bloc de notas de Parvela. ¿Desea revisar las anotaciones?"));

    // Without notes nothing is shown or asked: a notes file that holds formatting but no text.
    folder.write("qvnotas.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\par\r\n}");
    const Outcome quiet = folder.run();
    QVERIFY(quiet.modalWindows.isEmpty());
    QVERIFY(quiet.messages.isEmpty());
}

// Closing the program asks an open notes pad about its unsaved notes first: Cancel keeps the
// program and the pad open with the notes, No lets both close.
void TestStartup::openNotesPadAsksFirstAtClose()
{
    RunFolder folder;
    QStringList padQuestions;
    // The pad is asked twice: Cancel at the close inside beforeClose, then No at the close run()
    // makes afterwards.
    QList<int> padAnswers = {QMessageBox::Cancel, QMessageBox::No};
    // The pad's save question goes through this hook, not through run()'s showMessage hook.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &box) {
        padQuestions << box.text();
        // Any further question gets No, so the program can still end.
        return padAnswers.isEmpty() ? int(QMessageBox::No) : padAnswers.takeFirst();
    });
    bool keptOpen = false;
    QString keptText;
    const Outcome outcome = folder.run({}, [&] {
        // Made as a child of FormMain and shown without a modal loop, so onNotes never sees it.
        auto *pad = new TFormQvNotesMain(FormMain);
        pad->show();
        // Typing into the editor gives the pad unsaved changes to ask about.
        pad->NotesEditor()->insertPlainText(QStringLiteral("sin guardar"));
        FormMain->close();
        // Both windows must still be visible, because the pad's first answer was Cancel.
        keptOpen = FormMain->isVisible() && pad->isVisible();
        keptText = pad->PlainText();
    });
    QVERIFY(outcome.reachedLoop);
    QVERIFY(keptOpen);
    QCOMPARE(keptText, QStringLiteral("sin guardar"));
    QCOMPARE(padQuestions.size(), 2);
    QVERIFY(padQuestions.first().startsWith(QStringLiteral("¿Desea guardar los cambios")));
}

// Every notes pad the program makes (the notes shown at start, a script's message, the Notas
// action, the notes offered at the close) starts its file dialogs in the data folder.
void TestStartup::notesPadsStartInTheDataFolder()
{
    RunFolder folder;
    folder.write("qvnotas.rtf", "{\\rtf1\\ansi Llamar al banco\\par\r\n}");
    QMap<QString, QStringList> folders;
    // Labels where the next dialogs come from; onNotes files folders under the label current when
    // a pad is shown modally.
    QString maker = QStringLiteral("start");
    folder.onNotes = [&](TFormQvNotesMain &pad) { folders[maker] = dialogFolders(pad); };
    // Yes at the first close shows the notes again, filed as "close"; No at the second close ends
    // the program.
    const Outcome outcome = folder.run({QMessageBox::Yes, QMessageBox::No}, [&] {
        maker = QStringLiteral("script");
        // The pad made for a script's text is shown modally, so onNotes files it as "script".
        ShowTextInNotesWindow(QStringLiteral("Resultado: 42"));
        maker = QStringLiteral("action");
        FormMain->actions()->action(QStringLiteral("ActionNotas"))->trigger();
        // The pad the Notas action opened for qvnotas.rtf is looked up by its file, checked
        // directly, and then closed.
        if (TFormQvNotesMain *pad = TFormQvNotesMain::PadForFile(folder.path("qvnotas.rtf"))) {
            folders[maker] = dialogFolders(*pad);
            pad->close();
        }
        // Set before run() closes the main window, so the pad offered at the close is filed as
        // "close".
        maker = QStringLiteral("close");
    });
    QVERIFY(outcome.reachedLoop);
    const QString dataDir = QDir(folder.path()).absolutePath();
    QCOMPARE(QDir(outcome.dataDir).absolutePath(), dataDir);
    // QMap keys come sorted, so the four labels appear in alphabetical order.
    QCOMPARE(folders.keys(), QStringList({"action", "close", "script", "start"}));
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        QVERIFY2(it.value() == QStringList({dataDir, dataDir}), qPrintable(it.key() + ": " + it.value().join(", ")));
}

// A periodic entry due today becomes a journal entry at the first show; the splash window is gone
// before the count shows, and a second start the same day makes nothing more. An entry that cannot
// be made is reported at each start and the start goes on.
void TestStartup::dueEntriesAreReportedAfterTheSplash()
{
    RunFolder folder;
    {
        auto db = Database::open(ConnectionSpec::sqliteFile(folder.path("DB.mdb")));
        // Adds Lote to both tables: NOT NULL with default 0 in DIARIO, nullable in
        // DIARIO_PROGRAMADO.
        db->execute("ALTER TABLE DIARIO ADD Lote INTEGER NOT NULL DEFAULT 0");
        db->execute("ALTER TABLE DIARIO_PROGRAMADO ADD Lote INTEGER");
        // A monthly entry due today, with Lote 1.
        db->execute("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, Importe, Periodicidad, Lote) VALUES ('000001', ?, -450, 'Mensual', 1)",
                    {QDate::currentDate()});
        // A monthly entry due today with no Lote; this is the one the test expects to be reported
        // as not made.
        db->execute("INSERT INTO DIARIO_PROGRAMADO (ID_DIARIO, Fecha, Importe, Periodicidad) VALUES ('000002', ?, -20, 'Mensual')",
                    {QDate::currentDate()});
    }
    struct Box {
        QString text;
        QString caption;
        bool splashGone = false;
    };
    QList<Box> boxes;
    QTimer watcher;
    watcher.setInterval(10);
    // Every 10 ms, any active modal message box is recorded with whether FormSplash is already
    // null, then accepted so the start does not wait on it.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        boxes << Box{box->text(), box->windowTitle(), FormSplash == nullptr};
        box->accept();
    });
    watcher.start();

    const Outcome first = folder.run();
    QVERIFY2(first.exceptions.isEmpty(), qPrintable(first.exceptions.join('\n')));
    // The one hook message names 000002, the entry that could not be made.
    QCOMPARE(first.messages.size(), 1);
    QVERIFY2(first.messages.first().contains("000002"), qPrintable(first.messages.first()));
    QVERIFY(first.reachedLoop);
    // The count box is not a hook message; only the watcher catches it.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("Se han realizado 1 apuntes."));
    QCOMPARE(boxes.first().caption, QStringLiteral("Apuntes automáticos"));
    QVERIFY(boxes.first().splashGone);
    auto db = Database::open(ConnectionSpec::sqliteFile(folder.path("DB.mdb")));
    // The journal ID is today's date as yyMMdd followed by 0001, ten characters for the first
    // entry of the day.
    QCOMPARE(db->scalar("SELECT ID_DIARIO FROM DIARIO").toString(), QDate::currentDate().toString("yyMMdd") + "0001");
    QCOMPARE(db->scalar("SELECT Importe FROM DIARIO").toDouble(), -450.0);

    const Outcome second = folder.run();
    QVERIFY(second.reachedLoop);
    // 000002 is reported again, but no count box shows and DIARIO still holds one row, so the due
    // entry is not made twice.
    QCOMPARE(second.messages.size(), 1);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM DIARIO").toInt(), 1);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
