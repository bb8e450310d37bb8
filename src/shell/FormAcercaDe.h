#pragma once

#include "platform/system/ProcessHook.h"

#include "platform/system/SystemMemory.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPlainTextEdit;

// The about box: logo, version line, the licence agreement and two figures of the computer's
// memory, refreshed every second.
class TFormAcercaDe : public QDialog {
    Q_OBJECT
public:
    using MemorySource = std::function<SystemMemory()>;

    explicit TFormAcercaDe(QWidget *owner);

    // Where the memory figures come from (the system's by default; tests give their own).
    static parvela::system::ProcessHook<MemorySource> &memorySourceHook();

    // The timer's work: reads the memory figures and shows them.
    void TimerSystemTimer();

    QString physicalMemoryText() const;
    QString memoryLoadText() const;
    QString versionText() const;
    QString commentsText() const;

private:
    void buildComponents();
    void FormCreate();
    void ImageLogoClick();

    QLabel *m_labelSV = nullptr;
    QLabel *m_labelPhysMemory = nullptr;
    QLabel *m_labelFreeRes = nullptr;
    QPlainTextEdit *m_memoComments = nullptr;
    QLabel *m_imageIcon = nullptr;
    QTimer m_timerSystem;
};
