#pragma once

#include "platform/report/TemplateNode.h"

#include <QByteArray>
#include "platform/system/ShownFailure.h"

namespace parvela::report {

// A template that cannot be read or a report that cannot be made; the message is for the person
// and names the file where there is one.
class ReportError : public system::ShownFailure {
public:
    explicit ReportError(const QString &message);
};

// Reads the XML of a template into its tree of elements. Reading is tolerant: each attribute is
// decoded on its own, as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise, since old
// files mix both; a gzip-compressed file is unpacked first. Anything that is not well-formed XML
// (a truncated file, a stray tag) throws ReportError naming the file and the line.
TemplateNode readTemplate(const QByteArray &bytes, const QString &fileName);
// Reads a template file; a missing or unreadable file throws ReportError.
TemplateNode readTemplateFile(const QString &path);
// The UTF-8 XML of the tree, every attribute and element kept in its order.
QByteArray writeTemplate(const TemplateNode &root);

} // namespace parvela::report
