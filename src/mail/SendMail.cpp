/*
 * Takes one mail request to its way out. The SMTPNativo setting chooses between the desktop mail
 * program and the composer followed by SMTP, and both take CC and BCC from the settings row. The
 * desktop road hands the mail over only when every attachment is a file and no address is refused.
 * The SMTP road builds a MailDraft, lets the person edit it, turns it into SmtpMailArguments and
 * sends it through SendSmtpMail. Failures show as critical messages, and side warnings from the
 * send show as warnings.
 */
#include "mail/SendMail.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/SettingsAccess.h"
#include "mail/SmtpMail.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedStatement.h"
#include "platform/mail/AddressList.h"
#include "platform/text/RegexReplace.h"
#include "platform/ui/ScopedCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

using namespace parvela::mail;

namespace {

QString setting(const char *column)
{
    return SettingsValue(QString::fromLatin1(column)).toString();
}
bool settingOn(const char *column)
{
    return SettingsValue(QString::fromLatin1(column)).toBool();
}

void showFailure(const QString &message)
{
    ShowMessageDlg(message, QMessageBox::Critical, QMessageBox::Ok);
}

// The first attachment of the list that is not a file, or empty when all are there.
QString missingAttachment(const QString &attachments)
{
    // QFileInfo::isFile is false both for a path that does not exist and for a directory, so
    // either is reported; the first such path in list order is the one named.
    for (const QString &path : splitList(attachments))
        if (!QFileInfo(path).isFile())
            return path;
    return {};
}

bool attachmentsPresent(const QString &attachments)
{
    const QString missing = missingAttachment(attachments);
    // The failure is shown here, so callers only have to return when this gives false.
    if (!missing.isEmpty())
        showFailure(LocalizeText(QStringLiteral("No se puede adjuntar el archivo «%1».")).arg(missing));
    return missing.isEmpty();
}

void sendThroughDesktop(const MailRequest &request, const MailEnvironment &environment)
{
    if (!attachmentsPresent(request.attachments))
        return;
    // CC and BCC come from the settings row, not from the request, the same as in firstDraft.
    const DesktopMail mail{splitList(request.to), splitList(setting("SMTPEmailCC")), splitList(setting("SMTPEmailBCC")),
                           request.subject, request.body, splitList(request.attachments)};
    // Checked only after the attachments, so a missing file is reported before a refused address.
    const QString refused = refusedDesktopAddress(mail);
    if (!refused.isEmpty()) {
        showFailure(LocalizeText(QStringLiteral("Por seguridad, el correo no se entrega al programa de correo: «%1» no es una dirección de correo (empieza por «-» o contiene caracteres de control)."))
                        .arg(refused));
        return;
    }
    if (!openInDesktopMailClient(mail, environment.runner))
        showFailure(LocalizeText(QStringLiteral("No se ha podido abrir el programa de correo del escritorio.")));
}

// The address book's rows (columns N and E); none when there is no SQL. Its SQL comes from the
// company's data and runs guarded; when it cannot be read the person is told why and the lists
// stay empty.
QList<AddressBookEntry> addressBook(const MailRequest &request)
{
    QList<AddressBookEntry> entries;
    // A blank SQL text or a request without a database skips the query, and the composer gets an
    // empty list.
    if (request.addressBookSql.trimmed().isEmpty() || !request.database)
        return entries;
    try {
        parvela::db::runGuarded(*request.database, request.addressBookSql,
                                [&](parvela::db::Database &database, const QString &statement) {
            // Cleared at the start of the callback so the list holds only rows read by this
            // statement.
            entries.clear();
            QSqlQuery query = database.run(statement);
            while (query.next())
                entries.append({query.value(QStringLiteral("N")).toString(), query.value(QStringLiteral("E")).toString()});
        });
    } catch (const parvela::db::DbError &error) {
        // Rows read before the error are dropped, so the composer shows either the whole book or
        // none of it.
        entries.clear();
        ShowMessageDlg(LocalizeText(QStringLiteral("No se ha podido leer la libreta de direcciones: %1")).arg(error.message()),
                       QMessageBox::Warning, QMessageBox::Ok);
    }
    return entries;
}

MailDraft firstDraft(const MailRequest &request)
{
    MailDraft draft;
    draft.to = request.to;
    draft.cc = setting("SMTPEmailCC");
    draft.bcc = setting("SMTPEmailBCC");
    draft.subject = request.subject;
    draft.attachments = request.attachments;
    draft.body = request.body;
    // High importance and read receipt start from the settings row; low importance starts off.
    draft.highImportance = settingOn("SMTPPrioridadAlta");
    draft.readReceipt = settingOn("SMTPConfirmacion");
    return draft;
}

// The addresses alone: every blank followed by a name in parentheses goes.
QString bareAddresses(const QString &list)
{
    return parvela::text::regexReplaceAll(list, QStringLiteral(" \\((.*?)\\)"), QString());
}

SmtpMailArguments smtpArguments(const MailDraft &draft, const MailRequest &request, const MailEnvironment &environment)
{
    SmtpMailArguments mail;
    mail.to = bareAddresses(draft.to);
    mail.cc = bareAddresses(draft.cc);
    mail.bcc = bareAddresses(draft.bcc);
    mail.subject = draft.subject;
    mail.body = draft.body;
    mail.attachments = draft.attachments;
    mail.fromAddress = setting("SMTPEmail");
    mail.fromName = setting("SMTPNombre");
    mail.server = setting("SMTPServidor");
    mail.user = setting("SMTPUsuario");
    mail.password = setting("SMTPPassword");
    mail.security = setting("SMTPTLS");
    mail.port = SettingsValue(QStringLiteral("SMTPPuerto")).toInt();
    // High wins when both buttons are on, so high and low together give 1.
    mail.priority = draft.highImportance ? 1 : draft.lowImportance ? -1 : 0;
    mail.receipt = draft.readReceipt ? 1 : 0;
    // With no data directory the log path stays empty, and writeLog then writes nothing.
    mail.logFile = request.dataDir.isEmpty() ? QString() : QDir(request.dataDir).filePath(QStringLiteral("error.txt"));
    mail.trustedCertificates = environment.trustedCertificates;
    return mail;
}

// Sends, with the busy cursor while the send runs, and tells what went wrong beside it.
SmtpMailResult sendWithHourglass(const SmtpMailArguments &mail)
{
    SmtpMailResult result;
    {
        // The busy cursor is restored when this block ends, before any warning dialog appears.
        const parvela::ui::ScopedCursor busy(Qt::BusyCursor);
        result = SendSmtpMail(mail);
    }
    if (!result.warning.isEmpty())
        ShowMessageDlg(result.warning, QMessageBox::Warning, QMessageBox::Ok);
    return result;
}

void sendThroughComposer(const MailRequest &request, const MailEnvironment &environment)
{
    // Without a person to ask, the mail goes as the caller made it.
    if (!request.interactive) {
        // Only one attempt is made, because there is no window to open again, so a failure is just
        // shown.
        const SmtpMailResult result = sendWithHourglass(smtpArguments(firstDraft(request), request, environment));
        if (!result.sent)
            showFailure(result.message);
        return;
    }
    std::unique_ptr<MailComposer> composer = environment.composer();
    // Filled once, before the loop, so after a failed send the same window runs again with what
    // the person typed.
    composer->fill(firstDraft(request));
    composer->setAddressBook(addressBook(request));
    // Closing the window without sending ends the loop. Each accepted run sends the window's
    // current draft.
    while (composer->runModal()) {
        const SmtpMailResult result = sendWithHourglass(smtpArguments(composer->draft(), request, environment));
        if (result.sent)
            return;
        showFailure(result.message);
    }
}

} // namespace

void SendMail(const MailRequest &request, const MailEnvironment &environment)
{
    if (settingOn("SMTPNativo"))
        sendThroughDesktop(request, environment);
    else
        sendThroughComposer(request, environment);
}
