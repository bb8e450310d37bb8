#pragma once

#include <QString>
#include <QTemporaryDir>

namespace parvela::testing {

// A test CA and a signer's certificate issued by it, made with the openssl command when this object
// is built, in the forms a signer may be given: PKCS#12 (current algorithms and the legacy ones of
// older systems) and PEM with an encrypted private key. All share one password.
class TestCertificates {
public:
    TestCertificates();
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    static QString password() { return QStringLiteral("s3cr'eto"); }
    static QString signerName() { return QStringLiteral("Firmante de prueba"); }
    QString pkcs12() const { return path(QStringLiteral("signer.p12")); }
    QString legacyPkcs12() const { return path(QStringLiteral("legacy.p12")); }
    QString pem() const { return path(QStringLiteral("signer.pem")); }
    QString caCertificate() const { return path(QStringLiteral("ca.crt")); }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool openssl(const QStringList &arguments);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
};

// Writes a small PDF of `pages` pages of text with QPdfWriter.
void writeSamplePdf(const QString &path, int pages = 2);
// What `pdfsig -nocert` says of a file (its standard output and error).
QString pdfsigReport(const QString &path);

} // namespace parvela::testing
