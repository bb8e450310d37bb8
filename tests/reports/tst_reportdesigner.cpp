// The report designer on the delivered templates: what it shows and saves is what the engine reads,
// and looking at an object changes nothing.
#include "platform/report/TemplateXml.h"
#include "reports/ReportDesigner.h"
#include "reports/ReportScriptEditor.h"
#include "support/BackEnds.h"
#include "ReportFixtures.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QTest>

using namespace parvela;
using parvela::report::TemplateNode;

class TestReportDesigner : public QObject {
    Q_OBJECT
private slots:
    void scriptTabEditsTheReportsScript();
    void clickingAnObjectChangesNothing();
};

namespace {

TemplateNode deliveredTemplate(const QString &file)
{
    const QString path = testing::dataFolder() + QStringLiteral("/INFORMES/") + file;
    return parvela::report::readTemplate(testing::readFile(path), path);
}

TemplatePath pathNamed(const ReportDesignDocument &document, const TemplatePath &from, const QString &name)
{
    if (document.node(from)->attr(QStringLiteral("Name")) == name)
        return from;
    for (const TemplatePath &child : document.children(from)) {
        const TemplatePath found = pathNamed(document, child, name);
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace

void TestReportDesigner::scriptTabEditsTheReportsScript()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("30.fr3")));
    QByteArray saved;
    ReportDesigner designer(document, [&](const QByteArray &xml) { saved = xml; return true; }, [](const QByteArray &) {});
    QPlainTextEdit *code = designer.scriptEditor()->editor();
    QVERIFY(code->toPlainText().contains(QStringLiteral("function MonthTitle")));
    QVERIFY(code->toPlainText().contains(QStringLiteral("DayText")));
    QVERIFY(!document.isModified());

    code->appendPlainText(QStringLiteral("// revisado"));
    QVERIFY(designer.save());
    const TemplateNode root = parvela::report::readTemplate(saved, QStringLiteral("30.fr3"));
    QVERIFY(root.attr(QStringLiteral("ScriptText.Text")).endsWith(QStringLiteral("// revisado")));
    QVERIFY(root.attr(QStringLiteral("ScriptText.Text")).contains(QStringLiteral("function MonthTitle")));
    QVERIFY(!root.has(QStringLiteral("ScriptText")));
}

void TestReportDesigner::clickingAnObjectChangesNothing()
{
    ReportDesignDocument document(deliveredTemplate(QStringLiteral("30.fr3")));
    ReportDesigner designer(document, [](const QByteArray &) { return true; }, [](const QByteArray &) {});
    const TemplatePath memo = pathNamed(document, document.pages().front(), QStringLiteral("MemoDia"));
    QVERIFY(!memo.empty());
    const QRectF before = ReportDesignDocument::geometry(*document.node(memo));
    QCOMPARE(before, QRectF(0, 0, 70, 17));
    designer.resize(1400, 900);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));

    auto *view = designer.findChild<QGraphicsView *>(QStringLiteral("DesignerCanvas"));
    QGraphicsItem *item = nullptr;
    for (QGraphicsItem *candidate : view->scene()->items())
        if ((candidate->flags() & QGraphicsItem::ItemIsMovable) && candidate->toolTip().contains(QStringLiteral("DayText")))
            item = candidate;
    QVERIFY(item);
    view->ensureVisible(item);
    // A click inside, and one on the corner a drag would resize from.
    for (const QPointF &inScene : {item->sceneBoundingRect().center(), item->sceneBoundingRect().bottomRight() - QPointF(2, 2)}) {
        const QPoint at = view->mapFromScene(inScene);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(50);
        QCOMPARE(designer.selected(), memo);
    }
    QCOMPARE(ReportDesignDocument::geometry(*document.node(memo)), before);
    QVERIFY(!document.isModified());
}

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
