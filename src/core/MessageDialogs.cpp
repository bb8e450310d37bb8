/*
 * Builds the program's common message box. Captions per icon kind and texts per standard button
 * live in one static table: TranslateMessageDlgTexts fills it from the language, and each box
 * reads it as it is built. ShowMessageDlg skips an OK-only box already told in the current action.
 * It labels each button from the table or from the program's own word, then hands the built box to
 * the answerer hook or runs it modally. Date fields can be set to report refused text through this
 * same box.
 */
#include "core/MessageDialogs.h"

#include "core/Localization.h"
#include "platform/ui/DateField.h"
#include "platform/ui/PersonActions.h"

#include <QAbstractButton>
#include <QHash>

namespace {

struct DialogTexts {
    // Captions start in English so that a box shown before any translation still has a title;
    // buttons start empty and fall back in buttonCaption.
    QHash<int, QString> captions{{QMessageBox::Warning, QStringLiteral("Warning")},
                                 {QMessageBox::Critical, QStringLiteral("Error")},
                                 {QMessageBox::Information, QStringLiteral("Information")},
                                 {QMessageBox::Question, QStringLiteral("Confirm")}};
    QHash<int, QString> buttons;
};

DialogTexts &texts()
{
    static DialogTexts dialogTexts;
    return dialogTexts;
}


// The translation of the Spanish word behind each caption and button, in the order they are taken.
using Translation = QString (*)();
const QList<QPair<int, Translation>> CaptionWords = {
    {QMessageBox::Warning, [] { return LocalizeText(QStringLiteral("Atención")); }},
    {QMessageBox::Critical, [] { return LocalizeText(QStringLiteral("Error")); }},
    {QMessageBox::Information, [] { return LocalizeText(QStringLiteral("Información")); }},
    {QMessageBox::Question, [] { return LocalizeText(QStringLiteral("Confirmar")); }}};
const QList<QPair<int, Translation>> ButtonWords = {
    {QMessageBox::Cancel, [] { return LocalizeText(QStringLiteral("Cancelar")); }},
    {QMessageBox::Help, [] { return LocalizeText(QStringLiteral("Ayuda")); }},
    {QMessageBox::Retry, [] { return LocalizeText(QStringLiteral("Reintentar")); }},
    {QMessageBox::Abort, [] { return LocalizeText(QStringLiteral("Abortar")); }},
    {QMessageBox::Ok, [] { return LocalizeText(QStringLiteral("Aceptar")); }},
    {QMessageBox::Yes, [] { return LocalizeText(QStringLiteral("Sí")); }},
    {QMessageBox::No, [] { return LocalizeText(QStringLiteral("No")); }}};

// A word without a translation leaves its text as it was.
void translateInto(QHash<int, QString> &target, const QList<QPair<int, Translation>> &words)
{
    for (const auto &[key, translation] : words) {
        const QString translated = translation();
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
    // value() gives an empty string for a kind not in the table, such as QMessageBox::NoIcon, and
    // the box then has no caption.
    return texts().captions.value(type);
}

QString MessageDlgButtonText(QMessageBox::StandardButton button)
{
    return texts().buttons.value(button);
}

namespace {

// A button's text as taken from the language, or, before it was taken (a box at start-up), the
// program's own word for it rather than the toolkit's English.
QString buttonCaption(QMessageBox::StandardButton button)
{
    const QString taken = MessageDlgButtonText(button);
    if (!taken.isEmpty())
        return taken;
    // Before the table is filled the word is localized on the spot; a button missing from
    // ButtonWords, such as Save, gets an empty text and keeps the toolkit's label.
    for (const auto &[key, word] : ButtonWords) {
        if (key == button)
            return word();
    }
    return {};
}

} // namespace

parvela::system::ProcessHook<MessageDlgAnswerer> &MessageDlgAnswererHook()
{
    static parvela::system::ProcessHook<MessageDlgAnswerer> hook;
    return hook;
}

int ShowMessageDlg(const QString &text, QMessageBox::Icon type, QMessageBox::StandardButtons buttons,
                   const QString &details)
{
    // An OK-only message already told in this action is not shown again, and the call answers as
    // if OK were pressed.
    if (buttons == QMessageBox::Ok && parvela::ui::toldInThisAction(text))
        return QMessageBox::Ok;
    QMessageBox dialog(type, MessageDlgCaption(type), text, buttons);
    dialog.setDetailedText(details);
    for (QAbstractButton *button : dialog.buttons()) {
        const QString translated = buttonCaption(dialog.standardButton(button));
        if (!translated.isEmpty())
            button->setText(translated);
        // The box shares its width out among the buttons; none gets less than its picture and text.
        button->setMinimumWidth(button->sizeHint().width());
    }
    // An installed answerer decides the result in place of exec(), with the box fully built.
    if (MessageDlgAnswererHook())
        return MessageDlgAnswererHook()(dialog);
    return dialog.exec();
}

void TellDateRefusalsByMessage()
{
    // The static initializer installs the hook once per process, even though every form's
    // constructor calls this.
    static const bool installed = [] {
        parvela::ui::DateField::refusalHook().install(
            [](parvela::ui::DateField *, const QString &message) { ShowMessageDlg(message, QMessageBox::Warning, QMessageBox::Ok); });
        return true;
    }();
    Q_UNUSED(installed);
}
