#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class Clock;
class QNetworkAccessManager;

// The one way the program speaks HTTP: which addresses may be asked, the
// User-Agent, a total deadline from the request's start and a cap on the
// body. A request runs on the thread that sends it, which must run an event
// loop: the GUI thread, or a worker inside sendAndWait().
class HttpPolicy {
public:
    enum class Error {
        None, // an HTTP answer arrived (any status)
        TimedOut, // the deadline passed before the whole answer was in
        TooLarge, // more than the cap arrived or was announced
        Transport, // no HTTP answer: connection, TLS, unsafe redirect, abort
        RefusedBase, // the address is not one this request may go to
    };

    // Which addresses a request may go to.
    enum class Target {
        WebAddress, // any http or https address with a host
        AllowedBase, // https, or http to a loopback host
    };

    struct Request {
        QUrl url;
        QByteArray method = "GET"; // "GET" or "POST"
        QByteArray body; // sent with POST
        QList<QPair<QByteArray, QByteArray>> headers;
        Target target = Target::AllowedBase;
        double deadlineSeconds = 10;
        qint64 maxBodyBytes = 2 * 1024 * 1024;
    };

    struct Result {
        int status = 0; // 0 when no HTTP answer was read
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body; // empty unless error is None
        Error error = Error::Transport;
        QString errorText; // for logs; empty when error is None

        bool isAnswer() const { return error == Error::None; }
        QByteArray header(const QByteArray& name) const;
    };

    using Callback = std::function<void(const Result&)>;

    // A request under way. It deletes itself after reporting.
    class Call : public QObject {
    public:
        using QObject::QObject;
        // Stops the request; the callback is not run.
        virtual void cancel() = 0;
    };

    static bool isWebAddress(const QUrl& address);
    static bool isAllowedBase(const QUrl& address);
    static bool isAllowed(const QUrl& address, Target target);

    // "Orvella/<version>", plus " (<product address>)" when one is set.
    static QString userAgent();

    // Starts the request on the calling thread and reports once, later, on
    // that thread; never when `context` is destroyed first (that aborts the
    // request). The deadline is measured on `clock`; the program's clock
    // when none is given.
    static QPointer<Call> send(QNetworkAccessManager& network, const Request& request, QObject* context, Callback done,
                               std::shared_ptr<Clock> clock = nullptr);

    // Sends the request and waits for its result on the calling thread,
    // which needs no event loop of its own (the artwork worker). Setting
    // `stop` ends the wait soon with a transport error.
    static Result sendAndWait(const Request& request, std::shared_ptr<Clock> clock,
                              const std::atomic<bool>* stop = nullptr);

    // How often a quiet request looks at the clock, in real milliseconds.
    static constexpr int kCheckIntervalMs = 100;
};
