#pragma once

#include <QIcon>
#include <QImage>

// The product's own pictures, drawn from the SVG files built into the program.
QImage SplashLogo();        // 894 by 518, with soft translucent edges
QImage AboutLogo();         // 170 by 90, on a transparent background
QIcon ApplicationIcon();
