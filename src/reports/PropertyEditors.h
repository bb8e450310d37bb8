#pragma once

#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>

// The typed editors of the designer's property table, chosen by the property's name: a font box for
// Font.Name, check boxes for the bits of Font.Style and Frame.Typ, a colour dialog for colours
// (stored as the templates store them: blue, green, red in one number), a list of usual formats for
// DisplayFormat.FormatStr, the alignments for HAlign and VAlign, the bound data sets for DataSet and
// DataSetName, for Text the fields of the bound data sets to pick one, for DataField the fields of
// the element's data set, for Child the page's child bands, True/False for the bands' switches and
// a text box of several lines for SQL and parameters. Other values are text.
class PropertyEditors : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PropertyEditors(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    // Data set names and their fields, as the report binds them.
    void setDataSets(const QMap<QString, QStringList> &fields) { m_dataSets = fields; }
    // The names of the child bands of the page being designed.
    void setChildBands(const QStringList &names) { m_childBands = names; }

    // The kind of editor a property gets (for tests and for the table).
    enum class Kind { Text, FontName, FontStyle, Frame, Color, Format, Alignment, DataSet, DataText, DataField, ChildBand, Flag, LongText };
    static Kind kindOf(const QString &property);
    // A template colour ("8404992") as a colour, and back.
    static QColor colorOf(const QString &value);
    static QString valueOf(const QColor &color);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QMap<QString, QStringList> m_dataSets;
    QStringList m_childBands;
};
