// The objects of a band: memo texts with their expressions, formats and highlights, lines,
// shapes and pictures, placed on the page as display items.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportItemObject.h"
#include "platform/report/ReportLayout.h"
#include "platform/script/DataSetAdapter.h"
#include "platform/script/DelphiFormat.h"
#include "platform/script/ReportText.h"
#include "platform/script/Script.h"
#include "platform/system/LogCategories.h"

#include <QDateTime>
#include <cmath>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QtDebug>

namespace parvela::report {

using script::Value;

namespace {

// Inner padding around a memo's text. stretchBand takes 2 * gapX off the width the text may wrap
// in and adds 2 * gapY to the measured height, so a stretched memo keeps this margin on each side.
constexpr double gapX = 2;
constexpr double gapY = 1;

// Three memo class names are handled the same way, compared without regard to case. emitPending
// gives each of them text, alignment and a frame.
bool isMemo(const QString &className)
{
    return className.compare(QLatin1String("TfrxMemoView"), Qt::CaseInsensitive) == 0
           || className.compare(QLatin1String("TfrxSysMemoView"), Qt::CaseInsensitive) == 0
           || className.compare(QLatin1String("TfrxDMPMemoView"), Qt::CaseInsensitive) == 0;
}

// Compares a view's class name with one fixed name, without regard to case.
bool is(const QString &className, const char *name)
{
    return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A frame given as a number is taken as the bit mask itself, with only its low four bits kept, so
// "13" gives 13 and "20" gives 4. Otherwise each set name found anywhere in the text adds its bit,
// so "[ftLeft,ftTop]" gives FrameLeft | FrameTop and an empty text gives no frame.
quint8 frameBits(const QString &text)
{
    bool ok = false;
    const int bits = text.toInt(&ok);
    if (ok)
        return quint8(bits & 15);
    quint8 out = 0;
    if (text.contains(QLatin1String("ftLeft"), Qt::CaseInsensitive)) out |= DisplayItem::FrameLeft;
    if (text.contains(QLatin1String("ftRight"), Qt::CaseInsensitive)) out |= DisplayItem::FrameRight;
    if (text.contains(QLatin1String("ftTop"), Qt::CaseInsensitive)) out |= DisplayItem::FrameTop;
    if (text.contains(QLatin1String("ftBottom"), Qt::CaseInsensitive)) out |= DisplayItem::FrameBottom;
    return out;
}

// Any HAlign or VAlign value that is not recognised, or is missing, falls back to left and top.
// Word wrap is on unless the memo turns it off.
quint16 alignmentOf(const TemplateNode &node)
{
    int flags = 0;
    const QString h = node.attr(QStringLiteral("HAlign")).toLower();
    if (h == QLatin1String("haright")) flags |= Qt::AlignRight;
    else if (h == QLatin1String("hacenter")) flags |= Qt::AlignHCenter;
    else if (h == QLatin1String("hablock")) flags |= Qt::AlignJustify;
    else flags |= Qt::AlignLeft;
    const QString v = node.attr(QStringLiteral("VAlign")).toLower();
    if (v == QLatin1String("vacenter")) flags |= Qt::AlignVCenter;
    else if (v == QLatin1String("vabottom")) flags |= Qt::AlignBottom;
    else flags |= Qt::AlignTop;
    if (node.flag(QStringLiteral("WordWrap"), true))
        flags |= Qt::TextWordWrap;
    return quint16(flags);
}

// "Page#" and its kin written bare inside an expression, as templates do.
QString withBuiltIns(const QString &expression)
{
    // The lookbehind leaves a name alone when a '<' or a word character comes before it, so
    // "<Page#>" and "MyPage#" stay as they are, while "Page# + 1" becomes "<Page#> + 1".
    static const QRegularExpression bare(QStringLiteral(R"((?<![<\w])(Page#|TotalPages#|Line#))"),
                                         QRegularExpression::CaseInsensitiveOption);
    // An expression without any '#' cannot hold one of these names, so it is returned without
    // running the pattern.
    if (!expression.contains(QLatin1Char('#')))
        return expression;
    QString out = expression;
    out.replace(bare, QStringLiteral("<\\1>"));
    return out;
}

// Turns a date or date-time into a fractional count of days from the base date below. Noon on the
// day after the base gives 1.5.
double daysOf(const QVariant &value)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime when = value.toDateTime();
    return double(base.msecsTo(when)) / 86400000.0;
}

} // namespace

// Bare built-in names are bracketed before the script sees the expression, so every memo,
// highlight and field expression goes through the same rewrite.
Value LayoutRun::evaluate(const QString &expression)
{
    return m_script->evaluate(withBuiltIns(expression));
}

// A bare "<ds."Field">": its value straight from the data set, so dates stay dates.
bool LayoutRun::fieldReference(const QString &expression, QVariant &value) const
{
    // Matches only when the whole expression is a single field in angle brackets, with optional
    // spaces around it. The data set part may hold letters, digits, '_' and spaces; the field name
    // may hold anything but '"'.
    static const QRegularExpression field(QStringLiteral(R"re(^\s*<([\w ]+)\."([^"]*)">\s*$)re"));
    const auto match = field.match(expression);
    if (!match.hasMatch())
        return false;
    script::DataSetAdapter *data = dataSet(match.captured(1));
    if (!data)
        return false;
    const int index = data->fieldIndex(match.captured(2));
    // An unknown data set, an unknown field or a data set at eof gives false and leaves value
    // untouched. The caller then evaluates the expression through the script instead.
    if (index < 0 || data->eof())
        return false;
    value = data->fieldValue(index);
    return true;
}

QString LayoutRun::formatValue(const Value &value, const TemplateNode &memo) const
{
    // The checks run in order. An empty or null value prints nothing. A zero prints nothing when
    // HideZeros is set. The value's own text is used when there is no format string, when the kind
    // is fkText, or when no kind is given and the value is not a number.
    if (value.isEmptyOrNull())
        return QString();
    const QString kind = memo.attr(QStringLiteral("DisplayFormat.Kind")).toLower();
    const QString format = memo.attr(QStringLiteral("DisplayFormat.FormatStr"));
    if (memo.flag(QStringLiteral("HideZeros")) && value.isNumber() && value.toDouble() == 0)
        return QString();
    if (format.isEmpty() || kind == QLatin1String("fktext") || (kind.isEmpty() && !value.isNumber()))
        return value.toString();
    try {
        // A date format reads the value as a fractional day count, the form memoValue gives to
        // data set dates.
        if (kind == QLatin1String("fkdatetime"))
            return script::formatDateTime(format, value.toDouble());
        if (kind == QLatin1String("fkboolean")) {
            const QStringList words = format.split(QLatin1Char(','));
            // For "No,Yes", true prints "Yes" and false prints "No". With a single word, true
            // prints that word as well.
            return value.toBool() ? words.value(1, words.value(0)) : words.value(0);
        }
        const double number = value.toDouble();
        // A format holding '%' goes through the Format-style formatter with the number as its one
        // argument. Any other format string is a float picture.
        QString text = format.contains(QLatin1Char('%')) ? script::formatText(format, {Value(number)}) : script::formatFloat(format, number);
        return text;
    } catch (const script::ScriptError &error) {
        // A text where a number was expected prints as it is.
        qCDebug(log::reports) << "A value prints unformatted:" << error.message();
        return value.toString();
    }
}

namespace {
// A memo's number value prints as a number unless its format makes a text, a date or a yes/no of it.
bool printsNumbers(const TemplateNode &memo)
{
    const QString kind = memo.attr(QStringLiteral("DisplayFormat.Kind")).toLower();
    return kind.isEmpty() || kind == QLatin1String("fknumeric");
}
} // namespace

// Returns the memo's printed text and sets number when that text is exactly one number value.
// Highlights see the last evaluated value through m_memoValue.
QString LayoutRun::memoValue(const ViewDef &view, ReportItemObject &object, bool &number)
{
    number = false;
    const TemplateNode &memo = *view.node;
    QString source = object.text;
    const QString field = memo.attr(QStringLiteral("DataField"));
    const QString data = memo.attr(QStringLiteral("DataSetName"), memo.attr(QStringLiteral("DataSet")));
    // A memo bound to a data field ignores its own text and prints that field as one expression,
    // for example "[<Orders."Total">]".
    if (!field.isEmpty() && !data.isEmpty())
        source = QStringLiteral("[<%1.\"%2\">]").arg(data, field);
    QString text;
    // With AllowExpressions off, bracketed text is printed literally.
    if (!memo.flag(QStringLiteral("AllowExpressions"), true)) {
        text = source;
    } else {
        const bool hideZeros = memo.flag(QStringLiteral("HideZeros"));
        int expressions = 0;
        QString numberShown;   // what the last expression printed, when it printed a number
        text = script::expandExpressions(source, [&](const QString &expression) {
            ++expressions;
            numberShown.clear();
            const QString key = expression.trimmed().toLower();
            QVariant raw;
            Value value;
            if (fieldReference(expression, raw)) {
                const auto type = raw.metaType().id();
                // A date from the data set becomes a day count. Without a format string, a whole
                // day prints in the short date format and a day with a time part prints with "c".
                // With a format string, formatValue applies it to the day count.
                if ((type == QMetaType::QDateTime || type == QMetaType::QDate) && !raw.isNull()) {
                    const double days = daysOf(raw);
                    if (!memo.has(QStringLiteral("DisplayFormat.FormatStr")))
                        return script::formatDateTime(days == std::floor(days) ? script::conversionSettings().shortDateFormat : QStringLiteral("c"), days);
                    value = Value(days);
                } else {
                    value = Value::fromVariant(raw);
                }
            } else if (key == QLatin1String("date") || key == QLatin1String("time") || key == QLatin1String("now")) {
                value = evaluate(expression);
                if (!memo.has(QStringLiteral("DisplayFormat.FormatStr")))
                    return script::formatDateTime(key == QLatin1String("date") ? script::conversionSettings().shortDateFormat
                                                  : key == QLatin1String("time") ? script::conversionSettings().longTimeFormat
                                                                                 : QStringLiteral("c"),
                                                  value.toDouble());
            } else {
                value = evaluate(expression);
            }
            // Each evaluated value replaces m_memoValue, so after a memo with several expressions
            // it holds the last one.
            m_memoValue = value;
            if (hideZeros && value.isNumber() && value.toDouble() == 0)
                return QString();
            const QString shown = formatValue(value, memo);
            // numberShown is cleared at the start of every expression. It therefore only survives
            // when the last expression printed a number under a numeric or absent format kind.
            if (value.isNumber() && printsNumbers(memo))
                numberShown = shown;
            return shown;
        });
        // The memo holds a number when its whole text is one number value.
        number = expressions == 1 && !text.isEmpty() && text == numberShown;
    }
    // The last text is kept per template node across bands. An equal text prints as empty and the
    // stored text stays the same; a different text prints and replaces it.
    if (memo.flag(QStringLiteral("SuppressRepeated"))) {
        auto last = m_lastTexts.find(view.node);
        if (last != m_lastTexts.end() && *last == text)
            return QString();
        m_lastTexts.insert(view.node, text);
    }
    return text;
}

// A highlight's condition, where "Value" is the value the memo printed.
bool LayoutRun::highlightHolds(QString condition)
{
    // Bare "Value" becomes "<Value>" unless a '<', a word character, '.' or '"' comes before it.
    // This keeps <Value>, ds."Value" and names such as MyValue as they are. An empty condition is
    // false and is not evaluated.
    static const QRegularExpression bareValue(QStringLiteral(R"((?<![<\w."])\bValue\b)"), QRegularExpression::CaseInsensitiveOption);
    condition.replace(bareValue, QStringLiteral("<Value>"));
    return !condition.trimmed().isEmpty() && evaluate(condition).toBool();
}

quint16 LayoutRun::styleFor(const ViewDef &view, ReportItemObject &object)
{
    const TemplateNode &node = *view.node;
    ItemStyle style;
    // The font is built in layers: Arial 10, then the page's font attributes, then the view's own.
    // A size set on the object at run time wins over all of them.
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(10);
    if (m_page && m_page->node)
        base = delphiFont(*m_page->node, base);
    style.font = delphiFont(node, base);
    if (object.fontSize > 0)
        style.font.setPointSizeF(object.fontSize);
    style.textColor = object.fontColor.isValid() ? object.fontColor : QColor(Qt::black);
    style.fillColor = object.color;
    style.frameColor = delphiColor(node.attr(QStringLiteral("Frame.Color"), QStringLiteral("0")));
    if (!style.frameColor.isValid())
        style.frameColor = Qt::black;
    style.frameWidth = float(node.number(QStringLiteral("Frame.Width"), 1));
    // The remainder keeps the sign of the number, so -90 stays -90 and 450 becomes 90.
    style.rotation = qint16(int(node.number(QStringLiteral("Rotation"))) % 360);
    // Highlights: the attributes "Highlight.*" of older files, or "TfrxHighlight" elements (the first
    // whose condition holds applies).
    std::vector<std::pair<const TemplateNode *, QString>> highlights;
    if (node.has(QStringLiteral("Highlight.Condition")))
        highlights.push_back({&node, QStringLiteral("Highlight.")});
    for (const TemplateNode &child : node.children)
        if (child.name.compare(QLatin1String("TfrxHighlight"), Qt::CaseInsensitive) == 0)
            highlights.push_back({&child, QString()});
    for (const auto &[source, prefix] : highlights) {
        if (!highlightHolds(source->attr(prefix + QStringLiteral("Condition"))))
            continue;
        const QColor font = delphiColor(source->attr(prefix + QStringLiteral("Font.Color")));
        const QColor fill = delphiColor(source->attr(prefix + QStringLiteral("Color"), source->attr(prefix + QStringLiteral("Fill.BackColor"))));
        if (font.isValid())
            style.textColor = font;
        if (fill.isValid())
            style.fillColor = fill;
        const QString fontStyle = source->attr(prefix + QStringLiteral("Font.Style"));
        if (!fontStyle.isEmpty())
            style.font.setBold((fontStyle.toInt() & 1) || fontStyle.contains(QLatin1String("fsBold"), Qt::CaseInsensitive));
        break;
    }
    // The result is an index into the output's style list, not the style itself.
    return m_out.addStyle(style);
}

// Views are taken in band order. OnBeforePrint may hide or change an object, and the geometry and
// text are read after it. A hidden view gets neither a pending item nor OnAfterPrint.
std::vector<LayoutRun::Pending> LayoutRun::evaluateViews(const BandDef &band)
{
    std::vector<Pending> pending;
    pending.reserve(band.views.size());
    for (const ViewDef &view : band.views) {
        ReportItemObject *object = m_objects.value(view.node);
        m_memoValue = Value();
        runEvent(*view.node, "OnBeforePrint", object);
        if (!object->visible)
            continue;
        Pending item;
        item.view = &view;
        item.object = object;
        item.rect = QRectF(object->left, object->top, object->width, object->height);
        if (isMemo(view.className)) {
            item.text = memoValue(view, *object, item.number);
            const QString stretch = view.node->attr(QStringLiteral("StretchMode"));
            // Any StretchMode other than an empty one or smDontStretch makes the memo stretch.
            item.stretch = !stretch.isEmpty() && stretch.compare(QLatin1String("smDontStretch"), Qt::CaseInsensitive) != 0;
        }
        // During the counting pass, styles are built only for stretching memos, because
        // stretchBand needs their fonts to measure text.
        if (!m_counting || item.stretch)
            item.style = styleFor(view, *object);
        pending.push_back(std::move(item));
        runEvent(*view.node, "OnAfterPrint", object);
    }
    return pending;
}

// Grows stretching memos to fit their text and raises height to the lowest bottom among them.
void LayoutRun::stretchBand(std::vector<Pending> &pending, double &height) const
{
    double needed = height;
    for (Pending &item : pending) {
        if (!item.stretch)
            continue;
        // Text is measured against m_measure, an image used as the paint device, so the results do
        // not depend on a screen.
        const QFontMetricsF metrics(m_out.style(item.style).font, const_cast<QImage *>(&m_measure));
        const QRectF box(0, 0, std::max(1.0, item.rect.width() - 2 * gapX), 1e7);
        const double textHeight = metrics.boundingRect(box, alignmentOf(*item.view->node), item.text).height() + 2 * gapY;
        // smActualHeight sets the height to the text even when that shrinks the box. Other stretch
        // modes only let it grow.
        if (item.view->node->attr(QStringLiteral("StretchMode")).compare(QLatin1String("smActualHeight"), Qt::CaseInsensitive) == 0)
            item.rect.setHeight(textHeight);
        else
            item.rect.setHeight(std::max(item.rect.height(), textHeight));
        // For example, a memo with top 10 and height 20 whose text needs 35 ends at 45, so a band
        // of height 40 becomes 45.
        needed = std::max(needed, item.rect.bottom());
    }
    // A second pass is needed because smMaxHeight memos reach down to the band's final height,
    // which is only known once every memo has been measured.
    for (Pending &item : pending)
        if (item.stretch && item.view->node->attr(QStringLiteral("StretchMode")).compare(QLatin1String("smMaxHeight"), Qt::CaseInsensitive) == 0)
            item.rect.setHeight(needed - item.rect.top());
    height = needed;
}

void LayoutRun::emitPending(const std::vector<Pending> &pending, double y)
{
    // The counting pass only measures. Nothing is placed on a page.
    if (m_counting)
        return;
    const double left = m_page->leftMm * pixelsPerMm;
    PreparedPage &page = m_out.lastPage();
    for (const Pending &item : pending) {
        // Rects are relative to the band. They are moved by the page's left margin in pixels and
        // the band's y.
        const QRectF rect = item.rect.translated(left, y);
        const QString &cls = item.view->className;
        DisplayItem display;
        display.x = float(rect.x());
        display.y = float(rect.y());
        display.width = float(rect.width());
        display.height = float(rect.height());
        display.style = item.style;
        if (isMemo(cls)) {
            display.alignment = alignmentOf(*item.view->node);
            display.frame = frameBits(item.view->node->attr(QStringLiteral("Frame.Typ")));
            display.number = item.number;
            m_out.addText(page, display, item.text);
        } else if (is(cls, "TfrxLineView")) {
            display.kind = DisplayItem::Line;
            m_out.addItem(page, display);
        } else if (is(cls, "TfrxShapeView")) {
            const QString shape = item.view->node->attr(QStringLiteral("Shape")).toLower();
            // Only skEllipse gives an ellipse. Every other shape, including a missing one, is
            // drawn as a rectangle.
            display.kind = shape == QLatin1String("skellipse") ? DisplayItem::Ellipse : DisplayItem::Rectangle;
            m_out.addItem(page, display);
        } else if (is(cls, "TfrxPictureView")) {
            emitPicture(*item.view, rect);
        } else if (is(cls, "TfrxChartView")) {
            emitChart(*item.view, rect);
        } else {
            emitPlaceholder(*item.view, rect);
        }
    }
}

void LayoutRun::emitPicture(const ViewDef &view, QRectF rect)
{
    QImage image;
    const QString field = view.node->attr(QStringLiteral("DataField"));
    const QString data = view.node->attr(QStringLiteral("DataSetName"), view.node->attr(QStringLiteral("DataSet")));
    QVariant blob;
    // A picture bound to a data field loads the field's bytes. An unknown field or a data set at
    // eof leaves the image null.
    if (!field.isEmpty() && fieldReference(QStringLiteral("<%1.\"%2\">").arg(data, field), blob)) {
        image.loadFromData(blob.toByteArray());
    } else {
        // A Delphi picture stream: the graphic's class name (a length byte and the name), then its data.
        const QByteArray bytes = QByteArray::fromHex(view.node->attr(QStringLiteral("Picture.PropData")).toLatin1());
        // The name's length byte tells how far the graphic's data starts. With a first byte of 7,
        // decoding is tried at offset 8, then 12, then 0, stopping at the first that works.
        const int skip = bytes.isEmpty() ? 0 : 1 + quint8(bytes.at(0));
        for (int offset : {skip, skip + 4, 0})
            if (image.isNull() && offset < bytes.size())
                image.loadFromData(bytes.mid(offset));
    }
    if (image.isNull())
        return;  // a picture that cannot be decoded is left out
    DisplayItem item;
    item.kind = DisplayItem::Picture;
    item.x = float(rect.x());
    item.y = float(rect.y());
    item.width = float(rect.width());
    item.height = float(rect.height());
    // The picture's index in the output's picture list is stored in textStart. The item gets no
    // style.
    item.textStart = m_out.addPicture(image);
    m_out.addItem(m_out.lastPage(), item);
}

// Logs the class and draws a gray box with a frame on every side and the class name centred, so
// the object's place stays visible.
void LayoutRun::emitPlaceholder(const ViewDef &view, QRectF rect)
{
    qWarning("report %s: the object %s of class %s is not drawn", qPrintable(m_engine.fileName()),
             qPrintable(view.name), qPrintable(view.className));
    ItemStyle style;
    style.font = QFont(QStringLiteral("Arial"), 8);
    style.textColor = Qt::gray;
    style.frameColor = Qt::gray;
    DisplayItem item;
    item.x = float(rect.x());
    item.y = float(rect.y());
    item.width = float(rect.width());
    item.height = float(rect.height());
    item.style = m_out.addStyle(style);
    item.frame = 15;
    item.alignment = Qt::AlignCenter | Qt::TextWordWrap;
    m_out.addText(m_out.lastPage(), item, view.className);
}

} // namespace parvela::report
