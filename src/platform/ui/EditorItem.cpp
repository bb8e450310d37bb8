#include "platform/ui/EditorItem.h"

#include "platform/text/ShortDate.h"

#include "platform/text/Arithmetic.h"
#include "platform/text/FormatFloat.h"
#include "platform/rtf/RtfDocument.h"
#include "platform/ui/DateField.h"
#include "platform/ui/FloatingFormatBar.h"
#include "platform/ui/PopupTextEditor.h"
#include "platform/db/SqlDates.h"

#include <QLocale>
#include <QAbstractItemView>
#include <QAction>
#include <QCache>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

namespace parvela::ui {

namespace {

const char *const NumberProperty = "parvelaNumberEditor";
const char *const CalculatorProperty = "parvelaCalculatorEditor";
const char *const MoneyPlacesProperty = "parvelaMoneyPlaces";
const char *const PictureProperty = "parvelaPicture";
const char *const StoredTextProperty = "parvelaStoredText";
const QColor LinkColor(0, 103, 189);

// Numbers are typed with either separator; a calculator editor also takes an arithmetic expression.
QVariant parseNumber(const QString &text, bool calculator = false)
{
    if (calculator && text.contains(QRegularExpression(QStringLiteral("[-+*/()]")))) {
        const auto value = text::evaluateArithmetic(text);
        return value ? QVariant(*value) : QVariant();
    }
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return {};
    const auto separators = text::localeSeparators();
    if (!separators.thousands.isNull() && separators.thousands != QLatin1Char('.'))
        plain.remove(separators.thousands);
    if (plain.contains(QLatin1Char(',')) && plain.contains(QLatin1Char('.')))
        plain.remove(QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

QLineEdit *textEditor(QWidget *parent, Qt::Alignment alignment)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(alignment);
    return edit;
}

QDate dateOf(const QVariant &value)
{
    return db::parseDateValue(value).date();
}

} // namespace

EditorItem::EditorItem(const QString &name, EditorKind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
    setObjectName(name);
}

QWidget *EditorItem::createEditor(QWidget *parent) const
{
    auto *self = const_cast<EditorItem *>(this);
    switch (m_kind) {
    case EditorKind::Number:
    case EditorKind::Calculator: {
        QLineEdit *edit = textEditor(parent, alignment);
        edit->setProperty(NumberProperty, true);
        if (m_kind == EditorKind::Calculator)
            edit->setProperty(CalculatorProperty, true);
        if (fixedDecimals)
            edit->setProperty(MoneyPlacesProperty, decimals);
        return edit;
    }
    case EditorKind::Date:
        return new DateField(parent);
    case EditorKind::ButtonText: {
        QLineEdit *edit = textEditor(parent, alignment);
        QAction *button = edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                          QLineEdit::TrailingPosition);
        QObject::connect(button, &QAction::triggered, self, [self, edit] { emit self->buttonClicked(edit, 0); });
        return edit;
    }
    case EditorKind::Link: {
        // Button 0 drops down a preview of what the text names, button 1 chooses a file.
        QLineEdit *edit = textEditor(parent, alignment);
        QAction *preview = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        QAction *file = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        QObject::connect(preview, &QAction::triggered, self, [self, edit] { emit self->buttonClicked(edit, 0); });
        QObject::connect(file, &QAction::triggered, self, [self, edit] { emit self->buttonClicked(edit, 1); });
        QObject::connect(edit, &QLineEdit::textChanged, self, [self, edit] { emit self->editValueChanged(edit); });
        return edit;
    }
    case EditorKind::Hyperlink: {
        QLineEdit *edit = textEditor(parent, alignment);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, LinkColor);
        edit->setPalette(palette);
        QAction *start = edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowRight), QLineEdit::TrailingPosition);
        QObject::connect(start, &QAction::triggered, self, [self, edit] { emit self->linkStarted(edit, edit->text()); });
        return edit;
    }
    case EditorKind::ComboBox: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    case EditorKind::Memo:
        return new QPlainTextEdit(parent);
    case EditorKind::RichText: {
        auto *rich = new QTextEdit(parent);
        FloatingFormatBar::attach(rich);
        return rich;
    }
    case EditorKind::Image: {
        auto *image = new QLabel(parent);
        image->setAlignment(Qt::AlignCenter);
        image->setFocusPolicy(Qt::NoFocus);
        return image;
    }
    case EditorKind::CheckBox:
        return new QCheckBox(parent);
    case EditorKind::PopupText: {
        auto *edit = new PopupTextEditor(parent);
        edit->setAlignment(alignment);
        edit->setPopupWidth(popupWidth);
        edit->setRichText(richPopup);
        if (passwordEcho)
            edit->setEchoMode(QLineEdit::NoEcho);
        return edit;
    }
    case EditorKind::Text:
        break;
    }
    return textEditor(parent, alignment);
}

