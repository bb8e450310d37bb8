/*
 * Tells a blob's picture format from its first 15 bytes and decodes it into an image, which
 * LoadPictureFromBlob puts in a label. An unknown format gives a null image.
 */
#include "platform/ui/PictureFromBlob.h"

#include <QLabel>
#include <QPixmap>

QByteArray PictureFormatOfBlob(const QByteArray &blob)
{
    // The head is read as a short text: zero bytes become line feeds, the sixteenth byte ends it.
    QByteArray head = blob.left(15);
    head.replace('\0', '\n');
    if (head.contains("JFIF") || head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("JPEG");
    if (head.contains("PNG"))
        return QByteArrayLiteral("PNG");
    if (head.contains("GIF"))
        return QByteArrayLiteral("GIF");
    return {};
}

QImage PictureFromBlob(const QByteArray &blob)
{
    const QByteArray format = PictureFormatOfBlob(blob);
    QImage picture;
    // Decoding is tried only with the format found, so a blob whose head matches none is not
    // decoded at all.
    if (!format.isEmpty())
        picture.loadFromData(blob, format.constData());
    return picture;
}

bool LoadPictureFromBlob(const QVariant &field, QLabel *image)
{
    if (field.isNull() || !image)
        return false;
    const QImage picture = PictureFromBlob(field.toByteArray());
    if (picture.isNull())
        return false;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}
