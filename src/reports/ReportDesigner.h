#pragma once

#include "reports/ReportDesignDocument.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QTableWidget;
class QTreeWidget;
class QPlainTextEdit;
class ReportScriptEditor;
class PropertyEditors;

// "Diseñar": the template's pages, bands and objects, and its data page's queries, in a tree; the
// selected page drawn as it prints on a canvas where objects are selected, moved and resized on a
// grid; bands, objects and queries added and deleted; a property table of the selected element
// offering what its kind can have; and the report's script; every change can be undone.
// Saving hands the template's XML to the window that opened the designer.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    using Saver = std::function<bool(const QByteArray &xml)>;
    using Previewer = std::function<void(const QByteArray &xml)>;

    ReportDesigner(ReportDesignDocument &document, Saver save, Previewer preview, QWidget *parent = nullptr);

    ReportDesignDocument &document() { return m_document; }
    // The element the tree and the canvas show as selected.
    TemplatePath selected() const { return m_selected; }
    void select(const TemplatePath &path);
    // "Añadir banda": a band of that class on the page shown (a child band attached to the band selected).
    TemplatePath addBand(const QString &className);
    // A click on the canvas: the tree and the property table follow, the canvas stays as it is.
    void selectFromCanvas(const TemplatePath &path);
    bool save();
    // The data sets the report binds, with their fields, offered by the property editors.
    void setDataSets(const QMap<QString, QStringList> &fields);
    ReportScriptEditor *scriptEditor() const { return m_scriptEditor; }

protected:
    void reject() override;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void rebuild();
    void fillTree();
    void fillCanvas();
    void fillProperties();
    TemplatePath currentPage() const;
    TemplatePath currentBand() const;
    void propertyEdited(int row, int column);

    ReportDesignDocument &m_document;
    Saver m_save;
    Previewer m_preview;
    TemplatePath m_selected;
    QTreeWidget *m_tree;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QTableWidget *m_properties;
    PropertyEditors *m_editors = nullptr;
    ReportScriptEditor *m_scriptEditor;
    QPlainTextEdit *m_script;
    bool m_filling = false;
};
