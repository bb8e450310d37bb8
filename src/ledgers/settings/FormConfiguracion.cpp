/*
 * Builds the settings dialog over one settings row: three tabs whose editors write straight into
 * the row through write(), plus the user fields page. FormShow loads the row into the editors with
 * m_showing set, so the change signals this fires write nothing back. Later changes write their
 * column, but only while the row is in edit and has that column. On close, FormCloseQuery asks the
 * base form and the fields page, then checks a new password. Colour, font and picture choices go
 * through m_choosers when those are set, otherwise through the standard Qt dialogs.
 */
#include "ledgers/settings/FormConfiguracion.h"

#include "ledgers/settings/FieldDefinitionsPage.h"

#include "core/ApplicationContext.h"
#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "core/SettingsRow.h"
#include "platform/db/Database.h"
#include "platform/ui/ListHeader.h"
#include "platform/ui/PictureFromBlob.h"
#include "platform/ui/SteppedSpinBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every button gets Tag -1 and no auto-default, so focusing it does not make it the dialog's
// default button that Enter presses.
QPushButton *namedButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setProperty("Tag", -1);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *passwordEditor(const QString &name, QWidget *parent)
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(name);
    editor->setEchoMode(QLineEdit::Password);
    return editor;
}

} // namespace

TFormConfiguracion::TFormConfiguracion(QWidget *owner, SettingsRow &settings, parvela::db::Database &database,
                                       const QString &languageCode)
    : TQvDBForm(WindowContext::ofApplication(), owner), m_settings(settings), m_database(database)
{
    setObjectName(QStringLiteral("FormConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The tabs are Sistema, Seguridad, Apariencia and the fields page; FormShow returns to the
    // first each time.
    PageControl->addTab(buildSystemPage(), QStringLiteral("Sistema"));
    PageControl->addTab(buildSecurityPage(), QStringLiteral("Seguridad"));
    PageControl->addTab(buildLookPage(), QStringLiteral("Apariencia"));
    FieldsPage = new FieldDefinitionsPage(database, this);
    PageControl->addTab(FieldsPage, QStringLiteral("Campos adicionales"));

    MakeOkCancelButtons(ButtonAceptar, ButtonCancelar);

    // The base window's layout holds the (hidden) layout control; the pages and buttons go below it.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAceptar);
    buttons->addWidget(ButtonCancelar);
    layout->addLayout(buttons);
    // The base layout control may be absent; when it is present it is hidden, so only the tabs and
    // buttons show.
    if (dxLayoutControl)
        dxLayoutControl->hide();

    // The style list holds the themes of the language passed to the dialog.
    fillStyles(languageCode);
    resize(794, 482);
    LocalizeForm(this, false);
}

QWidget *TFormConfiguracion::buildSystemPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);

    auto *language = new QGroupBox(QStringLiteral("Idioma"), page);
    auto *languageForm = new QFormLayout(language);
    cxDBComboBoxIdioma = new QComboBox(language);
    cxDBComboBoxIdioma->setObjectName(QStringLiteral("cxDBComboBoxIdioma"));
    // The language names are written in their own languages; showSettings finds the stored Idioma
    // by this text and falls back to the first item.
    cxDBComboBoxIdioma->addItems({QStringLiteral("Español"), QStringLiteral("English"), QStringLiteral("Català"),
                                  QStringLiteral("Deutsch"), QStringLiteral("Français"), QStringLiteral("中文"),
                                  QStringLiteral("日本語")});
    // The language is chosen at the first run; here it is only shown.
    cxDBComboBoxIdioma->setEnabled(false);
    languageForm->addRow(QStringLiteral("Idioma:"), cxDBComboBoxIdioma);

    auto *decimals = new QGroupBox(QStringLiteral("Decimales"), page);
    auto *decimalsForm = new QFormLayout(decimals);
    SpinDecimalesMoneda = new QSpinBox(decimals);
    SpinDecimalesMoneda->setObjectName(QStringLiteral("SpinDecimalesMoneda"));
    SpinDecimalesMoneda->setRange(0, 6);
    // Totals show whole amounts or cents: 0 or 2 decimals.
    SpinDecimalesTotalMoneda = new parvela::ui::SteppedSpinBox(decimals);
    SpinDecimalesTotalMoneda->setObjectName(QStringLiteral("SpinDecimalesTotalMoneda"));
    SpinDecimalesTotalMoneda->setRange(0, 2);
    // With a step of 2 the arrows move only between 0 and 2.
    SpinDecimalesTotalMoneda->setSingleStep(2);
    SpinDecimalesMoneda->setMaximumWidth(80);
    SpinDecimalesTotalMoneda->setMaximumWidth(80);
    decimalsForm->addRow(QStringLiteral("Moneda:"), SpinDecimalesMoneda);
    decimalsForm->addRow(QStringLiteral("Total moneda:"), SpinDecimalesTotalMoneda);
    // Each spin box writes its column on every change; while FormShow sets the values, write
    // ignores these calls.
    connect(SpinDecimalesMoneda, &QSpinBox::valueChanged, this,
            [this](int value) { write(QStringLiteral("DecimalesMoneda"), value); });
    connect(SpinDecimalesTotalMoneda, &QSpinBox::valueChanged, this,
            [this](int value) { write(QStringLiteral("DecimalesTotalMoneda"), value); });

    auto *database = new QGroupBox(QStringLiteral("Base de datos"), page);
    auto *databaseLayout = new QVBoxLayout(database);
    CheckVerTodos = new QCheckBox(QStringLiteral("Ver todos los registros al abrir"), database);
    CheckVerTodos->setObjectName(QStringLiteral("CheckVerTodos"));
    CheckMaximizarVentanas = new QCheckBox(QStringLiteral("Maximizar ventanas al abrir"), database);
    CheckMaximizarVentanas->setObjectName(QStringLiteral("CheckMaximizarVentanas"));
    // MaximizarVentanas is loaded by showSettings, but its box is hidden and nothing here writes
    // it.
    CheckMaximizarVentanas->hide();
    databaseLayout->addWidget(CheckVerTodos);
    databaseLayout->addWidget(CheckMaximizarVentanas);
    connect(CheckVerTodos, &QCheckBox::toggled, this, [this](bool on) { write(QStringLiteral("VerTodos"), on); });

    layout->addWidget(language);
    layout->addWidget(decimals);
    layout->addWidget(database);
    layout->addStretch();
    return page;
}

