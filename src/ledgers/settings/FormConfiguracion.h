#pragma once

#include "core/QvDBForm.h"

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SettingsRow;
class FieldDefinitionsPage;

namespace parvela::db {
class Database;
}

// The settings dialog: the system's settings on the row of configuracion, which its caller holds in
// edit state while the dialog is open and posts (OK) or cancels (anything else) afterwards; the
// dialog itself never posts it. Its fourth page edits the user-defined fields, which are written
// to the database at once.
class TFormConfiguracion : public TQvDBForm {
    Q_OBJECT
public:
    // The row must be in edit state; the database is the one the row was read from.
    TFormConfiguracion(QWidget *owner, SettingsRow &settings, parvela::db::Database &database,
                       const QString &languageCode);

    // What stands for the person in the file, font and colour dialogs (tests); an empty answer is
    // a cancelled dialog. Unset: the real dialogs.
    struct Choosers {
        std::function<QString()> pictureFile;
        std::function<std::optional<QFont>(const QFont &)> font;
        std::function<std::optional<QColor>(const QColor &)> color;
    };
    void setChoosers(Choosers choosers) { m_choosers = std::move(choosers); }

    QTabWidget *PageControl = nullptr;
    QPushButton *ButtonAceptar = nullptr;
    QPushButton *ButtonCancelar = nullptr;
    // Sistema
    QComboBox *cxDBComboBoxIdioma = nullptr;
    QSpinBox *SpinDecimalesMoneda = nullptr;
    QSpinBox *SpinDecimalesTotalMoneda = nullptr;
    QCheckBox *CheckVerTodos = nullptr;
    QCheckBox *CheckMaximizarVentanas = nullptr;
    // Seguridad
    QLineEdit *EditClaveActual = nullptr;
    QLineEdit *EditClaveNueva = nullptr;
    QLineEdit *EditClaveNueva2 = nullptr;
    QPushButton *cxButton1 = nullptr;
    // Apariencia
    QComboBox *cxDBComboBoxEstilo = nullptr;
    QCheckBox *cxDBCheckBoxNativo = nullptr;
    QLabel *DBImageCabecera = nullptr;
    QPushButton *cxButton4 = nullptr;
    QPushButton *cxButton5 = nullptr;
    QLabel *DBImageFondo = nullptr;
    QPushButton *cxButton2 = nullptr;
    QPushButton *cxButton3 = nullptr;
    QPushButton *ColorCabeceraA = nullptr;
    QPushButton *ColorCabeceraB = nullptr;
    QLineEdit *EditAltura = nullptr;
    QLineEdit *EditFuenteLeft = nullptr;
    QLineEdit *EditFuenteTop = nullptr;
    QPushButton *ButtonFuente = nullptr;
    QPushButton *ButtonColor = nullptr;
    QLabel *LabelInfo = nullptr;
    // Campos adicionales
    FieldDefinitionsPage *FieldsPage = nullptr;

public slots:
    void cxButton1Click();
    void ButtonFuenteClick();
    void ButtonColorClick();
    void cxDBComboBoxEstiloPropertiesChange();

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSystemPage();
    QWidget *buildSecurityPage();
    QWidget *buildLookPage();
    QGroupBox *buildPictureGroup(const QString &caption, const QString &column, QLabel *&picture,
                                 QPushButton *&change, QPushButton *&remove, QSize size);
    QGroupBox *buildHeaderGroup();
    QPushButton *colorButton(const QString &column);
    QLineEdit *integerEditor(const QString &column);
    void fillStyles(const QString &languageCode);
    void showSettings();
    void showColor(QPushButton *button, const QString &column);
    void showSample(const QFont &font, const QColor &color);
    void changePicture(const QString &column, QLabel *picture);
    void removePicture(const QString &column, QLabel *picture);
    void showPicture(const QString &column, QLabel *picture);
    void write(const QString &column, const QVariant &value);

    SettingsRow &m_settings;
    parvela::db::Database &m_database;
    Choosers m_choosers;
    bool m_showing = false;   // editors are being filled from the row
    QColor m_sampleColor;     // the header text's colour shown on the sample
};

// Opens the settings dialog on the running program's settings row (put in edit state by the
// caller), modally, and frees it; true when it closed with OK.
bool ExecuteSettingsDialog(QWidget *owner);
