// GMime pulls in GLib, whose headers use "signals" as a name: they come before any Qt header.
#include <gmime/gmime.h>

#include "platform/mail/MimeMessage.h"

#include "platform/mail/AddressList.h"
#include "platform/mail/ImageReferences.h"
#include "platform/mail/MailError.h"
#include "platform/mail/PlainTextAlternative.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>
#include <fcntl.h>
#include <memory>

namespace parvela::mail {

namespace {

// GObject references released at the end of a scope.
struct Unref {
    // Deleter for Owned: releases the one GObject reference the pointer holds.
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

// g_mime_init has to run before any other GMime call. The static local makes it run exactly once,
// on the first call, even when several threads call at once.
void initialiseOnce()
{
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    (void)initialised;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Makes a text/<subtype> part that holds the text as UTF-8, encoded quoted-printable; the caller
// owns the returned reference.
GMimeObject *textPart(const char *subtype, const QString &text)
{
    // The text stays UTF-8 as it is; GMime's own conversion would pick another charset for texts
    // that fit in one.
    GMimeTextPart *part = g_mime_text_part_new_with_subtype(subtype);
    const QByteArray bytes = utf8(text);
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    // DEFAULT tells GMime that the stream holds raw bytes that are not yet encoded.
    Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    // The data wrapper keeps its own reference to the stream, so this one is released. The part in
    // turn keeps the wrapper, and content drops its own reference at the end of the scope.
    g_object_unref(stream);
    g_mime_part_set_content(GMIME_PART(part), content.get());
    g_mime_text_part_set_charset(part, "utf-8");
    // Quoted-printable keeps every line under the limit of the protocol, however long it was.
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(part);
}

// A part holding a file as it is on disk, base64-encoded, or null when the file cannot be opened.
GMimePart *filePart(const QString &path, const char *disposition)
{
    GMimeStream *stream = g_mime_stream_fs_open(QFile::encodeName(path).constData(), O_RDONLY, 0, nullptr);
    if (!stream)
        return nullptr;
    // Asks QMimeDatabase for the file's type, such as "image/png", which is then split at the
    // slash into type and subtype.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    const qsizetype slash = type.indexOf('/');
    GMimePart *part = g_mime_part_new_with_type(type.left(slash).constData(), type.mid(slash + 1).constData());
    Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    g_object_unref(stream);
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part), disposition);
    // Only the file's name, without its folder, is written into the part.
    g_mime_part_set_filename(part, utf8(QFileInfo(path).fileName()).constData());
    return part;
}

// The HTML with its local pictures named by "cid:", and their parts. The first occurrence of a
// reference is replaced each time, so two pictures with one reference travel as two parts.
struct RelatedPictures {
    QString html;
    QList<GMimeObject *> parts;
};

// References that are skipped stay in the HTML unchanged. The returned parts are new references
// that the caller takes over.
RelatedPictures embedLocalPictures(const QString &html, const QString &domain)
{
    RelatedPictures related{html, {}};
    for (const QString &reference : collectImageReferences(html)) {
        const QString file = localFileOfReference(reference);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue; // web addresses stay links; a missing file keeps its reference
        GMimePart *part = filePart(file, GMIME_DISPOSITION_INLINE);
        if (!part)
            continue;
        // A fresh UUID at the sender's domain, so every part's id differs from every other.
        const QString contentId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain;
        g_mime_part_set_content_id(part, utf8(contentId).constData());
        const qsizetype at = related.html.indexOf(reference);
        if (at >= 0)
            related.html.replace(at, reference.size(), QStringLiteral("cid:") + contentId);
        related.parts.append(GMIME_OBJECT(part));
    }
    return related;
}

// Takes over the caller's reference to each part: the multipart keeps its own reference and the
// passed one is released, so the caller must not release the parts again.
GMimeObject *multipart(const char *subtype, const QList<GMimeObject *> &parts)
{
    GMimeMultipart *whole = g_mime_multipart_new_with_subtype(subtype);
    for (GMimeObject *part : parts) {
        g_mime_multipart_add(whole, part);
        g_object_unref(part);
    }
    return GMIME_OBJECT(whole);
}

// The body: plain text alone, or an HTML text with its plain-text alternative and, when it shows
// local pictures, the pictures related to it.
GMimeObject *bodyPart(const OutgoingMail &mail, const QString &domain)
{
    // Without HTML, the body is a single text/plain part and no multipart is made.
    if (!mail.htmlBody)
        return textPart("plain", mail.body);
    RelatedPictures related = embedLocalPictures(mail.body, domain);
    GMimeObject *html = textPart("html", related.html);
    if (!related.parts.isEmpty()) {
        // The HTML comes first, as the root of the related part that the pictures hang from.
        html = multipart("related", QList<GMimeObject *>{html} + related.parts);
        g_mime_object_set_content_type_parameter(html, "type", "text/html");
    }
    // The plain version is built from the body as written, before any cid: replacement. It goes
    // first because an alternative multipart lists the preferred version last.
    return multipart("alternative", {textPart("plain", plainTextAlternative(mail.body)), html});
}

// Takes over body. It is returned as is when there are no attachments and put into multipart/mixed
// otherwise. When a file cannot be attached, body is released along with the parts made so far.
GMimeObject *withAttachments(GMimeObject *body, const QStringList &attachments)
{
    if (attachments.isEmpty())
        return body;
    QList<GMimeObject *> parts{body};
    for (const QString &path : attachments) {
        GMimePart *part = QFileInfo(path).isFile() ? filePart(path, GMIME_DISPOSITION_ATTACHMENT) : nullptr;
        if (!part) {
            for (GMimeObject *made : parts)
                g_object_unref(made);
            // The path goes in as the detail, kept apart from the text.
            throw MailError(QStringLiteral("No se puede adjuntar el archivo «%1»."), path);
        }
        parts.append(GMIME_OBJECT(part));
    }
    return multipart("mixed", parts);
}

void addMailboxes(GMimeMessage *message, GMimeAddressType type, const QStringList &addresses)
{
    // Each address gets an empty display name, and its line breaks are removed first.
    for (const QString &address : addresses)
        g_mime_message_add_mailbox(message, type, "", utf8(headerSafe(address)).constData());
}

QString domainOf(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1).trimmed() : QString();
    return domain.isEmpty() ? QStringLiteral("localhost") : domain;
}

void setHeaders(GMimeMessage *message, const OutgoingMail &mail, const QString &domain)
{
    const QByteArray fromName = utf8(headerSafe(mail.fromName));
    const QByteArray fromAddress = utf8(headerSafe(mail.fromAddress));
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, fromName.constData(), fromAddress.constData());
    addMailboxes(message, GMIME_ADDRESS_TYPE_TO, mail.to);
    addMailboxes(message, GMIME_ADDRESS_TYPE_CC, mail.cc);
    g_mime_message_set_subject(message, utf8(headerSafe(mail.subject)).constData(), "utf-8");

