/*
 * Builds and runs the window for adding or editing one journal entry: date, third party, concept,
 * detail, account, income or expense type and amount. The editors come from a generated form, are
 * placed into the shared layout, and are tied to the master record set by a field binder that
 * fills them on show. Changes the code makes itself run inside quietly(), so only the person's own
 * edits reach the validators. Choosing a date makes a new entry key. Choosing a look-up row copies
 * its columns into the record. Closing fixes or refuses an amount whose sign disagrees with the
 * type.
 */
#include "ledgers/journal/QvDBFormDiario.h"

#include "core/SchemaNames.h"
#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "ledgers/listwindow/ListPicker.h"
#include "ledgers/journal/JournalKeys.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/text/MoneyFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SqlDates.h"
#include "platform/ui/DateField.h"
#include "platform/ui/ThemeIcons.h"

#include "ui_QvDBFormDiario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

// Each pair is the record field to set and the column of the chosen row it is read from.
// copyColumns matches the column ignoring case, and a column the row lacks writes a null value.
const QList<std::pair<QString, QString>> ThirdPartyColumns = {
    {schema::column::ThirdPartyKey, schema::column::ThirdPartyKey},
    {schema::column::ThirdPartyName, QStringLiteral("Nombre")},
    {schema::column::ConceptKey, schema::column::ConceptKey},
    {schema::column::ConceptType, schema::column::ConceptType},
    {schema::column::ConceptText, schema::column::ConceptText},
    {schema::column::ConceptDetail, schema::column::ConceptDetail},
    {schema::column::AccountKey, schema::column::AccountKey},
};

// The first of each pair also names every field cleared when the concept look-up is emptied.
const QList<std::pair<QString, QString>> ConceptColumns = {
    {schema::column::ConceptKey, schema::column::ConceptKey},
    {schema::column::ConceptType, schema::column::ConceptType},
    {schema::column::ConceptText, QStringLiteral("Concepto")},
    {schema::column::ConceptDetail, QStringLiteral("Detalle")},
};

namespace {

// The two values of the type column. An expense amount is kept at or below zero and an income
// amount at or above it.
const QString Expense = QStringLiteral("-");
const QString Income = QStringLiteral("+");

bool isInsertOrEdit(RecordMode mode)
{
    return mode == RecordMode::Insert || mode == RecordMode::Edit;
}

} // namespace

