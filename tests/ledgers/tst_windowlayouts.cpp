// The ledgers' windows as a person first sees them: each list's columns (order, captions, widths,
// hidden ones, first sort) after its rows are read, the balance
// column that is never sorted, the fields the search dialog offers, the header in the settings'
// font, and record windows at sizes where every editor shows.
#include "ListWindowFixture.h"

#include "core/SettingsAccess.h"
#include "ledgers/search/BrowseSearchDataSet.h"
#include "ledgers/search/FormGenericQuery.h"
#include "ledgers/listwindow/ListWindowFactory.h"
#include "ledgers/journal/QvDBFormDiario.h"
#include "ledgers/journal/QvDBFormListDiario.h"
#include "ledgers/periodic/QvDBFormVencimientos.h"
#include "platform/db/BrowseSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/GridMenus.h"
#include "platform/ui/LayoutControl.h"
#include "platform/ui/Skin.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QProxyStyle>
#include <QScopeGuard>

using namespace listfixture;

// Each test starts with its own settings, served by a hook that init installs and cleanup removes.
class TestWindowLayouts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsShowTheirDesignedColumns_data();
    void listsShowTheirDesignedColumns();
    void balanceIsNeitherSortedNorFiltered_data() { parvela::testing::addBackEndRows(); }
    void balanceIsNeitherSortedNorFiltered();
    void searchOffersTheShownColumnsByCaption_data() { parvela::testing::addBackEndRows(); }
    void searchOffersTheShownColumnsByCaption();
    void headerTakesTheSettingsFont_data() { parvela::testing::addBackEndRows(); }
    void headerTakesTheSettingsFont();
    void recordWindowsShowEveryEditor_data();
    void recordWindowsShowEveryEditor();
    void entryWindowKeepsItsWidthWithLongTexts_data() { parvela::testing::addBackEndRows(); }
    void entryWindowKeepsItsWidthWithLongTexts();
    void questionButtonsShowTheirWholeText();

private:
    // Values the settings hook returns, keyed by setting name. init resets them to VerTodos =
    // true, and a test may insert more before opening a window.
    QHash<QString, QVariant> m_settings;
    // Optional so that init can emplace a fresh override and cleanup can end it. Each test then
    // runs with only its own settings in force.
    std::optional<parvela::system::HookOverride<SettingsSource>> m_settingsSource;
};

namespace {

// One visible grid column as the header shows it: the caption from the model's header data and the
// section's width in pixels.
struct Column {
    QString caption;
    int width;
};

// The columns the grid shows, left to right.
QList<Column> shownColumns(const parvela::ui::DataGrid &grid)
{
    QList<Column> shown;
    const QHeaderView *header = grid.horizontalHeader();
    // Walks the header in visual order, so moved columns appear where the person sees them. Each
    // visual position is mapped to its logical section, because captions, sizes and the hidden
    // flag are looked up by logical index. Hidden sections are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown.append({grid.model()->headerData(logical, Qt::Horizontal).toString(), header->sectionSize(logical)});
    }
    return shown;
}

// Builds the list window through the factory from its class name and adds it to the MDI area. It
// then shows the window and triggers ActionRefrescar, so rows have been read before the caller
// looks at the layout.
std::unique_ptr<TQvDBFormList> openList(Company &company, const QString &className, QMdiArea &area)
{
    std::unique_ptr<TQvDBFormList> list(
        qobject_cast<TQvDBFormList *>(CreateListWindow(className, company.context(), nullptr)));
    area.addSubWindow(list.get());
    list->show();
    list->action("ActionRefrescar")->trigger();
    return list;
}

// Two journal rows, one with a negative amount and one whose detail, "Sueldo neto", is the only
// match for the quick search on "neto". It also adds one concept for the concept list.
void seed(Company &company)
{
    company.db().execute("INSERT INTO DIARIO (ID_DIARIO, Fecha, Importe, CONCEPTOSDetalle) VALUES "
                         "('2611050001', '2026-11-05 00:00:00', -25.5, 'Compra'), "
                         "('2612120001', '2026-12-12 00:00:00', 1500, 'Sueldo neto')");
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto, Detalle) "
                         "VALUES (1, '-', 'Compra', 'Semanal')");
}

} // namespace

