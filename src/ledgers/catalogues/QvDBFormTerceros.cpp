/*
 * Builds the third-party record window: contact editors in two columns, and a habitual operation
 * made of a concept and an account chosen from look-ups. A concept can be chosen in the combo or
 * through the concepts picker opened by the Create button. Either way, its type, text and detail
 * are copied into the third party's own columns, cut to their field sizes; clearing the combo
 * clears them. A browsing master record is put into edit before each write, and the look-up lists
 * are read again whenever the window shows.
 */
#include "ledgers/catalogues/QvDBFormTerceros.h"

#include "core/SchemaNames.h"
#include "platform/ui/EditorItem.h"
#include "core/EditorRepository.h"
#include "core/Localization.h"
#include "ledgers/listwindow/ListPicker.h"
#include "ledgers/record/RecordFormButtons.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ThemeIcons.h"
#include "ui_QvDBFormTerceros.h"

#include <QLineEdit>

using parvela::ui::LayoutArrangement;

namespace {

using schema::column::ConceptKey;
using schema::column::ConceptType;
using schema::column::ConceptText;
using schema::column::ConceptDetail;

// A text as the field can hold it: a concept's text is longer than its copy in a third party.
QVariant fitted(const parvela::db::RecordSet &record, const QString &field, const QVariant &value)
{
    const parvela::db::FieldDef *def = record.field(field);
    const QString text = value.toString();
    // The value passes through unchanged when it is null, the field is unknown, its size is not
    // positive or the text already fits. For example, a 55-character text for a 40-character field
    // keeps its first 40 characters.
    if (value.isNull() || !def || def->size <= 0 || text.size() <= def->size)
        return value;
    return text.left(def->size);
}

} // namespace

TQvDBFormTerceros::TQvDBFormTerceros(const WindowContext &context, QWidget *owner)
    : TQvDBForm(context, owner), m_ui(std::make_unique<Ui::QvDBFormTerceros>())
{
    QWidget controls;
    m_ui->setupUi(&controls);
    setObjectName(QStringLiteral("QvDBFormTerceros"));
    MainTable = schema::table::ThirdParties;
    KeyFieldName = schema::column::ThirdPartyKey;
    // The web and e-mail editors are created before buildLayout and the field list, since both use
    // them.
    DBEditWeb = mailEditor(QStringLiteral("DBEditWeb"), 60);
    DBEditEmail = mailEditor(QStringLiteral("DBEditEmail"), 60);
    m_ui->cxDBLookupComboBoxNombreButton1->setIcon(parvela::ui::themeIcon(QStringLiteral("list-add")));
    m_ui->cxDBLookupComboBoxNombreButton1->setText(LocalizeText(QStringLiteral("Crear")));
    m_ui->cxDBLookupComboBoxNombreButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Index 1 is the only one OnConceptoButtonClick acts on.
    connect(m_ui->cxDBLookupComboBoxNombreButton1, &QAbstractButton::clicked, this, [this] { OnConceptoButtonClick(1); });
    buildLayout();
    const QList<QPair<QWidget *, QString>> fields = {
        {m_ui->DBEditNombre, QStringLiteral("Nombre")},     {m_ui->DBEditTelefono, QStringLiteral("Telefono")},
        {m_ui->DBEditContacto, QStringLiteral("Contacto")}, {m_ui->DBEditMovil, QStringLiteral("Movil")},
        {m_ui->DBEditDireccion, QStringLiteral("Direccion")}, {m_ui->DBEditFax, QStringLiteral("Fax")},
        {m_ui->DBEditCiudad, QStringLiteral("Ciudad")},     {DBEditWeb, QStringLiteral("Web")},
        {m_ui->cxDBMemo1, QStringLiteral("Observaciones")}, {DBEditEmail, QStringLiteral("Email")},
        {m_ui->cxDBTextEdit1, ConceptDetail}};
    for (const auto &[editor, field] : fields)
        m_editors.add(editor, field);
    // The concept combo stores the concept key and lists QueryConceptos' Concepto column; the
    // account combo shows the account key itself.
    m_editors.addLookup(m_ui->cxDBLookupComboBoxNombre, ConceptKey,
                        context.lookup(QStringLiteral("QueryConceptos"), ConceptKey, QStringLiteral("Concepto")));
    m_editors.addLookup(m_ui->cxDBLookupComboBoxCuenta, schema::column::AccountKey,
                        context.lookup(QStringLiteral("QueryCuentas"), schema::column::AccountKey,
                                       schema::column::AccountKey));
    // Only an edit of the concept combo copies the concept's columns; every other editor writes
    // its own field alone.
    m_editors.setEditedHandler([this](QWidget *editor) {
        if (editor == m_ui->cxDBLookupComboBoxNombre)
            cxDBLookupComboBox1PropertiesValidate();
    });
    resize(565, 272);
    LocalizeForm(this);
}

