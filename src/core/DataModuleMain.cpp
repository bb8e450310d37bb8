/*
 * Builds the shared data module and answers for the look-up queries, reports, mail, spelling and
 * version notice. The constructor points the editor repository's mail hook and the version
 * notice's buttons back at this object, and registers the script queries. The connection and the
 * data folder come from the setters first, otherwise from the installed application context, so
 * queries, reports and mail follow the main window until they are overridden here. The spell
 * checker needs its calls in order: PrepareDictionaries sets the paths, and LoadDictionaries loads
 * them and installs an application-wide event filter that attaches highlighting to editors on
 * focus. The destructor removes that filter.
 */
#include "core/DataModuleMain.h"

#include "core/EditorRepository.h"
#include "core/ApplicationContext.h"
#include "core/Localization.h"
#include "core/MailService.h"
#include "core/MessageDialogs.h"
#include "core/ReportRequests.h"
#include "core/ScriptApi.h"
#include "core/SettingsAccess.h"
#include "platform/db/Database.h"
#include "platform/spell/SpellCheckDialog.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellHighlighter.h"
#include "platform/text/FolderCopy.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/ShellOpen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

// Starts null; readers such as the form localizer check it before use.
TDataModuleMain *DataModuleMain = nullptr;

namespace {
// Empty when no context is installed, so reports and mail still run without one.
QString addressBookSql()
{
    return CurrentApplicationContext() ? CurrentApplicationContext()->addressBookSql() : QString();
}
} // namespace

const QString TDataModuleMain::EnquiryAddress = QStringLiteral("informacion@parvela.example");
const QString TDataModuleMain::NewsPage = QStringLiteral("https://www.parvela.example/novedades.html#Novedades");

namespace {

using parvela::db::Database;

// The full name of a customer or supplier: name (key trade name), the trade name only when there is one.
QString fullNameQuery(const QString &table, const Database *db)
{
    // The key column is ID_ plus the table name, e.g. ID_CLIENTES for CLIENTES.
    const QString key = QStringLiteral("ID_") + table;
    // MariaDB gets CONCAT and IF; with no connection, or with any other dialect, the || and IIF
    // form is used. A row with Nombre 'Rio', key 7 and NombreComercial 'Sol' gives 'Rio (7 Sol)'
    // in both forms; with an empty trade name it gives 'Rio (7)'.
    const QString fullName = db && db->dialect().isMariaDb()
        ? QStringLiteral("CONCAT(Nombre, ' (', %1, IF(NombreComercial <> '', CONCAT(' ', NombreComercial), ''), ')')").arg(key)
        : QStringLiteral("Nombre || ' (' || %1 || IIF(NombreComercial <> '', ' ' || NombreComercial, '') || ')'").arg(key);
    // Every column plus the computed NombreCompleto, ordered by Nombre.
    return QStringLiteral("SELECT *, %1 AS NombreCompleto\nFROM %2 ORDER BY Nombre").arg(fullName, table);
}

// The fixed list queryNames returns, in this order.
const QStringList QueryNames = {
    QStringLiteral("QueryRemitentes"), QStringLiteral("QueryConceptos"),  QStringLiteral("QueryCuentas"),
    QStringLiteral("QueryPeriodicidad"), QStringLiteral("QueryIdioma"),   QStringLiteral("Query"),
    QStringLiteral("QueryCalendario"), QStringLiteral("QueryBancos"),     QStringLiteral("QueryFormasPago"),
    QStringLiteral("QueryProductos"),  QStringLiteral("QueryPaises"),     QStringLiteral("QueryProvincias"),
    QStringLiteral("QueryClientes"),   QStringLiteral("QueryProveedores")};

// Every editor that takes text is checked as the user types once it gets the focus, but for editors
// of code (scripts, SQL), which say so with the property spellCheck set to false.
class SpellAttacher : public QObject {
public:
    // The checker is not owned; the module declares the attacher after the checker, so the
    // attacher is destroyed first.
    SpellAttacher(parvela::spell::SpellChecker *checker) : m_checker(checker) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on focus-in only, and on any widget whose spellCheck property is unset or holds
        // anything but false; an unset property gives an invalid QVariant, which does not equal
        // false.
        if (event->type() == QEvent::FocusIn && watched->property("spellCheck") != QVariant(false)) {
            // Read-only editors are skipped, and attaching happens at each focus-in, not once per
            // editor.
            if (auto *rich = qobject_cast<QTextEdit *>(watched); rich && !rich->isReadOnly())
                parvela::spell::SpellHighlighter::attach(rich->document(), m_checker);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched); plain && !plain->isReadOnly())
                parvela::spell::SpellHighlighter::attach(plain->document(), m_checker);
        }
        // Returns false so the focus event still reaches the editor.
        return false;
    }

private:
    parvela::spell::SpellChecker *m_checker;
};

} // namespace