namespace {

// Stored rich text is RTF, as the Windows editor wrote it; older values written as HTML and plain
// text are read as what they are.
void loadStoredRichText(const QString &text, QTextDocument *document)
{
    if (rtf::isRtf(text.toLatin1()))
        rtf::readRtf(text.toLatin1(), document);
    else if (Qt::mightBeRichText(text))
        document->setHtml(text);
    else
        document->setPlainText(text);
}

// The words of stored rich text on one line, as a cell shows them. The texts of the cells last
// drawn are kept, so repainting a grid reads no RTF again.
QString richTextLine(const QString &stored)
{
    static QCache<QString, QString> lines(512);
    if (const QString *kept = lines.object(stored))
        return *kept;
    QTextDocument document;
    loadStoredRichText(stored, &document);
    QString line = document.toPlainText().simplified();
    lines.insert(stored, new QString(line));
    return line;
}

} // namespace

QString EditorItem::displayText(const QVariant &value) const
{
    if (value.isNull())
        return {};
    switch (m_kind) {
    case EditorKind::Number:
    case EditorKind::Calculator: {
        const QVariant number = value.canConvert<double>() && value.metaType().id() != QMetaType::QString
            ? value : parseNumber(value.toString());
        if (!number.isValid())
            return value.toString();
        if (displayFormat.isEmpty()) {
            const QString plain = decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('#')) : QStringLiteral("0");
            return text::formatFloat(plain, number.toDouble(), text::localeSeparators());
        }
        return text::formatFloat(displayFormat, number.toDouble(), text::localeSeparators());
    }
    case EditorKind::Date: {
        const QDate date = dateOf(value);
        return date.isValid() ? text::shortDateText(date, QLocale()) : value.toString();
    }
    case EditorKind::CheckBox:
    case EditorKind::Image:
        return {};
    case EditorKind::RichText:
        return richTextLine(value.toString());
    case EditorKind::PopupText:
        return passwordEcho ? QString(value.toString().size(), QLatin1Char(' ')) : value.toString();
    default:
        return value.toString();
    }
}

QStyledItemDelegate *EditorItem::createDelegate(QObject *parent)
{
    return new EditorItemDelegate(this, parent);
}

void EditorItem::setEditorValue(QWidget *editor, const QVariant &value)
{
    if (auto *popup = qobject_cast<PopupTextEditor *>(editor)) {
        popup->setFullText(value.toString());
    } else if (auto *dateField = qobject_cast<DateField *>(editor)) {
        dateField->setDate(dateOf(value));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const bool number = edit->property(NumberProperty).toBool() && !value.isNull() && value.metaType().id() != QMetaType::QString;
        const QVariant places = edit->property(MoneyPlacesProperty);
        if (number && places.isValid())
            edit->setText(QLocale().toString(value.toDouble(), 'f', places.toInt()));
        else if (number)
            edit->setText(QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), text::localeSeparators().decimal));
        else
            edit->setText(value.toString());
    } else if (auto *image = qobject_cast<QLabel *>(editor)) {
        // The picture is shown when it can be read; the stored bytes stay as they are either way.
        image->setProperty(PictureProperty, value);
        const QImage picture = value.isNull() ? QImage() : QImage::fromData(value.toByteArray());
        image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        check->setChecked(!value.isNull() && value.toBool());
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentIndex(combo->findText(value.toString()));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(value.toString());
    } else if (auto *rich = qobject_cast<QTextEdit *>(editor)) {
        // Stored rich text is RTF, as the Windows editor wrote it; older values written as HTML and
        // plain text are read as what they are. A changed value is stored as RTF.
        rich->setProperty(StoredTextProperty, value);
        loadStoredRichText(value.toString(), rich->document());
        rich->document()->setModified(false);
    }
}

QVariant EditorItem::editorValue(const QWidget *editor)
{
    if (auto *popup = qobject_cast<const PopupTextEditor *>(editor))
        return popup->fullText();
    if (auto *dateField = qobject_cast<const DateField *>(editor))
        return dateField->date().isValid() ? QVariant(dateField->date()) : QVariant();
    if (auto *edit = qobject_cast<const QLineEdit *>(editor)) {
        if (edit->property(NumberProperty).toBool())
            return parseNumber(edit->text(), edit->property(CalculatorProperty).toBool());
        return edit->text();
    }
    if (auto *image = qobject_cast<const QLabel *>(editor))
        return image->property(PictureProperty);
    if (auto *check = qobject_cast<const QCheckBox *>(editor))
        return check->isChecked();
    if (auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentText());
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(editor))
        return rich->document()->isModified() ? QVariant(QString::fromLatin1(rtf::writeRtf(rich->document())))
                                              : rich->property(StoredTextProperty);
    return {};
}

