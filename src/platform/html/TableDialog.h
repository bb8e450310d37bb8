#pragma once

#include "platform/html/HtmlEditor.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace parvela::ui {
class ColorButton;
}

namespace parvela::html {

// "Propiedades de tabla": the structure and look of a new table, or the look of the table being
// edited (then the numbers of rows and columns are not asked).
class TableDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableDialog(QWidget *parent = nullptr);

    // Shows an existing table's look; its colours are written back only when it had them or the
    // person chose new ones.
    void showProperties(const TableProperties &properties);
    TableProperties properties() const;
    // The markup of the new table the boxes describe.
    QString tableHtml() const;

private:
    QSpinBox *spin(const char *name, int minimum, int value);

    QSpinBox *m_rows;
    QSpinBox *m_columns;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QSpinBox *m_border;
    QSpinBox *m_cellPadding;
    QSpinBox *m_cellSpacing;
    ui::ColorButton *m_borderColor;
    ui::ColorButton *m_backgroundColor;
    TableProperties m_shown;
};

} // namespace parvela::html
