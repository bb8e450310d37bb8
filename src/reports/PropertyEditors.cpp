/*
 * Implements the property table's item delegate. kindOf maps a property name, read from column 0
 * of the edited row, to an editor kind, and createEditor builds the matching widget for the value
 * in column 1. setEditorData and setModelData then move the value between the model and that
 * widget, choosing the conversion by the widget's actual type rather than by the kind, so
 * BitsEditor and ColorEditor values travel as decimal strings of an integer. The data-set map and
 * child-band list held by the delegate feed the drop-down lists, and updateEditorGeometry only
 * enlarges multi-line text editors.
 */
#include "reports/PropertyEditors.h"

#include "core/Localization.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Property names sit in column 0 of the same row, so the editor choice works for an index in any
// column.
QString propertyName(const QModelIndex &index)
{
    return index.siblingAtColumn(0).data().toString();
}

// Check boxes for the bits of a number (font styles, frame lines).
class BitsEditor : public QWidget {
public:
    // One check box per caption, in order; caption i stands for bit i, so only as many bits as
    // there are captions are shown and kept.
    BitsEditor(const QStringList &captions, QWidget *parent) : QWidget(parent)
    {
        // Fills the background so the cell's own text does not show through the editor laid over
        // it.
        setAutoFillBackground(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(2, 0, 2, 0);
        for (const QString &caption : captions) {
            auto *box = new QCheckBox(LocalizeText(caption), this);
            row->addWidget(box);
            m_boxes.append(box);
        }
    }
    void setValue(int bits)
    {
        // Bits at or above the caption count are ignored: with four boxes, 19 (binary 10011)
        // checks boxes 0 and 1 only.
        for (int i = 0; i < m_boxes.size(); ++i)
            m_boxes.at(i)->setChecked(bits & (1 << i));
    }
    int value() const
    {
        int bits = 0;
        // Built only from the boxes, bit i set when box i is checked: boxes 0 and 2 checked give
        // 5.
        for (int i = 0; i < m_boxes.size(); ++i)
            bits |= m_boxes.at(i)->isChecked() ? 1 << i : 0;
        return bits;
    }

private:
    QList<QCheckBox *> m_boxes;
};

// A swatch that opens the colour dialog.
class ColorEditor : public QPushButton {
public:
    explicit ColorEditor(QWidget *parent) : QPushButton(parent)
    {
        // The dialog opens on the current colour; cancelling returns an invalid colour, which
        // leaves the swatch as it was.
        connect(this, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(m_color, this);
            if (chosen.isValid())
                setColor(chosen);
        });
    }
    // Shows the colour both as its #rrggbb name and as the button's background.
    void setColor(const QColor &color)
    {
        m_color = color;
        setText(color.name());
        setStyleSheet(QStringLiteral("background: %1").arg(color.name()));
    }
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

// The value of another property of the same element, as the table shows it.
QString siblingValue(const QModelIndex &index, const QStringList &names)
{
    // Scans column 0 of every row for any of the names, case-insensitively, and returns the first
    // non-empty value in column 1; it yields an empty string when no row matches or every match is
    // empty.
    const QAbstractItemModel *model = index.model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (names.contains(model->index(row, 0).data().toString(), Qt::CaseInsensitive))
            if (const QString value = model->index(row, 1).data().toString(); !value.isEmpty())
                return value;
    return {};
}

// Case-insensitive comparison of the whole name.
bool named(const QString &property, const char *name)
{
    return property.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Editable lists also accept values not in the list, such as a custom format or a field typed by
// hand.
QComboBox *listEditor(const QStringList &items, bool editable, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

} // namespace

// The tests run in order and the first match wins. Names ending in Font.Style or Color match as
// suffixes, while the others must match whole; any unmatched name falls back to plain text.
PropertyEditors::Kind PropertyEditors::kindOf(const QString &property)
{
    if (property.compare(QLatin1String("Font.Name"), Qt::CaseInsensitive) == 0)
        return Kind::FontName;
    if (property.endsWith(QLatin1String("Font.Style"), Qt::CaseInsensitive))
        return Kind::FontStyle;
    if (property.compare(QLatin1String("Frame.Typ"), Qt::CaseInsensitive) == 0)
        return Kind::Frame;
    // Any name with this ending, such as Font.Color, gets the colour swatch.
    if (property.endsWith(QLatin1String("Color"), Qt::CaseInsensitive))
        return Kind::Color;
    if (property.compare(QLatin1String("DisplayFormat.FormatStr"), Qt::CaseInsensitive) == 0)
        return Kind::Format;
    if (property.compare(QLatin1String("HAlign"), Qt::CaseInsensitive) == 0 ||
        property.compare(QLatin1String("VAlign"), Qt::CaseInsensitive) == 0)
        return Kind::Alignment;
    if (property.compare(QLatin1String("DataSet"), Qt::CaseInsensitive) == 0 ||
        property.compare(QLatin1String("DataSetName"), Qt::CaseInsensitive) == 0)
        return Kind::DataSet;
    if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return Kind::DataText;
    if (named(property, "DataField"))
        return Kind::DataField;
    if (named(property, "Child"))
        return Kind::ChildBand;
    // The band switches that take only True or False.
    for (const char *flag : {"Stretched", "StartNewPage", "PrintOnFirstPage", "PrintOnLastPage", "ReprintOnNewPage"})
        if (named(property, flag))
            return Kind::Flag;
    if (named(property, "SQL.Text") || named(property, "Parameters"))
        return Kind::LongText;
    return Kind::Text;
}

// Reads the decimal number as three bytes with red lowest: 255 gives pure red, 65280 pure green
// and 16711680 pure blue. Non-numeric text converts to 0, which is black, and bits above the third
// byte are ignored.
QColor PropertyEditors::colorOf(const QString &value)
{
    const qint64 number = value.toLongLong();
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// The inverse of colorOf: red in the low byte and blue in the third, so pure blue becomes
// 16711680. Alpha is not kept.
QString PropertyEditors::valueOf(const QColor &color)
{
    return QString::number(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// The editor is chosen from the row's property name, not from the index's column.
QWidget *PropertyEditors::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (kindOf(propertyName(index))) {
    case Kind::FontName:
        return new QFontComboBox(parent);
    case Kind::FontStyle:
        // Caption order fixes bit order: bit 0 belongs to the first caption.
        return new BitsEditor({QStringLiteral("Negrita"), QStringLiteral("Cursiva"), QStringLiteral("Subrayado"), QStringLiteral("Tachado")}, parent);
    case Kind::Frame:
        return new BitsEditor({QStringLiteral("Izquierda"), QStringLiteral("Derecha"), QStringLiteral("Arriba"), QStringLiteral("Abajo")}, parent);
    case Kind::Color:
        return new ColorEditor(parent);
    case Kind::Format:
        return listEditor({QStringLiteral("#,##0.00"), QStringLiteral("#,##0"), QStringLiteral("0.00"),
                           QStringLiteral("-#,##0.00;#,##0.00;0.00"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("mmmm yyyy")},
                          true, parent);
    case Kind::Alignment:
        // HAlign and VAlign share one kind; the first letter picks which fixed, non-editable list
        // is offered.
        return listEditor(propertyName(index).startsWith(QLatin1Char('H'), Qt::CaseInsensitive)
                              ? QStringList{QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"), QStringLiteral("haBlock")}
                              : QStringList{QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")},
                          false, parent);
    case Kind::DataSet:
        return listEditor(m_dataSets.keys(), true, parent);
    // Offers every field of every data set as an expression to pick from.
    case Kind::DataText: {
        QStringList fields;
        for (auto set = m_dataSets.cbegin(); set != m_dataSets.cend(); ++set)
            for (const QString &field : set.value())
                fields << QStringLiteral("[<%1.\"%2\">]").arg(set.key(), field);
        return listEditor(fields, true, parent);
    }
    case Kind::DataField:
        // Only the fields of the data set named by this element's DataSet or DataSetName row are
        // offered; an unknown or empty name gives an empty but still editable list.
        return listEditor(m_dataSets.value(siblingValue(index, {QStringLiteral("DataSet"), QStringLiteral("DataSetName")})), true, parent);
    case Kind::ChildBand:
        // Leads with an empty item so the child link can be cleared.
        return listEditor(QStringList{QString()} + m_childBands, false, parent);
    case Kind::Flag:
        return listEditor({QStringLiteral("True"), QStringLiteral("False")}, false, parent);
    case Kind::LongText: {
        auto *text = new QPlainTextEdit(parent);
        text->setProperty("spellCheck", false);  // SQL is no prose
        return text;
    }
    case Kind::Text:
        break;
    }
    // Text, and any kind not handled above, uses the default editor.
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// The value is dispatched on the editor's real type. QFontComboBox is tested before QComboBox
// because it derives from it; the other order would hand fonts to the plain combo branch.
void PropertyEditors::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Empty or non-numeric text converts to 0, which clears all bits or gives black.
    const QString value = index.data(Qt::EditRole).toString();
    // BitsEditor and ColorEditor declare no Q_OBJECT, so dynamic_cast rather than qobject_cast
    // identifies them.
    if (auto *bits = dynamic_cast<BitsEditor *>(editor))
        bits->setValue(value.toInt());
    else if (auto *color = dynamic_cast<ColorEditor *>(editor))
        color->setColor(colorOf(value));
    else if (auto *font = qobject_cast<QFontComboBox *>(editor))
        font->setCurrentFont(QFont(value));
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentText(value);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        text->setPlainText(value);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// Values are always written as strings. Only the font's family is stored, so no size or style
// comes from the font box.
void PropertyEditors::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *bits = dynamic_cast<BitsEditor *>(editor))
        model->setData(index, QString::number(bits->value()));
    else if (auto *color = dynamic_cast<ColorEditor *>(editor))
        model->setData(index, valueOf(color->color()));
    else if (auto *font = qobject_cast<QFontComboBox *>(editor))
        model->setData(index, font->currentFont().family());
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText());
    else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        model->setData(index, text->toPlainText());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

// Lets the base place the editor over the cell, then makes plain-text editors at least eight rows
// tall, for example 8 × 24 = 192 pixels for 24-pixel rows. The width stays the cell's.
void PropertyEditors::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // SQL and parameters get room for several lines below their row.
    if (qobject_cast<QPlainTextEdit *>(editor))
        editor->resize(editor->width(), std::max(editor->height(), 8 * option.rect.height()));
}