EditorItemDelegate::EditorItemDelegate(EditorItem *item, QObject *parent) : ShownCellDelegate(parent), m_item(item)
{
}

QString EditorItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    return m_item ? m_item->displayText(value) : QStyledItemDelegate::displayText(value, locale);
}

Qt::Alignment EditorItemDelegate::cellAlignment(const QModelIndex &index) const
{
    return m_item ? m_item->alignment : ShownCellDelegate::cellAlignment(index);
}

void EditorItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    ShownCellDelegate::initStyleOption(option, index);
    if (!m_item)
        return;
    if (m_item->kind() == EditorKind::CheckBox) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        const QVariant value = index.data(Qt::EditRole);
        option->checkState = (!value.isNull() && value.toBool()) ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
}

QWidget *EditorItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_item)
        return QStyledItemDelegate::createEditor(parent, option, index);
    QWidget *editor = m_item->createEditor(parent);
    editor->setAutoFillBackground(true);
    // Items that post at once hand a changed value to the grid as soon as it changes.
    auto *self = const_cast<EditorItemDelegate *>(this);
    if (m_item->immediatePost) {
        if (auto *check = qobject_cast<QCheckBox *>(editor))
            connect(check, &QCheckBox::toggled, self, [self, editor] { emit self->commitData(editor); });
        else if (auto *combo = qobject_cast<QComboBox *>(editor))
            connect(combo, &QComboBox::currentIndexChanged, self, [self, editor] { emit self->commitData(editor); });
    }
    // A refused date names its column, and the grid's cells (its viewport) wait while it is refused.
    if (auto *dateField = qobject_cast<DateField *>(editor)) {
        dateField->setCaption(index.model()->headerData(index.column(), Qt::Horizontal).toString());
        parent->installEventFilter(self);
    }
    // A memo drop-down in a grid is as wide as its column unless the item sets a width.
    if (auto *popup = qobject_cast<PopupTextEditor *>(editor); popup && m_item->popupWidth <= 0)
        popup->setPopupWidth(option.rect.width());
    return editor;
}

void EditorItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    EditorItem::setEditorValue(editor, index.data(Qt::EditRole));
}

namespace {

// The keys with which a grid's cell editor hands its value over and moves on.
bool leavesCell(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The open date editor among the cells of a grid's viewport that holds a text that is no date.
DateField *refusedCellEditor(const QObject *viewport)
{
    for (DateField *field : viewport->findChildren<DateField *>(Qt::FindDirectChildrenOnly)) {
        if (field->isVisible() && field->holdsNoDate())
            return field;
    }
    return nullptr;
}

// A grid's viewport, watched while a date editor is open among its cells: a click on another cell
// (the editor, having lost the focus, tells the person) or a key the editor passed on to the grid
// would move away from a cell that holds no date. True: the event is held back.
bool keepsToRefusedCell(const QObject *viewport, const QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool movesAway = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                           || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress;
    DateField *field = movesAway ? refusedCellEditor(viewport) : nullptr;
    if (field && field->hasFocus() && type != QEvent::MouseButtonRelease)
        field->commit();
    return field != nullptr;
}

} // namespace

bool EditorItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<const QAbstractItemView *>(watched->parent()))
        return keepsToRefusedCell(watched, event);
    auto *field = qobject_cast<DateField *>(watched);
    // Esc closes the cell as it was: the person's text goes first, so that losing the focus as the
    // editor closes refuses nothing.
    if (field && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
        field->setDate(field->date());
    if (field && field->holdsNoDate()) {
        // Losing the focus, the field tells the person once the focus has settled and takes it back.
        if (event->type() == QEvent::FocusOut)
            return false;
        if (leavesCell(event)) {
            field->commit();   // refused: told, and the text stays
            return true;
        }
    }
    return ShownCellDelegate::eventFilter(watched, event);
}

void EditorItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A typed text that is no date is refused, and the cell keeps its value; a day written keeps
    // the time of day the cell held.
    if (auto *dateField = qobject_cast<DateField *>(editor)) {
        if (dateField->commit())
            model->setData(index, dateField->valueReplacing(db::parseDateValue(index.data(Qt::EditRole))), Qt::EditRole);
        return;
    }
    model->setData(index, EditorItem::editorValue(editor), Qt::EditRole);
}

} // namespace parvela::ui
