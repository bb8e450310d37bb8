/*
 * Maps a report element's class name to the ordered property names the designer offers for it.
 * Known view, page and query classes get fixed lists built from shared groups. Any other class is
 * tried as a band through ReportDesignDocument::isBand; a band gets band properties, and anything
 * else gets only Name.
 */
#include "reports/DesignProperties.h"

#include "reports/ReportDesignDocument.h"

namespace {

// Shared groups of property names: position and size, font, and frame and fill. They are
// concatenated in a fixed order into the per-class lists.
const QStringList place{QStringLiteral("Name"), QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                        QStringLiteral("Height")};
const QStringList font{QStringLiteral("Font.Name"), QStringLiteral("Font.Height"), QStringLiteral("Font.Style"),
                       QStringLiteral("Font.Color")};
const QStringList frame{QStringLiteral("Frame.Typ"), QStringLiteral("Frame.Color"), QStringLiteral("Frame.Width"),
                        QStringLiteral("Fill.BackColor")};

// Class names match regardless of case, so "tfrxmemoview" gets the memo list.
bool is(const QString &className, const char *name)
{
    return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList offeredProperties(const QString &className)
{
    // Memo and system memo views get the longest list, in this order: place, text and data
    // binding, font, alignment and display format, frame and fill, then highlight.
    if (is(className, "TfrxMemoView") || is(className, "TfrxSysMemoView"))
        return place + QStringList{QStringLiteral("Text"), QStringLiteral("DataSet"), QStringLiteral("DataField")} + font +
               QStringList{QStringLiteral("HAlign"), QStringLiteral("VAlign"), QStringLiteral("DisplayFormat.Kind"),
                           QStringLiteral("DisplayFormat.FormatStr"), QStringLiteral("StretchMode")} +
               frame +
               QStringList{QStringLiteral("Highlight.Condition"), QStringLiteral("Highlight.Font.Color"),
                           QStringLiteral("Highlight.Font.Style"), QStringLiteral("Highlight.Fill.BackColor")};
    if (is(className, "TfrxLineView"))
        return place + QStringList{QStringLiteral("Frame.Color"), QStringLiteral("Frame.Width")};
    if (is(className, "TfrxShapeView"))
        return place + QStringList{QStringLiteral("Shape")} + frame;
    if (is(className, "TfrxPictureView"))
        return place + QStringList{QStringLiteral("DataSet"), QStringLiteral("DataField")} + frame;
    if (is(className, "TfrxReportPage"))
        return {QStringLiteral("Name"), QStringLiteral("PaperWidth"), QStringLiteral("PaperHeight"), QStringLiteral("Orientation"),
                QStringLiteral("LeftMargin"), QStringLiteral("RightMargin"), QStringLiteral("TopMargin"),
                QStringLiteral("BottomMargin"), QStringLiteral("Font.Name"), QStringLiteral("Font.Height")};
    if (is(className, "TfrxADOQuery"))
        return {QStringLiteral("Name"), QStringLiteral("UserName"), QStringLiteral("SQL.Text"), QStringLiteral("Parameters")};
    // A bare node with only its name set is enough for isBand to judge the class by name.
    parvela::report::TemplateNode probe;
    probe.name = className;
    if (!ReportDesignDocument::isBand(probe))
        return {QStringLiteral("Name")};
    QStringList band{QStringLiteral("Name"), QStringLiteral("Top"), QStringLiteral("Height")};
    // Any class name ending in "Data", in any case, is taken as a data band that can be bound to a
    // data set.
    if (className.endsWith(QLatin1String("Data"), Qt::CaseInsensitive))
        band << QStringLiteral("DataSet") << QStringLiteral("RowCount");
    if (is(className, "TfrxGroupHeader"))
        band << QStringLiteral("Condition") << QStringLiteral("ReprintOnNewPage");
    if (is(className, "TfrxPageFooter"))
        band << QStringLiteral("PrintOnFirstPage") << QStringLiteral("PrintOnLastPage");
    // Every band ends with Child, Stretched and StartNewPage. For example, TfrxGroupHeader, if it
    // counts as a band, gives Name, Top, Height, Condition, ReprintOnNewPage, Child, Stretched and
    // StartNewPage.
    return band << QStringLiteral("Child") << QStringLiteral("Stretched") << QStringLiteral("StartNewPage");
}
