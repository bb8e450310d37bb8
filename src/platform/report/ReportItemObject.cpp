/*
 * Builds the script-visible object of a template element and registers the script classes whose
 * properties read and write that object's fields. The constructor seeds the fields from the
 * element's attributes, so the script and the layout both start from the template. Setters change
 * only these fields, never the element. The font is a child object with no fields of its own, so
 * its properties go through item() to reach the owning object.
 */
#include "platform/report/ReportItemObject.h"

#include "platform/report/ReportModel.h"
#include "platform/script/ScriptUnit.h"

namespace parvela::report {

using script::Value;

namespace {
// Finds the object a property works on: the item itself, or, for its font child, the item that
// owns it.
ReportItemObject *item(QObject *self)
{
    if (auto *object = qobject_cast<ReportItemObject *>(self))
        return object;
    return qobject_cast<ReportItemObject *>(self->parent());
}

// Delphi TColor numbers (BGR), as scripts compare and assign them.
qint64 toDelphi(const QColor &color)
{
    // Red goes in the low byte and blue in the third, so pure red gives 255 and pure blue gives
    // 16711680. An invalid colour gives 0x1FFFFFFF.
    return color.isValid() ? qint64(color.red() | (color.green() << 8) | (color.blue() << 16)) : qint64(0x1FFFFFFF);
}
// Strings are passed to delphiColor as they are, and numbers are first turned into decimal text,
// so both forms go through the same parsing.
QColor fromDelphi(const Value &value)
{
    return value.isString() ? delphiColor(value.toString()) : delphiColor(QString::number(value.toInt()));
}
} // namespace

ReportItemObject::ReportItemObject(const TemplateNode &node, QObject *parent) : QObject(parent), m_node(&node)
{
    setObjectName(node.attr(QStringLiteral("Name")));
    const QString className = node.name;
    // Elements whose class ends in View or Control keep their own class, and so does the dialog
    // page. Every other element takes TfrxBand, so all band types share one set of properties.
    const bool band = !className.endsWith(QLatin1String("View"), Qt::CaseInsensitive)
                      && !className.endsWith(QLatin1String("Control"), Qt::CaseInsensitive)
                      && className.compare(QLatin1String("TfrxDialogPage"), Qt::CaseInsensitive) != 0;
    setProperty("scriptClass", band ? QStringLiteral("TfrxBand") : className);
    checked = node.flag(QStringLiteral("Checked"));
    date = node.number(QStringLiteral("Date"));
    itemIndex = int(node.number(QStringLiteral("ItemIndex"), -1));
    // Elements with a Caption attribute take it as their text; the others take their memo text.
    text = node.has(QStringLiteral("Caption")) ? node.attr(QStringLiteral("Caption")) : memoText(node);
    visible = node.flag(QStringLiteral("Visible"), true);
    left = node.number(QStringLiteral("Left"));
    top = node.number(QStringLiteral("Top"));
    width = node.number(QStringLiteral("Width"));
    height = node.number(QStringLiteral("Height"));
    color = delphiColor(node.attr(QStringLiteral("Fill.BackColor"), node.attr(QStringLiteral("Color"))));
    // A missing font colour is read as 0, which in the BGR numbering of toDelphi is black.
    fontColor = delphiColor(node.attr(QStringLiteral("Font.Color"), QStringLiteral("0")));
    // The font is parented to the item, which lets item() find its owner and makes Qt delete it
    // together with the item.
    m_font = new QObject(this);
    m_font->setProperty("scriptClass", QStringLiteral("TFont"));
}

void registerReportClasses(script::ScriptUnit &u)
{
    // Each class is named with its base class, so TfrxMemoView sits under TfrxView, which sits
    // under TfrxComponent, and the shared properties are declared once, on the base.
    u.addClass(QStringLiteral("TFont"), QStringLiteral("TPersistent"))
        .property(QStringLiteral("Color"), [](QObject *s) { return Value(toDelphi(item(s)->fontColor)); },
                  [](QObject *s, const Value &v) { item(s)->fontColor = fromDelphi(v); })
        .property(QStringLiteral("Size"), [](QObject *s) { return Value(item(s)->fontSize); },
                  [](QObject *s, const Value &v) { item(s)->fontSize = v.toDouble(); });
    // Width and Height clamp negative values, so a script that sets Height to -5 stores 0. Font
    // returns the wrapped font child, and its Color and Size then act on this same item.
    u.addClass(QStringLiteral("TfrxComponent"), QStringLiteral("TComponent"))
        .property(QStringLiteral("Visible"), [](QObject *s) { return Value(item(s)->visible); },
                  [](QObject *s, const Value &v) { item(s)->visible = v.toBool(); })
        .property(QStringLiteral("Left"), [](QObject *s) { return Value(item(s)->left); },
                  [](QObject *s, const Value &v) { item(s)->left = v.toDouble(); })
        .property(QStringLiteral("Top"), [](QObject *s) { return Value(item(s)->top); },
                  [](QObject *s, const Value &v) { item(s)->top = v.toDouble(); })
        .property(QStringLiteral("Width"), [](QObject *s) { return Value(item(s)->width); },
                  [](QObject *s, const Value &v) { item(s)->width = std::max(0.0, v.toDouble()); })
        .property(QStringLiteral("Height"), [](QObject *s) { return Value(item(s)->height); },
                  [](QObject *s, const Value &v) { item(s)->height = std::max(0.0, v.toDouble()); })
        .property(QStringLiteral("Color"), [](QObject *s) { return Value(toDelphi(item(s)->color)); },
                  [](QObject *s, const Value &v) { item(s)->color = fromDelphi(v); })
        .property(QStringLiteral("Font"), [&u](QObject *s) { return u.wrap(item(s)->font()); });
    u.addClass(QStringLiteral("TfrxBand"), QStringLiteral("TfrxComponent"));
    u.addClass(QStringLiteral("TfrxView"), QStringLiteral("TfrxComponent"));
    // Memo views and dialog controls both use the one text field, so Text on a memo changes what
    // is printed.
    u.addClass(QStringLiteral("TfrxMemoView"), QStringLiteral("TfrxView"))
        .property(QStringLiteral("Text"), [](QObject *s) { return Value(item(s)->text); },
                  [](QObject *s, const Value &v) { item(s)->text = v.toString(); });
    u.addClass(QStringLiteral("TfrxSysMemoView"), QStringLiteral("TfrxMemoView"));
    for (const char *name : {"TfrxLineView", "TfrxShapeView", "TfrxPictureView", "TfrxChartView"})
        u.addClass(QString::fromLatin1(name), QStringLiteral("TfrxView"));
    u.addClass(QStringLiteral("TfrxDialogPage"), QStringLiteral("TfrxComponent"));
    // Text and Caption are two names for the same field. ItemIndex is read out as a 64-bit number
    // and cut to int when it is written.
    u.addClass(QStringLiteral("TfrxDialogControl"), QStringLiteral("TfrxComponent"))
        .property(QStringLiteral("Text"), [](QObject *s) { return Value(item(s)->text); },
                  [](QObject *s, const Value &v) { item(s)->text = v.toString(); })
        .property(QStringLiteral("Caption"), [](QObject *s) { return Value(item(s)->text); },
                  [](QObject *s, const Value &v) { item(s)->text = v.toString(); })
        .property(QStringLiteral("Checked"), [](QObject *s) { return Value(item(s)->checked); },
                  [](QObject *s, const Value &v) { item(s)->checked = v.toBool(); })
        .property(QStringLiteral("Date"), [](QObject *s) { return Value(item(s)->date); },
                  [](QObject *s, const Value &v) { item(s)->date = v.toDouble(); })
        .property(QStringLiteral("ItemIndex"), [](QObject *s) { return Value(qint64(item(s)->itemIndex)); },
                  [](QObject *s, const Value &v) { item(s)->itemIndex = int(v.toInt()); });
    for (const char *name : {"TfrxLabelControl", "TfrxEditControl", "TfrxMemoControl", "TfrxDateEditControl",
                             "TfrxComboBoxControl", "TfrxCheckBoxControl", "TfrxButtonControl"})
        u.addClass(QString::fromLatin1(name), QStringLiteral("TfrxDialogControl"));
}

} // namespace parvela::report
