/*
 * Hands a finished message to one SMTP server through libcurl's easy interface and reports the
 * result. sendBySmtp first rejects any envelope address that unsafeEnvelopeAddress names. It then
 * configures a handle: readMessage feeds the message from an Upload cursor, recordConversation
 * writes the dialogue into a Transcript with credentials masked, and, when a SmtpSendControl is
 * given, watchTransfer publishes progress and can abort. After one blocking curl_easy_perform,
 * failureOf maps the libcurl code to an SmtpFailure, and refusalOf can replace it using the
 * server's last 4xx or 5xx line.
 */
#include "platform/mail/SmtpTransport.h"

#include <curl/curl.h>
#include <cstring>
#include <memory>

namespace parvela::mail {

namespace {

// The message handed to libcurl piece by piece; libcurl stuffs the dots of the DATA phase.
struct Upload {
    // This is a reference, so the message must outlive the transfer; sendBySmtp's caller keeps it
    // alive for the whole curl_easy_perform call.
    const QByteArray &bytes;
    qsizetype offset = 0;
};

// libcurl asks for at most size*count bytes. Each call copies what fits and advances the offset; a
// return of 0 at the end tells libcurl the message is complete. For example, with 100000 bytes
// left and 65536-byte requests, the calls return 65536, then 34464, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t left = static_cast<size_t>(upload->bytes.size() - upload->offset);
    const size_t chunk = std::min(left, size * count);
    std::memcpy(buffer, upload->bytes.constData() + upload->offset, chunk);
    upload->offset += static_cast<qsizetype>(chunk);
    return chunk;
}

// The conversation as it went, without anything that could give the credentials away: the lines
// the client sends after AUTH, up to the server's next answer, are not written.
struct Transcript {
    QString log;
    QString lastRefusal;
    // Set by an AUTH command and kept only while the server answers with 334 challenges, so every
    // client line of the SASL exchange is masked.
    bool hidingCredentials = false;

    void serverSaid(const QString &line)
    {
        // Any server line other than a 334 continuation ends the hidden stretch, so a 235 or 535
        // reply lets later commands be logged again.
        hidingCredentials = hidingCredentials && line.startsWith(QLatin1String("334"));
        // Only replies starting with 4 or 5 count as refusals. When the server refuses several
        // times, the latest refusal replaces the earlier ones.
        if (!line.isEmpty() && (line[0] == QLatin1Char('4') || line[0] == QLatin1Char('5')))
            lastRefusal = line;
        log += QStringLiteral("< ") + line + QLatin1Char('\n');
    }
    void clientSaid(const QString &line)
    {
        if (line.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive)) {
            hidingCredentials = true;
            // Keeps only the first two words: "AUTH PLAIN <initial response>" is logged as "> AUTH
            // PLAIN ****", which hides credentials sent on the same line.
            log += QStringLiteral("> ") + line.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" ****\n");
            return;
        }
        log += QStringLiteral("> ") + (hidingCredentials ? QStringLiteral("****") : line) + QLatin1Char('\n');
    }
};

int recordConversation(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    auto *transcript = static_cast<Transcript *>(userData);
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0; // the message itself and the TLS records stay out of the log
    // One callback can carry several lines ending in CRLF; splitting on LF and removing CR gives
    // one log entry per line and drops the blank remainder.
    const QStringList lines = QString::fromUtf8(data, static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        if (type == CURLINFO_HEADER_IN)
            transcript->serverSaid(line);
        else if (type == CURLINFO_HEADER_OUT)
            transcript->clientSaid(line);
        else
            transcript->log += QStringLiteral("* ") + line + QLatin1Char('\n');
    }
    // libcurl expects a debug callback to return 0.
    return 0;
}

QByteArray serverUrl(const SmtpServer &server)
{
    // Implicit TLS uses the smtps scheme; StartTls keeps smtp and is enforced by CURLOPT_USE_SSL
    // in sendBySmtp.
    const QString scheme = server.security == SmtpSecurity::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp");
    QString url = scheme + QStringLiteral("://") + server.host;
    // With port 0 the URL carries no port, so libcurl uses the scheme's default port.
    if (server.port > 0)
        url += QLatin1Char(':') + QString::number(server.port);
    return url.toUtf8();
}

// Reports what was sent and stops the transfer when asked to.
int watchTransfer(void *userData, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    // The atomic stores let another thread read progress while the send runs.
    auto *control = static_cast<SmtpSendControl *>(userData);
    control->bytesTotal = qint64(uploadTotal);
    control->bytesSent = qint64(uploaded);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which failureOf maps to
    // Stopped.
    return control->stop ? 1 : 0;
}

// The failure as the server's last refusal tells it, when it refused something once connected.
SmtpFailure refusalOf(const QString &reply)
{
    // 530, 534 and 535 are the SMTP authentication replies (authentication required, mechanism too
    // weak, credentials invalid); every other refusal counts as a refusal of the sender, a
    // recipient or the message.
    if (reply.startsWith(QLatin1String("535")) || reply.startsWith(QLatin1String("534"))
        || reply.startsWith(QLatin1String("530")))
        return SmtpFailure::Login;
    return SmtpFailure::Refused;
}

