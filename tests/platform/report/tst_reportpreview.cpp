// The preview window: page buttons move through the pages and the status follows; zoom steps and
// modes; the page is drawn.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/PagePreview.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/TemplateXml.h"
#include "platform/script/MemoryDataSet.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTest>

using namespace parvela::report;

// Each step below checks a state the earlier triggers left behind, so the order of actions
// matters; the engine must outlive the window because the window is given a pointer to its
// prepared report.
class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void pagesZoomAndStatus()
    {
        parvela::script::MemoryDataSet data;
        // Three rows in column N; with StartNewPage set on the master band each row starts its own
        // page, which is why the status reads "de 3".
        data.setData({QStringLiteral("N")}, {{1}, {2}, {3}});
        ReportEngine engine;
        // After XML entity decoding the memo text holds a bracketed reference to column N of the
        // dataset named in DataSetName.
        engine.loadTemplate(readTemplate("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"MD\" Height=\"40\" "
                                         "DataSetName=\"frxDBDataset1\" StartNewPage=\"True\"><TfrxMemoView Name=\"M\" Width=\"300\" "
                                         "Height=\"30\" Font.Height=\"-24\" Text=\"Fila [&lt;frxDBDataset1.&quot;N&quot;&gt;]\"/>"
                                         "</TfrxMasterData></TfrxReportPage></TfrxReport>",
                                         QStringLiteral("p.fr3")),
                            QStringLiteral("p.fr3"));
        // The name passed here must match the template's DataSetName for the master band to
        // iterate over these rows.
        engine.bindDataSet(QStringLiteral("frxDBDataset1"), &data);
        QVERIFY(engine.prepare());

        ReportPreviewWindow window;
        window.setReport(&engine.prepared(), QStringLiteral("p"));
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Reads the first QLabel found under the status bar; the lookup is by type only, so the
        // test depends on the status bar and its label existing.
        auto status = [&] { return window.findChild<QStatusBar *>()->findChild<QLabel *>()->text(); };
        // Actions are looked up by object name, so these strings must match the names the window
        // gives its actions.
        auto trigger = [&](const char *name) { window.findChild<QAction *>(QString::fromLatin1(name))->trigger(); };
        QCOMPARE(status(), QStringLiteral("Página 1 de 3"));
        trigger("ActionSiguiente");
        QCOMPARE(status(), QStringLiteral("Página 2 de 3"));
        trigger("ActionUltima");
        trigger("ActionSiguiente");  // past the last page it stays there
        QCOMPARE(status(), QStringLiteral("Página 3 de 3"));
        trigger("ActionPrimera");
        // Going back from the first page must stay on it; currentPage() is zero-based, hence the
        // +1.
        trigger("ActionAnterior");
        QCOMPARE(window.preview()->currentPage() + 1, 1);

        trigger("ActionZoom100");
        QCOMPARE(window.preview()->zoom(), 100);
        // One zoom-in step from 100 gives 110, a step of 10.
        trigger("ActionAmpliar");
        QCOMPARE(window.preview()->zoom(), 110);
        // Fitting the whole page sets a zoom limited by the page height; fitting the width then
        // gives a larger zoom on a portrait page.
        trigger("ActionZoomFit");
        const int whole = window.preview()->zoom();
        trigger("ActionZoomWidth");
        QVERIFY(window.preview()->zoom() > whole);  // a page is taller than wide

        // The page is drawn: dark text on the white sheet.
        const QImage shot = window.preview()->viewport()->grab().toImage();
        // Counts dark pixels (gray below 100) in the top quarter and left half of the viewport,
        // where the first page's text lands; more than 50 shows text was painted.
        int dark = 0;
        for (int y = 0; y < shot.height() / 4; ++y)
            for (int x = 0; x < shot.width() / 2; ++x)
                dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
    }

    // A memo turned a quarter: its text runs up the tall box.
    void rotatedTextRunsAlongTheBox()
    {
        ReportEngine engine;
        engine.loadTemplate(readTemplate("<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\"><TfrxReportTitle "
                                         "Name=\"T\" Height=\"300\"><TfrxMemoView Name=\"M\" Width=\"40\" Height=\"300\" "
                                         "Rotation=\"90\" Font.Height=\"-24\" Text=\"WWWWWWWWWW\"/></TfrxReportTitle>"
                                         "</TfrxReportPage></TfrxReport>",
                                         QStringLiteral("r.fr3")),
                            QStringLiteral("r.fr3"));
        QVERIFY(engine.prepare());
        // 3780 dots per metre is about 96 dpi, so the painter's device metrics match a common
        // screen resolution.
        QImage image(QSize(200, 400), QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        QPainter painter(&image);
        // Paints page 0 of the prepared report at scale 1.0 straight into the image, without a
        // window.
        paintPage(painter, engine.prepared(), 0, 1.0);
        painter.end();
        // The bounds start inverted so the first dark pixel found sets all four of them.
        int top = 400, bottom = 0, left = 200, right = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // A dark area more than three times taller than wide shows the ten characters were laid
        // out along the 300-high box and not across it.
        QVERIFY2(bottom - top > 3 * (right - left), qPrintable(QStringLiteral("%1..%2 x %3..%4").arg(left).arg(right).arg(top).arg(bottom)));
        // With zero left margin and a 40-wide memo, every dark pixel must fall left of x = 40.
        QVERIFY(right < 40);
    }
};

// QTEST_MAIN creates a full application object, which the shown window needs.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
