#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// "Asynchronously on the main queue, holding the owner weakly": the work runs
// later on the owner's (GUI) thread, and not at all once the owner is gone.
// Safe to call from any thread.
template <typename Fn>
void dispatchMain(QObject* owner, Fn&& work)
{
    QMetaObject::invokeMethod(owner, std::forward<Fn>(work), Qt::QueuedConnection);
}
