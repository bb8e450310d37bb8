// PDF exports of the reports that are signed (keys 2 and 3), with the certificate and texts of the
// settings row, checked by pdfsig; a signature that fails leaves the exported file as it was.
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "reports/ReportPdfSignature.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"
#include "support/SigningFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace parvela;
using parvela::testing::TestCertificates;

class TestReportPdfSignature : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signsTheExportsOfSignedReports_data();
    void signsTheExportsOfSignedReports();

private:
    // Created once in initTestCase and shared by every data row; the data function reads its
    // paths, and QTest runs initTestCase before any data function.
    std::unique_ptr<TestCertificates> m_certificates;
};

void TestReportPdfSignature::initTestCase()
{
    m_certificates = std::make_unique<TestCertificates>();
    // A failure here aborts the run, so no row signs without valid test certificates.
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->error()));
}

void TestReportPdfSignature::signsTheExportsOfSignedReports_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("certificate");   // "data:" + name: a copy of the PKCS#12 in the data folder
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome");       // "signed", "unsigned" or the start of the message shown
    const QString password = TestCertificates::password();
    // Reports 2 and 3 are signed, one with the PKCS#12 file and one with the PEM file.
    QTest::newRow("report 2") << "2" << m_certificates->pkcs12() << password << "signed";
    QTest::newRow("report 3, PEM") << "3" << m_certificates->pem() << password << "signed";
    // The settings name the certificate by file name only; the test body copies it into the data
    // folder first.
    QTest::newRow("a certificate named in the data folder") << "2" << "data:firma.p12" << password << "signed";
    // Report 20 and an empty key are never signed, whatever certificate is set.
    QTest::newRow("report 20") << "20" << m_certificates->pkcs12() << password << "unsigned";
    QTest::newRow("no key") << "" << m_certificates->pkcs12() << password << "unsigned";
    // A missing password or a missing certificate also leaves the file unsigned, with no message
    // shown.
    QTest::newRow("no password") << "2" << m_certificates->pkcs12() << "" << "unsigned";
    QTest::newRow("no certificate") << "3" << "" << password << "unsigned";
    // Only a wrong password gives a message; the body also expects that message to mention the
    // password.
    QTest::newRow("wrong password") << "2" << m_certificates->pkcs12() << "otra"
                                    << "No se ha podido firmar el PDF";
}

void TestReportPdfSignature::signsTheExportsOfSignedReports()
{
    QFETCH(QString, key);
    QFETCH(QString, certificate);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    testing::ScratchDatabase scratch({QStringLiteral("sqlite"), db::Engine::Sqlite}, QStringLiteral("signing"));
    testing::loadCompanySchema(scratch.database());
    const QString dataDir = scratch.folder();
    // Strips the five characters of "data:" and copies the PKCS#12 under the remaining name into
    // the data folder. That bare name is then stored in the settings, so SignExportedReportPdf has
    // to look it up relative to dataDir.
    if (certificate.startsWith(QLatin1String("data:"))) {
        certificate = certificate.mid(5);
        QVERIFY(QFile::copy(m_certificates->pkcs12(), dataDir + QLatin1Char('/') + certificate));
    }
    SettingsRow settings;
    settings.open(scratch.database());
    settings.edit();
    settings.setValue(QStringLiteral("FirmaCertificado"), certificate);
    settings.setValue(QStringLiteral("FirmaCertificadoPassword"), password);
    settings.setValue(QStringLiteral("FirmaCampo"), QStringLiteral("Firma del informe"));
    settings.setValue(QStringLiteral("FirmaRazon"), QStringLiteral("Conforme"));
    settings.setValue(QStringLiteral("FirmaLocalizacion"), QStringLiteral("Girona"));
    settings.setValue(QStringLiteral("FirmaContacto"), QStringLiteral("contabilidad@example.com"));
    // The edited row is posted before signing, so SignExportedReportPdf sees the new values
    // through settings.
    settings.post();
    const QString pdf = dataDir + QStringLiteral("/informe.pdf");
    testing::writeSamplePdf(pdf);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Keeps the unsigned bytes to compare against afterwards.
    const QByteArray exported = file.readAll();
    file.close();

    QString message;
    // Every message box shown while answers is alive is answered Ok without being shown, and its
    // text is kept.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &dialog) {
        message = dialog.text();
        return int(QMessageBox::Ok);
    });
    const bool signedOrLeft = SignExportedReportPdf(key, pdf, settings, dataDir);
    // True both when the file is signed and when it is left unsigned; false exactly when a message
    // was shown.
    QCOMPARE(signedOrLeft, message.isEmpty());

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (outcome == QLatin1String("signed")) {
        QCOMPARE(message, QString());
        const QString report = testing::pdfsigReport(pdf);
        QVERIFY2(report.contains(QLatin1String("Signature is Valid.")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("Total document signed")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("Firma del informe")), qPrintable(report));
        // The reason, location and contact from the settings appear word for word in the signed
        // PDF.
        QVERIFY(after.contains("/Reason (Conforme) /Location (Girona) /ContactInfo (contabilidad@example.com)"));
    } else {
        // Both when signing does not apply and when it fails, the file stays byte for byte as it
        // was exported.
        QCOMPARE(after, exported);
        if (outcome == QLatin1String("unsigned"))
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.startsWith(outcome) && message.contains(QStringLiteral("contraseña")), qPrintable(message));
    }
}

QTEST_MAIN(TestReportPdfSignature)
#include "tst_reportpdfsignature.moc"
