#pragma once

#include "platform/report/TemplateNode.h"

#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <vector>

// A place in a template's tree: the child indexes from the root down.
using TemplatePath = std::vector<int>;

// A template being designed: its tree of elements, changed only through commands that the undo
// stack keeps, so every change can be undone and redone. Elements and attributes the designer does
// not know stay in the tree as they were read and are written back untouched.
class ReportDesignDocument : public QObject {
    Q_OBJECT
public:
    static constexpr double gridStep = 4;  // pixels; moved and resized objects snap to it

    explicit ReportDesignDocument(parvela::report::TemplateNode root, QObject *parent = nullptr);

    const parvela::report::TemplateNode &root() const { return m_root; }
    const parvela::report::TemplateNode *node(const TemplatePath &path) const;
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    // The paths of the design pages (TfrxReportPage), of a page's bands and of a band's objects; the
    // data page (TfrxDataPage, empty when the template has none) and its queries.
    std::vector<TemplatePath> pages() const;
    TemplatePath dataPage() const;
    std::vector<TemplatePath> children(const TemplatePath &parent) const;
    static bool isBand(const parvela::report::TemplateNode &node);
    static QRectF geometry(const parvela::report::TemplateNode &node);

    // Each change is one undoable step. A band goes below the page's last band; an object into a
    // band at the given place. New names are the class name without "Tfrx" and "View" and a number.
    TemplatePath addBand(const TemplatePath &page, const QString &className, double height);
    TemplatePath addObject(const TemplatePath &band, const QString &className, const QRectF &rect);
    void setGeometry(const TemplatePath &path, const QRectF &rect);
    // A query of the data page (made when the template has none) that bands and memos can name by
    // `name`; its SQL text and parameters are edited as its properties.
    TemplatePath addQuery(const QString &name, const QString &sql);
    void setAttribute(const TemplatePath &path, const QString &name, const QString &value);
    void remove(const TemplatePath &path);

    static double snap(double value);
    // The template's XML.
    QByteArray save();

signals:
    // The tree changed (a command was done, undone or redone).
    void changed();

private:
    friend class TemplateEdit;
    parvela::report::TemplateNode *mutableNode(const TemplatePath &path);
    QString freeName(const QString &className) const;

    parvela::report::TemplateNode m_root;
    QUndoStack m_undo;
};
