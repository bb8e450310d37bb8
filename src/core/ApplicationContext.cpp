/*
 * Keeps the one installed context in a file-local pointer that install replaces and the getter
 * returns.
 */
#include "core/ApplicationContext.h"

namespace {
ApplicationContext *installed = nullptr;
}

void InstallApplicationContext(ApplicationContext *context)
{
    installed = context;
}

ApplicationContext *CurrentApplicationContext()
{
    return installed;
}