// The editors are built inside a hidden holder widget and reached through the member pointers that
// the handlers use. placeEditors then moves them into the window's layout.
TQvDBFormDiario::TQvDBFormDiario(const WindowContext &context, QWidget *owner) : TQvDBForm(context, owner), ui(std::make_unique<Ui::QvDBFormDiario>())
{
    setObjectName(QStringLiteral("QvDBFormDiario"));
    MainTable = schema::table::Journal;
    KeyFieldName = schema::column::EntryKey;
    auto *editors = new QWidget(this);
    editors->hide();
    ui->setupUi(editors);
    cxDBDateEdit1 = ui->cxDBDateEdit1;
    cxDBLookupComboBoxNombre = ui->cxDBLookupComboBoxNombre;
    cxDBLookupComboBoxConcepto = ui->cxDBLookupComboBoxConcepto;
    cxDBTextEdit2 = ui->cxDBTextEdit2;
    cxDBLookupComboBoxCuenta = ui->cxDBLookupComboBoxCuenta;
    cxDBRadioGroupTipo = ui->cxDBRadioGroupTipo;
    RadioGasto = ui->RadioGasto;
    RadioIngreso = ui->RadioIngreso;
    cxDBCurrencyEdit1 = ui->cxDBCurrencyEdit1;
    cxCheckBoxContinuo = ui->cxCheckBoxContinuo;
    ButtonAceptar = ui->ButtonAceptar;
    ButtonCancelar = ui->ButtonCancelar;
    cxDBTextEdit1 = ui->cxDBTextEdit1;
    ButtonCrearRemitente = ui->ButtonCrearRemitente;
    ButtonCrearConcepto = ui->ButtonCrearConcepto;

    ui->LabelRemitente->setText(LocalizeText(QStringLiteral("(Comercio, proveedor, otros)")));
    cxDBRadioGroupTipo->setTitle(LocalizeText(QStringLiteral("Tipo de operación")));
    RadioGasto->setText(LocalizeText(QStringLiteral("Gasto")));
    RadioIngreso->setText(LocalizeText(QStringLiteral("Ingreso")));
    cxCheckBoxContinuo->setText(LocalizeText(QStringLiteral("Crear otro apunte")));
    ButtonAceptar->setText(LocalizeText(QStringLiteral("&Aceptar")));
    ButtonCancelar->setText(LocalizeText(QStringLiteral("&Cancelar")));
    // The buttons make a new third party or concept: the lists' own picture for "Crear".
    const QIcon glyph = parvela::ui::themeIcon(QStringLiteral("list-add"));
    ButtonCrearRemitente->setIcon(glyph);
    ButtonCrearRemitente->setText(LocalizeText(QStringLiteral("Crear")));
    ButtonCrearRemitente->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ButtonCrearConcepto->setIcon(glyph);
    ButtonCrearConcepto->setToolTip(LocalizeText(QStringLiteral("Crear")));
    // The key editor is moved out of the holder and kept hidden. It is still bound in makeBinder,
    // so the key can be set through it without being shown.
    cxDBTextEdit1->setParent(this);
    cxDBTextEdit1->hide();
    placeEditors();
    resize(ClientWidth, ClientHeight);

    connect(ButtonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Only a date the person edits is validated; a date set under quietly() makes no new key here.
    connect(cxDBDateEdit1, &parvela::ui::DateField::dateEdited, this, [this] {
        if (!isQuiet())
            cxDBDateEdit1PropertiesValidate();
    });
    // Only a changed amount is checked; the check clears the flag, so leaving the field again does
    // nothing.
    connect(cxDBCurrencyEdit1, &QLineEdit::editingFinished, this, [this] {
        if (cxDBCurrencyEdit1->isModified())
            cxDBCurrencyEdit1PropertiesValidate();
    });
    // Index 1 is the only one OnButtonClickProperties acts on.
    connect(ButtonCrearRemitente, &QToolButton::clicked, this,
            [this] { OnButtonClickProperties(cxDBLookupComboBoxNombre, 1); });
    connect(ButtonCrearConcepto, &QToolButton::clicked, this,
            [this] { OnButtonClickProperties(cxDBLookupComboBoxConcepto, 1); });
}

TQvDBFormDiario::~TQvDBFormDiario() = default;

void TQvDBFormDiario::sizeEditors()
{
    // A look-up and its "Crear" button make one editor of the look-ups' width.
    const auto fitBeside = [](QComboBox *lookup, QToolButton *button) {
        // A layout spacing below zero counts as none. For example, with a look-up width of 300, a
        // button of 60 and spacing 6, the look-up is 234 wide.
        const int spacing = button->parentWidget()->layout()->spacing();
        lookup->setFixedWidth(LookupWidth - button->sizeHint().width() - std::max(spacing, 0));
    };
    fitBeside(cxDBLookupComboBoxNombre, ButtonCrearRemitente);
    fitBeside(cxDBLookupComboBoxConcepto, ButtonCrearConcepto);
    ui->PanelConcepto->setFixedWidth(LookupWidth);
    cxDBTextEdit2->setFixedWidth(LookupWidth);
    cxDBLookupComboBoxCuenta->setFixedWidth(LookupWidth);
    cxDBDateEdit1->setFixedWidth(DateWidth);
    cxDBCurrencyEdit1->setFixedWidth(AmountWidth);
    cxDBRadioGroupTipo->setMinimumWidth(TypeWidth);
    // The drop-downs list texts of any length without widening the window.
    for (QComboBox *lookup : {static_cast<QComboBox *>(cxDBLookupComboBoxNombre),
                              static_cast<QComboBox *>(cxDBLookupComboBoxConcepto),
                              static_cast<QComboBox *>(cxDBLookupComboBoxCuenta)})
        lookup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void TQvDBFormDiario::placeEditors()
{
    using parvela::ui::LayoutArrangement;
    // Widths are fixed before the editors go into the layout. The trailing name of a call places
    // the item or group inside the one of that name added earlier.
    sizeEditors();
    dxLayoutControl->addGroup(QStringLiteral("GroupFechas"), QString(), LayoutArrangement::Vertical);
    dxLayoutControl->addItem(QStringLiteral("ItemFecha"), LocalizeText(QStringLiteral("Fecha:")), cxDBDateEdit1,
                             QStringLiteral("GroupFechas"));
    dxLayoutControl->addItem(QStringLiteral("ItemRemitente"), LocalizeText(QStringLiteral("Remitente:")),
                             ui->PanelRemitente);
    dxLayoutControl->addGroup(QStringLiteral("GroupOperacion"), QString(), LayoutArrangement::Horizontal);
    dxLayoutControl->addGroup(QStringLiteral("GroupConcepto"), QString(), LayoutArrangement::Vertical,
                              QStringLiteral("GroupOperacion"));
    dxLayoutControl->addItem(QStringLiteral("ItemConcepto"), LocalizeText(QStringLiteral("Concepto:")),
                             ui->PanelConcepto, QStringLiteral("GroupConcepto"));
    dxLayoutControl->addItem(QStringLiteral("ItemDetalle"), LocalizeText(QStringLiteral("Detalle:")), cxDBTextEdit2,
                             QStringLiteral("GroupConcepto"));
    dxLayoutControl->addItem(QStringLiteral("ItemCuenta"), LocalizeText(QStringLiteral("Cuenta:")),
                             cxDBLookupComboBoxCuenta, QStringLiteral("GroupConcepto"));
    dxLayoutControl->addItem(QStringLiteral("ItemTipo"), QString(), cxDBRadioGroupTipo, QStringLiteral("GroupOperacion"));
    dxLayoutControl->addItem(QStringLiteral("ItemImporte"), LocalizeText(QStringLiteral("Importe:")), cxDBCurrencyEdit1);
    dxLayoutControl->addGroup(QStringLiteral("GroupBotones"), QString(), LayoutArrangement::Horizontal);
    dxLayoutControl->addItem(QStringLiteral("ItemContinuo"), QString(), cxCheckBoxContinuo, QStringLiteral("GroupBotones"));
    dxLayoutControl->addItem(QStringLiteral("ItemAceptar"), QString(), ButtonAceptar, QStringLiteral("GroupBotones"));
    dxLayoutControl->addItem(QStringLiteral("ItemCancelar"), QString(), ButtonCancelar, QStringLiteral("GroupBotones"));
}

QString TQvDBFormDiario::NextJournalEntryKey(const QDate &date) const
{
    // rekey runs this inside RunShowingFailures with a critical icon, so a missing database
    // reaches the person as a message rather than escaping the handler.
    if (!context().database)
        throw std::logic_error("the journal window needs the company database");
    return ::NextJournalEntryKey(date, *context().database, MainTable, KeyFieldName);
}

// ---- the record and the editors ------------------------------------------------------------------

void TQvDBFormDiario::quietly(const std::function<void()> &change)
{
    // A count lets these calls nest, and the guard lowers it even when the change throws.
    ++m_quiet;
    const auto loud = qScopeGuard([this] { --m_quiet; });
    change();
}

void TQvDBFormDiario::setField(const QString &name, const QVariant &value)
{
    // With no record set the value is dropped. A row being browsed is put into editing first so
    // the value can be written; in any other state it is written at once.
    if (!DataSourceMaster)
        return;
    if (DataSourceMaster->state() == parvela::db::RecordState::Browse)
        DataSourceMaster->edit();
    DataSourceMaster->setValue(name, value);
}

QVariant TQvDBFormDiario::field(const QString &name) const
{
    // With no record set or no such field the value is null, which reads as an empty text and as
    // 0.
    return DataSourceMaster && DataSourceMaster->field(name) ? DataSourceMaster->value(name) : QVariant();
}

void TQvDBFormDiario::bindEditors()
{
    if (!DataSourceMaster)
        return;
    // Binding fills the editors from the row; that is no change of the person's.
    quietly([this] {
        // The binder is kept while it is bound to the same record set, and it is made again when
        // the window's record set changes. Decimals are set on every bind.
        if (!m_binder || &m_binder->recordSet() != DataSourceMaster)
            makeBinder();
        m_binder->setDecimals(cxDBCurrencyEdit1, CurrencyDecimals());
        m_binder->refresh();
    });
}

void TQvDBFormDiario::makeBinder()
{
    // Each look-up is given its query, the key column stored in the record and the column it
    // displays.
    m_binder = std::make_unique<parvela::db::FieldBinder>(*DataSourceMaster);
    m_binder->bind(cxDBTextEdit1, KeyFieldName);
    m_binder->bind(cxDBDateEdit1, schema::column::Date);
    m_binder->bind(cxDBTextEdit2, schema::column::ConceptDetail);
    m_binder->bind(cxDBCurrencyEdit1, schema::column::Amount);
    const WindowContext &window = context();
    m_binder->bindLookup(cxDBLookupComboBoxNombre, schema::column::ThirdPartyKey,
                         window.lookup(QStringLiteral("QueryRemitentes"), schema::column::ThirdPartyKey,
                                       QStringLiteral("Nombre")));
    m_binder->bindLookup(cxDBLookupComboBoxConcepto, schema::column::ConceptKey,
                         window.lookup(QStringLiteral("QueryConceptos"), schema::column::ConceptKey,
                                       QStringLiteral("Concepto")));
    m_binder->bindLookup(cxDBLookupComboBoxCuenta, schema::column::AccountKey,
                         window.lookup(QStringLiteral("QueryCuentas"), schema::column::AccountKey,
                                       schema::column::AccountKey));
    m_binder->bindChoices(cxDBRadioGroupTipo, {{RadioGasto, Expense}, {RadioIngreso, Income}},
                          schema::column::ConceptType);
    // Extra editors are bound before the edited signal is connected, so they report edits the same
    // way.
    bindMoreEditors(*m_binder);
    connect(m_binder.get(), &parvela::db::FieldBinder::edited, this,
            [this](QWidget *editor) { personEdited(editor); });
}

// Does nothing here. It gives a place to bind further editors to the same binder.
void TQvDBFormDiario::bindMoreEditors(parvela::db::FieldBinder &)
{
}

void TQvDBFormDiario::reloadLookups(const QStringList &order)
{
    if (!m_binder)
        return;
    quietly([&] {
        // Look-ups are reloaded in the order given. A name with no matching child is skipped.
        for (const QString &name : order) {
            if (auto *lookup = findChild<QComboBox *>(name))
                m_binder->reloadLookup(lookup);
        }
    });
}

void TQvDBFormDiario::personEdited(QWidget *editor)
{
    // Only the third-party and concept look-ups trigger work here; an edit in any other editor
    // does nothing.
    if (isQuiet())
        return;
    if (editor == cxDBLookupComboBoxNombre)
        cxDBLookupComboBoxNombrePropertiesValidate();
    else if (editor == cxDBLookupComboBoxConcepto)
        cxDBLookupComboBoxOperacionPropertiesValidate();
}

void TQvDBFormDiario::FormShow()
{
    TQvDBForm::FormShow();
    // A new entry starts on today at midnight, with a key made for that day, and as an expense
    // unless a type is already set. This happens before binding, so the editors show these values.
    if (Mode == RecordMode::Insert) {
        quietly([this] {
            const QDate day = today();
            setField(schema::column::Date, QDateTime(day, QTime(0, 0)));
            rekey(day);
            if (field(schema::column::ConceptType).toString().isEmpty())
                setField(schema::column::ConceptType, Expense);
        });
    }
    // Another entry can be created only when inserting.
    cxCheckBoxContinuo->setVisible(Mode == RecordMode::Insert);
    bindEditors();
    reloadLookups({QStringLiteral("cxDBLookupComboBoxConcepto"), QStringLiteral("cxDBLookupComboBoxNombre"),
                   QStringLiteral("cxDBLookupComboBoxCuenta")});
}

// ---- the handlers --------------------------------------------------------------------------------

void TQvDBFormDiario::cxDBDateEdit1PropertiesValidate()
{
    // An emptied date gives no day to key the entry with: the key stays.
    const QDate day = cxDBDateEdit1->date();
    // Dates are acted on only while inserting or editing.
    if (!isInsertOrEdit(Mode) || !day.isValid())
        return;
    // An entry put back on the day it was stored under keeps the key it was stored with.
    if (Mode == RecordMode::Edit && DataSourceMaster
        && parvela::db::parseDateValue(DataSourceMaster->oldValue(schema::column::Date)).date() == day) {
        setField(KeyFieldName, DataSourceMaster->oldValue(KeyFieldName));
        return;
    }
    rekey(day);
}

void TQvDBFormDiario::rekey(const QDate &day)
{
    RunShowingFailures([&] {
        // The key depends on the day, so each new valid date gives a new key.
        const QString key = NextJournalEntryKey(day);
        setField(KeyFieldName, key);
        // A new entry's key is one its list may replace when another user takes it first.
        if (auto *list = qobject_cast<TQvDBFormList *>(parent()); list && Mode == RecordMode::Insert)
            list->setGeneratedKey(key);
    }, QMessageBox::Critical);
}

void TQvDBFormDiario::copyColumns(const QVariantHash &row, const QList<std::pair<QString, QString>> &columns)
{
    // Column names are upper-cased so the match ignores case. If two names differ only in case,
    // the one met later while iterating the hash wins.
    QVariantHash byName;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    for (const auto &[target, source] : columns)
        setField(target, byName.value(source.toUpper()));
}

void TQvDBFormDiario::clearColumns(const QStringList &fields)
{
    for (const QString &name : fields)
        setField(name, QVariant());
}

void TQvDBFormDiario::thirdPartyChosen(const QVariantHash &row)
{
    copyColumns(row, ThirdPartyColumns);
}

void TQvDBFormDiario::conceptChosen(const QVariantHash &row)
{
    copyColumns(row, ConceptColumns);
}

void TQvDBFormDiario::cxDBLookupComboBoxNombrePropertiesValidate()
{
    // Without a binder or a chosen row, only the third party's key and name are cleared. The
    // concept fields that a third-party choice may also have filled stay as they are.
    const QVariantHash row = m_binder ? m_binder->lookupRow(cxDBLookupComboBoxNombre) : QVariantHash();
    if (row.isEmpty())
        clearColumns({schema::column::ThirdPartyKey, schema::column::ThirdPartyName});
    else
        thirdPartyChosen(row);
}

void TQvDBFormDiario::cxDBLookupComboBoxOperacionPropertiesValidate()
{
    const QVariantHash row = m_binder ? m_binder->lookupRow(cxDBLookupComboBoxConcepto) : QVariantHash();
    // An emptied concept clears every field the concept columns fill, including the type.
    if (row.isEmpty()) {
        QStringList fields;
        for (const auto &column : ConceptColumns)
            fields << column.first;
        clearColumns(fields);
    } else {
        conceptChosen(row);
    }
}

void TQvDBFormDiario::cxDBCurrencyEdit1PropertiesValidate()
{
    // The flag is cleared first, so FormCloseQuery does not run this check a second time for the
    // same edit.
    cxDBCurrencyEdit1->setModified(false);
    const QVariant amount = field(schema::column::Amount);
    // A null amount is left alone.
    if (amount.isNull())
        return;
    const double value = amount.toDouble();
    const QString type = field(schema::column::ConceptType).toString();
    // The sign is made to agree with the type: income -25 becomes 25 and expense 40 becomes -40.
    // Zero, and any type other than the two, are left unchanged.
    if ((type == Income && value < 0) || (type == Expense && value > 0))
        setField(schema::column::Amount, -value);
}

std::optional<QVariantHash> TQvDBFormDiario::pick(const QString &className)
{
    // When set, PickerRunner takes the place of the list window, so the choice can be supplied
    // without showing it.
    if (PickerRunner)
        return PickerRunner(className);
    return PickListRow(className, context(), this);
}

void TQvDBFormDiario::OnButtonClickProperties(QWidget *editor, int index)
{
    if (index != 1)
        return;
    // Any editor other than the two look-ups is ignored.
    const bool thirdParty = editor == cxDBLookupComboBoxNombre;
    if (!thirdParty && editor != cxDBLookupComboBoxConcepto)
        return;
    std::optional<QVariantHash> row;
    const QString picker = thirdParty ? QStringLiteral("TQvDBFormListTerceros") : QStringLiteral("TQvDBFormListTipos");
    // A failure while picking is shown and leaves the record untouched.
    if (!RunShowingFailures([&] { row = pick(picker); }, QMessageBox::Critical))
        return;
    // No row means the list was left without a choice.
    if (!row)
        return;
    // The look-up is reloaded before the row is copied, so a row just created in the list can be
    // shown by the look-up.
    if (m_binder)
        m_binder->reloadLookup(thirdParty ? cxDBLookupComboBoxNombre : cxDBLookupComboBoxConcepto);
    if (thirdParty)
        thirdPartyChosen(*row);
    else
        conceptChosen(*row);
}

// ---- closing -------------------------------------------------------------------------------------

bool TQvDBFormDiario::amountSignRefused()
{
    // A null amount reads as 0 and is accepted, as is zero for either type.
    const QString type = field(schema::column::ConceptType).toString();
    const double value = field(schema::column::Amount).toDouble();
    // Shown as they stand: these two messages are not translated.
    if (type == Income && value < 0) {
        ShowMessageDlg(QStringLiteral("El importe debe ser positivo para un ingreso."), QMessageBox::NoIcon,
                       QMessageBox::Ok);
        return true;
    }
    if (type == Expense && value > 0) {
        ShowMessageDlg(QStringLiteral("El importe debe ser negativo para un gasto."), QMessageBox::NoIcon,
                       QMessageBox::Ok);
        return true;
    }
    return false;
}

bool TQvDBFormDiario::FormCloseQuery()
{
    // An amount typed and not yet left is entered before the window closes.
    if (result() == QDialog::Accepted && cxDBCurrencyEdit1->isModified())
        cxDBCurrencyEdit1PropertiesValidate();
    // The base class decides first. The sign is checked only when an insert or edit is being
    // accepted.
    bool allowed = TQvDBForm::FormCloseQuery();
    if (allowed && isInsertOrEdit(Mode) && result() == QDialog::Accepted && amountSignRefused())
        allowed = false;
    // Another entry follows only an accepted, allowed insert with the box ticked. Any other close
    // leaves this false.
    CreateAnother = cxCheckBoxContinuo->isChecked() && Mode == RecordMode::Insert && allowed && result() == QDialog::Accepted;
    return allowed;
}