QWidget *TFormConfiguracion::buildSecurityPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Establecer contraseña de acceso"), page);
    auto *form = new QFormLayout(group);
    // The three editors hide what is typed. FormShow clears them on each show, and their texts
    // reach the row only through FormCloseQuery or cxButton1Click.
    EditClaveActual = passwordEditor(QStringLiteral("EditClaveActual"), group);
    EditClaveNueva = passwordEditor(QStringLiteral("EditClaveNueva"), group);
    EditClaveNueva2 = passwordEditor(QStringLiteral("EditClaveNueva2"), group);
    for (QLineEdit *editor : {EditClaveActual, EditClaveNueva, EditClaveNueva2})
        editor->setMaximumWidth(240);
    form->addRow(QStringLiteral("Contraseña actual:"), EditClaveActual);
    form->addRow(QStringLiteral("Nueva contraseña:"), EditClaveNueva);
    form->addRow(QStringLiteral("Repita la contraseña:"), EditClaveNueva2);
    cxButton1 = namedButton(QStringLiteral("Eliminar contraseña"), QStringLiteral("cxButton1"), group);
    auto *removal = new QHBoxLayout;
    removal->addWidget(cxButton1);
    removal->addStretch();
    form->addRow(QString(), removal);
    connect(cxButton1, &QPushButton::clicked, this, &TFormConfiguracion::cxButton1Click);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *TFormConfiguracion::buildLookPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);

    auto *general = new QGroupBox(QStringLiteral("Apariencia general"), page);
    auto *generalForm = new QFormLayout(general);
    cxDBComboBoxEstilo = new QComboBox(general);
    cxDBComboBoxEstilo->setObjectName(QStringLiteral("cxDBComboBoxEstilo"));
    cxDBCheckBoxNativo = new QCheckBox(QStringLiteral("Usar editores nativos"), general);
    cxDBCheckBoxNativo->setObjectName(QStringLiteral("cxDBCheckBoxNativo"));
    generalForm->addRow(QStringLiteral("Estilo:"), cxDBComboBoxEstilo);
    generalForm->addRow(QString(), cxDBCheckBoxNativo);
    // A change of style or of the native check box applies both together through
    // cxDBComboBoxEstiloPropertiesChange.
    connect(cxDBComboBoxEstilo, &QComboBox::currentIndexChanged, this,
            &TFormConfiguracion::cxDBComboBoxEstiloPropertiesChange);
    connect(cxDBCheckBoxNativo, &QCheckBox::toggled, this, &TFormConfiguracion::cxDBComboBoxEstiloPropertiesChange);

    // buildPictureGroup fills the members passed by reference, so their object names can only be
    // set after the call.
    QGroupBox *logo = buildPictureGroup(QStringLiteral("Logo"), QStringLiteral("ImagenCabecera"), DBImageCabecera,
                                        cxButton4, cxButton5, QSize(212, 110));
    DBImageCabecera->setObjectName(QStringLiteral("DBImageCabecera"));
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    QGroupBox *background = buildPictureGroup(QStringLiteral("Imágenes"), QStringLiteral("ImagenFondo"), DBImageFondo,
                                              cxButton2, cxButton3, QSize(461, 110));
    DBImageFondo->setObjectName(QStringLiteral("DBImageFondo"));
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton3->setObjectName(QStringLiteral("cxButton3"));

    layout->addWidget(general, 0, 0);
    layout->addWidget(logo, 0, 1);
    // Row 0 holds the general group and the logo; the background and header groups span both
    // columns below, and row 3 takes the spare height.
    layout->addWidget(background, 1, 0, 1, 2);
    layout->addWidget(buildHeaderGroup(), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return page;
}