    // An invalid date means none was set, and the current time is used.
    const QDateTime when = mail.date.isValid() ? mail.date : QDateTime::currentDateTime();
    // Whole seconds since the epoch, read in the local time zone, so the header carries no
    // fraction of a second.
    GDateTime *date = g_date_time_new_from_unix_local(when.toSecsSinceEpoch());
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    // The Message-ID ends in the sender's domain, like the Content-IDs.
    char *messageId = g_mime_utils_generate_message_id(utf8(domain).constData());
    g_mime_message_set_message_id(message, messageId);
    g_free(messageId);

    GMimeObject *headers = GMIME_OBJECT(message);
    // Normal priority writes no X-Priority header; high writes 1 and low writes 5.
    if (mail.priority == MailPriority::High)
        g_mime_object_set_header(headers, "X-Priority", "1", nullptr);
    else if (mail.priority == MailPriority::Low)
        g_mime_object_set_header(headers, "X-Priority", "5", nullptr);
    if (mail.readReceipt) {
        // The receipt is asked to go to the sender's own mailbox, written as one header value with
        // non-ASCII text encoded.
        Owned<InternetAddress> sender(internet_address_mailbox_new(fromName.constData(), fromAddress.constData()));
        char *text = internet_address_to_string(sender.get(), nullptr, TRUE);
        g_mime_object_set_header(headers, "Disposition-Notification-To", text, nullptr);
        g_free(text);
    }
}

} // namespace

// Builds the whole message as bytes: GMime is set up once, the headers are set, and the body is
// built and wrapped with any attachments. The result is written with CRLF line ends. A MailError
// from an attachment leaves through here, and Owned releases the message.
QByteArray buildMimeMessage(const OutgoingMail &mail)
{
    initialiseOnce();
    const QString domain = domainOf(mail.fromAddress);
    Owned<GMimeMessage> message(g_mime_message_new(TRUE));
    setHeaders(message.get(), mail, domain);
    GMimeObject *content = withAttachments(bodyPart(mail, domain), mail.attachments);
    g_mime_message_set_mime_part(message.get(), content);
    // The message keeps its own reference to the content, so this one is released.
    g_object_unref(content);

    GMimeFormatOptions *options = g_mime_format_options_new();
    // CRLF line ends, as mail transport requires.
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    Owned<GMimeStream> output(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, output.get());
    g_mime_format_options_free(options);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(output.get()));
    // The bytes are copied here, before output and the byte array it owns are released.
    return QByteArray(reinterpret_cast<const char *>(bytes->data), static_cast<qsizetype>(bytes->len));
}

} // namespace parvela::mail
