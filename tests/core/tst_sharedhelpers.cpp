// Pictures recognised by content, the gradient of list headers and the SQL trace file.
#include "platform/ui/Gradient.h"
#include "platform/ui/PictureFromBlob.h"
#include "core/TraceSql.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestSharedHelpers : public QObject {
    Q_OBJECT
private slots:
    void pictureRecognition_data();
    void pictureRecognition();
    void undecodablePictureLeavesTheImage();
    void gradientLines_data();
    void gradientLines();
    void gradientOfEqualColoursAndNoWidth();
    void traceFileHoldsTheLastStatement();
};

namespace {
// Encodes a 3×2 blue image in the named format through Qt's image writers, giving real file bytes
// for each format.
QByteArray encoded(const char *format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// A JPEG whose first segment is Exif, as cameras write them: no "JFIF" in its head.
QByteArray exifJpeg()
{
    QByteArray jfif = encoded("JPEG");
    // Bytes 4 and 5 hold the APP0 segment's length, high byte first; the length counts its own two
    // bytes, so 4 + app0Length is the offset just past APP0.
    const int app0Length = (uchar(jfif[4]) << 8) | uchar(jfif[5]);
    QByteArray exif("\xFF\xE1\x00\x10" "Exif\0\0MM\0\x2A\0\0\0\x08", 18);
    // Keeps the two-byte start marker, puts the 18-byte Exif segment in place of APP0 and keeps
    // everything after it, so the data still decodes but no longer starts as a JFIF file.
    return jfif.left(2) + exif + jfif.mid(4 + app0Length);
}
} // namespace

void TestSharedHelpers::pictureRecognition_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("shown");
    QTest::newRow("PNG") << encoded("PNG") << QByteArray("PNG") << true;
    QTest::newRow("JFIF") << encoded("JPEG") << QByteArray("JPEG") << true;
    QTest::newRow("Exif JPEG") << exifJpeg() << QByteArray("JPEG") << true;
    QTest::newRow("GIF") << QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=")
                         << QByteArray("GIF") << true;
    // A BMP that Qt can decode still gets no format and is not shown, so only the formats of the
    // rows above are accepted.
    QTest::newRow("bitmap") << encoded("BMP") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("no picture at all") << QByteArray() << false;
    // Three bytes are enough for PictureFormatOfBlob to report GIF but not for a picture to load,
    // so format and display are judged separately.
    QTest::newRow("three bytes") << QByteArray("GIF") << QByteArray("GIF") << false;
}

void TestSharedHelpers::pictureRecognition()
{
    QFETCH(QByteArray, blob);
    QFETCH(QByteArray, format);
    QFETCH(bool, shown);
    QCOMPARE(PictureFormatOfBlob(blob), format);
    QLabel image;
    QCOMPARE(LoadPictureFromBlob(blob, &image), shown);
    // The label holds a pixmap exactly when the load reported success.
    QCOMPARE(!image.pixmap().isNull(), shown);
}

void TestSharedHelpers::undecodablePictureLeavesTheImage()
{
    QLabel image;
    QVERIFY(LoadPictureFromBlob(encoded("PNG"), &image));
    const qint64 shown = image.pixmap().cacheKey();
    // A PNG head followed by junk is recognised by content but fails to decode.
    QVERIFY(!LoadPictureFromBlob(QByteArray("\x89PNG\r\n\x1a\n broken"), &image));
    QVERIFY(!LoadPictureFromBlob(QVariant(), &image));
    // Failed loads, the empty QVariant included, leave the label's pixmap as it was; the unchanged
    // cacheKey shows it was not even replaced.
    QCOMPARE(image.pixmap().cacheKey(), shown);
}

void TestSharedHelpers::gradientLines_data()
{
    QTest::addColumn<int>("x");
    // Colours are integers with red in the low byte, as the "red lowest" row shows: 0x0000FF gives
    // QColor(255, 0, 0).
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("start") << 0 << qint64(0x000000) << qint64(0xFFFFFF) << QColor(0, 0, 0);
    // At x = 255 of 512, black to white gives 127 but white to black gives 128, so the middle
    // value depends on the direction.
    QTest::newRow("middle rounds") << 255 << qint64(0x000000) << qint64(0xFFFFFF) << QColor(127, 127, 127);
    // The image is 513 wide and x = 512 lies just past the rect's right edge, yet it holds the end
    // colour: the fill paints width + 1 columns.
    QTest::newRow("end") << 512 << qint64(0x000000) << qint64(0xFFFFFF) << QColor(255, 255, 255);
    QTest::newRow("downwards") << 255 << qint64(0xFFFFFF) << qint64(0x000000) << QColor(128, 128, 128);
    QTest::newRow("red lowest") << 512 << qint64(0x000000) << qint64(0x0000FF) << QColor(255, 0, 0);
}

void TestSharedHelpers::gradientLines()
{
    QFETCH(int, x);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QColor, expected);
    QImage image(513, 2, QImage::Format_RGB32);
    FillGradient(image, QRect(0, 0, 512, 2), from, to, 256);
    QCOMPARE(image.pixelColor(x, 1), expected);
}

void TestSharedHelpers::gradientOfEqualColoursAndNoWidth()
{
    QImage image(10, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    FillGradient(image, image.rect(), 0x00FF00, 0x00FF00, 256);
    // Equal start and end colours fill every column with that colour, down to the last pixel.
    QCOMPARE(image.pixelColor(9, 2), QColor(0, 255, 0));
    image.fill(Qt::black);
    FillGradient(image, QRect(0, 0, 0, 3), 0x00FF00, 0x0000FF, 256); // no width: one column, the start colour
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 255, 0));
    // Column 1 keeps the black fill, so a zero width paints column 0 alone.
    QCOMPARE(image.pixelColor(1, 0), QColor(Qt::black));
}

void TestSharedHelpers::traceFileHoldsTheLastStatement()
{
    QTemporaryDir dir;
    WriteTraceFile(dir.path(), QStringLiteral("SELECT 1"));
    WriteTraceFile(dir.path(), QStringLiteral("SELECT 2"));
    QFile file(dir.filePath(QStringLiteral("debug.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second write replaced the first, and each statement ends with CR LF.
    QCOMPARE(file.readAll(), QByteArray("SELECT 2\r\n"));
    QVERIFY(!DebuggerAttached());
    // A folder that does not exist, so any attempt to write there would leave no file anyway.
    SetTraceFolder(dir.filePath(QStringLiteral("absent")));
    TraceSQL(QStringLiteral("SELECT 3")); // no debugger: nothing is written, nothing fails
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("absent/debug.txt"))));
}

QTEST_MAIN(TestSharedHelpers)
#include "tst_sharedhelpers.moc"
