#include "ledgers/listwindow/UserFieldEditors.h"

#include "core/EditorRepository.h"
#include "core/FailureMessages.h"
#include "core/Localization.h"
#include "core/MessageDialogs.h"
#include "ledgers/listwindow/LookupChoices.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "ledgers/listwindow/UserFieldSubGrid.h"
#include "ledgers/listwindow/UserLookupColumn.h"
#include "platform/db/Database.h"
#include "platform/db/DataPacketXml.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/NamedParameters.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/EditorItem.h"
#include "platform/ui/LayoutControl.h"
#include "platform/ui/LinkPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

using parvela::db::RecordSet;
using userfields::FieldDefinition;

namespace {

const QStringList NumberItems{QStringLiteral("qvMoney"), QStringLiteral("qvMoneyTotal"), QStringLiteral("qvCalcMoney"),
                              QStringLiteral("qvInt"), QStringLiteral("qvPercent2d")};
const QColor LinkColor(0, 103, 189);

bool isLookup(const FieldDefinition &field)
{
    return field.kind == QStringLiteral("Texto") && field.values.contains(QLatin1String("SELECT "))
           && field.values.contains(QLatin1String(" FROM "));
}

parvela::ui::EditorItem *repositoryItem(const TQvDBFormList &list, const QString &name)
{
    return list.context().editorItem(name);
}

// The repository item of a number field: the one Valores names among the number items, else qvFloat.
QString numberItemName(const FieldDefinition &field)
{
    return NumberItems.contains(field.values) ? field.values : QStringLiteral("qvFloat");
}

// The column of the record a field is bound to, as the record spells it; empty when the record has
// no such column (added after the window was opened).
QString recordColumn(const RecordSet &record, const QString &column)
{
    const parvela::db::FieldDef *def = record.field(column);
    return def ? def->name : QString();
}

// ---- look-ups -------------------------------------------------------------------------------------

// A drop-down of the rows of a read-only SELECT: the first column is the key stored, the second
// the text shown; with " AS XML", the rows of the data packet its first column holds (see
// PacketChoices). The SELECT runs again with its parameters taken from the edited row whenever the
// row or one of those fields changes.
class UserLookup : public QComboBox {
public:
    UserLookup(parvela::db::Database &database, RecordSet &record, const FieldDefinition &field, QWidget *parent)
        : QComboBox(parent), m_database(database), m_record(record), m_column(recordColumn(record, field.column)),
          m_packetList(IsXmlLookup(field.values))
    {
        m_sql = ReadOnlyLookupSql(field.values, &m_parameters);
        if (m_sql.isEmpty())
            m_refusal = LocalizeText(QStringLiteral("La lista de valores de %1 debe ser una sola consulta SELECT.")).arg(field.caption);
        connect(&record, &RecordSet::currentChanged, this, [this] { reload(); });
        connect(&record, &RecordSet::reloaded, this, [this] { reload(); });
        connect(&record, &RecordSet::fieldChanged, this, [this](const QString &name) {
            if (m_parameters.contains(name, Qt::CaseInsensitive))
                reload();
            else if (name.compare(m_column, Qt::CaseInsensitive) == 0)
                showValue();
        });
        connect(this, &QComboBox::activated, this, [this](int index) {
            if (!m_loading)
                m_record.setValue(m_column, itemData(index));
        });
    }

    void reload()
    {
        if (!m_refusal.isEmpty()) {
            ShowMessageDlg(m_refusal, QMessageBox::Warning, QMessageBox::Ok);
            m_refusal.clear();
            return;
        }
        if (m_sql.isEmpty() || !m_record.isOpen() || m_record.isEmpty())
            return;
        m_loading = true;
        clear();
        addItem(QString(), QVariant());
        try {
            const QList<LookupChoice> choices = ReadLookupChoices(m_database, m_sql, m_parameters, m_record, m_packetList, m_column);
            for (const auto &[text, key] : choices)
                addItem(text, key);
        } catch (const parvela::db::DbError &error) {
            ShowFailure(error, QMessageBox::Critical);
        } catch (const parvela::db::DataPacketError &error) {
            // The record's stored list cannot be read: the person's data, not the database, is at fault.
            ShowFailure(error, QMessageBox::Warning);
        }
        m_loading = false;
        showValue();
    }

private:
    void showValue()
    {
        m_loading = true;
        const QVariant key = m_record.value(m_column);
        int index = key.isNull() ? 0 : -1;
        for (int i = 1; index < 0 && i < count(); ++i)
            if (itemData(i).toString() == key.toString())
                index = i;
        setCurrentIndex(index);
        m_loading = false;
    }

