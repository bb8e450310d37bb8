// Turns the help text (Markdown) into the PDF the program opens for help: mkhelp <source.md> <output.pdf>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkhelp <source.md> <output.pdf>\n");
        return 2;
    }
    // Set before QGuiApplication is constructed so the program runs without a display; a GUI
    // application is still needed for fonts and the PDF painter.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkhelp: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    // Body text is 10-point DejaVu Sans wherever the Markdown gives no other font.
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QStringLiteral("Ayuda"));
    // A4 portrait with 20 mm margins on every side; the text is paginated to fit inside them.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    // The layout is paginated into the writer's pages and painted into the PDF file named on the
    // command line.
    document.print(&writer);
    return 0;
}
