#include "FuzzTarget.h"

QList<FuzzTarget>& fuzzTargets()
{
    static QList<FuzzTarget> targets;
    return targets;
}

FuzzRegistration::FuzzRegistration(const char* name, FuzzFunction function)
{
    fuzzTargets().append(FuzzTarget{QString::fromLatin1(name), function});
}
