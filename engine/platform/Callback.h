// A named callback record: a bound argument, a name and a function of one argument.
#pragma once

#include <cstdint>
#include <string>

class QCCallback
{
public:
    using Function = int32_t (*)(intptr_t argument);

    QCCallback(Function fn, const char* callbackName, intptr_t bound);

    // -108 for a null record, 0 for a record without a function; argument 0 passes the bound argument.
    static int32_t Invoke(const QCCallback* record, intptr_t argument);

    intptr_t boundArgument;
    std::string name;
    Function function;
};

// A new record on the heap; a null name gives the empty name.
QCCallback* CreateCallback(QCCallback::Function function, const char* name, intptr_t boundArgument);
// Deletes the record a slot holds and clears the slot.
void FreeCallback(QCCallback*& slot);