QGroupBox *TFormConfiguracion::buildPictureGroup(const QString &caption, const QString &column, QLabel *&picture,
                                                 QPushButton *&change, QPushButton *&remove, QSize size)
{
    auto *group = new QGroupBox(caption, this);
    auto *layout = new QHBoxLayout(group);
    // The label shows the picture scaled into a fixed size; the event filter and the
    // settingsColumn property let a click on it change the picture.
    picture = new QLabel(group);
    picture->setFixedSize(size);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setCursor(Qt::PointingHandCursor);
    picture->installEventFilter(this);
    picture->setProperty("settingsColumn", column);
    // The buttons get no object name here; the caller names them.
    change = namedButton(QStringLiteral("Cambiar"), QString(), group);
    remove = namedButton(QStringLiteral("Eliminar"), QString(), group);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(change);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addWidget(picture);
    layout->addLayout(buttons);
    // The lambdas hold the label pointer itself, not the reference parameter.
    QLabel *shown = picture;
    connect(change, &QPushButton::clicked, this, [this, column, shown] { changePicture(column, shown); });
    connect(remove, &QPushButton::clicked, this, [this, column, shown] { removePicture(column, shown); });
    return group;
}

QGroupBox *TFormConfiguracion::buildHeaderGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Cabeceras"), this);
    auto *layout = new QHBoxLayout(group);
    auto *form = new QFormLayout;
    // Each colour button is named after its settings column, and each integer editor after its
    // column with Edit in front, such as EditImagenFondoHeight.
    ColorCabeceraA = colorButton(QStringLiteral("ColorCabeceraA"));
    ColorCabeceraB = colorButton(QStringLiteral("ColorCabeceraB"));
    EditAltura = integerEditor(QStringLiteral("ImagenFondoHeight"));
    form->addRow(QStringLiteral("Color A:"), ColorCabeceraA);
    form->addRow(QStringLiteral("Color B:"), ColorCabeceraB);
    form->addRow(QStringLiteral("Altura:"), EditAltura);

    auto *text = new QGroupBox(QStringLiteral("Texto descriptivo"), group);
    auto *textLayout = new QGridLayout(text);
    EditFuenteLeft = integerEditor(QStringLiteral("FuenteCabeceraLeft"));
    EditFuenteTop = integerEditor(QStringLiteral("FuenteCabeceraTop"));
    ButtonFuente = namedButton(QStringLiteral("Fuente"), QStringLiteral("ButtonFuente"), text);
    ButtonColor = namedButton(QStringLiteral("Color"), QStringLiteral("ButtonColor"), text);
    // LabelInfo is the sample of the header text; showSample sets its font and colour.
    LabelInfo = new QLabel(QStringLiteral("Fuente"), text);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    textLayout->addWidget(new QLabel(QStringLiteral("Alineación (x, y):"), text), 0, 0);
    textLayout->addWidget(EditFuenteLeft, 0, 1);
    textLayout->addWidget(EditFuenteTop, 0, 2);
    textLayout->addWidget(ButtonFuente, 1, 0);
    textLayout->addWidget(ButtonColor, 1, 1);
    textLayout->addWidget(LabelInfo, 1, 2);
    connect(ButtonFuente, &QPushButton::clicked, this, &TFormConfiguracion::ButtonFuenteClick);
    connect(ButtonColor, &QPushButton::clicked, this, &TFormConfiguracion::ButtonColorClick);

    layout->addLayout(form);
    layout->addWidget(text, 1);
    return group;
}

