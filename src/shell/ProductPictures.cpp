/*
 * Renders the product's built-in SVG pictures into images of fixed sizes and loads the application
 * icon. Each of them first registers the mainwindow resource bundle so that the ":/parvela/" paths
 * resolve.
 */
#include "shell/ProductPictures.h"

#include <QPainter>
#include <QSvgRenderer>

static void initialiseMainWindowResources()
{
    // Q_INIT_RESOURCE runs only on the first call; later calls just test the flag.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(mainwindow);
        done = true;
    }
}

namespace {
QImage render(const QString &resource, const QSize &size)
{
    initialiseMainWindowResources();
    QSvgRenderer renderer(resource);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are undefined, so the image is filled transparent first; parts the SVG
    // leaves undrawn stay see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The renderer scales the SVG to the painter's whole device, which is the requested size.
    renderer.render(&painter);
    return image;
}
} // namespace

QImage SplashLogo()
{
    return render(QStringLiteral(":/parvela/logo-splash.svg"), QSize(894, 518));
}

QImage AboutLogo()
{
    return render(QStringLiteral(":/parvela/logo-about.svg"), QSize(170, 90));
}

QIcon ApplicationIcon()
{
    initialiseMainWindowResources();
    return QIcon(QStringLiteral(":/parvela/parvela-icon.svg"));
}
