#pragma once

#include "core/QvDBForm.h"
#include "ledgers/record/RecordEditors.h"

#include <QVariantHash>
#include <memory>

class QLineEdit;

namespace Ui {
class QvDBFormTerceros;
}

// The record window of a third party: how to reach them, and the habitual operation (chosen,
// type, chosen text, detail and account) an entry takes over when it names them. The habitual
// chosen is chosen from the concepts, or from a concepts list opened as a picker by its "Crear"
// button, where a new one can be made first.
class TQvDBFormTerceros : public TQvDBForm {
    Q_OBJECT
public:
    explicit TQvDBFormTerceros(const WindowContext &context, QWidget *owner = nullptr);
    ~TQvDBFormTerceros() override;

    Ui::QvDBFormTerceros *ui() const { return m_ui.get(); }
    QLineEdit *DBEditWeb = nullptr;
    QLineEdit *DBEditEmail = nullptr;

public slots:
    // The habitual chosen chosen from the drop-down, or cleared.
    void cxDBLookupComboBox1PropertiesValidate();
    // A button of the habitual chosen's editor: button 1 ("Crear") opens the concepts as a picker.
    void OnConceptoButtonClick(int buttonIndex);

protected:
    // The drop-downs read their rows again, so that rows added elsewhere are offered.
    void FormShow() override;

private:
    QLineEdit *mailEditor(const QString &name, int maxLength);
    void buildLayout();
    void copyConceptColumns(const QVariantHash &chosen);

    std::unique_ptr<Ui::QvDBFormTerceros> m_ui;
    RecordEditors m_editors;
};
