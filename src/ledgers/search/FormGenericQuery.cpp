/*
 * Runs the list windows' search dialog. InitSearch fills the field list from the data set, either
 * with its default fields or with the names given, and keeps the base SQL, origins and extra
 * condition for later. The search button first refuses a date text that no field can take, then
 * passes the selected fields and the text to runSearch, and accepts only once the data set settles
 * with rows. m_fieldNames runs parallel to the list's items, so a selection maps back to field
 * names, and the label above the advanced panel toggles that panel through the event filter.
 */
#include "ledgers/search/FormGenericQuery.h"

#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "ledgers/search/SearchDataSet.h"
#include "ledgers/search/SearchRun.h"
#include "platform/text/ShortDate.h"
#include "ui_FormGenericQuery.h"

#include <QEvent>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QStyle>

TFormGenericQuery::TFormGenericQuery(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::FormGenericQuery>())
{
    ui->setupUi(this);
    // A dialog of fixed size: the advanced part below grows it and shrinks it again.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    // The box takes only digits, or nothing.
    ui->EditAciertos->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->EditAciertos));
    ui->LabelBusqueda->installEventFilter(this);
    connect(ui->ButtonBuscar, &QPushButton::clicked, this, &TFormGenericQuery::ButtonBuscarClick);
    LocalizeForm(this, false);
    // Starts with the advanced panel hidden and the label offering the advanced search.
    setAdvancedMode(false);
}

TFormGenericQuery::~TFormGenericQuery() = default;

QLineEdit *TFormGenericQuery::EditFields() const
{
    return ui->EditFields;
}

QListWidget *TFormGenericQuery::ListBoxFields() const
{
    return ui->ListBoxFields;
}

bool TFormGenericQuery::isAdvancedMode() const
{
    return !ui->PanelAvanzado->isHidden();
}

void TFormGenericQuery::InitSearch(SearchDataSet *dataSet, const QString &sql, const QStringList &origins,
                                   const QString &fieldList, const QString &extra)
{
    m_dataSet = dataSet;
    m_origins = origins;
    m_extra = extra;
    m_baseSql = SearchConditions::baseSql(sql);
    ui->ListBoxFields->clear();
    m_fieldNames.clear();

    const QList<SearchField> fields = dataSet->searchFields();
    if (fieldList.isEmpty()) {
        for (const SearchField &field : fieldsListedByDefault(fields))
            addListedField(field);
    } else {
        // Only names ended by a line break count; a name the data set does not have is passed over.
        QString name;
        // For "Name\nCity" only Name is listed, because City has no line break after it and is
        // dropped when the loop ends. In "\r\n" the second break finds an empty name, which
        // matches nothing.
        for (const QChar c : fieldList) {
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                name += c;
                continue;
            }
            for (const SearchField &field : fields) {
                if (!name.isEmpty() && field.name.compare(name, Qt::CaseInsensitive) == 0) {
                    addListedField(field);
                    break;
                }
            }
            name.clear();
        }
    }
    // Every listed field starts selected, so a search looks in all of them unless the person
    // narrows the choice.
    ui->ListBoxFields->selectAll();
}

void TFormGenericQuery::addListedField(const SearchField &field)
{
    ui->ListBoxFields->addItem(field.displayLabel());
    m_fieldNames << field.name;
}

QList<SearchField> TFormGenericQuery::selectedFields() const
{
    // Fields come from searchFieldsWithOrigins and are matched to the selected items by name,
    // ignoring case; a name with no match adds nothing.
    const QList<SearchField> fields = searchFieldsWithOrigins(*m_dataSet, m_origins);
    QList<SearchField> selected;
    for (int i = 0; i < ui->ListBoxFields->count() && i < m_fieldNames.size(); ++i) {
        if (!ui->ListBoxFields->item(i)->isSelected())
            continue;
        for (const SearchField &field : fields) {
            if (field.name.compare(m_fieldNames[i], Qt::CaseInsensitive) == 0) {
                selected << field;
                break;
            }
        }
    }
    return selected;
}

void TFormGenericQuery::RunSearch()
{
    if (m_dataSet)
        runSearch(*m_dataSet, m_baseSql, selectedFields(), ui->EditFields->text(), m_extra);
}

// A text the person typed for a date field that is no date is refused, naming the field, and stays
// in the box to be mended (a search run without showing the dialog looks for what it can).
bool TFormGenericQuery::refusesDate()
{
    if (!m_dataSet || !isVisible())
        return false;
    const SearchConditions conditions(m_dataSet->databaseType(), m_dataSet->dialect());
    const QString text = ui->EditFields->text();
    const std::optional<SearchField> field = conditions.refusingDateField(selectedFields(), text);
    if (!field)
        return false;
    ShowMessageDlg(LocalizeText(QStringLiteral("«%1» no es una fecha válida para «%2». Escriba la fecha como %3."))
                       .arg(text, field->displayLabel(), parvela::text::shortDateText(QDate::currentDate(), QLocale())),
                   QMessageBox::Warning, QMessageBox::Ok);
    ui->EditFields->setFocus();
    return true;
}

// The dialog closes once the search has found a row; one that finds none leaves it open.
void TFormGenericQuery::ButtonBuscarClick()
{
    if (refusesDate())
        return;
    RunSearch();
    if (!m_dataSet)
        return;
    // The set is captured so that, if InitSearch switches to another set before this one settles,
    // the dialog is not accepted.
    SearchDataSet *dataSet = m_dataSet;
    dataSet->whenSettled(this, [this, dataSet] {
        if (dataSet == m_dataSet && !dataSet->atEnd())
            accept();
    });
}

void TFormGenericQuery::LabelBusquedaClick()
{
    // The label's text shows the mode: while it offers the advanced search, a click opens the
    // panel; otherwise the click closes it.
    setAdvancedMode(ui->LabelBusqueda->text() == LocalizeText(QStringLiteral(">> Búsqueda avanzada")));
}

void TFormGenericQuery::setAdvancedMode(bool advanced)
{
    ui->LabelBusqueda->setText(advanced ? LocalizeText(QStringLiteral(">> Búsqueda normal"))
                                        : LocalizeText(QStringLiteral(">> Búsqueda avanzada")));
    ui->PanelAvanzado->setVisible(advanced);
}

void TFormGenericQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus and a full selection let a new search text be typed straight over the previous one.
    ui->EditFields->setFocus();
    ui->EditFields->selectAll();
}

// The advanced-search label: underlined under the mouse, a click switches the mode.
bool TFormGenericQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->LabelBusqueda) {
        QFont font = ui->LabelBusqueda->font();
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            font.setUnderline(true);
            ui->LabelBusqueda->setFont(font);
            break;
        case QEvent::Leave:
            font.setUnderline(false);
            ui->LabelBusqueda->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            LabelBusquedaClick();
            // The release is consumed here, so it goes no further once the mode has switched.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
