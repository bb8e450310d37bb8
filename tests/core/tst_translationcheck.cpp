// Every Spanish text the sources pass to LocalizeText (and the platform's texts passed to its
// translation hook) has a complete row in the language table under data/lang, and every caption the
// list grids show is translated.
#include "core/Localization.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/ListWindowFixture.h"
#include "platform/ui/DataGrid.h"
#include "support/BackEnds.h"

#include <QAction>
#include <QMdiArea>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestTranslationCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tableFilesAreWellFormed();
    void everyTextHasACompleteRow();
    void extractionReadsEscapes();
    void everyGridCaptionIsTranslated_data() { parvela::testing::addBackEndRows(); }
    void everyGridCaptionIsTranslated();

private:
    struct Literal {
        QString text;
        QString where;
    };
    static QList<Literal> literalsIn(const QString &source, const QString &where, bool platform);
    static QString unescape(const QString &literal);

    QHash<QString, QStringList> m_rows; // Native -> the whole row
    QStringList m_problems;
};

namespace {
const QStringList Header = {QStringLiteral("Native"),  QStringLiteral("Español"),  QStringLiteral("English"),
                            QStringLiteral("Català"),  QStringLiteral("Deutsch"),  QStringLiteral("Français"),
                            QStringLiteral("Chinese"), QStringLiteral("Japanese")};
}

QString TestTranslationCheck::unescape(const QString &literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != QLatin1Char('\\') || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : next;
    }
    return text;
}

QList<TestTranslationCheck::Literal> TestTranslationCheck::literalsIn(const QString &source, const QString &where,
                                                                     bool platform)
{
    // The application's texts go through LocalizeText; the platform's through its translation hook,
    // called directly or through a local helper (tr, translated).
    const QString callee = platform ? QStringLiteral("(?:\\btranslate|\\btranslated|\\btr)") : QStringLiteral("\\bLocalizeText");
    const QRegularExpression call(callee + QStringLiteral("\\(\\s*(?:QStringLiteral\\(|QString::fromUtf8\\(|u)?\"((?:[^\"\\\\]|\\\\.)*)\""));
    QList<Literal> found;
    auto it = call.globalMatch(source);
    while (it.hasNext()) {
        const auto match = it.next();
        const int line = int(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
        found.append({unescape(match.captured(1)), QStringLiteral("%1:%2").arg(where).arg(line)});
    }
    return found;
}

void TestTranslationCheck::initTestCase()
{
    const QDir lang(parvela::testing::sourceDir() + QStringLiteral("/data/lang"));
    const QStringList files = lang.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), "no language table under data/lang");
    for (const QString &name : files) {
        QFile file(lang.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (lines.first().split(QLatin1Char('\t')) != Header)
            m_problems << QStringLiteral("%1: the first line is not the column header").arg(name);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty())
                continue;
            const QStringList row = line.split(QLatin1Char('\t'));
            const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
            if (row.size() != Header.size()) {
                m_problems << QStringLiteral("%1: %2 columns instead of %3").arg(where).arg(row.size()).arg(Header.size());
                continue;
            }
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (row[c].trimmed().isEmpty())
                    m_problems << QStringLiteral("%1: column %2 of \"%3\" is empty").arg(where, Header[c], row[0]);
            }
            if (row[1] != row[0])
                m_problems << QStringLiteral("%1: the Español column differs from Native for \"%2\"").arg(where, row[0]);
            const auto previous = m_rows.constFind(row[0]);
            if (previous != m_rows.constEnd() && previous.value() != row)
                m_problems << QStringLiteral("%1: \"%2\" has another row with other translations").arg(where, row[0]);
            m_rows.insert(row[0], row);
        }
    }
}

void TestTranslationCheck::tableFilesAreWellFormed()
{
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1Char('\n'))));
}

void TestTranslationCheck::everyTextHasACompleteRow()
{
    const QString src = parvela::testing::sourceDir() + QStringLiteral("/src");
    QStringList missing;
    int literals = 0;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString relative = QDir(src).relativeFilePath(path);
        const bool platform = relative.startsWith(QLatin1String("platform/"));
        for (const Literal &literal : literalsIn(QString::fromUtf8(file.readAll()), relative, platform)) {
            ++literals;
            if (!m_rows.contains(literal.text))
                missing << QStringLiteral("%1: \"%2\"").arg(literal.where, literal.text);
        }
    }
    QVERIFY(literals > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("texts without a row in data/lang:\n") + missing.join(QLatin1Char('\n'))));
}

void TestTranslationCheck::extractionReadsEscapes()
{
    const QString source = QStringLiteral(
        "x = LocalizeText(QStringLiteral(\"Dice \\\"hola\\\"\\n\"));\n"
        "y = LocalizeText(\"Sí\"); z = LocalizeText(name); w = NotLocalizeText(\"no\");\n");
    const QList<Literal> found = literalsIn(source, QStringLiteral("f.cpp"), false);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].text, QStringLiteral("Dice \"hola\"\n"));
    QCOMPARE(found[1].text, QStringLiteral("Sí"));
    QCOMPARE(found[1].where, QStringLiteral("f.cpp:2"));
    QCOMPARE(literalsIn(QStringLiteral("tr(\"Uno\"); text::translate(QStringLiteral(\"Dos\"));"), QString(), true).size(), 2);
}

// Captions are not all literals passed to LocalizeText where they are written, so the lists are
// opened in English: each caption of their grids, hidden columns too (the person may show them),
// must be a text of the English column.
void TestTranslationCheck::everyGridCaptionIsTranslated()
{
    QSet<QString> english;
    for (const QStringList &row : std::as_const(m_rows))
        english.insert(row[2]);
    LanguageDatabase::instance().open(parvela::testing::dataFolder() + QStringLiteral("/idioma.mdb"));
    SetLanguage(QStringLiteral("English"));
    listfixture::Company company;
    QMdiArea area;
    area.show();
    QStringList untranslated;
    for (const char *className : {"TQvDBFormListDiario", "TQvDBFormListVencimientos", "TQvDBFormListCuentas",
                                  "TQvDBFormListTerceros", "TQvDBFormListTipos"}) {
        std::unique_ptr<TQvDBFormList> list(
            qobject_cast<TQvDBFormList *>(CreateListWindow(QString::fromLatin1(className), company.context(), nullptr)));
        area.addSubWindow(list.get());
        list->show();
        list->action("ActionRefrescar")->trigger();
        const QAbstractItemModel &columns = *list->grid()->model();
        for (int column = 0; column < columns.columnCount(); ++column) {
            const QString caption = columns.headerData(column, Qt::Horizontal).toString();
            if (!english.contains(caption))
                untranslated << QStringLiteral("%1: %2").arg(QString::fromLatin1(className), caption);
        }
    }
    LanguageDatabase::instance().close();
    LanguageDatabase::instance().setLanguageColumn(QStringLiteral("Español"));
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTranslationCheck)
#include "tst_translationcheck.moc"
