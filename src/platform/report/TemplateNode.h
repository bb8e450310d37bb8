#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace parvela::report {

// One element of a template file as it was read: its name, its attributes in their order, its
// children and any text it holds. Elements and attributes the engine does not know stay here as
// they were, so writing the tree back keeps them.
struct TemplateNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    std::vector<TemplateNode> children;
    QString text;

    // A comment of the file is kept in its place as a child with this name and its text, so that
    // writing the tree back keeps it; no element can have this name.
    static constexpr QLatin1String commentName{"!--"};
    bool isComment() const { return name == commentName; }

    bool has(const QString &attribute) const;
    // The attribute's value; case is ignored in the name, as the files are not consistent.
    QString attr(const QString &attribute, const QString &fallback = QString()) const;
    double number(const QString &attribute, double fallback = 0) const;
    bool flag(const QString &attribute, bool fallback = false) const;
    void setAttr(const QString &attribute, const QString &value);
    // The first child of that element name, or null.
    const TemplateNode *child(const QString &elementName) const;
};

} // namespace parvela::report