// A colour chooser of a column: the button shows the colour, a click offers any other.
QPushButton *TFormConfiguracion::colorButton(const QString &column)
{
    auto *button = namedButton(QStringLiteral("Seleccionar color"), column, this);
    connect(button, &QPushButton::clicked, this, [this, button, column] {
        const QColor current = parvela::ui::colorFromColorRef(m_settings.value(column).toLongLong(), palette());
        // A chooser set in m_choosers replaces the dialog; an invalid colour from the dialog, as
        // when it is cancelled, means no choice.
        const std::optional<QColor> chosen =
            m_choosers.color ? m_choosers.color(current) : [&]() -> std::optional<QColor> {
                const QColor c = QColorDialog::getColor(current, this);
                return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
            }();
        if (!chosen)
            return;
        // The colour is stored as a number from colorRefFromColor, and the swatch is then redrawn
        // from the row, so it shows what the row holds even when write ignored the change.
        write(column, parvela::ui::colorRefFromColor(*chosen));
        showColor(button, column);
    });
    return button;
}

QLineEdit *TFormConfiguracion::integerEditor(const QString &column)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("Edit") + column);
    // Accepts -99999 to 99999; textEdited fires only for typing, so the setText calls in
    // showSettings write nothing.
    editor->setValidator(new QIntValidator(-99999, 99999, editor));
    editor->setMaximumWidth(80);
    connect(editor, &QLineEdit::textEdited, this,
            [this, column](const QString &text) { write(column, text.isEmpty() ? QVariant() : QVariant(text.toInt())); });
    return editor;
}

void TFormConfiguracion::fillStyles(const QString &languageCode)
{
    // Signals are blocked so that filling the combo box does not start the style change.
    QSignalBlocker block(cxDBComboBoxEstilo);
    cxDBComboBoxEstilo->clear();
    // Only the themes of the given language, with ID_TEMAS as each item's data and Nombre as its
    // text; showSettings matches Apariencia against that data.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT ID_TEMAS, Nombre FROM TEMAS WHERE ID_IDIOMAS = ?"),
                                     {languageCode});
    while (query.next())
        cxDBComboBoxEstilo->addItem(query.value(1).toString(), query.value(0).toString());
}