SmtpFailure failureOf(CURLcode result)
{
    switch (result) {
    case CURLE_OK:
        return SmtpFailure::None;
    case CURLE_ABORTED_BY_CALLBACK:
        return SmtpFailure::Stopped;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT:
        return SmtpFailure::Connection;
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpFailure::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return SmtpFailure::Certificate;
    case CURLE_USE_SSL_FAILED:
        return SmtpFailure::NoStartTls;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::Login;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return SmtpFailure::Connection;
    default:
        // Codes not named here become Refused; sendBySmtp can then replace this with what the
        // server's own reply shows.
        return SmtpFailure::Refused;
    }
}

// Deleters for unique_ptr, so the handle and the recipient list are freed on every return path.
struct CurlCleanup {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct ListCleanup {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

QString unsafeEnvelopeAddress(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        for (const QChar c : address) {
            // C0 controls, DEL, C1 controls and the Unicode line and paragraph separators all
            // count. A CR or LF inside an address would end the MAIL FROM or RCPT TO line early.
            const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
                || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
            if (control || c == QLatin1Char('<') || c == QLatin1Char('>'))
                return address;
        }
    }
    return {};
}

SmtpOutcome sendBySmtp(const SmtpServer &server, const QString &envelopeFrom, const QStringList &recipients,
                       const QByteArray &message, SmtpSendControl *control)
{
    // The sender is checked together with the recipients, so a bad MAIL FROM also stops the send
    // before any connection.
    const QString unsafe = unsafeEnvelopeAddress(QStringList{envelopeFrom} + recipients);
    if (!unsafe.isEmpty())
        return {false, SmtpFailure::UnsafeAddress, unsafe, {}, {}};
    // A function-local static runs curl_global_init only once, the first time any thread sends;
    // C++ makes that initialisation thread-safe.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return {false, SmtpFailure::Other, QStringLiteral("libcurl"), {}, {}};

    const QByteArray url = serverUrl(server);
    // libcurl receives envelope addresses wrapped in angle brackets, the form that MAIL FROM and
    // RCPT TO carry.
    const QByteArray from = (QLatin1Char('<') + envelopeFrom + QLatin1Char('>')).toUtf8();
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Uses the local 8-bit encoding because the value is a file name for the file system.
    const QByteArray trusted = server.trustedCertificates.toLocal8Bit();
    std::unique_ptr<curl_slist, ListCleanup> rcpt;
    // curl_slist_append returns the head of the list. Releasing before the call and resetting
    // afterwards keeps the list owned by rcpt.
    for (const QString &recipient : recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), (QLatin1Char('<') + recipient + QLatin1Char('>')).toUtf8().constData()));

    Upload upload{message};
    Transcript transcript;
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes libcurl fail with CURLE_USE_SSL_FAILED when the server offers no
    // STARTTLS, instead of continuing in plain text.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     static_cast<long>(server.security == SmtpSecurity::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!server.user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    if (!server.trustedCertificates.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, trusted.constData());
    // Verification stays on in every mode; a VERIFYHOST value of 2 requires the certificate's name
    // to match the host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps this list pointer, so rcpt must stay alive until curl_easy_perform returns,
    // and it does.
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    // Tells libcurl the total size, which the progress callback then receives as uploadTotal.
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connectTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(server.totalTimeoutSeconds));
    // Stops libcurl from using signals for timeouts, which matters when sends run outside the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Verbose mode is what makes libcurl call the debug function, so the transcript depends on it.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, recordConversation);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &transcript);
    // Progress is reported only when a control is given, because watchTransfer dereferences it.
    if (control) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watchTransfer);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, control);
    }

    const CURLcode result = curl_easy_perform(handle);
    SmtpOutcome outcome;
    outcome.sent = result == CURLE_OK;
    outcome.log = transcript.log;
    outcome.failure = failureOf(result);
    if (!outcome.sent) {
        outcome.reason = QString::fromUtf8(curl_easy_strerror(result));
        outcome.serverReply = transcript.lastRefusal;
        // Once the server answers with a refusal, the refusal is what happened, whatever error
        // libcurl makes of it (a refused recipient reads as a failed send).
        const bool answered = outcome.failure == SmtpFailure::Connection || outcome.failure == SmtpFailure::Refused
            || outcome.failure == SmtpFailure::Other;
        // Example: a failure of Connection with serverReply "550 unknown user" becomes Refused,
        // and one with "535 ..." becomes Login. Timeout, Certificate, NoStartTls, Login and
        // Stopped stay as libcurl reported them.
        if (answered && !outcome.serverReply.isEmpty())
            outcome.failure = refusalOf(outcome.serverReply);
        // The log ends with libcurl's error text and, when there was one, the server's refusal, as
        // "! <error>: <reply>".
        outcome.log += QStringLiteral("! ") + outcome.reason
            + (outcome.serverReply.isEmpty() ? QString() : QStringLiteral(": ") + outcome.serverReply) + QLatin1Char('\n');
    }
    return outcome;
}

} // namespace parvela::mail
