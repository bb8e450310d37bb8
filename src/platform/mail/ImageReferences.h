#pragma once

#include <QString>
#include <QStringList>

namespace parvela::mail {

// The pictures an HTML text refers to, in order: the double-quoted src of every <img> tag, then
// the double-quoted background of every <table> tag (tags and attributes in any case). A
// reference found twice is listed twice.
QStringList collectImageReferences(const QString &html);

// The local file a picture reference names ("file:" addresses, percent-decoded, and absolute
// paths); empty for web addresses, "cid:" references and relative paths.
QString localFileOfReference(const QString &reference);

} // namespace parvela::mail
