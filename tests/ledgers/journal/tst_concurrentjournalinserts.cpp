// Several programs add journal entries to one MariaDB database at once, each through its own list
// window and the real save: every entry is stored once under a key of its own, and an entry a
// program took as saved is in the table (and no other).
#include "ledgers/ListWindowFixture.h"

#include "platform/db/BrowseSet.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace listfixture;

namespace {

constexpr int Programs = 4;
constexpr int EntriesEach = 20;
constexpr int ShowsPerEntry = 5;   // the person presses OK again after a refusal, up to this often

QString entryText(int program, int entry)
{
    return QStringLiteral("p%1-%2").arg(program).arg(entry);
}

// One program: adds its entries one after the other and says, for each, whether its list showed it
// as saved.
int runProgram(const QString &database, int program)
{
    parvela::db::ConnectionSpec spec = parvela::testing::mariaDbServerSpec();
    spec.database = database;
    std::unique_ptr<parvela::db::Database> db = parvela::db::Database::open(spec);
    QTemporaryDir folder;
    TDataModuleMain module;
    module.setConnection(db.get());
    module.setDataDir(folder.path());
    DataModuleMain = &module;
    const auto answers = MessageDlgAnswererHook().replaceFor([](QMessageBox &dialog) {
        return int(dialog.standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
    });
    QTextStream out(stdout);
    {
        TestList list({db.get(), nullptr, folder.path(), nullptr, &module}, "DIARIO", "ID_DIARIO", "CONCEPTOSConcepto", "2512120001");
        list.show();
        for (int entry = 0; entry < EntriesEach; ++entry) {
            const QString text = entryText(program, entry);
            int shows = 0;
            list.RecordFormRunner = [&](TQvDBForm &form) {
                auto &window = static_cast<RecordWindow &>(form);
                window.show();
                if (shows++ >= ShowsPerEntry) {
                    window.ButtonCancelar->click();
                    return window.result();
                }
                window.EditNombre->setText(QString());
                QTest::keyClicks(window.EditNombre, text);
                window.ButtonAceptar->click();
                return window.result();
            };
            list.DataSetInsert1Execute();
            const int record = list.browseSet()->findRecord("CONCEPTOSConcepto", text);
            out << (record >= 0 ? "saved " : "failed ") << text << '\n';
        }
        list.reject();
    }
    DataModuleMain = nullptr;
    return 0;
}

} // namespace

class TestConcurrentJournalInserts : public QObject {
    Q_OBJECT
private slots:
    void everyEntryStoredOnce();
};

void TestConcurrentJournalInserts::everyEntryStoredOnce()
{
    const QList<parvela::testing::BackEnd> backEnds = parvela::testing::backEnds();
    if (backEnds.size() < 2)
        QSKIP("needs the MariaDB server of make test");
    parvela::testing::ScratchDatabase scratch(backEnds.last(), "inserts");
    parvela::testing::loadCompanySchema(scratch.database());

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int program = 0; program < Programs; ++program) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"--program", scratch.spec().database, QString::number(program)});
        programs.push_back(std::move(process));
    }
    QSet<QString> saved;
    for (auto &process : programs) {
        QVERIFY(process->waitForFinished(240000));
        QCOMPARE(process->exitCode(), 0);
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), EntriesEach);
        for (const QString &line : lines) {
            if (line.startsWith("saved "))
                saved.insert(line.mid(6));
        }
    }
    QSqlQuery stored = scratch.database().run("SELECT CONCEPTOSConcepto, COUNT(*) FROM DIARIO GROUP BY CONCEPTOSConcepto");
    QSet<QString> inTable;
    while (stored.next()) {
        QCOMPARE(stored.value(1).toInt(), 1);
        inTable.insert(stored.value(0).toString());
    }
    QCOMPARE(inTable, saved);
    // Contention is resolved by new keys: every entry gets in.
    QCOMPARE(saved.size(), Programs * EntriesEach);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--program")
        return runProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    TestConcurrentJournalInserts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentjournalinserts.moc"
