// Every Spanish text the sources pass to LocalizeText (and the platform's texts passed to its
// translation hook) has a complete row in the language table under data/lang, every caption the
// list grids show is translated, and the settings (with its fields page), the about box, the
// calculator, the calendar and a date field's calendar show no Spanish text in another language.
#include "core/Localization.h"
#include "core/SettingsRow.h"
#include "ledgers/settings/FieldDefinitionsPage.h"
#include "ledgers/settings/FormConfiguracion.h"
#include "shell/FormAcercaDe.h"
#include "tools/FormCalculadora.h"
#include "tools/FormCalendario.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/ListWindowFixture.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "support/BackEnds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>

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
    void windowsShowNoSpanishText_data();
    void windowsShowNoSpanishText();

private:
    // A text found in a call, with "file:line" of the place it was found.
    struct Literal {
        QString text;
        QString where;
    };
    static QList<Literal> literalsIn(const QString &source, const QString &where, bool platform);
    static QString unescape(const QString &literal);

    // Filled once by initTestCase from every table file; a later row with the same Native text
    // replaces the earlier one, after a check that both rows agree.
    QHash<QString, QStringList> m_rows; // Native -> the whole row
    // Table problems are gathered instead of failing at once, so initTestCase still loads the rows
    // the other tests need; tableFilesAreWellFormed reports them.
    QStringList m_problems;
};

namespace {
// The required first line of each table; the index of a language in it is the column number used
// below (2 English, 4 Deutsch, 6 Chinese).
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
        // Example: the body Dice \"hola\"\n becomes Dice "hola" followed by a newline, as
        // extractionReadsEscapes checks.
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
    // After the callee and its parenthesis come optional spaces, an optional QStringLiteral(,
    // QString::fromUtf8( or u prefix, then one double-quoted literal whose body, escapes included,
    // is group 1; calls whose first argument is not a literal are skipped, and \b keeps names such
    // as NotLocalizeText from matching.
    const QRegularExpression call(callee + QStringLiteral("\\(\\s*(?:QStringLiteral\\(|QString::fromUtf8\\(|u)?\"((?:[^\"\\\\]|\\\\.)*)\""));
    QList<Literal> found;
    auto it = call.globalMatch(source);
    while (it.hasNext()) {
        const auto match = it.next();
        // The line is one more than the number of newlines before the match, so a match on the
        // second line gives 2.
        const int line = int(source.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1;
        found.append({unescape(match.captured(1)), QStringLiteral("%1:%2").arg(where).arg(line)});
    }
    return found;
}

void TestTranslationCheck::initTestCase()
{
    // The program's own locale, as it runs: names left to it would read Spanish in every language.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const QDir lang(parvela::testing::sourceDir() + QStringLiteral("/data/lang"));
    // Every *.tsv file is read, in name order, so problems are listed in a stable order.
    const QStringList files = lang.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), "no language table under data/lang");
    for (const QString &name : files) {
        QFile file(lang.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Splitting yields at least one element even for an empty file, so first() always exists.
        if (lines.first().split(QLatin1Char('\t')) != Header)
            m_problems << QStringLiteral("%1: the first line is not the column header").arg(name);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QString line = lines[i];
            // Lines of a file saved with CR LF end in \r, which would otherwise become part of the
            // last column.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Blank lines, such as the one after a final newline, are skipped.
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
            // The Native column holds the text as the sources write it, and the Español column
            // must repeat it exactly.
            if (row[1] != row[0])
                m_problems << QStringLiteral("%1: the Español column differs from Native for \"%2\"").arg(where, row[0]);
            const auto previous = m_rows.constFind(row[0]);
            // The same key may appear in several files, but only with identical rows; otherwise
            // the insert below would let the last file read win.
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
    // Recurses through every .cpp and .h under src.
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString relative = QDir(src).relativeFilePath(path);
        // Files under platform/ are scanned for the platform's translation calls, all others for
        // LocalizeText.
        const bool platform = relative.startsWith(QLatin1String("platform/"));
        for (const Literal &literal : literalsIn(QString::fromUtf8(file.readAll()), relative, platform)) {
            ++literals;
            // A key present in m_rows is enough, because initTestCase already reports any row with
            // an empty column.
            if (!m_rows.contains(literal.text))
                missing << QStringLiteral("%1: \"%2\"").arg(literal.where, literal.text);
        }
    }
    // Guards against a pattern or source folder that finds nothing, which would otherwise pass the
    // check below with no texts at all.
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
    // \btranslate also matches after text::, and tr( with a plain literal counts too, giving two
    // texts.
    QCOMPARE(literalsIn(QStringLiteral("tr(\"Uno\"); text::translate(QStringLiteral(\"Dos\"));"), QString(), true).size(), 2);
}