void TestWindowLayouts::init()
{
    // Every test starts with only VerTodos set. Tests that need more settings insert them before
    // opening a window.
    m_settings = {{QStringLiteral("VerTodos"), true}};
    // The hook looks `m_settings` up at each call, so values inserted later in a test, as the font
    // test does, are seen by windows opened after that.
    m_settingsSource.emplace(SettingsSourceHook(), [this](const QString &column) { return m_settings.value(column); });
}

void TestWindowLayouts::cleanup()
{
    // Ends the override, so the next test's init installs a fresh one.
    m_settingsSource.reset();
}

void TestWindowLayouts::listsShowTheirDesignedColumns_data()
{
    QTest::addColumn<QString>("backEnd");   // the layout is the same on every back end
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("columns");   // caption:width, left to right
    // The first sort as "<column name> desc" or "<column name> asc", or empty when the browse set
    // has no sort column.
    QTest::addColumn<QString>("sortColumn");
    QTest::newRow("journal") << "sqlite" << "TQvDBFormListDiario"
                             << "Fecha:86 Cuenta:100 Concepto:156 Detalle:183 Remitente:163 Importe:95 Saldo:82"
                             << "ID_DIARIO desc";
    QTest::newRow("periodic entries") << "sqlite" << "TQvDBFormListVencimientos"
                                      << "Fecha:95 Cuenta:100 Concepto:156 Detalle:183 Remitente:163 Importe:95 "
                                         "Periodicidad:138"
                                      << "";
    // No widths are given here, so only the two captions are compared: an entry without ':' skips
    // the width check.
    QTest::newRow("accounts") << "sqlite" << "TQvDBFormListCuentas" << "Cuenta Descripción" << "";
    QTest::newRow("third parties") << "sqlite" << "TQvDBFormListTerceros"
                                   << "Nombre:183 Contacto:150 Teléfono:127 Móvil:113 Fax:94 Email:117 Web:109 Notas:120"
                                   << "ID_REMITENTES desc";
    QTest::newRow("concepts") << "sqlite" << "TQvDBFormListTipos" << "Tipo:83 Concepto:209 Detalle:379" << "ID_CONCEPTOS_BASE desc";
}

// What the person sees the first time, after the rows were read (reading them must not undo it).
void TestWindowLayouts::listsShowTheirDesignedColumns()
{
    QFETCH(QString, className);
    QFETCH(QString, columns);
    QFETCH(QString, sortColumn);
    Company company;
    seed(company);
    QMdiArea area;
    area.show();
    auto list = openList(company, className, area);
    QVERIFY(list->browseSet()->isOpen());
    const QList<Column> shown = shownColumns(*list->grid());
    // For example, "Tipo:83 Concepto:209 Detalle:379" gives three entries, and "Tipo:83" splits
    // into caption "Tipo" and width 83.
    const QStringList expected = columns.split(QLatin1Char(' '));
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList parts = expected[i].split(QLatin1Char(':'));
        QCOMPARE(shown[i].caption, parts[0]);
        if (parts.size() > 1)
            QCOMPARE(shown[i].width, parts[1].toInt());
    }
    const parvela::db::BrowseSet &set = *list->browseSet();
    // A negative sort column means no sort and gives an empty string, which matches the rows with
    // "". A descending sort on ID_DIARIO gives "ID_DIARIO desc".
    const QString sorted = set.sortColumn() < 0 ? QString()
                                                : set.columnName(set.sortColumn())
                                                      + (set.sortOrder() == Qt::DescendingOrder ? " desc" : " asc");
    QCOMPARE(sorted, sortColumn);
    // A search reads the rows again: the layout stays.
    list->findChild<QLineEdit *>("cxTextEditSearch")->setText(QStringLiteral("a"));
    // The delay timer is stopped and its slot called directly, so the search runs now and does not
    // fire later in the test.
    list->findChild<QTimer *>("TimerDelay")->stop();
    list->TimerDelayTimer();
    // After the search only the number of shown columns is compared again; captions and widths are
    // not rechecked.
    QCOMPARE(shownColumns(*list->grid()).size(), expected.size());
}

