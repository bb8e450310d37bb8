/*
 * The about box: builds its widgets, translates them, then fills in the icon, the version line and
 * the licence text from the host's data folder. A one-second timer then keeps the two memory
 * figures current. The memory reading can be replaced for the whole process through a hook, and
 * the four text getters read back exactly what the labels and the text box show at that moment.
 */
#include "shell/FormAcercaDe.h"

#include "core/FormMainHelpers.h"
#include "core/Localization.h"
#include "core/MainWindowHost.h"
#include "shell/ProductPictures.h"
#include "platform/text/IniFile.h"
#include "platform/text/PathResolver.h"
#include "platform/ui/UrlOpener.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString MakerName = QStringLiteral("Parvela Software");
const QString WebAddress = QStringLiteral("https://www.parvela.example");
const QString WebAddressShown = QStringLiteral("www.parvela.example");
const QColor LabelBlue(0, 102, 189);
// Interval of the memory timer started in the constructor; the figures change at most once per
// this many milliseconds.
constexpr int RefreshMilliseconds = 1000;

// What the box shows, line by line in the program's language, when the data folder has no licence
// agreement.
QString declaredNotice()
{
    // Each sentence goes through LocalizeText on its own, so each one is looked up as a separate
    // phrase before the lines are joined with newlines.
    const QStringList lines = {
        LocalizeText(QStringLiteral("Este programa está protegido por las leyes de propiedad intelectual.")),
        LocalizeText(QStringLiteral("Se concede licencia de uso, no se vende.")),
        LocalizeText(QStringLiteral("Queda prohibida su distribución sin autorización del autor.")),
        LocalizeText(QStringLiteral("El programa se ofrece tal cual, sin garantías de ninguna clase.")),
        LocalizeText(QStringLiteral("Consulte el acuerdo de licencia para conocer todas las condiciones.")),
    };
    return lines.join(QLatin1Char('\n'));
}

// Labels that show names and figures, which the form's translation leaves alone.
QLabel *dataLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("untranslated", true);
    return label;
}

QLabel *blueLabel(const QString &name, const QString &text, QWidget *parent)
{
    // Built on dataLabel, so the blue labels also keep the "untranslated" property; only the
    // WindowText colour of the palette changes.
    QLabel *label = dataLabel(name, text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LabelBlue);
    label->setPalette(palette);
    return label;
}

// A label that opens the maker's web site when clicked.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    // The event is not examined: any mouse button released over the label runs the callback, and a
    // label with no callback does nothing.
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (clicked)
            clicked();
    }
};

} // namespace

TFormAcercaDe::TFormAcercaDe(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAcercaDe"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // FormCreate needs m_imageIcon, m_labelSV and m_memoComments, which buildComponents creates,
    // so this order must stay.
    buildComponents();
    LocalizeForm(this, false);
    FormCreate();
    // The timer's first timeout comes one interval after construction; until then both memory
    // labels still show "0".
    m_timerSystem.setInterval(RefreshMilliseconds);
    connect(&m_timerSystem, &QTimer::timeout, this, &TFormAcercaDe::TimerSystemTimer);
    m_timerSystem.start();
}

