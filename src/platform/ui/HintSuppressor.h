#pragma once

#include <QObject>

namespace parvela::ui {

// Hints are off throughout the program: an application-wide filter swallows tool tips, status tips
// and "what's this" requests before any widget sees them.
class HintSuppressor : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application (once; later calls do nothing).
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace parvela::ui