void TestWindowLayouts::balanceIsNeitherSortedNorFiltered()
{
    Company company;
    seed(company);
    QMdiArea area;
    area.show();
    auto list = openList(company, QStringLiteral("TQvDBFormListDiario"), area);
    parvela::ui::DataGrid &grid = *list->grid();
    // Index of the balance column, used for every sort attempt below.
    const int balance = grid.columnOf(QStringLiteral("Saldo"));
    const int sortedBefore = list->browseSet()->sortColumn();
    // Emitting the header's click signal directly does what a click on the section would do.
    grid.horizontalHeader()->sectionClicked(balance);
    grid.sortByValue(balance, Qt::AscendingOrder);
    // Neither the header click nor the direct sort by value changed the browse set's sort column.
    QCOMPARE(list->browseSet()->sortColumn(), sortedBefore);
    // The sort indicator is either hidden or on some other section, so the balance column never
    // appears sorted.
    QVERIFY(!grid.horizontalHeader()->isSortIndicatorShown() || grid.horizontalHeader()->sortIndicatorSection() != balance);
    std::unique_ptr<QMenu> menu(parvela::ui::createHeaderMenu(grid, balance, nullptr));
    // The header menu built for the balance column must offer neither sort nor filter. A missing
    // action would dereference null, so all three names must exist in the menu.
    for (const char *name : {"SortAscending", "SortDescending", "Filter"})
        QVERIFY2(!menu->findChild<QAction *>(name)->isEnabled(), name);
    // Another column still sorts.
    grid.sortByValue(grid.columnOf(QStringLiteral("Importe")), Qt::AscendingOrder);
    // The block applies only to the balance column: Importe still becomes the sort column.
    QCOMPARE(list->browseSet()->sortColumn(), grid.columnOf(QStringLiteral("Importe")));
}

void TestWindowLayouts::searchOffersTheShownColumnsByCaption()
{
    Company company;
    seed(company);
    QMdiArea area;
    area.show();
    auto list = openList(company, QStringLiteral("TQvDBFormListDiario"), area);
    // In the grid's order, after the person moved Importe to the front.
    QHeaderView *header = list->grid()->horizontalHeader();
    // Moves Importe from its current visual position to position 0. The list of fields offered
    // below must follow this visual order.
    header->moveSection(header->visualIndex(list->grid()->columnOf(QStringLiteral("Importe"))), 0);
    BrowseSearchDataSet dataSet(*list->browseSet(), company.db(), list->grid());
    TFormGenericQuery dialog(list.get());
    // The dialog receives the data set that wraps the list's browse set and grid, plus the list's
    // MasterSql.
    dialog.InitSearch(&dataSet, list->MasterSql, {}, QString(), QString());
    QStringList offered;
    for (int i = 0; i < dialog.ListBoxFields()->count(); ++i)
        offered << dialog.ListBoxFields()->item(i)->text();
    // Six fields are offered, starting with the moved Importe. Saldo is shown in the grid but is
    // not among them.
    QCOMPARE(offered, QStringList({"Importe", "Fecha", "Cuenta", "Concepto", "Detalle", "Remitente"}));
    // The quick search finds the detail through them.
    dialog.EditFields()->setText(QStringLiteral("neto"));
    dialog.ButtonBuscarClick();
    list->browseSet()->ensureLoaded();   // the search runs in the background
    // Of the two seeded rows, only the one with detail "Sueldo neto" matches "neto".
    QCOMPARE(list->browseSet()->rowCount(), 1);
}

