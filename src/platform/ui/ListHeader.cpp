/*
 * Draws a list window's header: a logo label at the left, a one-pixel gradient strip stretched
 * over the remaining width, and a title label at fixed coordinates. applyLook stores the look and
 * restyles the title through a style sheet. layoutChildren runs after every look, title or size
 * change; it places the labels and rebuilds the gradient for the current width. paintEvent only
 * stretches that cached strip. The file also converts between QColor and a packed integer colour
 * with red in the lowest byte.
 */
#include "platform/ui/ListHeader.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace parvela::ui {

namespace {

// a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    // Worked in double so a * b cannot overflow int; e.g. mulDiv(-3, 5, 2) is exactly -7.5, which
    // rounds to -8.
    const double exact = double(a) * double(b) / double(c);
    return int(exact < 0 ? std::ceil(exact - 0.5) : std::floor(exact + 0.5));
}

QPalette::ColorRole systemColorRole(int index)
{
    // Any index not listed falls back to the window colour.
    switch (index) {
    case 5: return QPalette::Base;            // window background
    case 8: return QPalette::Text;            // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 18: return QPalette::ButtonText;
    case 15: return QPalette::Button;         // button face
    default: return QPalette::Window;
    }
}

} // namespace

QColor colorFromColorRef(qint64 value, const QPalette &palette)
{
    const quint32 bits = quint32(value);
    // With the top bit set, only the low byte counts, as the system colour index.
    if (bits & 0x80000000u)
        return palette.color(systemColorRole(int(bits & 0xFFu)));
    // e.g. 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

qint64 colorRefFromColor(const QColor &color)
{
    // Alpha is dropped and the top bit stays clear, so the result never reads back as a system
    // colour.
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

QImage horizontalGradient(int width, const QColor &from, const QColor &to, int steps)
{
    width = qMax(width, 0);
    // width + 1 columns, so even a zero width yields one pixel to fill.
    QImage image(width + 1, 1, QImage::Format_RGB32);
    // Equal colours, no steps or no width give a plain strip of the first colour, and the factor
    // below never divides by zero.
    if (from.rgb() == to.rgb() || steps <= 0 || width == 0) {
        image.fill(from);
        return image;
    }
    const int dr = to.red() - from.red(), dg = to.green() - from.green(), db = to.blue() - from.blue();
    // Column x falls on step t = floor(x * steps / width), so the last column reaches t = steps
    // and exactly the end colour; e.g. width 512 with 256 steps gives two columns per step.
    const float factor = float(steps) / float(width);
    for (int x = 0; x <= width; ++x) {
        const int t = int(float(x) * factor);
        image.setPixel(x, 0, qRgb((from.red() + mulDiv(t, dr, steps)) & 0xFF, (from.green() + mulDiv(t, dg, steps)) & 0xFF,
                                  (from.blue() + mulDiv(t, db, steps)) & 0xFF));
    }
    return image;
}

ListHeader::ListHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelCabeceras"));
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("ImageLogo"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LabelInfo"));
    m_title->setAttribute(Qt::WA_TranslucentBackground);
    // Runs last, once both labels exist, because it fills them.
    applyLook(ListHeaderLook());
}

void ListHeader::applyLook(const ListHeaderLook &look)
{
    m_look = look;
    m_logo->setPixmap(look.logo);
    m_logo->setVisible(!look.logo.isNull());
    // Given as the label's own style sheet: under an application style sheet (a skin) a font or
    // palette set on a child widget gives way to its parent's when the widget is polished.
    QStringList rules;
    if (!look.fontName.isEmpty())
        rules << QStringLiteral("font-family: \"%1\";").arg(QString(look.fontName).remove(QLatin1Char('"')));
    if (look.fontSize > 0)
        rules << QStringLiteral("font-size: %1pt;").arg(look.fontSize);
    rules << QStringLiteral("font-weight: %1;").arg(look.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    // An invalid colour falls back to black.
    rules << QStringLiteral("color: %1;").arg((look.textColor.isValid() ? look.textColor : QColor(Qt::black)).name());
    m_title->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(rules.join(QLatin1Char(' '))));
    // Polished now so that adjustSize in layoutChildren measures the text in the style sheet's
    // font.
    m_title->ensurePolished();
    // A negative height is held at zero.
    setFixedHeight(qMax(look.height, 0));
    layoutChildren();
}

void ListHeader::setTitle(const QString &title)
{
    m_title->setText(title);
    layoutChildren();
}

QString ListHeader::title() const
{
    return m_title->text();
}

void ListHeader::layoutChildren()
{
    // deviceIndependentSize divides by the pixmap's device pixel ratio, so a high-DPI logo takes
    // its logical size.
    const QSize logoSize = m_look.logo.isNull() ? QSize(0, 0) : m_look.logo.deviceIndependentSize().toSize();
    m_logo->setGeometry(0, 0, logoSize.width(), height());
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->adjustSize();
    // The title is sized to its text and raised so it stays above the logo where they overlap.
    m_title->move(m_look.textLeft, m_look.textTop);
    m_title->raise();
    const int fillWidth = width() - logoSize.width();
    // Built only for the width right of the logo, in 256 steps across that span.
    m_gradient = horizontalGradient(fillWidth, m_look.gradientFrom, m_look.gradientTo, 256);
    update();
}

void ListHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ListHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int left = m_look.logo.isNull() ? 0 : m_logo->width();
    // Only the first width - left columns of the strip are drawn, and its single row is stretched
    // to the full height.
    painter.drawImage(QRect(left, 0, width() - left, height()), m_gradient, QRect(0, 0, width() - left, 1));
}

} // namespace parvela::ui
