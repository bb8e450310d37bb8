#pragma once

#include <QObject>
#include <QStringList>

namespace parvela::script {

// A TStringList of scripts: made by TStringList.Create, or held by a host object (a query's SQL).
class StringListObject : public QObject {
    Q_OBJECT
public:
    explicit StringListObject(QObject *parent = nullptr);
    QStringList lines;
    QString text() const;          // lines each ending in CR LF
    void setText(const QString &text);
    QString commaText() const;
    void setCommaText(const QString &text);
};

// An exception object of a script (Exception.Create('...')).
class ExceptionObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message)
public:
    explicit ExceptionObject(const QString &text) : message(text) {}
    QString message;
};

} // namespace parvela::script