void TFormAcercaDe::buildComponents()
{
    setWindowTitle(LocalizeText(QStringLiteral("Acerca de...")));
    setMinimumSize(634, 451);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);

    auto *panelLogo = new QFrame(this);
    panelLogo->setObjectName(QStringLiteral("PanelLogo"));
    panelLogo->setFixedHeight(90);
    panelLogo->setAutoFillBackground(true);
    QPalette white = panelLogo->palette();
    white.setColor(QPalette::Window, Qt::white);
    panelLogo->setPalette(white);
    auto *logoRow = new QHBoxLayout(panelLogo);
    logoRow->setContentsMargins(16, 0, 16, 0);
    auto *imageLogo = new LinkLabel(panelLogo);
    imageLogo->setObjectName(QStringLiteral("ImageLogo"));
    imageLogo->setPixmap(QPixmap::fromImage(AboutLogo()));
    imageLogo->setCursor(Qt::PointingHandCursor);
    // Both the logo and the address label below open the same web address through ImageLogoClick.
    imageLogo->clicked = [this] { ImageLogoClick(); };
    logoRow->addWidget(imageLogo);
    logoRow->addStretch(1);
    layout->addWidget(panelLogo);

    auto *body = new QGridLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setColumnMinimumWidth(0, 300);
    auto *picture = new QLabel(this);
    // Scaled to 300 pixels wide to match the minimum width of column 0; it spans rows 0 to 5, so
    // it stands beside everything in column 1.
    picture->setPixmap(QPixmap::fromImage(SplashLogo()).scaledToWidth(300, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    body->addWidget(picture, 0, 0, 6, 1);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(blueLabel(QStringLiteral("LabelName"), MakerName, this));
    texts->addWidget(blueLabel(QStringLiteral("LabelVersion"), QStringLiteral("Parvela © 2014"), this));
    // Starts as the translated word alone; FormCreate appends a space and the host's version
    // label, giving "Versión" followed by that label.
    m_labelSV = blueLabel(QStringLiteral("LabelSV"), LocalizeText(QStringLiteral("Versión")), this);
    texts->addWidget(m_labelSV);
    auto *label1 = new LinkLabel(WebAddressShown, this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setProperty("untranslated", true);   // an address
    label1->setStyleSheet(QStringLiteral("color: rgb(0, 102, 189); text-decoration: underline;"));
    label1->setCursor(Qt::PointingHandCursor);
    label1->clicked = [this] { ImageLogoClick(); };
    texts->addWidget(label1);
    auto *header = new QHBoxLayout;
    header->addLayout(texts, 1);
    m_imageIcon = new QLabel(this);
    m_imageIcon->setObjectName(QStringLiteral("ImageIcon"));
    m_imageIcon->setFixedSize(32, 32);
    header->addWidget(m_imageIcon, 0, Qt::AlignTop);
    body->addLayout(header, 0, 1);

    m_memoComments = new QPlainTextEdit(declaredNotice(), this);
    m_memoComments->setObjectName(QStringLiteral("MemoComments"));
    m_memoComments->setReadOnly(true);
    m_memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoComments->setBackgroundRole(QPalette::Button);
    body->addWidget(m_memoComments, 1, 1);

    auto *groupBox = new QGroupBox(LocalizeText(QStringLiteral("Estado del sistema operativo")), this);
    groupBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *figures = new QGridLayout(groupBox);
    figures->addWidget(new QLabel(LocalizeText(QStringLiteral("Memoria física del sistema:")), groupBox), 0, 0);
    m_labelPhysMemory = dataLabel(QStringLiteral("LabelPhysMemory"), QStringLiteral("0"), groupBox);
    figures->addWidget(m_labelPhysMemory, 0, 1);
    figures->addWidget(new QLabel(LocalizeText(QStringLiteral("Memoria en uso:")), groupBox), 1, 0);
    m_labelFreeRes = dataLabel(QStringLiteral("LabelFreeRes"), QStringLiteral("0"), groupBox);
    figures->addWidget(m_labelFreeRes, 1, 1);
    figures->setColumnStretch(1, 1);
    body->addWidget(groupBox, 2, 1);

    auto *buttonAceptar = new QPushButton(LocalizeText(QStringLiteral("Aceptar")), this);
    buttonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
    buttonAceptar->setProperty("Tag", -1);
    buttonAceptar->setDefault(true);
    connect(buttonAceptar, &QPushButton::clicked, this, &QDialog::accept);
    body->addWidget(buttonAceptar, 3, 1, Qt::AlignHCenter);
    // Row 1 holds the licence text, so the text box takes any extra height the dialog gets.
    body->setRowStretch(1, 1);
    layout->addLayout(body, 1);
}

void TFormAcercaDe::FormCreate()
{
    // When the application has no window icon set, the icon from ApplicationIcon is shown instead,
    // drawn at 32 by 32.
    const QIcon icon = QApplication::windowIcon().isNull() ? ApplicationIcon() : QApplication::windowIcon();
    m_imageIcon->setPixmap(icon.pixmap(32, 32));
    MainWindowHost *host = CurrentMainWindowHost();
    if (host)
        m_labelSV->setText(m_labelSV->text() + QLatin1Char(' ') + host->versionLabel());
    // Without a host there is no data folder either, so the version stays bare and the built-in
    // notice stays in the text box.
    if (!host)
        return;
    const QString eula = parvela::text::resolvePath(host->dataDir(), QStringLiteral("eula.es.txt"));
    // A missing agreement file is not an error: the built-in notice simply remains.
    if (!QFileInfo::exists(eula))
        return;
    QFile file(eula);
    // A file that exists but cannot be opened shows its error in a box titled with the
    // application's display name, and the built-in notice remains.
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(), file.errorString());
        return;
    }
    // The whole file replaces the built-in notice in one step.
    m_memoComments->setPlainText(parvela::text::IniFile::decode(file.readAll()));
}

parvela::system::ProcessHook<TFormAcercaDe::MemorySource> &TFormAcercaDe::memorySourceHook()
{
    // A function-local static, so there is one hook for the whole process, shared by every about
    // box and created on the first call.
    static parvela::system::ProcessHook<MemorySource> hook;
    return hook;
}

void TFormAcercaDe::TimerSystemTimer()
{
    // A set hook takes precedence over readSystemMemory; the choice is made again on every tick,
    // so installing or clearing the hook takes effect at the next refresh.
    const SystemMemory memory = memorySourceHook() ? memorySourceHook()() : readSystemMemory();
    // The total is formatted with the default QLocale, so digit grouping follows the current
    // locale.
    m_labelPhysMemory->setText(formatMegabytes(memory.totalBytes, QLocale()));
    // m_labelFreeRes is the figure next to the in-use caption, and it receives the load
    // percentage.
    m_labelFreeRes->setText(formatLoad(memory.loadPercent));
}

void TFormAcercaDe::ImageLogoClick()
{
    parvela::ui::openUrl(QUrl(WebAddress));
}

// These return the current label texts, so the memory figures are "0" until TimerSystemTimer has
// run once.
QString TFormAcercaDe::physicalMemoryText() const { return m_labelPhysMemory->text(); }
QString TFormAcercaDe::memoryLoadText() const { return m_labelFreeRes->text(); }
QString TFormAcercaDe::versionText() const { return m_labelSV->text(); }
QString TFormAcercaDe::commentsText() const { return m_memoComments->toPlainText(); }