void TestWindowLayouts::headerTakesTheSettingsFont()
{
    // These four settings are read under the names FuenteCabecera*. The assertions at the end
    // check each one on the title label.
    m_settings.insert(QStringLiteral("FuenteCabeceraName"), QStringLiteral("DejaVu Serif"));
    m_settings.insert(QStringLiteral("FuenteCabeceraSize"), 16);
    m_settings.insert(QStringLiteral("FuenteCabeceraBold"), 1);
    m_settings.insert(QStringLiteral("FuenteCabeceraColor"), 0x8000);   // green 128
    // Under the program's own skin, whose style sheet styles labels elsewhere.
    const auto skin = parvela::ui::readSkinFile(parvela::testing::sourceDir() + QStringLiteral("/data/files/Parvela.skinres"));
    QVERIFY(skin);
    parvela::ui::applySkin(*skin);
    // Clears the skin on every way out of the test, a failed QVERIFY included, so later tests run
    // without it.
    const auto unskin = qScopeGuard([] { parvela::ui::clearSkin(); });
    Company company;
    QMdiArea area;
    area.show();
    auto list = openList(company, QStringLiteral("TQvDBFormListCuentas"), area);
    // LabelInfo is the list's title label, and the settings' header font applies to it despite the
    // skin's style sheet.
    auto *title = list->findChild<QLabel *>(QStringLiteral("LabelInfo"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Cuentas"));
    QCOMPARE(title->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(title->font().pointSize(), 16);
    QVERIFY(title->font().bold());
    // Colour is checked through the palette's WindowText role, which is the colour a QLabel draws
    // its text in.
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

void TestWindowLayouts::recordWindowsShowEveryEditor_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("drawn");   // the client area as drawn
    // Each size is the client area the record window was drawn with, taken through the list window
    // that owns it.
    QTest::newRow("journal entry") << "sqlite" << "TQvDBFormListDiario" << QSize(492, 222);
    QTest::newRow("periodic entry") << "sqlite" << "TQvDBFormListVencimientos" << QSize(520, 275);
    QTest::newRow("account") << "sqlite" << "TQvDBFormListCuentas" << QSize(340, 110);
    QTest::newRow("third party") << "sqlite" << "TQvDBFormListTerceros" << QSize(565, 272);
    QTest::newRow("concept") << "sqlite" << "TQvDBFormListTipos" << QSize(330, 162);
}

// At the size it opens with, every editor of the window shows whole, inside the window, and the
// window is no larger than it needs to be beyond its drawn size.
void TestWindowLayouts::recordWindowsShowEveryEditor()
{
    QFETCH(QString, className);
    QFETCH(QSize, drawn);
    Company company;
    QMdiArea area;
    area.show();
    auto list = openList(company, className, area);
    // The record window the list window holds for editing one row.
    TQvDBForm &window = *list->RecordForm;
    window.show();
    // Waits until the window is exposed so that its size and its children's geometry are final
    // before being measured.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.width() >= drawn.width() && window.height() >= drawn.height(), qPrintable(className));
    // The window may be at most half as large again as drawn. For 492x222 that is 738x333, using
    // integer division.
    QVERIFY2(window.width() <= drawn.width() * 3 / 2 && window.height() <= drawn.height() * 3 / 2,
             qPrintable(QStringLiteral("%1: %2x%3").arg(className).arg(window.width()).arg(window.height())));
    const QRect inside = window.rect();
    // Each shown item of the layout control is checked. Items with no control or a hidden control
    // are skipped.
    for (const QString &item : window.dxLayoutControl->shownItems()) {
        QWidget *control = window.dxLayoutControl->itemControl(item);
        if (!control || control->isHidden())
            continue;
        // The control's rectangle in window coordinates, so it can be compared with window.rect(),
        // which starts at 0,0.
        const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(at), qPrintable(className + QStringLiteral(": ") + item));
        // A control squeezed below its minimum size hint would cut off its contents even if it
        // lies inside the window.
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), qPrintable(className + QStringLiteral(": ") + item));
    }
    // Each radio button anywhere in the window must be visible and at least as tall as its size
    // hint, so its text is not clipped.
    for (QRadioButton *radio : window.findChildren<QRadioButton *>()) {
        QVERIFY2(radio->isVisible() && radio->height() >= radio->sizeHint().height(), qPrintable(radio->text()));
    }
    window.hide();
}

