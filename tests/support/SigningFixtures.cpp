/*
 * Builds signing fixtures with the openssl command: a CA, a signer certificate in PKCS#12 and PEM
 * forms, a sample PDF, and the text pdfsig prints about a file. The TestCertificates constructor
 * runs openssl in its temporary folder, one command after another, and sets the validity flag.
 * openssl() records the failing command line and its error output in m_error for error().
 */
#include "support/SigningFixtures.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace parvela::testing {

namespace {
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // This is true only when the file opens and every byte is written; a short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
} // namespace

bool TestCertificates::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral("openssl"), arguments);
    // A timeout, a crash or a nonzero exit each count as a failure. The message keeps the
    // arguments and the error output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                       QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

TestCertificates::TestCertificates()
{
    // openssl reads "pass:" followed by the password as a literal password argument.
    const QString pass = QStringLiteral("pass:") + password();
    const QString subject = QStringLiteral("/CN=") + signerName() + QStringLiteral("/O=Parvela");
    // The signer's certificate carries the key usages of a document signing certificate.
    m_valid =
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
                 "-subj", "/CN=Parvela Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr", "-subj", subject,
                 "-utf8"}) &&
        writeText(path(QStringLiteral("signer.ext")), "basicConstraints=CA:FALSE\n"
                                                     "keyUsage=critical,digitalSignature,nonRepudiation\n"
                                                     "extendedKeyUsage=emailProtection\n") &&
        openssl({"x509", "-req", "-in", "signer.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "signer.crt", "-days", "2", "-extfile", "signer.ext"}) &&
        openssl({"pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.crt", "-certfile", "ca.crt", "-passout",
                 pass, "-out", "signer.p12"}) &&
        openssl({"pkcs12", "-export", "-legacy", "-inkey", "signer.key", "-in", "signer.crt", "-certfile", "ca.crt",
                 "-passout", pass, "-out", "legacy.p12"}) &&
        openssl({"pkey", "-in", "signer.key", "-aes256", "-passout", pass, "-out", "signer.enc.key"});
    if (!m_valid)
        return;
    // The PEM bundle is the CA certificate, the encrypted key and the signer certificate, in that
    // order. Each part must be read and must write at least one byte, or m_valid becomes false.
    QFile out(pem());
    m_valid = out.open(QIODevice::WriteOnly);
    for (const char *part : {"ca.crt", "signer.enc.key", "signer.crt"}) {
        QFile in(path(QString::fromLatin1(part)));
        m_valid = m_valid && in.open(QIODevice::ReadOnly) && out.write(in.readAll()) > 0;
    }
}

void writeSamplePdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Informe de prueba"));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // QPdfWriter starts on its first page, so a new page is asked for only before the second
        // and later pages.
        if (page > 1)
            writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Página %1 de %2: Año, €").arg(page).arg(pages));
    }
}

QString pdfsigReport(const QString &path)
{
    QProcess process;
    // The merged channels let the report hold both what pdfsig prints and its errors.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), path});
    // No exit status is checked; whatever was printed within the 60 seconds is returned.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll());
}

} // namespace parvela::testing
