/*
 * A dialog that holds a table's structure and look in spin boxes, line edits and colour buttons,
 * for one of two uses. For a new table, tableHtml turns every box into markup through
 * buildTableHtml. For an existing table, showProperties fills the boxes and disables rows and
 * columns, and properties() then reads the look back. Whether the rows box is enabled is how
 * properties() tells the two uses apart.
 */
#include "platform/html/TableDialog.h"

#include "platform/html/HtmlText.h"
#include "platform/text/Translate.h"
#include "platform/ui/ColorButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace parvela::html {

using text::translate;

TableDialog::TableDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormHTMLTable"));
    setWindowTitle(translate(QStringLiteral("Propiedades de tabla")));
    // Arguments are the object name, the minimum and the starting value: at least one row and
    // column, a new table starting at 5 rows, 2 columns, a border of 1 and no padding or spacing.
    m_rows = spin("cxSpinEditRows", 1, 5);
    m_columns = spin("cxSpinEditCols", 1, 2);
    m_width = new QLineEdit(QStringLiteral("75%"), this);
    m_width->setObjectName(QStringLiteral("cxEditWidth"));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("cxEditHeight"));
    m_border = spin("cxSpinEditBorder", 0, 1);
    m_cellPadding = spin("cxSpinEditCellPad", 0, 0);
    m_cellSpacing = spin("cxSpinEditCellSpa", 0, 0);
    // Each box gives the attribute its label names: a new table has a grey border on white.
    m_borderColor = new ui::ColorButton(QColor(0x80, 0x80, 0x80), this);
    m_borderColor->setObjectName(QStringLiteral("cxColorComboBoxTC"));
    m_backgroundColor = new ui::ColorButton(Qt::white, this);
    m_backgroundColor->setObjectName(QStringLiteral("cxColorComboBoxBC"));

    auto *structure = new QGroupBox(translate(QStringLiteral("Estructura de la tabla")), this);
    auto *structureForm = new QFormLayout(structure);
    structureForm->addRow(translate(QStringLiteral("Número de filas:")), m_rows);
    structureForm->addRow(translate(QStringLiteral("Número de columnas:")), m_columns);
    structureForm->addRow(translate(QStringLiteral("Anchura de la tabla:")), m_width);
    structureForm->addRow(translate(QStringLiteral("Altura de la tabla:")), m_height);
    auto *look = new QGroupBox(translate(QStringLiteral("Diseño tabla")), this);
    auto *lookForm = new QFormLayout(look);
    lookForm->addRow(translate(QStringLiteral("Border de la tabla:")), m_border);
    lookForm->addRow(translate(QStringLiteral("Relleno de celdas:")), m_cellPadding);
    lookForm->addRow(translate(QStringLiteral("Espaciado entre celdas:")), m_cellSpacing);
    lookForm->addRow(translate(QStringLiteral("Color del borde:")), m_borderColor);
    lookForm->addRow(translate(QStringLiteral("Color de fondo:")), m_backgroundColor);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(translate(QStringLiteral("Aceptar")), QDialogButtonBox::AcceptRole);
    buttons->addButton(translate(QStringLiteral("Cancelar")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(structure);
    layout->addWidget(look);
    layout->addWidget(buttons);
    // Keeps the dialog at the size its layout asks for, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QSpinBox *TableDialog::spin(const char *name, int minimum, int value)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Every box allows up to 999.
    box->setRange(minimum, 999);
    box->setValue(value);
    return box;
}

void TableDialog::showProperties(const TableProperties &properties)
{
    // Kept so that properties() can tell whether the table had each colour.
    m_shown = properties;
    m_rows->setEnabled(false);
    m_columns->setEnabled(false);
    // A box at its minimum shows its special value text, so setting both to their minimum makes
    // them look blank rather than showing 1.
    m_rows->setSpecialValueText(QStringLiteral(" "));
    m_columns->setSpecialValueText(QStringLiteral(" "));
    m_rows->setValue(m_rows->minimum());
    m_columns->setValue(m_columns->minimum());
    m_width->setText(properties.width);
    m_height->setText(properties.height);
    m_border->setValue(properties.border);
    m_cellPadding->setValue(properties.cellPadding);
    m_cellSpacing->setValue(properties.cellSpacing);
    // A table without a colour leaves that button at its default, and only the button's chosen()
    // then decides whether a colour is written back.
    if (!properties.borderColor.isEmpty())
        m_borderColor->setColor(QColor::fromString(properties.borderColor));
    if (!properties.backgroundColor.isEmpty())
        m_backgroundColor->setColor(QColor::fromString(properties.backgroundColor));
}

TableProperties TableDialog::properties() const
{
    TableProperties properties;
    properties.width = m_width->text();
    properties.height = m_height->text();
    // Gives no colour only when there was none to show and the person picked none; otherwise the
    // button's colour as upper-case "#RRGGBB".
    const auto colour = [](const ui::ColorButton *box, const QString &shown) {
        return shown.isEmpty() && !box->chosen() ? QString() : box->color().name().toUpper();
    };
    // For a new table the non-empty "new" stands in for the shown colour, so both colours are
    // always written; for an existing one the colour it had decides.
    properties.borderColor = colour(m_borderColor, m_rows->isEnabled() ? QStringLiteral("new") : m_shown.borderColor);
    properties.backgroundColor =
        colour(m_backgroundColor, m_rows->isEnabled() ? QStringLiteral("new") : m_shown.backgroundColor);
    properties.border = m_border->value();
    properties.cellPadding = m_cellPadding->value();
    properties.cellSpacing = m_cellSpacing->value();
    return properties;
}

QString TableDialog::tableHtml() const
{
    const TableProperties look = properties();
    // Rows and columns come from their boxes; after showProperties they sit at their minimum of 1.
    return buildTableHtml(m_columns->value(), m_rows->value(), look.border, look.cellPadding, look.cellSpacing,
                          look.width, look.height, look.borderColor, look.backgroundColor);
}

} // namespace parvela::html