TDataModuleMain::TDataModuleMain(QObject *parent)
    : QObject(parent), cxEditRepository1(new EditorRepository(this)),
      m_spellChecker(std::make_unique<parvela::spell::SpellChecker>()),
      m_alerts(std::make_unique<parvela::ui::AlertWindowManager>()),
      m_versionAlerts(std::make_unique<parvela::ui::AlertWindowManager>())
{
    setObjectName(QStringLiteral("DataModuleMain"));
    // Clicks on the repository's qvMail links send mail through this module, always interactively,
    // with the subject and body taken from the settings' EmailAsunto and EmailCuerpo.
    cxEditRepository1->sendMailTo = [this](const QString &address) {
        SendMailTo(address, QString(), SettingsValue(QStringLiteral("EmailAsunto")).toString(),
                   SettingsValue(QStringLiteral("EmailCuerpo")).toString(), true);
    };
    // The version notice's buttons show the search and help glyphs (indices 2 and 3); these are
    // null icons when no QApplication exists.
    m_versionAlerts->buttons = {buttonGlyph(2), buttonGlyph(3)};
    // The clicked button's index goes to dxAlertWindowManagerVersionButtonClick, which acts on 0
    // and 1 only.
    connect(m_versionAlerts.get(), &parvela::ui::AlertWindowManager::buttonClicked, this,
            [this](parvela::ui::AlertWindow *, int index) { dxAlertWindowManagerVersionButtonClick(index); });
    // What every script sees: the script classes, the "qv" functions and this module's queries.
    RegisterScriptApi(CreateScriptQueries(*this));
}

TDataModuleMain::~TDataModuleMain()
{
    // Only LoadDictionaries installs the filter, and the application object may already be gone at
    // shutdown, so both are checked before the filter is removed.
    if (m_spellAttacher && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_spellAttacher.get());
}

parvela::db::Database *TDataModuleMain::connection() const
{
    // A connection set with setConnection wins; otherwise the context's database is used, or null
    // when there is no context.
    if (m_connection)
        return m_connection;
    return CurrentApplicationContext() ? CurrentApplicationContext()->database() : nullptr;
}

QString TDataModuleMain::dataDir() const
{
    // An empty m_dataDir counts as unset, so setDataDir with an empty string also falls back to
    // the context's folder.
    if (!m_dataDir.isEmpty())
        return m_dataDir;
    return CurrentApplicationContext() ? CurrentApplicationContext()->dataDir() : QString();
}

QStringList TDataModuleMain::queryNames()
{
    return QueryNames;
}

QString TDataModuleMain::querySql(const QString &name) const
{
    // Built once, on the first call. QueryClientes and QueryProveedores are absent because their
    // SQL depends on the connection's dialect. QueryProvincias has one ? placeholder for the
    // country key.
    static const QHash<QString, QString> plain = {
        {QStringLiteral("QueryRemitentes"), QStringLiteral("SELECT * FROM REMITENTES\nORDER BY Nombre")},
        {QStringLiteral("QueryConceptos"), QStringLiteral("SELECT * FROM CONCEPTOS\nORDER BY Concepto")},
        {QStringLiteral("QueryCuentas"), QStringLiteral("SELECT * FROM CUENTAS\nORDER BY ID_CUENTAS")},
        {QStringLiteral("QueryPeriodicidad"), QStringLiteral("SELECT * FROM PERIODICIDAD\nORDER BY Nombre")},
        {QStringLiteral("QueryIdioma"), QStringLiteral("SELECT * FROM Idioma")},
        {QStringLiteral("QueryCalendario"), QStringLiteral("SELECT * FROM CALENDARIO")},
        {QStringLiteral("QueryBancos"), QStringLiteral("SELECT * FROM BANCOS")},
        {QStringLiteral("QueryFormasPago"), QStringLiteral("SELECT * FROM FORMAS_PAGO")},
        {QStringLiteral("QueryProductos"), QStringLiteral("SELECT * FROM PRODUCTOS")},
        {QStringLiteral("QueryPaises"), QStringLiteral("SELECT * FROM PAISES\nORDER BY Nombre")},
        {QStringLiteral("QueryProvincias"), QStringLiteral("SELECT * FROM PROVINCIAS\nWHERE ID_PAISES = ? \nORDER BY Nombre")},
    };
    if (name == QLatin1String("QueryClientes"))
        return fullNameQuery(QStringLiteral("CLIENTES"), connection());
    if (name == QLatin1String("QueryProveedores"))
        return fullNameQuery(QStringLiteral("PROVEEDORES"), connection());
    // Any name not in the table gives an empty string.
    return plain.value(name);
}

QSqlQuery TDataModuleMain::openQuery(const QString &name, const QVariantList &params) const
{
    const QString sql = querySql(name);
    parvela::db::Database *db = connection();
    // Throws a DbError with a localized message when no database is open, when the name has no
    // SQL, or when the name is QueryIdioma, which is never opened here.
    if (!db || sql.isEmpty() || name == QLatin1String("QueryIdioma"))
        throw parvela::db::DbError(parvela::db::DbErrorKind::Other,
                                   ::LocalizeText(QStringLiteral("La consulta %1 no se puede abrir.")).arg(name));
    return db->run(sql, params);
}

