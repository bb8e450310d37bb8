#pragma once

#include "platform/report/TemplateNode.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

namespace parvela::report {

// The parts of a template the layout uses, read from its tree of elements. The tree stays the
// template's source (and what is written back); these are views into it. Lengths are pixels at
// 96 per inch, as the files give them, paper in millimetres.

enum class BandKind {
    ReportTitle, ReportSummary, PageHeader, PageFooter, Header, Footer,
    MasterData, DetailData, GroupHeader, GroupFooter, Child, Other
};

struct ViewDef {
    const TemplateNode *node = nullptr;
    QString className;
    QString name;
    QRectF rect;  // relative to its band
};

struct BandDef {
    const TemplateNode *node = nullptr;
    BandKind kind = BandKind::Other;
    QString name;
    double top = 0;
    double height = 0;
    QString dataSet;      // data bands
    QString condition;    // group headers
    QString childName;    // the child band printed after this one
    int rowCount = 0;     // data bands without a data set
    bool stretched = false;
    bool startNewPage = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool reprintOnNewPage = false;
    std::vector<ViewDef> views;
};

struct PageDef {
    const TemplateNode *node = nullptr;
    QString name;
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    double leftMm = 10, rightMm = 10, topMm = 10, bottomMm = 10;
    std::vector<BandDef> bands;  // in the order of their Top

    double widthPx() const;
    double heightPx() const;
};

struct QueryParameter {
    QString name;
    QString expression;  // evaluated by the report's script
    QString value;       // used when there is no expression
};

struct QueryDef {
    QString name;  // the user name the bands refer to
    QString sql;
    std::vector<QueryParameter> parameters;
};

struct ReportDef {
    QString script;
    bool doublePass = false;
    std::vector<QPair<QString, QString>> variables;
    std::vector<QueryDef> queries;
    std::vector<PageDef> pages;
    std::vector<const TemplateNode *> dialogPages;
};

constexpr double pixelsPerMm = 96.0 / 25.4;

// Builds the views of a template; the tree must outlive the result. Throws ReportError naming the
// file when the root is not a report.
ReportDef describeReport(const TemplateNode &root, const QString &fileName);

// A Delphi colour (a number, BGR, or a cl* name); invalid for clNone and unknown texts.
QColor delphiColor(const QString &text);
// The font of an object from its Font.* attributes, sizes in 96-per-inch pixels as the files give them.
QFont delphiFont(const TemplateNode &node, const QFont &fallback);
// The text of a memo from Text, Memo.UTF8W, Memo.UTF8 or Memo.Text.
QString memoText(const TemplateNode &node);

} // namespace parvela::report
