#pragma once

class QWidget;

namespace parvela::ui {

// A window grows to the size its contents ask for, no larger than the free part of its screen,
// and is moved so that all of it, title bar included, lies on that screen.
void fitWithinScreen(QWidget *window);

} // namespace parvela::ui
