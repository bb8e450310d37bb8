// A process-wide hook replaced for a scope comes back however the scope ends.
#include "platform/system/ProcessHook.h"

#include <QTest>
#include <functional>
#include <stdexcept>

using parvela::system::ProcessHook;

namespace {

using Answer = std::function<int()>;

// Leaves early, as a failed check leaves a test function.
void replaceAndLeave(ProcessHook<Answer> &hook, bool throwing)
{
    const auto replaced = hook.replaceFor([] { return 2; });
    if (throwing)
        throw std::runtime_error("left");
}

} // namespace

class TestProcessHook : public QObject {
    Q_OBJECT
private slots:
    void replacementsNestAndComeBack();
    void earlyExitsPutTheInstalledBack();
};

void TestProcessHook::replacementsNestAndComeBack()
{
    ProcessHook<Answer> hook([] { return 0; });
    {
        auto outer = hook.replaceFor([] { return 1; });
        {
            const auto inner = hook.replaceFor(Answer());
            QVERIFY(!hook);
        }
        QCOMPARE(hook(), 1);
        {
            const auto taken = std::move(outer);
        }
        QCOMPARE(hook(), 0);
        hook.install([] { return 5; });
    }
    QCOMPARE(hook(), 5);   // the override moved from undoes nothing
}

void TestProcessHook::earlyExitsPutTheInstalledBack()
{
    ProcessHook<Answer> hook([] { return 0; });
    replaceAndLeave(hook, false);
    QCOMPARE(hook(), 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, replaceAndLeave(hook, true));
    QCOMPARE(hook(), 0);
}

QTEST_GUILESS_MAIN(TestProcessHook)
#include "tst_processhook.moc"
