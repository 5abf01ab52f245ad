/*
 * Creates, calls and frees callback records; callers may invoke an unset slot without testing it.
 */
#include "engine/platform/Callback.h"

QCCallback::QCCallback(Function fn, const char* callbackName, intptr_t bound)
    : boundArgument(bound), name(callbackName ? callbackName : ""), function(fn)
{
}

int32_t QCCallback::Invoke(const QCCallback* record, intptr_t argument)
{
    if (!record)
        return -108;
    if (!record->function)
        return 0;
    // An argument of 0 means none given: with 7 bound, 0 passes 7 and 3 passes 3.
    return record->function(argument != 0 ? argument : record->boundArgument);
}

QCCallback* CreateCallback(QCCallback::Function function, const char* name, intptr_t boundArgument)
{
    return new QCCallback(function, name, boundArgument);
}

void FreeCallback(QCCallback*& slot)
{
    delete slot;
    slot = nullptr;
}
