#pragma once

#include "platform/report/TemplateNode.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace parvela::script {
class ScriptUnit;
}

namespace parvela::report {

// A band or an object of a template as the report's script sees it under its name (Memo1.Text,
// MasterData1.Height, Memo1.Font.Color). The layout reads these values as it prints, so what an
// event handler sets is what gets printed.
class ReportItemObject : public QObject {
    Q_OBJECT
public:
    ReportItemObject(const TemplateNode &node, QObject *parent);

    const TemplateNode &node() const { return *m_node; }
    QObject *font() const { return m_font; }

    QString text;
    bool visible = true;
    double left = 0, top = 0, width = 0, height = 0;
    QColor color;       // fill; invalid for none
    QColor fontColor;
    double fontSize = 0;  // points; 0: as the template says
    // Dialog controls: what the person entered (Checked, Date as a day number, ItemIndex).
    bool checked = false;
    double date = 0;
    int itemIndex = -1;

private:
    const TemplateNode *m_node;
    QObject *m_font;
};

// The classes of the report objects (TfrxMemoView, TfrxBand, ...) in the unit report scripts run in.
void registerReportClasses(script::ScriptUnit &unit);

} // namespace parvela::report