// Captions are not all literals passed to LocalizeText where they are written, so the lists are
// opened in English: each caption of their grids, hidden columns too (the person may show them),
// must be a text of the English column.
void TestTranslationCheck::everyGridCaptionIsTranslated()
{
    QSet<QString> english;
    // Column 2 of each row is the English text.
    for (const QStringList &row : std::as_const(m_rows))
        english.insert(row[2]);
    // The program's language database is opened and switched to English before the lists are made;
    // their captions are then compared with the English column of the tables under data/lang.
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
        // Refreshing loads the data and sets up the grid's columns, so the captions read below are
        // the ones a person sees.
        list->action("ActionRefrescar")->trigger();
        const QAbstractItemModel &columns = *list->grid()->model();
        // Every column is checked, hidden ones too.
        for (int column = 0; column < columns.columnCount(); ++column) {
            const QString caption = columns.headerData(column, Qt::Horizontal).toString();
            if (!english.contains(caption))
                untranslated << QStringLiteral("%1: %2").arg(QString::fromLatin1(className), caption);
        }
    }
    // Closing and setting the column back to Español leaves the language database in Spanish for
    // the tests that follow.
    LanguageDatabase::instance().close();
    LanguageDatabase::instance().setLanguageColumn(QStringLiteral("Español"));
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

namespace {

// What a person reads in a window and what it holds, each text under the place it is shown: the
// window's title, labels, buttons, group titles, tabs, tool bar actions, grid headers, calendars'
// day names, read-only memos and hints of text boxes. Labels marked "untranslated" show names and
// figures.
QMap<QString, QString> shownTexts(QWidget *window)
{
    QMap<QString, QString> texts;
    // Builds a key from the window down to the object: each step is the object's name, or its
    // class name when it has none, with its index among its parent's children, joined by '/'; a
    // nameless label that is its parent's third child gives QLabel#2. Two builds of the same
    // window give the same keys, which is how Spanish and other texts are paired.
    const auto place = [window](const QObject *object) {
        QStringList names;
        for (const QObject *o = object; o && o != window; o = o->parent()) {
            const int index = o->parent() ? int(o->parent()->children().indexOf(const_cast<QObject *>(o))) : 0;
            names.prepend(QStringLiteral("%1#%2").arg(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName()).arg(index));
        }
        return names.join(QLatin1Char('/'));
    };
    texts.insert(QStringLiteral("title"), window->windowTitle());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString at = place(widget);
        // A label marked "untranslated" fails this test and every cast after it, so it adds no
        // text.
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->property("untranslated").toBool())
            texts.insert(at, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts.insert(at, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts.insert(at, group->title());
        else if (auto *line = qobject_cast<QLineEdit *>(widget))
            texts.insert(at, line->placeholderText());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget); memo && memo->isReadOnly())
            texts.insert(at, memo->toPlainText());
        if (auto *calendar = qobject_cast<QCalendarWidget *>(widget)) {
            // The names of the days head its columns as the cells of its first row.
            const QAbstractItemModel *days = calendar->findChild<QAbstractItemView *>()->model();
            for (int column = 0; column < days->columnCount(); ++column)
                texts.insert(at + QStringLiteral("/day%1").arg(column), days->index(0, column).data().toString());
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts.insert(at + QStringLiteral("/tab%1").arg(i), tabs->tabText(i));
        }
        if (auto *bar = qobject_cast<QToolBar *>(widget)) {
            for (int i = 0; i < bar->actions().size(); ++i)
                texts.insert(at + QStringLiteral("/action%1").arg(i), bar->actions().at(i)->text());
        }
        // Header views are item views too; they are skipped, since their captions are read through
        // the view they head.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model() && !qobject_cast<QHeaderView *>(view)) {
            for (int column = 0; column < view->model()->columnCount(); ++column)
                texts.insert(at + QStringLiteral("/header%1").arg(column), view->model()->headerData(column, Qt::Horizontal).toString());
        }
    }
    return texts;
}

// The windows of the check, each as a person opens it; the settings on its fields page with a field
// being created.
using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

} // namespace

void TestTranslationCheck::windowsShowNoSpanishText_data()
{
    QTest::addColumn<QString>("language");
    // Index into a table row, matching Header.
    QTest::addColumn<int>("column");   // of the language table
    QTest::newRow("English") << "English" << 2;
    QTest::newRow("Deutsch") << "Deutsch" << 4;
    QTest::newRow("Chinese") << "Chinese" << 6;
}