QIcon TDataModuleMain::buttonGlyph(int index) const
{
    // Indices 0 to 3 map to the OK, Cancel, contents-view and help pixmaps of the current style.
    static const QStyle::StandardPixmap glyphs[] = {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
                                                    QStyle::SP_FileDialogContentsView, QStyle::SP_DialogHelpButton};
    // An index out of range, or a program with only a QCoreApplication and so no widget style,
    // gives a null icon; applyButtonGlyph checks for that.
    if (index < 0 || index >= int(std::size(glyphs)) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    return QApplication::style()->standardIcon(glyphs[index]);
}

QString TDataModuleMain::LocalizeText(const QString &text) const
{
    // Forwards to the free LocalizeText; the :: prefix keeps the call from reaching this member
    // again.
    return ::LocalizeText(text);
}

void TDataModuleMain::RunReportInPreview(const QString &reportFile, bool exportReport, const QString &outputFile,
                                         const QString &exportKind, bool preview, const QList<QObject *> &dataSets,
                                         bool printDialog)
{
    // Adds the context's address book query and this module's data folder to the caller's
    // arguments.
    ExecuteReportInReportWindow(addressBookSql(), dataDir(), reportFile, exportReport, outputFile, exportKind, preview,
                                dataSets, printDialog);
}

void TDataModuleMain::CopyReportModels(const QString &folder)
{
    // A file that cannot be copied is skipped.
    parvela::text::copyPlainFiles(parvela::text::resolvePath(dataDir(), folder),
                                  parvela::text::resolvePath(dataDir(), QStringLiteral("INFORMES")),
                                  [] { QCoreApplication::processEvents(); });
}

void TDataModuleMain::SendMailTo(const QString &to, const QString &attachments, const QString &subject,
                                 const QString &body, bool interactive)
{
    // The request carries the current address book query, the data folder and the connection,
    // which may be null.
    SendMailRequest({to, attachments, subject, body, interactive, addressBookSql(), dataDir(), connection()});
}

void TDataModuleMain::ExportGrid(QAbstractItemView *grid)
{
    m_gridExportDialog.exportGrid(grid);
}

void TDataModuleMain::PrepareDictionaries(const QString &dataDir)
{
    // Five languages, each a .dic and .aff pair resolved against dataDir, e.g. es_ES.dic and
    // es_ES.aff, plus User.dic in the same folder.
    const QStringList languages = {QStringLiteral("es_ES"), QStringLiteral("en_US"), QStringLiteral("ca_ES"),
                                   QStringLiteral("de_DE"), QStringLiteral("fr_FR")};
    QList<parvela::spell::DictionaryFiles> files;
    for (const QString &language : languages)
        files.append({parvela::text::resolvePath(dataDir, language + QStringLiteral(".dic")),
                      parvela::text::resolvePath(dataDir, language + QStringLiteral(".aff"))});
    // Only sets paths; nothing is read until LoadDictionaries.
    m_spellChecker->setDictionaries(files, parvela::text::resolvePath(dataDir, QStringLiteral("User.dic")));
}

void TDataModuleMain::LoadDictionaries()
{
    // The load is requested on every call, but the filter is installed only once, on the first
    // call made while an application object exists.
    m_spellChecker->load();
    if (!m_spellAttacher && QCoreApplication::instance()) {
        m_spellAttacher = std::make_unique<SpellAttacher>(m_spellChecker.get());
        QCoreApplication::instance()->installEventFilter(m_spellAttacher.get());
    }
}

void TDataModuleMain::UnloadDictionaries()
{
    // The event filter stays installed after the unload.
    m_spellChecker->unload();
}

void TDataModuleMain::CheckSpelling(QWidget *editor)
{
    if (!editor)
        return;
    parvela::spell::SpellCheckDialog dialog(editor, m_spellChecker.get(), editor->window());
    // When the dialog starts with no current word, the person gets the finished message and the
    // dialog is not shown.
    if (dialog.currentWord().isEmpty()) {
        ShowMessageDlg(::LocalizeText(QStringLiteral("La revisión ortográfica ha terminado.")), QMessageBox::Information,
                       QMessageBox::Ok);
        return;
    }
    dialog.exec();
}

void TDataModuleMain::dxAlertWindowManagerVersionButtonClick(int buttonIndex)
{
    // Index 1 mails EnquiryAddress with a fixed subject and a body made of the settings' Nombre
    // and Email joined by ' - '; index 0 opens NewsPage; any other index does nothing.
    if (buttonIndex == 1) {
        SendMailTo(EnquiryAddress, QString(), QStringLiteral("Solicitud de información sobre la actualización"),
                   SettingsValue(QStringLiteral("Nombre")).toString() + QStringLiteral(" - ")
                       + SettingsValue(QStringLiteral("Email")).toString(),
                   true);
    } else if (buttonIndex == 0) {
        parvela::ui::openWithShell(NewsPage);
    }
}
