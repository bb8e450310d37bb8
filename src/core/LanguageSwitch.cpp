// The language switch: which column LocalizeText reads, the dialog texts, Qt's own texts.
#include "core/Localization.h"

#include "core/ApplicationContext.h"
#include "core/MessageDialogs.h"
#include "platform/text/NamesLocale.h"
#include "platform/ui/HintSuppressor.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace {

// FindLanguage searches this array in order; it has static storage, so the pointers it returns
// stay valid.
const LanguageInfo Languages[] = {
    {QStringLiteral("Español"), QStringLiteral("ES"), 1034, QStringLiteral("es")},
    {QStringLiteral("English"), QStringLiteral("EN"), 1033, QString()},
    {QStringLiteral("Català"), QStringLiteral("CA"), 1027, QStringLiteral("ca")},
    {QStringLiteral("Deutsch"), QStringLiteral("DE"), 1031, QStringLiteral("de")},
    {QStringLiteral("Français"), QStringLiteral("FR"), 1036, QStringLiteral("fr")},
    {QStringLiteral("Chinese"), QStringLiteral("CN"), 2052, QStringLiteral("zh_CN")},
    {QStringLiteral("Japanese"), QStringLiteral("JP"), 1041, QStringLiteral("ja")},
};

QString normalisedName(const QString &name)
{
    // Native spellings map to the stored names, so both forms find the same entry and the same
    // Idioma column.
    if (name == QStringLiteral("中文"))
        return QStringLiteral("Chinese");
    if (name == QStringLiteral("日本語"))
        return QStringLiteral("Japanese");
    return name;
}

struct LanguageState {
    QString name;
    QString code;
    std::unique_ptr<QTranslator> qtTexts;
};

LanguageState &state()
{
    static LanguageState languageState;
    return languageState;
}

// Top-level windows stop repainting while texts change, and start again however the switch ends.
class UpdatesSuspended {
public:
    UpdatesSuspended()
    {
        // Without a QApplication there are no widgets, so nothing is suspended.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // Only windows that were repainting are recorded, so the destructor does not turn on
            // windows that were already off.
            if (window->updatesEnabled()) {
                window->setUpdatesEnabled(false);
                m_windows << window;
            }
        }
    }
    ~UpdatesSuspended()
    {
        for (const auto &window : std::as_const(m_windows)) {
            // Windows destroyed during the switch have null pointers and are skipped.
            if (window)
                window->setUpdatesEnabled(true);
        }
    }

private:
    QList<QPointer<QWidget>> m_windows;
};

// Qt's own dialog and widget texts in the language, from Qt's translation files.
void switchQtTexts(const LanguageInfo &language)
{
    auto &current = state().qtTexts;
    // The installed translator is removed before reset deletes it.
    if (current)
        QCoreApplication::removeTranslator(current.get());
    current.reset();
    // English, or no application object, installs no Qt translator and leaves Qt's built-in texts.
    if (language.qtTranslation.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    // If the file does not load, the translator is freed here and Qt's texts stay in English.
    if (translator->load(QStringLiteral("qtbase_") + language.qtTranslation,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        current = std::move(translator);
    }
}

} // namespace

const LanguageInfo *FindLanguage(const QString &name)
{
    const QString normalised = normalisedName(name);
    for (const LanguageInfo &language : Languages) {
        if (language.name == normalised)
            return &language;
    }
    return nullptr;
}

void SetLanguage(const QString &name)
{
    {
        // This block closes before the context is told of the change, so repainting is back on by
        // then.
        UpdatesSuspended suspended;
        state().name = normalisedName(name);
        LanguageDatabase::instance().setLanguageColumn(state().name);
        TranslateMessageDlgTexts();
        parvela::ui::HintSuppressor::install();
    }
    if (ApplicationContext *context = CurrentApplicationContext())
        context->languageNameChanged(state().name);
    const LanguageInfo *language = FindLanguage(state().name);
    if (!language)
        return;
    state().code = language->code;
    if (ApplicationContext *context = CurrentApplicationContext())
        context->languageCodeChanged(language->code);
    switchQtTexts(*language);
    // Month and day names in the language; numbers and dates keep the program's own formats.
    parvela::text::setNamesLocale(QLocale(language->qtTranslation.isEmpty() ? QStringLiteral("en") : language->qtTranslation));
}

QString CurrentLanguageName()
{
    return state().name;
}

QString CurrentLanguageCode()
{
    return state().code;
}

QString ReportDesignerLanguageFile(const QString &dataDir)
{
    // For "Deutsch" this is Deutsch.xml in the data folder; before any SetLanguage, the name is
    // empty and the file is ".xml".
    return QDir(dataDir).filePath(state().name + QStringLiteral(".xml"));
}
