#pragma once

#include "core/QvDBForm.h"

#include <QDate>
#include <QVariantHash>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace Ui {
class QvDBFormDiario;
}
namespace parvela::ui {
class DateField;
}
namespace parvela::db {
class FieldBinder;
}

// The record window of one journal entry: a new entry or a copy opens with today's date, a key of
// today and the expense type; a date changed re-keys the entry to its day; a third party chosen
// brings its habitual operation (concept, type, detail, account) and a concept chosen its type,
// text and detail; an amount entered takes the sign of the type, and OK refuses an amount of the
// other sign. The "Crear" buttons open the third parties' and the concepts' lists as pickers. With
// "Crear otro apunte" ticked, an OK on a new entry asks its list for another one (CreateAnother).
class TQvDBFormDiario : public TQvDBForm {
    Q_OBJECT
public:
    explicit TQvDBFormDiario(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormDiario() override;

    // Set at every close attempt: the box ticked, a new entry, and the window closing with OK.
    bool CreateAnother = false;

    // The next journal key of the date in this window's table.
    QString NextJournalEntryKey(const QDate &date) const;

    // A list of that class opened modally as a picker over this window; the columns of the row the
    // person chose, or none when they cancelled. Tests put the person's choice here; empty: the
    // real picker.
    std::function<std::optional<QVariantHash>(const QString &className)> PickerRunner;


public slots:
    // The date editor's value changed by the person.
    virtual void cxDBDateEdit1PropertiesValidate();
    // A third party or a concept chosen in its look-up (or cleared).
    void cxDBLookupComboBoxNombrePropertiesValidate();
    void cxDBLookupComboBoxOperacionPropertiesValidate();
    // The amount entered: its sign turned to the type.
    void cxDBCurrencyEdit1PropertiesValidate();
    // The "Crear" button (index 1) of a look-up: its list as a picker.
    void OnButtonClickProperties(QWidget *editor, int index);

protected:
    // The editors, by the object names they carry.
    parvela::ui::DateField *cxDBDateEdit1 = nullptr;
    QComboBox *cxDBLookupComboBoxNombre = nullptr;
    QComboBox *cxDBLookupComboBoxConcepto = nullptr;
    QLineEdit *cxDBTextEdit2 = nullptr;
    QComboBox *cxDBLookupComboBoxCuenta = nullptr;
    QGroupBox *cxDBRadioGroupTipo = nullptr;
    QRadioButton *RadioGasto = nullptr;
    QRadioButton *RadioIngreso = nullptr;
    QLineEdit *cxDBCurrencyEdit1 = nullptr;
    QCheckBox *cxCheckBoxContinuo = nullptr;
    QPushButton *ButtonAceptar = nullptr;
    QPushButton *ButtonCancelar = nullptr;
    QLineEdit *cxDBTextEdit1 = nullptr;
    QToolButton *ButtonCrearRemitente = nullptr;
    QToolButton *ButtonCrearConcepto = nullptr;

    void FormShow() override;
    bool FormCloseQuery() override;

    // Puts the editors on the record (binding them the first time) and shows its row.
    void bindEditors();
    // The editors a derived window adds, bound with the journal's when the binder is made.
    virtual void bindMoreEditors(parvela::db::FieldBinder &binder);
    // Reads the look-ups' rows again, in that order (by object name).
    void reloadLookups(const QStringList &order);
    // The record's field, as the handlers change it (editing the record first).
    void setField(const QString &field, const QVariant &value);
    QVariant field(const QString &field) const;
    // Runs code that changes editors without it counting as the person's input.
    void quietly(const std::function<void()> &change);
    bool isQuiet() const { return m_quiet > 0; }
    QDate today() const { return QDate::currentDate(); }

    std::unique_ptr<Ui::QvDBFormDiario> ui;

    // The window as drawn: its client area and the widths of its editors.
    static constexpr int ClientWidth = 492;
    static constexpr int ClientHeight = 222;
    static constexpr int LookupWidth = 266;
    static constexpr int DateWidth = 121;
    static constexpr int AmountWidth = 106;
    static constexpr int TypeWidth = 136;

private:
    void makeBinder();
    void placeEditors();
    void sizeEditors();
    // The entry takes the next key of the day (a refusal is shown, the key stays).
    void rekey(const QDate &day);
    void personEdited(QWidget *editor);
    void copyColumns(const QVariantHash &row, const QList<std::pair<QString, QString>> &columns);
    void clearColumns(const QStringList &fields);
    void thirdPartyChosen(const QVariantHash &row);
    void conceptChosen(const QVariantHash &row);
    std::optional<QVariantHash> pick(const QString &className);
    bool amountSignRefused();

    std::unique_ptr<parvela::db::FieldBinder> m_binder;
    int m_quiet = 0;
};

// The journal columns a chosen third party's habitual operation fills, and those a concept fills
// (entry column, row column).
extern const QList<std::pair<QString, QString>> ThirdPartyColumns;
extern const QList<std::pair<QString, QString>> ConceptColumns;