TQvDBFormTerceros::~TQvDBFormTerceros() = default;

// Web and e-mail addresses are links that open the page or write the mail.
QLineEdit *TQvDBFormTerceros::mailEditor(const QString &name, int maxLength)
{
    parvela::ui::EditorItem *item = context().editorItem(QStringLiteral("qvMail"));
    // The repository's qvMail editor is used when it exists and creates a line edit. Otherwise a
    // plain QLineEdit takes its place, with the same name, length limit and width.
    QLineEdit *editor = item ? qobject_cast<QLineEdit *>(item->createEditor(this)) : nullptr;
    if (!editor)
        editor = new QLineEdit(this);
    editor->setObjectName(name);
    editor->setMaxLength(maxLength);
    editor->setMinimumWidth(220);
    return editor;
}

void TQvDBFormTerceros::buildLayout()
{
    parvela::ui::LayoutControl *layout = dxLayoutControl;
    const QString contact = QStringLiteral("dxLayoutGroupContacto");
    const QString left = QStringLiteral("dxLayoutGroupContactoIzquierda");
    const QString right = QStringLiteral("dxLayoutGroupContactoDerecha");
    // The horizontal contact group holds two vertical groups, giving two columns: name, contact,
    // address, city and notes on the left, and phones, fax, web and e-mail on the right.
    layout->addGroup(contact, QString(), LayoutArrangement::Horizontal);
    layout->addGroup(left, QString(), LayoutArrangement::Vertical, contact);
    layout->addGroup(right, QString(), LayoutArrangement::Vertical, contact);
    layout->addItem(QStringLiteral("dxLayoutItemNombre"), LocalizeText(QStringLiteral("Nombre:")), m_ui->DBEditNombre, left);
    layout->addItem(QStringLiteral("dxLayoutItemContacto"), LocalizeText(QStringLiteral("Contacto:")), m_ui->DBEditContacto, left);
    layout->addItem(QStringLiteral("dxLayoutItemDireccion"), LocalizeText(QStringLiteral("Dirección:")), m_ui->DBEditDireccion, left);
    layout->addItem(QStringLiteral("dxLayoutItemCiudad"), LocalizeText(QStringLiteral("Ciudad:")), m_ui->DBEditCiudad, left);
    layout->addItem(QStringLiteral("dxLayoutItemNotas"), LocalizeText(QStringLiteral("Notas:")), m_ui->cxDBMemo1, left);
    layout->addItem(QStringLiteral("dxLayoutItemTelefono"), LocalizeText(QStringLiteral("Teléfono:")), m_ui->DBEditTelefono, right);
    layout->addItem(QStringLiteral("dxLayoutItemMovil"), LocalizeText(QStringLiteral("Móvil:")), m_ui->DBEditMovil, right);
    layout->addItem(QStringLiteral("dxLayoutItemFax"), LocalizeText(QStringLiteral("Fax:")), m_ui->DBEditFax, right);
    layout->addItem(QStringLiteral("dxLayoutItemWeb"), LocalizeText(QStringLiteral("Web:")), DBEditWeb, right);
    layout->addItem(QStringLiteral("dxLayoutItemEmail"), LocalizeText(QStringLiteral("Email:")), DBEditEmail, right);

    const QString habitual = QStringLiteral("dxLayoutGroupHabitual");
    const QString conceptGroup = QStringLiteral("dxLayoutGroupHabitualConcepto");
    const QString account = QStringLiteral("dxLayoutGroupHabitualCuenta");
    // The habitual operation group is titled and split the same way, with the concept panel and
    // its detail beside the account.
    layout->addGroup(habitual, LocalizeText(QStringLiteral("Operación habitual a realizar")), LayoutArrangement::Horizontal);
    layout->addGroup(conceptGroup, QString(), LayoutArrangement::Vertical, habitual);
    layout->addGroup(account, QString(), LayoutArrangement::Vertical, habitual);
    layout->addItem(QStringLiteral("dxLayoutItemConcepto"), LocalizeText(QStringLiteral("Concepto:")),
                    m_ui->cxDBLookupComboBoxNombrePanel, conceptGroup);
    layout->addItem(QStringLiteral("dxLayoutItemDetalle"), LocalizeText(QStringLiteral("Detalle:")), m_ui->cxDBTextEdit1, conceptGroup);
    layout->addItem(QStringLiteral("dxLayoutItemCuenta"), LocalizeText(QStringLiteral("Cuenta:")),
                    m_ui->cxDBLookupComboBoxCuenta, account);
    AddRecordFormButtons(this, m_ui->ButtonAceptar, m_ui->ButtonCancelar);
}