void TFormConfiguracion::write(const QString &column, const QVariant &value)
{
    // Nothing is written while FormShow loads the editors, while the row is not in edit, or for a
    // column the row lacks; every editor's change passes through here.
    if (m_showing || !m_settings.isEditing() || !m_settings.hasColumn(column))
        return;
    m_settings.setValue(column, value);
}

// The row's values in the editors; the header sample and the pictures only for a stored row.
void TFormConfiguracion::FormShow()
{
    // m_showing is lifted for a moment on a new row so that its Codigo is written as 1.
    m_showing = true;
    if (m_settings.isNew()) {
        m_showing = false;
        write(QStringLiteral("Codigo"), QStringLiteral("1"));
        m_showing = true;
    } else {
        // The sample starts from the label's font and takes the stored name, size and bold only
        // when they are set; italic, underline and strike-out are always turned off.
        QFont font = LabelInfo->font();
        if (!m_settings.text(QStringLiteral("FuenteCabeceraName")).isEmpty())
            font.setFamily(m_settings.text(QStringLiteral("FuenteCabeceraName")));
        if (m_settings.integer(QStringLiteral("FuenteCabeceraSize")) > 0)
            font.setPointSize(m_settings.integer(QStringLiteral("FuenteCabeceraSize")));
        font.setBold(m_settings.integer(QStringLiteral("FuenteCabeceraBold")) != 0);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        showSample(font, parvela::ui::colorFromColorRef(m_settings.value(QStringLiteral("FuenteCabeceraColor")).toLongLong(), palette()));
        showPicture(QStringLiteral("ImagenCabecera"), DBImageCabecera);
        showPicture(QStringLiteral("ImagenFondo"), DBImageFondo);
    }
    // showSettings runs with m_showing set, so the editors' change signals write nothing back.
    showSettings();
    m_showing = false;
    // The password editors start empty on each show.
    EditClaveActual->clear();
    EditClaveNueva->clear();
    EditClaveNueva2->clear();
    PageControl->setCurrentIndex(0);
}

