// Builds the delivered data folder from the text sources under data/:
//   DB.mdb       schema/sqlite.sql and schema/seed.sql
//   idioma.mdb   lang/*.tsv merged into table Idioma
//   Version.mdb  upgrades/NNNN-name.sql (both engines), NNNN-name.sqlite.sql (table Version),
//                NNNN-name.mariadb.sql (table VersionMariaDB)
//   files/**     copied as they are
//   reports/*.fr3 the default report templates, one copy per language under
//                INFORMES/Modelos/<language>/default/ and the Spanish one in INFORMES/ (the
//                active templates until the first run copies the language's own): "{{text}}"
//                becomes the text's translation
//                from the language table, "{{'text'}}" the same as a quoted script string
// Usage: parvela_mkdata SOURCE_DATA_DIR OUTPUT_DIR. The folder is built beside the output and
// then put in its place, so a failed run leaves the previous folder whole.
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

using parvela::db::ConnectionSpec;
using parvela::db::Database;

namespace {

const QStringList LanguageHeader{QStringLiteral("Native"),   QStringLiteral("Español"),
                                 QStringLiteral("English"),  QStringLiteral("Català"),
                                 QStringLiteral("Deutsch"),  QStringLiteral("Français"),
                                 QStringLiteral("Chinese"),  QStringLiteral("Japanese")};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// A new SQLite file: SQLite takes an empty file as an empty database.
std::unique_ptr<Database> createDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    file.close();
    return Database::open(ConnectionSpec::sqliteFile(path));
}

// Delivered files carry no write-ahead log beside them.
void finish(Database &db)
{
    db.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.close();
}

void buildCompanyDatabase(const QDir &source, const QString &path)
{
    auto db = createDatabase(path);
    db->executeScript(readText(source.filePath(QStringLiteral("schema/sqlite.sql"))));
    db->executeScript(readText(source.filePath(QStringLiteral("schema/seed.sql"))));
    finish(*db);
}

// Rows of one file, keyed by the Spanish text; a row repeated with the same translations is
// allowed (two areas may show the same text), one with different translations is an error.
void readLanguageFile(const QString &path, QMap<QString, QStringList> &rows, QHash<QString, QString> &origin)
{
    const QStringList lines = readText(path).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed().split(QLatin1Char('\t')) != LanguageHeader)
        fail(QStringLiteral("%1: the first line must be the column names: %2").arg(path, LanguageHeader.join(QLatin1Char(' '))));
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        if (fields.size() != LanguageHeader.size())
            fail(QStringLiteral("%1: %2 fields, expected %3").arg(where).arg(fields.size()).arg(LanguageHeader.size()));
        const QString native = fields.first();
        const auto existing = rows.constFind(native);
        if (existing != rows.constEnd() && existing.value() != fields)
            fail(QStringLiteral("%1: \"%2\" is translated differently in %3").arg(where, native, origin.value(native)));
        rows.insert(native, fields);
        origin.insert(native, where);
    }
}

