/*
 * Holds the single process-wide reader hook, created empty on first use.
 */
#include "core/ListWindowValues.h"

parvela::system::ProcessHook<ListWindowValueReader> &ListWindowValueReaderHook()
{
    static parvela::system::ProcessHook<ListWindowValueReader> hook(nullptr);
    return hook;
}
