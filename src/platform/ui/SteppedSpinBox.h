#pragma once

#include <QSpinBox>

namespace parvela::ui {

// A spin box that takes only the values its steps reach from its minimum (0 or 2 for a minimum of
// 0, a maximum of 2 and a step of 2): a typed value between two steps is refused as it is typed.
class SteppedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
};

} // namespace parvela::ui