QMap<QString, QStringList> readLanguageTable(const QDir &source)
{
    QMap<QString, QStringList> rows;
    QHash<QString, QString> origin;
    const QDir lang(source.filePath(QStringLiteral("lang")));
    for (const QString &name : lang.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        readLanguageFile(lang.filePath(name), rows, origin);
    return rows;
}

void buildLanguageDatabase(const QMap<QString, QStringList> &rows, const QString &path)
{
    auto db = createDatabase(path);
    QStringList columns;
    QStringList marks;
    for (const QString &column : LanguageHeader) {
        columns << db->dialect().quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    // Native matches by code, with case: a text without a row is shown as it is.
    QStringList definitions;
    for (const QString &column : columns)
        definitions << column + QStringLiteral(" TEXT");
    definitions.first() += QStringLiteral(" NOT NULL PRIMARY KEY");
    db->execute(QStringLiteral("CREATE TABLE Idioma (%1)").arg(definitions.join(QStringLiteral(", "))));
    const QString insert = QStringLiteral("INSERT INTO Idioma (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    db->beginTransaction();
    for (const QStringList &fields : std::as_const(rows)) {
        QVariantList values;
        for (const QString &field : fields)
            values << field;
        db->execute(insert, values);
    }
    db->commit();
    finish(*db);
}

void buildVersionDatabase(const QDir &source, const QString &path)
{
    static const QRegularExpression name(QStringLiteral(R"(^(\d+)[^.]*(\.sqlite|\.mariadb)?\.sql$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto db = createDatabase(path);
    const QStringList tables{QStringLiteral("Version"), QStringLiteral("VersionMariaDB")};
    for (const QString &table : tables)
        db->execute(QStringLiteral("CREATE TABLE %1 (ID_VERSION INTEGER NOT NULL PRIMARY KEY, SQL TEXT)").arg(table));

    const QDir upgrades(source.filePath(QStringLiteral("upgrades")));
    for (const QString &file : upgrades.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto match = name.match(file);
        if (!match.hasMatch())
            fail(QStringLiteral("%1: an upgrade's name starts with its number").arg(upgrades.filePath(file)));
        const int number = match.captured(1).toInt();
        const QString engine = match.captured(2).toLower();
        const QString text = readText(upgrades.filePath(file));
        for (const QString &table : tables) {
            const bool forSqlite = table == QLatin1String("Version");
            if ((engine == QLatin1String(".sqlite") && !forSqlite) || (engine == QLatin1String(".mariadb") && forSqlite))
                continue;
            if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_VERSION = ?").arg(table), {number}).toInt() > 0)
                fail(QStringLiteral("%1: upgrade %2 is given twice").arg(upgrades.filePath(file)).arg(number));
            db->execute(QStringLiteral("INSERT INTO %1 (ID_VERSION, SQL) VALUES (?, ?)").arg(table), {number, text});
        }
    }
    finish(*db);
}

QString xmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return out;
}

// A template's text in one language (column of the language table); a text without a row, or
// without a translation in that language, stays Spanish.
QString translateTemplate(const QString &text, const QMap<QString, QStringList> &rows, int column, const QString &file)
{
    static const QRegularExpression marker(QStringLiteral(R"(\{\{('?)(.*?)\1\}\})"));
    QString out;
    qsizetype last = 0;
    auto it = marker.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString spanish = match.captured(2);
        if (!rows.contains(spanish))
            fail(QStringLiteral("%1: \"%2\" has no row in the language table").arg(file, spanish));
        QString translated = rows.value(spanish).value(column);
        if (translated.isEmpty())
            translated = spanish;
        if (!match.captured(1).isEmpty())
            translated = QLatin1Char('\'') + translated.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        out += text.mid(last, match.capturedStart() - last) + xmlEscaped(translated);
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

void buildReportTemplates(const QDir &source, const QDir &out, const QMap<QString, QStringList> &rows)
{
    const QDir reports(source.filePath(QStringLiteral("reports")));
    for (const QString &name : reports.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
        const QString text = readText(reports.filePath(name));
        // Column 0 is the active copy in INFORMES itself (the Spanish texts), for a data folder
        // whose first run has already passed; the first run copies the language's own over it.
        for (int column = 0; column < LanguageHeader.size(); ++column) {
            const QString folder = column == 0 ? out.filePath(QStringLiteral("INFORMES"))
                                               : out.filePath(QStringLiteral("INFORMES/Modelos/%1/default").arg(LanguageHeader.at(column)));
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(translateTemplate(text, rows, column, reports.filePath(name)).toUtf8()) < 0)
                fail(QStringLiteral("cannot write %1").arg(file.fileName()));
        }
    }
}

void copyFiles(const QDir &from, const QDir &to)
{
    QDirIterator it(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to.filePath(from.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            fail(QStringLiteral("cannot copy %1 to %2").arg(file, target));
    }
}

void build(const QDir &source, const QString &output)
{
    const QString staging = output + QStringLiteral(".new");
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        fail(QStringLiteral("cannot create %1").arg(staging));
    const QDir out(staging);
    copyFiles(QDir(source.filePath(QStringLiteral("files"))), out);
    buildCompanyDatabase(source, out.filePath(QStringLiteral("DB.mdb")));
    const QMap<QString, QStringList> languageTable = readLanguageTable(source);
    buildLanguageDatabase(languageTable, out.filePath(QStringLiteral("idioma.mdb")));
    buildReportTemplates(source, out, languageTable);
    buildVersionDatabase(source, out.filePath(QStringLiteral("Version.mdb")));
    QDir(output).removeRecursively();
    if (!QDir().rename(staging, output))
        fail(QStringLiteral("cannot move %1 to %2").arg(staging, output));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: parvela_mkdata SOURCE_DATA_DIR OUTPUT_DIR\n");
        return 2;
    }
    try {
        build(QDir(args[1]), QDir(args[2]).absolutePath());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "parvela_mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