    parvela::db::Database &m_database;
    RecordSet &m_record;
    QString m_column;
    QString m_sql;
    QString m_refusal;
    QStringList m_parameters;
    bool m_packetList;   // the choices are the rows of a data packet the SELECT gives
    bool m_loading = false;
};

// ---- editors made from repository items -----------------------------------------------------------

// Binds an editor made by a repository item (rich text, links) to a field: the row's value is shown
// with the item, and what the person changes is written back.
void bindItemEditor(QWidget *editor, RecordSet &record, const QString &column)
{
    auto show = [editor, &record, column] {
        // A line's text shown is no edit (that is textEdited), and a link's companion follows it.
        const std::optional<QSignalBlocker> block = qobject_cast<QLineEdit *>(editor) ? std::nullopt
                                                                                        : std::make_optional<QSignalBlocker>(editor);
        parvela::ui::EditorItem::setEditorValue(editor, record.isOpen() && !record.isEmpty() ? record.value(column) : QVariant());
    };
    QObject::connect(&record, &RecordSet::currentChanged, editor, show);
    QObject::connect(&record, &RecordSet::reloaded, editor, show);
    auto write = [editor, &record, column] {
        if (record.isOpen() && !record.isEmpty())
            record.setValue(column, parvela::ui::EditorItem::editorValue(editor));
    };
    if (auto *rich = qobject_cast<QTextEdit *>(editor))
        QObject::connect(rich, &QTextEdit::textChanged, editor, [rich, write] {
            if (rich->hasFocus())
                write();
        });
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        QObject::connect(line, &QLineEdit::textEdited, editor, write);
    show();
}

QWidget *itemEditor(const TQvDBFormList &list, const QString &itemName, QWidget *fallback)
{
    if (parvela::ui::EditorItem *item = repositoryItem(list, itemName)) {
        delete fallback;
        return item->createEditor(nullptr);
    }
    return fallback;
}

// A picture named by its text (a file or a web address): the qvLink editor named E, its drop-down
// off, in the link colour, and under it a browser named E + "WB" that shows what the text names
// (in a frame of its own, which alone waits while a page loads). The panel is E + "PL".
QWidget *pictureEditor(const TQvDBFormList &list, const QString &name, QWidget *&nameEditor)
{
    auto *panel = new QWidget;
    panel->setObjectName(name + QStringLiteral("PL"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    nameEditor = itemEditor(list, QStringLiteral("qvLink"), new QLineEdit);
    nameEditor->setObjectName(name);
    if (auto *line = qobject_cast<QLineEdit *>(nameEditor)) {
        if (!line->actions().isEmpty())
            line->actions().first()->setEnabled(false);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Text, LinkColor);
        line->setPalette(palette);
    }
    // Placed before the browser is made, so that Tab reaches the name first, as it is shown.
    layout->addWidget(nameEditor);
    auto *frame = new QWidget(panel);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *browser = parvela::ui::createCompanionBrowser(frame);
    browser->setObjectName(name + QStringLiteral("WB"));
    browser->setMinimumHeight(160);
    frameLayout->addWidget(browser);
    layout->addWidget(frame, 1);
    return panel;   // the qvLink item points the browser named after its editor at each new text
}

struct BuiltEditor {
    QWidget *control = nullptr;   // what the layout shows
    QWidget *editor = nullptr;    // what is bound and disabled
    bool boundByBinder = true;
    bool subGrid = false;   // kept in its field by the record window
};

BuiltEditor buildEditor(TQvDBFormList &list, const FieldDefinition &field, RecordSet &record)
{
    const QString column = recordColumn(record, field.column);
    BuiltEditor built;
    if (field.kind == QStringLiteral("Texto")) {
        if (isLookup(field)) {
            built.editor = new UserLookup(list.Connection(), record, field, nullptr);
            built.boundByBinder = false;
        } else if (!field.values.trimmed().isEmpty()) {
            auto *combo = new QComboBox;
            combo->addItem(QString());
            combo->addItems(field.values.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
            built.editor = combo;
        } else {
            auto *line = new QLineEdit;
            line->setMaxLength(255);
            built.editor = line;
        }
    } else if (field.kind == QStringLiteral("Sí/No")) {
        built.editor = new QCheckBox(field.caption);
    } else if (field.kind == QStringLiteral("Fecha")) {
        built.editor = new parvela::ui::DateField;
    } else if (field.kind == QStringLiteral("Número")) {
        auto *number = new QDoubleSpinBox;
        parvela::ui::EditorItem *item = repositoryItem(list, numberItemName(field));
        number->setDecimals(item ? item->decimals : 2);
        number->setRange(-1e12, 1e12);
        number->setSpecialValueText(QStringLiteral(" "));
        number->setButtonSymbols(QAbstractSpinBox::NoButtons);
        built.editor = number;
    } else if (field.kind == QStringLiteral("Memo")) {
        if (field.values.contains(QLatin1String("<?xml"))) {
            SubGridSources sources;
            sources.item = [&list](const QString &name) { return repositoryItem(list, name); };
            sources.database = &list.Connection();
            sources.editedRow = &record;
            built.control = BuildUserSubGrid(list.RecordForm, field.table + field.column, column, field.values, sources);
            built.editor = built.control;
            built.boundByBinder = false;
            built.subGrid = true;
        } else if (field.values == QLatin1String("qvRTF")) {
            built.editor = itemEditor(list, QStringLiteral("qvRTF"), new QTextEdit);
            built.boundByBinder = false;
        } else {
            built.editor = new QPlainTextEdit;
        }
    } else if (field.kind == QStringLiteral("Enlace")) {
        const QString item = field.values == QLatin1String("qvMail") ? QStringLiteral("qvMail") : QStringLiteral("qvLink");
        built.editor = itemEditor(list, item, new QLineEdit);
        built.boundByBinder = !repositoryItem(list, item);
    } else if (field.kind == QStringLiteral("Imagen")) {
        built.control = pictureEditor(list, field.table + field.column, built.editor);
        built.boundByBinder = !repositoryItem(list, QStringLiteral("qvLink"));
    }
    if (built.editor && !built.control)
        built.control = built.editor;
    return built;
}

// Tab moves on to the next field of the record window, out of a memo as out of any other editor;
// the memo keeps Enter for its lines.
void tabMovesOn(QWidget *editor)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        plain->setTabChangesFocus(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        rich->setTabChangesFocus(true);
}

// Sub-grids are kept in their field by the record window; look-ups follow the row themselves.
void bindEditor(const BuiltEditor &built, parvela::db::FieldBinder &binder, RecordSet &record, const QString &column)
{
    if (built.subGrid)
        return;
    if (auto *lookup = dynamic_cast<UserLookup *>(built.editor))
        lookup->reload();
    else if (built.boundByBinder)
        binder.bind(built.editor, column);
    else
        bindItemEditor(built.editor, record, column);
}

} // namespace

QString ReadOnlyLookupSql(const QString &sql, QStringList *parameterNames)
{
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const parvela::db::NamedStatement named = parvela::db::readNamedParameters(text);
    const QString &positional = named.positional;
    // One statement only: no other ";" outside quoted texts, and it begins with SELECT. Run as a
    // derived table, anything but a query is refused by the database itself.
    QString outsideQuotes = positional;
    outsideQuotes.remove(QRegularExpression(QStringLiteral("'[^']*'|\"[^\"]*\"")));
    if (!positional.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || outsideQuotes.contains(QLatin1Char(';')))
        return {};
    if (parameterNames)
        *parameterNames = named.names;
    return QStringLiteral("SELECT * FROM (") + positional + QStringLiteral("\n) lookup_rows");
}

void ApplyCustomFieldsToGrid(TQvDBFormList &list)
{
    // Kept by column name: they apply also to rows still arriving.
    for (const FieldDefinition &field : userfields::readDefinitions(list.Connection(), list.MainTable)) {
        list.grid()->setColumnCaption(field.column, field.caption);
        list.grid()->fitColumnToCaption(field.column);
        if (isLookup(field)) {
            QStringList parameters;
            const QString sql = ReadOnlyLookupSql(field.values, &parameters);
            if (!sql.isEmpty())
                list.grid()->setColumnDelegate(
                    field.column, new UserLookupColumn(list.Connection(), *list.browseSet(), sql, parameters,
                                                           IsXmlLookup(field.values), field.column, list.grid()));
            continue;
        }
        QString itemName;
        if (field.kind == QStringLiteral("Sí/No"))
            itemName = QStringLiteral("qvCheckBox");
        else if (field.kind == QStringLiteral("Número"))
            itemName = numberItemName(field);
        else if (field.kind == QStringLiteral("Fecha"))
            itemName = QStringLiteral("qvDate");
        else if (repositoryItem(list, field.values))
            itemName = field.values;
        if (parvela::ui::EditorItem *item = repositoryItem(list, itemName))
            list.grid()->setColumnEditor(field.column, item);
    }
}

void BuildCustomFieldEditors(TQvDBFormList &list, const QString &table, RecordSet &record,
                             parvela::ui::LayoutControl &layout)
{
    auto *binder = new parvela::db::FieldBinder(record, layout.parentWidget() ? layout.parentWidget() : &layout);
    for (const FieldDefinition &field : userfields::readDefinitions(list.Connection(), table)) {
        const QString column = recordColumn(record, field.column);
        if (column.isEmpty())
            continue;   // added after this window was opened: shown when it is opened again
        BuiltEditor built;
        try {
            built = buildEditor(list, field, record);
        } catch (const parvela::db::DataPacketError &error) {
            // That field's editor is left out; the others are built. A database failure ends them all.
            ShowFailure(error, QMessageBox::Warning);
            continue;
        }
        if (!built.editor)
            continue;
        tabMovesOn(built.editor);
        const QString name = field.table + field.column;
        if (!built.subGrid)
            built.editor->setObjectName(name);
        bindEditor(built, *binder, record, column);
        if (field.disabled)
            built.editor->setEnabled(false);
        const QString itemName = QStringLiteral("Layout") + name;
        const QString group = itemName + QStringLiteral("Group");
        layout.addGroup(group, QString(), parvela::ui::LayoutArrangement::Vertical);
        layout.setScrollingGroup(group);
        const QString caption = qobject_cast<QCheckBox *>(built.editor) ? QString() : field.caption + QLatin1Char(':');
        layout.addItem(itemName, caption, built.control, group);
        if (built.control != built.editor)
            layout.setCaptionRow(itemName, built.editor);   // a picture: its name, the preview below
    }
}
