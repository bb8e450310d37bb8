#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class MainWindowHost;
class QAction;
class QWidget;

namespace parvela::ui {
class ApplicationKeyFilter;
class BusyAnimation;
class BusyState;
class RibbonBar;
} // namespace parvela::ui

// The actions of the main window: every one with its caption, shortcut and icon, the ribbon and
// application menu that show them, the busy state that brackets them, and the application-wide
// key filter. Built onto a main window given as a MainWindowHost; the helpers of
// FormMainHelpers.h work on it while it exists.
class MainActions : public QObject {
    Q_OBJECT
public:
    using ListWindowFactory = std::function<QWidget *(QWidget *owner)>;

    explicit MainActions(MainWindowHost &host, QObject *parent = nullptr);
    ~MainActions() override;

    // The action of that object name (ActionListDiario, ActionAyuda, ...), or nullptr.
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const { return m_actions; }

    // The ribbon with its pages, groups, application menu and quick-access bar; the quick-access
    // bar and the group "Ayuda" of the page "Ayuda" are hidden, as at start-up.
    parvela::ui::RibbonBar *buildRibbon(QWidget *parent);
    // Captions, page and group titles in the current language.
    void retranslate();

    parvela::ui::BusyState &busyState() { return *m_busy; }
    // Puts the busy animation into a panel of the status bar (else it stands where the status
    // bar's text panel ends).
    void placeBusyAnimationIn(QWidget *panel);
    parvela::ui::BusyAnimation *busyAnimation() const;
    parvela::ui::ApplicationKeyFilter *keyFilter() const { return m_keyFilter; }

    // The list windows: how a kind's window is made (the list windows' own classes by default),
    // and the one the ribbon opened last.
    void setListWindowFactory(const QString &actionName, ListWindowFactory factory);
    QWidget *listWindow(const QString &actionName) const;

    // How the settings dialog is run: shown modally and freed, true when closed with OK (the
    // settings dialog by default; tests answer in the user's place).
    using SettingsDialogRunner = std::function<bool(QWidget *owner)>;
    void setSettingsDialogRunner(SettingsDialogRunner runner);

    // The status bar's text panel for a window of that client width, and where the busy
    // animation stands on the status bar.
    static int statusTextPanelWidth(int clientWidth);
    static QPoint busyAnimationPosition(int clientWidth);

    // The suggestions page with the user's name and mail, the product and its version.
    static QUrl suggestionsUrl(const QString &name, const QString &email, const QString &product,
                               const QString &version);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ActionSpec;
    static const QList<ActionSpec> &actionSpecs();

    void createActions();
    void run(void (MainActions::*handler)());
    void placeBusyAnimation();

    void openListWindow(const QString &actionName);
    void runReport(const QString &file);
    void arrangeTiled(Qt::Orientation orientation);

    void listDiario();
    void listTerceros();
    void listTipos();
    void listCuentas();
    void listVencimientos();
    void informePresupuesto();
    void informeDiario();
    void informeGrafico();
    void informeGraficoTerceros();
    void empresas();
    void optimizarBD();
    void crearCopia();
    void restaurarCopia();
    void calculadora();
    void calendario();
    void qvExplorer();
    void notas();
    void ayuda();
    void buzon();
    void acercaDe();
    void salir();
    void copiar();
    void cerrarVentanas();
    void cascade();
    void horizontal();
    void vertical();
    void soporteRemoto();

    MainWindowHost &m_host;
    QList<QAction *> m_actions;
    QHash<QString, QAction *> m_byName;
    QHash<QString, ListWindowFactory> m_factories;
    QHash<QString, QPointer<QWidget>> m_listWindows;
    SettingsDialogRunner m_settingsDialog;
    QPointer<parvela::ui::RibbonBar> m_ribbon;
    parvela::ui::BusyState *m_busy;
    QPointer<parvela::ui::BusyAnimation> m_animation;
    QPointer<QWidget> m_animationPanel;
    QPointer<QWidget> m_help;  // the one help window, while it is open
    parvela::ui::ApplicationKeyFilter *m_keyFilter;
};
