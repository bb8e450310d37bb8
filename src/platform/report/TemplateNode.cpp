/*
 * Looks up the attributes and children of a template element. Each lookup scans its list in order,
 * ignores case and takes the first match. number and flag build on attr: an absent attribute reads
 * as empty text, so both give their fallback.
 */
#include "platform/report/TemplateNode.h"

namespace parvela::report {

bool TemplateNode::has(const QString &attribute) const
{
    for (const auto &pair : attributes)
        if (pair.first.compare(attribute, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TemplateNode::attr(const QString &attribute, const QString &fallback) const
{
    for (const auto &pair : attributes)
        if (pair.first.compare(attribute, Qt::CaseInsensitive) == 0)
            return pair.second;
    return fallback;
}

double TemplateNode::number(const QString &attribute, double fallback) const
{
    bool ok = false;
    QString text = attr(attribute);
    // Both "1,5" and "1.5" read as 1.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = text.toDouble(&ok);
    return ok ? value : fallback;
}

bool TemplateNode::flag(const QString &attribute, bool fallback) const
{
    const QString text = attr(attribute);
    if (text.isEmpty())
        return fallback;
    // Only "True" in any case or "1" reads as true; any other non-empty value, "yes" included, is
    // false.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

void TemplateNode::setAttr(const QString &attribute, const QString &value)
{
    for (auto &pair : attributes) {
        if (pair.first.compare(attribute, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    // A new attribute goes last, so the attributes already there keep their order when the tree is
    // written back.
    attributes.append({attribute, value});
}

const TemplateNode *TemplateNode::child(const QString &elementName) const
{
    for (const TemplateNode &node : children)
        if (node.name.compare(elementName, Qt::CaseInsensitive) == 0)
            return &node;
    return nullptr;
}

} // namespace parvela::report
