/*
 * Reads a template's element tree into the definitions the layout works from. describeReport walks
 * the root's children, handing each report page to describePage, which keeps the band children
 * through describeBand and sorts them by Top. It also gathers queries, dialog pages and variables.
 * Every definition keeps pointers into the tree, so the tree must outlive the result. The helpers
 * after it turn Font.*, colour and memo text attributes into Qt values for the layout and painting
 * code.
 */
#include "platform/report/ReportModel.h"

#include "platform/report/TemplateXml.h"
#include "platform/text/Translate.h"

#include <QHash>
#include <algorithm>

namespace parvela::report {

double PageDef::widthPx() const { return paperWidthMm * pixelsPerMm; }
double PageDef::heightPx() const { return paperHeightMm * pixelsPerMm; }

namespace {

// Class names match in any case, and both the detail and sub-detail classes map to DetailData. Any
// unknown name gives Other, which describePage keeps only when the name ends in Band.
BandKind bandKind(const QString &className)
{
    static const QHash<QString, BandKind> kinds{
        {QStringLiteral("tfrxreporttitle"), BandKind::ReportTitle},
        {QStringLiteral("tfrxreportsummary"), BandKind::ReportSummary},
        {QStringLiteral("tfrxpageheader"), BandKind::PageHeader},
        {QStringLiteral("tfrxpagefooter"), BandKind::PageFooter},
        {QStringLiteral("tfrxheader"), BandKind::Header},
        {QStringLiteral("tfrxfooter"), BandKind::Footer},
        {QStringLiteral("tfrxmasterdata"), BandKind::MasterData},
        {QStringLiteral("tfrxdetaildata"), BandKind::DetailData},
        {QStringLiteral("tfrxsubdetaildata"), BandKind::DetailData},
        {QStringLiteral("tfrxgroupheader"), BandKind::GroupHeader},
        {QStringLiteral("tfrxgroupfooter"), BandKind::GroupFooter},
        {QStringLiteral("tfrxchild"), BandKind::Child},
    };
    return kinds.value(className.toLower(), BandKind::Other);
}

QRectF geometry(const TemplateNode &node)
{
    // Negative sizes are clamped to zero so a view never gets a negative width or height; Left and
    // Top pass through as given.
    return QRectF(node.number(QStringLiteral("Left")), node.number(QStringLiteral("Top")),
                  std::max(0.0, node.number(QStringLiteral("Width"))), std::max(0.0, node.number(QStringLiteral("Height"))));
}

QString dataSetOf(const TemplateNode &node)
{
    const QString name = node.attr(QStringLiteral("DataSetName"));
    // DataSetName wins; DataSet is read only when DataSetName is missing or empty.
    return name.isEmpty() ? node.attr(QStringLiteral("DataSet")) : name;
}

BandDef describeBand(const TemplateNode &node)
{
    BandDef band;
    band.node = &node;
    band.kind = bandKind(node.name);
    band.name = node.attr(QStringLiteral("Name"));
    band.top = node.number(QStringLiteral("Top"));
    band.height = std::max(0.0, node.number(QStringLiteral("Height")));
    band.dataSet = dataSetOf(node);
    band.condition = node.attr(QStringLiteral("Condition"));
    band.childName = node.attr(QStringLiteral("Child"));
    band.rowCount = int(node.number(QStringLiteral("RowCount")));
    band.stretched = node.flag(QStringLiteral("Stretched"));
    band.startNewPage = node.flag(QStringLiteral("StartNewPage"));
    // Unlike the other flags, these two default to true when the attribute is absent.
    band.printOnFirstPage = node.flag(QStringLiteral("PrintOnFirstPage"), true);
    band.printOnLastPage = node.flag(QStringLiteral("PrintOnLastPage"), true);
    band.reprintOnNewPage = node.flag(QStringLiteral("ReprintOnNewPage"));
    for (const TemplateNode &child : node.children) {
        // Only children whose element name starts with Tfrx, in any case, become views of the
        // band.
        if (!child.name.startsWith(QLatin1String("Tfrx"), Qt::CaseInsensitive))
            continue;
        ViewDef view;
        view.node = &child;
        view.className = child.name;
        view.name = child.attr(QStringLiteral("Name"));
        view.rect = geometry(child);
        band.views.push_back(view);
    }
    return band;
}

PageDef describePage(const TemplateNode &node)
{
    PageDef page;
    page.node = &node;
    page.name = node.attr(QStringLiteral("Name"));
    page.paperWidthMm = node.number(QStringLiteral("PaperWidth"), 210);
    page.paperHeightMm = node.number(QStringLiteral("PaperHeight"), 297);
    // Each axis outside 10..5000 mm falls back on its own, so a 5 mm width with a 250 mm height
    // becomes 210 by 250.
    if (page.paperWidthMm < 10 || page.paperWidthMm > 5000)
        page.paperWidthMm = 210;
    if (page.paperHeightMm < 10 || page.paperHeightMm > 5000)
        page.paperHeightMm = 297;
    // The paper sizes are given as printed; the orientation only says which way round they are.
    const QString orientation = node.attr(QStringLiteral("Orientation"));
    const bool landscape = orientation.compare(QLatin1String("poLandscape"), Qt::CaseInsensitive) == 0;
    // Swaps only when an orientation is given and disagrees with the sizes: poLandscape with 210
    // by 297 becomes 297 by 210, while an empty orientation keeps the sizes as read.
    if (!orientation.isEmpty() && landscape != (page.paperWidthMm > page.paperHeightMm))
        std::swap(page.paperWidthMm, page.paperHeightMm);
    page.leftMm = node.number(QStringLiteral("LeftMargin"), 10);
    page.rightMm = node.number(QStringLiteral("RightMargin"), 10);
    page.topMm = node.number(QStringLiteral("TopMargin"), 10);
    page.bottomMm = node.number(QStringLiteral("BottomMargin"), 10);
    for (const TemplateNode &child : node.children) {
        // Known band classes and any class ending in Band are kept; the latter come out as
        // BandKind::Other.
        if (bandKind(child.name) != BandKind::Other || child.name.endsWith(QLatin1String("Band"), Qt::CaseInsensitive))
            page.bands.push_back(describeBand(child));
    }
    // A stable sort keeps bands that share a Top in the order they appear in the file.
    std::stable_sort(page.bands.begin(), page.bands.end(), [](const BandDef &a, const BandDef &b) { return a.top < b.top; });
    return page;
}

QueryDef describeQuery(const TemplateNode &node, const QString &fileName)
{
    QueryDef query;
    // UserName is the name the bands use; Name is the fallback when UserName is absent.
    query.name = node.attr(QStringLiteral("UserName"), node.attr(QStringLiteral("Name")));
    query.sql = node.attr(QStringLiteral("SQL.Text"));
    const QString parameters = node.attr(QStringLiteral("Parameters"));
    if (parameters.trimmed().isEmpty())
        return query;
    // The Parameters attribute holds nested template text, parsed as its own tree; the parameters
    // copy its strings, so nothing points into this local tree once it goes.
    const TemplateNode list = readTemplate(parameters.toUtf8(), fileName);
    for (const TemplateNode &item : list.children) {
        if (item.isComment())
            continue;
        QueryParameter parameter;
        parameter.name = item.attr(QStringLiteral("Name"));
        parameter.expression = item.attr(QStringLiteral("Expression"));
        parameter.value = item.attr(QStringLiteral("Value"));
        query.parameters.push_back(parameter);
    }
    return query;
}

} // namespace

ReportDef describeReport(const TemplateNode &root, const QString &fileName)
{
    // Any root other than TfrxReport, in any case, throws with a translated message naming the
    // file.
    if (root.name.compare(QLatin1String("TfrxReport"), Qt::CaseInsensitive) != 0)
        throw ReportError(text::translate(QStringLiteral("El archivo %1 no es un informe.")).arg(fileName));
    ReportDef report;
    report.script = root.attr(QStringLiteral("ScriptText.Text"));
    report.doublePass = root.flag(QStringLiteral("EngineOptions.DoublePass"));
    // Children are matched by lower-cased name and unknown ones are ignored; dialog pages are kept
    // as pointers into the tree without being read further.
    for (const TemplateNode &child : root.children) {
        const QString name = child.name.toLower();
        if (name == QLatin1String("tfrxreportpage")) {
            report.pages.push_back(describePage(child));
        } else if (name == QLatin1String("tfrxdialogpage")) {
            report.dialogPages.push_back(&child);
        } else if (name == QLatin1String("tfrxdatapage")) {
            for (const TemplateNode &item : child.children) {
                const QString cls = item.name.toLower();
                // Only these two query classes become queries; other items of the data page are
                // dropped.
                if (cls == QLatin1String("tfrxadoquery") || cls == QLatin1String("tfrxadquery"))
                    report.queries.push_back(describeQuery(item, fileName));
            }
        } else if (name == QLatin1String("variables")) {
            // Comment nodes are skipped; each other item becomes a name and value pair in file
            // order, duplicates included.
            for (const TemplateNode &item : child.children)
                if (!item.isComment())
                    report.variables.push_back({item.attr(QStringLiteral("Name")), item.attr(QStringLiteral("Value"))});
        }
    }
    return report;
}

QColor delphiColor(const QString &text)
{
    static const QHash<QString, QColor> names{
        {QStringLiteral("clblack"), QColor(0, 0, 0)},       {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},     {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},      {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},    {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)}, {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},      {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},      {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},    {QStringLiteral("clwhite"), QColor(255, 255, 255)},
        {QStringLiteral("clwindow"), QColor(255, 255, 255)}, {QStringLiteral("clwindowtext"), QColor(0, 0, 0)},
        {QStringLiteral("clbtnface"), QColor(240, 240, 240)}, {QStringLiteral("clskyblue"), QColor(166, 202, 240)},
        {QStringLiteral("clmoneygreen"), QColor(192, 220, 192)}, {QStringLiteral("clcream"), QColor(255, 251, 240)},
    };
    const QString key = text.trimmed().toLower();
    // An empty text or clNone gives an invalid QColor, which paintPage treats as no fill.
    if (key.isEmpty() || key == QLatin1String("clnone"))
        return QColor();
    // Any text starting with cl is taken as a name: an unknown name gives value()'s default, an
    // invalid QColor, and is never parsed as a number.
    if (key.startsWith(QLatin1String("cl")))
        return names.value(key);
    bool ok = false;
    // A leading $ marks hexadecimal, otherwise the text is read as decimal; failures, negatives
    // and anything above 0xFFFFFF give an invalid colour.
    const qlonglong value = key.startsWith(QLatin1Char('$')) ? key.mid(1).toLongLong(&ok, 16) : key.toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFF)
        return QColor();
    // The low byte is red and the high byte blue: $0000FF is red and $FF0000 blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont delphiFont(const TemplateNode &node, const QFont &fallback)
{
    QFont font = fallback;
    const QString family = node.attr(QStringLiteral("Font.Name"));
    if (!family.isEmpty())
        font.setFamily(family);
    const double height = node.number(QStringLiteral("Font.Height"), 0);
    // Font.Height is in 96-per-inch pixels and may be negative; its magnitude becomes points, so
    // -13 gives 13 × 72 / 96 = 9.75 pt. A zero height, or a magnitude of 500 or more, keeps the
    // fallback's size.
    if (height != 0 && std::abs(height) < 500)
        font.setPointSizeF(std::abs(height) * 72.0 / 96.0);
    const QString style = node.attr(QStringLiteral("Font.Style"));
    // When Font.Style is present it sets all three of bold, italic and underline. A number is read
    // as bits 1, 2 and 4; any other text is searched for fsBold, fsItalic and fsUnderline, so an
    // empty value clears all three.
    if (node.has(QStringLiteral("Font.Style"))) {
        bool ok = false;
        const int bits = style.toInt(&ok);
        font.setBold(ok ? (bits & 1) : style.contains(QLatin1String("fsBold"), Qt::CaseInsensitive));
        font.setItalic(ok ? (bits & 2) : style.contains(QLatin1String("fsItalic"), Qt::CaseInsensitive));
        font.setUnderline(ok ? (bits & 4) : style.contains(QLatin1String("fsUnderline"), Qt::CaseInsensitive));
    }
    return font;
}

QString memoText(const TemplateNode &node)
{
    // The first key present wins even when its value is empty, and CR LF line ends become a single
    // LF.
    for (const char *name : {"Text", "Memo.UTF8W", "Memo.UTF8", "Memo.Text"}) {
        const QString key = QString::fromLatin1(name);
        if (node.has(key)) {
            QString text = node.attr(key);
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            return text;
        }
    }
    return QString();
}

} // namespace parvela::report
