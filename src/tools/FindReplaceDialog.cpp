/*
 * Builds the find dialog or, when replacing is true, the replace dialog. Its buttons only emit
 * findNext, replaceOne and replaceAll, and the receiver reads the texts and options back through
 * the getters. The replace edit always exists, so replaceText works in both modes and simply
 * returns an empty text when the edit is hidden.
 */
#include "tools/FindReplaceDialog.h"

#include "core/Localization.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindReplaceDialog::FindReplaceDialog(bool replacing, QWidget *parent) : QDialog(parent)
{
    setObjectName(replacing ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(LocalizeText(replacing ? QStringLiteral("Reemplazar") : QStringLiteral("Buscar")));
    auto *form = new QFormLayout;
    m_find = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    form->addRow(LocalizeText(QStringLiteral("Buscar:")), m_find);
    if (replacing)
        form->addRow(LocalizeText(QStringLiteral("Reemplazar con:")), m_replace);
    else
        m_replace->hide();
    m_matchCase = new QCheckBox(LocalizeText(QStringLiteral("Coincidir mayúsculas y minúsculas")), this);
    m_wholeWord = new QCheckBox(LocalizeText(QStringLiteral("Sólo palabras completas")), this);
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton *next = buttons->addButton(LocalizeText(QStringLiteral("Buscar siguiente")), QDialogButtonBox::ActionRole);
    // As the default button, Find next also answers Enter in either edit.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    if (replacing) {
        connect(buttons->addButton(LocalizeText(QStringLiteral("Reemplazar")), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
        connect(buttons->addButton(LocalizeText(QStringLiteral("Reemplazar todo")), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    }
    // Only Cancel closes the dialog. The other buttons leave it open for repeated use.
    connect(buttons->addButton(LocalizeText(QStringLiteral("Cancelar")), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_matchCase);
    left->addWidget(m_wholeWord);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);
    m_find->setFocus();
}

QString FindReplaceDialog::findText() const
{
    return m_find->text();
}

QString FindReplaceDialog::replaceText() const
{
    return m_replace->text();
}

FindOptions FindReplaceDialog::options() const
{
    // The braces fill FindOptions in member order, so the first member gets the match-case box and
    // the second the whole-word box.
    return {m_matchCase->isChecked(), m_wholeWord->isChecked()};
}