// Each window is opened in Spanish and in the other language: a text with letters that reads the
// same in both, where the language table does not give it as its own translation, is Spanish left
// untranslated. Calculator keys and the product's name read the same in every language.
void TestTranslationCheck::windowsShowNoSpanishText()
{
    QFETCH(QString, language);
    QFETCH(int, column);
    const QStringList sameEverywhere = {QStringLiteral("Parvela"), QStringLiteral("Id."), QStringLiteral("MC"),
                                        QStringLiteral("MR"),      QStringLiteral("MS"),  QStringLiteral("M+"),
                                        QStringLiteral("CE"),      QStringLiteral("C"),   QStringLiteral("sqrt"),
                                        QStringLiteral("1/x")};
    // The windows, not the database, are under test, so the first back end is enough.
    parvela::testing::ScratchDatabase scratch(parvela::testing::backEnds().first(), "translationwindows");
    parvela::testing::loadCompanySchema(scratch.database());
    SettingsRow settings;
    settings.open(scratch.database());
    QStringList cut;
    // The row stays in edit for the whole test, and each settings dialog is built on it.
    settings.edit();
    const QList<std::pair<QString, WindowMaker>> windows = {
        {QStringLiteral("settings"),
         [&]() -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<TFormConfiguracion>(nullptr, settings, scratch.database(), CurrentLanguageCode());
             dialog->show();
             dialog->PageControl->setCurrentWidget(dialog->FieldsPage);
             // Starts a new field on the fields page, the state in which headers are checked for
             // being cut.
             dialog->FieldsPage->DataSetInsert1->trigger();
             // Headers read in full while a field is being created.
             const QHeaderView *header = dialog->FieldsPage->grid()->horizontalHeader();
             for (int column = 0; column < header->count(); ++column) {
                 // A visible section narrower than its size hint cuts its caption; since the
                 // dialog is built in both languages, a caption cut in either is recorded with
                 // that language's name.
                 if (!header->isSectionHidden(column) && header->sectionSize(column) < header->sectionSizeHint(column))
                     cut << QStringLiteral("%1: %2").arg(CurrentLanguageName(), header->model()->headerData(column, Qt::Horizontal).toString());
             }
             return dialog;
         }},
        {QStringLiteral("about box"), [] { return std::make_unique<TFormAcercaDe>(nullptr); }},
        {QStringLiteral("calculator"), [] { return std::make_unique<TFormCalculadora>(); }},
        {QStringLiteral("calendar"), [] { return std::make_unique<TFormCalendario>(); }},
        {QStringLiteral("date field's calendar"),
         [] {
             auto field = std::make_unique<parvela::ui::DateField>();
             field->setDate(QDate(2026, 12, 1));
             field->show();
             field->showCalendar();   // a pop-up of the field's own
             return field;
         }},
    };
    LanguageDatabase::instance().open(parvela::testing::dataFolder() + QStringLiteral("/idioma.mdb"));
    QStringList untranslated;
    for (const auto &[name, make] : windows) {
        // Set again for each window, since the previous one ended in the other language.
        SetLanguage(QStringLiteral("Español"));
        // The window lives until the end of the statement, long enough for shownTexts to read it,
        // and is destroyed before the next one is made.
        const QMap<QString, QString> spanish = shownTexts(make().get());
        SetLanguage(language);
        const QMap<QString, QString> other = shownTexts(make().get());
        for (auto it = other.cbegin(); it != other.cend(); ++it) {
            const QString text = it.value();
            const auto row = m_rows.constFind(text);
            // A text whose table row gives that same text in this language's column is its own
            // translation; value() returns an empty string when the row has no such column.
            const bool ownTranslation = row != m_rows.cend() && row.value().value(column) == text;
            // A text is flagged when it sits at the same place in both runs, has at least one
            // letter (so figures and signs pass), is not its own translation and is not in
            // sameEverywhere.
            if (spanish.value(it.key()) == text && text.contains(QRegularExpression(QStringLiteral("\\p{L}")))
                && !ownTranslation && !sameEverywhere.contains(text))
                untranslated << QStringLiteral("%1, %2: \"%3\"").arg(name, it.key(), text);
        }
    }
    // Returns to Spanish and resets the language database's column so later tests start as the
    // program does.
    SetLanguage(QStringLiteral("Español"));
    LanguageDatabase::instance().close();
    LanguageDatabase::instance().setLanguageColumn(QStringLiteral("Español"));
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    // Cut headers are reported separately, after the untranslated texts.
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("headers cut: ") + cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTranslationCheck)
#include "tst_translationcheck.moc"
