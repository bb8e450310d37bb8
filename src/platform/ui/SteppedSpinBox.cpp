/*
 * Refuses values between steps: minimum 1, step 3 accepts 7 ((7 − 1) % 3 = 0) but refuses 5.
 */
#include "platform/ui/SteppedSpinBox.h"

namespace parvela::ui {

QValidator::State SteppedSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Acceptable)
        return state;
    const int step = singleStep() > 0 ? singleStep() : 1;
    return (valueFromText(input) - minimum()) % step == 0 ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace parvela::ui