// The journal entry window stays as drawn, whatever the length of the texts its look-ups list.
void TestWindowLayouts::entryWindowKeepsItsWidthWithLongTexts()
{
    Company company;
    // A single concept whose text is 100 'M' characters, passed as a bound parameter. It is wide
    // enough to widen a combo box that sizes itself to its contents.
    company.db().execute("INSERT INTO CONCEPTOS (ID_CONCEPTOS, ID_CONCEPTOS_BASE, Concepto) VALUES (1, '-', ?)",
                         {QString(100, QLatin1Char('M'))});
    QMdiArea area;
    area.show();
    auto list = openList(company, QStringLiteral("TQvDBFormListDiario"), area);
    auto &window = static_cast<TQvDBFormDiario &>(*list->RecordForm);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.findChild<QComboBox *>("cxDBLookupComboBoxConcepto")->count(), 2);   // the long text is listed
    // 492 is the drawn width from the journal row above, so 738 is the same half-again limit.
    QVERIFY2(window.width() < 492 * 3 / 2, qPrintable(QString::number(window.width())));
    // Fixed widths for the two look-ups and the date editor: the long concept text must not widen
    // the concept box's parent.
    QCOMPARE(window.findChild<QComboBox *>("cxDBLookupComboBoxCuenta")->width(), 266);
    QCOMPARE(window.findChild<parvela::ui::DateField *>("cxDBDateEdit1")->width(), 121);
    QCOMPARE(window.findChild<QComboBox *>("cxDBLookupComboBoxConcepto")->parentWidget()->width(), 266);
}

namespace {
// The desktop's style, which gives dialog buttons their pictures (the bare test platform does not).
class PicturedButtonsStyle : public QProxyStyle {
public:
    // Reports that dialog buttons have icons, which the QMessageBox buttons then take into their
    // size.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        // Only the standard pixmaps from SP_DialogOkButton to SP_DialogNoButton in the enum get
        // the plain 16x16 picture. Any other request goes to the base style.
        if (icon < SP_DialogOkButton || icon > SP_DialogNoButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkGreen);
        return QIcon(picture);
    }
};
} // namespace

// The question on closing a changed window, under the skin: every button wide enough for its
// picture and its whole text.
void TestWindowLayouts::questionButtonsShowTheirWholeText()
{
    const auto skin = parvela::ui::readSkinFile(parvela::testing::sourceDir() + QStringLiteral("/data/files/Parvela.skinres"));
    QVERIFY(skin);
    parvela::ui::applySkin(*skin);
    const auto unskin = qScopeGuard([] { parvela::ui::clearSkin(); });
    // The current style is remembered by name so that the guard below can restore it.
    const QString styleName = QApplication::style()->name();
    // QApplication takes ownership of the style object passed to setStyle.
    QApplication::setStyle(new PicturedButtonsStyle);
    const auto plainStyle = qScopeGuard([styleName] { QApplication::setStyle(styleName); });
    TranslateMessageDlgTexts();   // "Sí", "No", "Cancelar"
    QStringList clipped;
    // The hook shows the box so its buttons are laid out before widths are read. It records each
    // button narrower than its size hint, for example "Cancelar: 60 px", then answers Cancel.
    const auto answers = MessageDlgAnswererHook().replaceFor([&clipped](QMessageBox &dialog) {
        dialog.show();
        for (QAbstractButton *button : dialog.buttons()) {
            if (button->width() < button->sizeHint().width())
                clipped << QStringLiteral("%1: %2 px").arg(button->text()).arg(button->width());
        }
        return int(QMessageBox::Cancel);
    });
    // Goes through the replaced answerer, so the box is measured and answered without waiting for
    // a person.
    ShowMessageDlg(QStringLiteral("¿Desea guardar los cambios?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // An empty list means no button was clipped. Otherwise the message lists each clipped button
    // with its width.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowLayouts)
#include "tst_windowlayouts.moc"
