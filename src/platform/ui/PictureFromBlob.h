#pragma once

#include <QByteArray>
#include <QImage>
#include <QVariant>

class QLabel;

// The picture format a blob holds, told by its first bytes: "JPEG" (the text "JFIF", or the JPEG
// start marker that Exif pictures begin with), "PNG" or "GIF"; empty for anything else.
QByteArray PictureFormatOfBlob(const QByteArray &blob);

// The picture a blob holds, or a null image when it holds none that can be decoded.
QImage PictureFromBlob(const QByteArray &blob);

// Shows the picture of a blob field in an image label. A null field, an unknown format or a picture
// that cannot be decoded leave the label as it was; returns whether it took the picture.
bool LoadPictureFromBlob(const QVariant &field, QLabel *image);
