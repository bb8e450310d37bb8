/*
 * Shows message boxes whose captions and button labels can be translated, and lets an installed
 * function answer them instead of the user. Captions start as English words and button texts start
 * empty. TranslateMessageDlgTexts replaces each one with the localized Spanish word when that
 * word's translation is not empty; until it is called, the texts stay as they were. ShowMessageDlg
 * builds the box, relabels the standard buttons that have a text, then either passes the box to
 * the answerer or runs it modally.
 */
#include "app/MessageDialogs.h"

#include "app/Localization.h"

#include <QAbstractButton>
#include <QHash>

namespace {

struct DialogTexts {
    QHash<int, QString> captions{{QMessageBox::Warning, QStringLiteral("Warning")},
                                 {QMessageBox::Critical, QStringLiteral("Error")},
                                 {QMessageBox::Information, QStringLiteral("Information")},
                                 {QMessageBox::Question, QStringLiteral("Confirm")}};
    QHash<int, QString> buttons;
};

DialogTexts &texts()
{
    // Function-local statics are built on first use, so they never depend on the initialization
    // order of other globals.
    static DialogTexts dialogTexts;
    return dialogTexts;
}

MessageDlgAnswerer &answerer()
{
    // Empty until SetMessageDlgAnswerer installs a function; while it is empty, ShowMessageDlg
    // runs the dialog itself.
    static MessageDlgAnswerer installed;
    return installed;
}

// The Spanish word behind each caption and button, in the order they are translated.
const QList<QPair<int, const char *>> CaptionWords = {{QMessageBox::Warning, "Atención"},
                                                      {QMessageBox::Critical, "Error"},
                                                      {QMessageBox::Information, "Información"},
                                                      {QMessageBox::Question, "Confirmar"}};
const QList<QPair<int, const char *>> ButtonWords = {{QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Help, "Ayuda"},
                                                     {QMessageBox::Retry, "Reintentar"}, {QMessageBox::Abort, "Abortar"},
                                                     {QMessageBox::Ok, "Aceptar"},       {QMessageBox::Yes, "Sí"},
                                                     {QMessageBox::No, "No"}};

void translateInto(QHash<int, QString> &target, const QList<QPair<int, const char *>> &words)
{
    for (const auto &[key, word] : words) {
        const QString translated = LocalizeText(QString::fromUtf8(word));
        // An empty translation keeps whatever text the entry already held.
        if (!translated.isEmpty())
            target[key] = translated;
    }
}

} // namespace

void TranslateMessageDlgTexts()
{
    translateInto(texts().captions, CaptionWords);
    translateInto(texts().buttons, ButtonWords);
}

QString MessageDlgCaption(QMessageBox::Icon type)
{
    // A type with no entry, such as NoIcon, gives an empty caption.
    return texts().captions.value(type);
}

QString MessageDlgButtonText(QMessageBox::StandardButton button)
{
    return texts().buttons.value(button);
}

void SetMessageDlgAnswerer(MessageDlgAnswerer installed)
{
    answerer() = std::move(installed);
}

int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons)
{
    QMessageBox dialog(type, MessageDlgCaption(type), text, buttons);
    for (QAbstractButton *button : dialog.buttons()) {
        const QString translated = MessageDlgButtonText(dialog.standardButton(button));
        // A button with no stored text keeps Qt's own label.
        if (!translated.isEmpty())
            button->setText(translated);
    }
    if (answerer())
        return answerer()(dialog);
    // For standard buttons, exec() returns the StandardButton value of the button that was
    // clicked.
    return dialog.exec();
}