// The header text's sample in its font and colour, which a skin's style sheet does not override.
void TFormConfiguracion::showSample(const QFont &font, const QColor &color)
{
    // The colour is kept in a member because only the style sheet shows it; ButtonFuenteClick and
    // ButtonColorClick read it from there.
    m_sampleColor = color;
    LabelInfo->setFont(font);
    // A point size of 0 or less, such as the -1 of a font sized in pixels, is shown as 9pt.
    LabelInfo->setStyleSheet(QStringLiteral("QLabel { color: %1; font-family: \"%2\"; font-size: %3pt; font-weight: %4; }")
                                 .arg(color.name(), font.family())
                                 .arg(font.pointSize() > 0 ? font.pointSize() : 9)
                                 .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal")));
}

void TFormConfiguracion::showSettings()
{
    // An Idioma not in the list shows the first item, Español.
    const int language = cxDBComboBoxIdioma->findText(m_settings.text(QStringLiteral("Idioma")));
    cxDBComboBoxIdioma->setCurrentIndex(language < 0 ? 0 : language);
    SpinDecimalesMoneda->setValue(m_settings.integer(QStringLiteral("DecimalesMoneda")));
    SpinDecimalesTotalMoneda->setValue(m_settings.integer(QStringLiteral("DecimalesTotalMoneda")));
    CheckVerTodos->setChecked(m_settings.boolean(QStringLiteral("VerTodos")));
    CheckMaximizarVentanas->setChecked(m_settings.boolean(QStringLiteral("MaximizarVentanas")));
    // findData compares the stored Apariencia with the theme ids without case; an unknown skin
    // gives -1 and leaves the combo box empty.
    cxDBComboBoxEstilo->setCurrentIndex(
        cxDBComboBoxEstilo->findData(m_settings.text(QStringLiteral("Apariencia")), Qt::UserRole, Qt::MatchFixedString));
    cxDBCheckBoxNativo->setChecked(m_settings.boolean(QStringLiteral("AparienciaNativa")));
    showColor(ColorCabeceraA, QStringLiteral("ColorCabeceraA"));
    showColor(ColorCabeceraB, QStringLiteral("ColorCabeceraB"));
    EditAltura->setText(m_settings.text(QStringLiteral("ImagenFondoHeight")));
    EditFuenteLeft->setText(m_settings.text(QStringLiteral("FuenteCabeceraLeft")));
    EditFuenteTop->setText(m_settings.text(QStringLiteral("FuenteCabeceraTop")));
}

void TFormConfiguracion::showColor(QPushButton *button, const QString &column)
{
    // A 16 by 16 swatch of the stored colour becomes the button's icon.
    QPixmap swatch(16, 16);
    swatch.fill(parvela::ui::colorFromColorRef(m_settings.value(column).toLongLong(), palette()));
    button->setIcon(QIcon(swatch));
}

// OK checks a new password: the current one must be typed exactly, and the new one twice alike.
// Without a new password the stored one stays, whatever the other editors hold. The messages stand
// untranslated, as they always have.
bool TFormConfiguracion::FormCloseQuery()
{
    // The base form is asked first, then the fields page, so a pending field is stored or dropped
    // as answered even when the dialog was cancelled.
    if (!TQvDBForm::FormCloseQuery() || !FieldsPage->closeQuery())
        return false;
    // Only OK checks a new password; a cancelled dialog closes without looking at it.
    if (result() != QDialog::Accepted)
        return true;
    const QString newPassword = EditClaveNueva->text();
    if (newPassword.isEmpty())
        return true;
    // Compared exactly, case included, with the stored Clave.
    if (EditClaveActual->text() != m_settings.text(QStringLiteral("Clave"))) {
        ShowMessageDlg(QStringLiteral("Error: La contraseña actual es incorrecta."), QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    if (EditClaveNueva2->text() != newPassword) {
        ShowMessageDlg(QStringLiteral("Error: Las contraseñas no coinciden."), QMessageBox::Critical, QMessageBox::Ok);
        return false;
    }
    // The new password is written only after both checks pass.
    write(QStringLiteral("Clave"), newPassword);
    return true;
}

// Removes the password from the row being edited: it goes only when the dialog ends with OK.
void TFormConfiguracion::cxButton1Click()
{
    // Requires the current password, as a change does; the editors are cleared afterwards, so
    // FormCloseQuery finds no new password and keeps the removal.
    if (EditClaveActual->text() != m_settings.text(QStringLiteral("Clave"))) {
        ShowMessageDlg(QStringLiteral("Error: La contraseña actual es incorrecta."), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    // An empty Clave is a row without a password.
    write(QStringLiteral("Clave"), QStringLiteral(""));
    EditClaveActual->clear();
    EditClaveNueva->clear();
    EditClaveNueva2->clear();
}

void TFormConfiguracion::ButtonFuenteClick()
{
    // m_choosers.font may return no font; the dialog returns one only when accepted.
    std::optional<QFont> chosen;
    if (m_choosers.font) {
        chosen = m_choosers.font(LabelInfo->font());
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, LabelInfo->font(), this);
        if (ok)
            chosen = font;
    }
    if (!chosen)
        return;
    // The sample keeps its colour; the font's name, size and bold go to the row, where FormShow
    // reads them back.
    showSample(*chosen, m_sampleColor);
    write(QStringLiteral("FuenteCabeceraName"), chosen->family());
    write(QStringLiteral("FuenteCabeceraSize"), chosen->pointSize());
    write(QStringLiteral("FuenteCabeceraBold"), chosen->bold() ? 1 : 0);
}

void TFormConfiguracion::ButtonColorClick()
{
    // Starts from the sample's colour, so the chooser offers what the sample shows.
    const QColor current = m_sampleColor;
    std::optional<QColor> chosen;
    if (m_choosers.color) {
        chosen = m_choosers.color(current);
    } else {
        const QColor color = QColorDialog::getColor(current, this);
        if (color.isValid())
            chosen = color;
    }
    if (!chosen)
        return;
    showSample(LabelInfo->font(), *chosen);
    write(QStringLiteral("FuenteCabeceraColor"), parvela::ui::colorRefFromColor(*chosen));
}

// A new skin or the native editors are shown at once on every window; a row not stored yet shows
// nothing until it has been.
void TFormConfiguracion::cxDBComboBoxEstiloPropertiesChange()
{
    if (m_showing || !m_settings.isEditing() || m_settings.isNew())
        return;
    // Both columns are written together, whichever editor changed.
    const QString skin = cxDBComboBoxEstilo->currentData().toString();
    write(QStringLiteral("Apariencia"), skin);
    write(QStringLiteral("AparienciaNativa"), cxDBCheckBoxNativo->isChecked());
    ApplySkin(skin);
    raise();
    activateWindow();
}

void TFormConfiguracion::changePicture(const QString &column, QLabel *picture)
{
    // m_choosers.pictureFile replaces the file dialog when it is set; an empty name means no
    // choice.
    const QString file = m_choosers.pictureFile
                             ? m_choosers.pictureFile()
                             : QFileDialog::getOpenFileName(this, LocalizeText(QStringLiteral("Abrir imagen")), QString(),
                                                            QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    if (!file.isEmpty()) {
        QFile source(file);
        // The file's bytes go to the column as they were read; showPicture then displays them, or
        // leaves the label empty when PictureFromBlob yields no image.
        if (source.open(QIODevice::ReadOnly))
            write(column, source.readAll());
        else
            ShowMessageDlg(LocalizeText(QStringLiteral("No se puede leer el archivo %1.")).arg(file), QMessageBox::Critical,
                           QMessageBox::Ok);
    }
    // Redrawn from the row in every case, so a cancelled choice or an ignored write shows what the
    // row holds.
    showPicture(column, picture);
}

void TFormConfiguracion::removePicture(const QString &column, QLabel *picture)
{
    // A null value typed as QByteArray marks the column empty; the label is cleared without
    // reading the row again.
    write(column, QVariant(QMetaType(QMetaType::QByteArray)));
    picture->clear();
}

void TFormConfiguracion::showPicture(const QString &column, QLabel *picture)
{
    picture->clear();
    const QImage image = PictureFromBlob(m_settings.blob(column));
    if (!image.isNull())
        picture->setPixmap(QPixmap::fromImage(image).scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A click on a picture changes it, as its 'Cambiar' button does.
bool TFormConfiguracion::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on a label that has settingsColumn, one of the two pictures, is taken,
    // and the event is then consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto *picture = qobject_cast<QLabel *>(watched); picture && picture->property("settingsColumn").isValid()) {
            changePicture(picture->property("settingsColumn").toString(), picture);
            return true;
        }
    }
    return TQvDBForm::eventFilter(watched, event);
}

bool ExecuteSettingsDialog(QWidget *owner)
{
    ApplicationContext *context = CurrentApplicationContext();
    // The dialog needs an application context with both a settings row and a database; without
    // them it warns and returns false.
    if (!context || !context->settingsRow() || !context->database()) {
        ShowMessageDlg(LocalizeText(QStringLiteral("No hay ninguna base de datos abierta.")), QMessageBox::Warning,
                       QMessageBox::Ok);
        return false;
    }
    TFormConfiguracion dialog(owner, *context->settingsRow(), *context->database(), CurrentLanguageCode());
    // True only when the dialog closed with OK.
    return dialog.exec() == QDialog::Accepted;
}