void TQvDBFormTerceros::FormShow()
{
    TQvDBForm::FormShow();
    m_editors.show(DataSourceMaster);
    if (!m_editors.binder())
        return;
    // Reloading here lets the combos list concepts and accounts created since the window was last
    // shown.
    m_editors.binder()->reloadLookup(m_ui->cxDBLookupComboBoxNombre);
    m_editors.binder()->reloadLookup(m_ui->cxDBLookupComboBoxCuenta);
}

void TQvDBFormTerceros::cxDBLookupComboBox1PropertiesValidate()
{
    parvela::db::RecordSet *record = DataSourceMaster;
    // With no open record nothing is written.
    if (!record || !record->isOpen())
        return;
    if (record->state() == parvela::db::RecordState::Browse)
        record->edit();
    const QVariantHash chosen = m_editors.binder()->lookupRow(m_ui->cxDBLookupComboBoxNombre);
    // An empty row means the combo was cleared or its text matched no concept. Key, type, text and
    // detail are then cleared together, so no part of an earlier concept stays.
    if (chosen.isEmpty()) {
        for (const QString &field : {ConceptKey, ConceptType, ConceptText, ConceptDetail})
            record->setValue(field, QVariant());
        return;
    }
    copyConceptColumns(chosen);
}

void TQvDBFormTerceros::OnConceptoButtonClick(int buttonIndex)
{
    parvela::db::RecordSet *record = DataSourceMaster;
    if (buttonIndex != 1 || !record || !record->isOpen())
        return;
    const std::optional<QVariantHash> chosen = PickListRow(QStringLiteral("TQvDBFormListTipos"), context(), this);
    // Closing the picker without a choice leaves the record untouched.
    if (!chosen)
        return;
    if (record->state() == parvela::db::RecordState::Browse)
        record->edit();
    // The combo's binding writes the key itself; a row picked here needs it written explicitly.
    record->setValue(ConceptKey, chosen->value(schema::column::ConceptKey));
    copyConceptColumns(*chosen);
    if (m_editors.binder())
        m_editors.binder()->reloadLookup(m_ui->cxDBLookupComboBoxNombre);
}

// The type, text and detail of the chosen concept (a row by the concepts' column names).
void TQvDBFormTerceros::copyConceptColumns(const QVariantHash &chosen)
{
    parvela::db::RecordSet *record = DataSourceMaster;
    // Both callers have already put the open record into edit. The row's values are read by the
    // concepts' column names, Concepto and Detalle. The type is copied as it is, while text and
    // detail are fitted to the third party's field sizes.
    record->setValue(ConceptType, chosen.value(schema::column::ConceptType));
    record->setValue(ConceptText, fitted(*record, ConceptText, chosen.value(QStringLiteral("Concepto"))));
    record->setValue(ConceptDetail, fitted(*record, ConceptDetail, chosen.value(QStringLiteral("Detalle"))));
}
