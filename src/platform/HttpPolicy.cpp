#include "platform/HttpPolicy.h"

#include "platform/AppContext.h"
#include "platform/BuildInfo.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Q_LOGGING_CATEGORY(httpLog, "orvella.network")

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6);
}

// Errors below the HTTP layer (connection, TLS, proxy, an unsafe redirect):
// no status of the server's can be trusted. Qt also reports plain error
// statuses (400 as a protocol error, 404 as a content error); those are answers.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code > 0 && code < 200;
}

class CallImpl final : public HttpPolicy::Call {
public:
    CallImpl(QObject* context, HttpPolicy::Callback done, std::shared_ptr<Clock> clock, double deadlineSeconds,
             qint64 maxBodyBytes, const std::atomic<bool>* stop)
        : Call(context)
        , done_(std::move(done))
        , clock_(std::move(clock))
        , deadline_(clock_->now() + deadlineSeconds)
        , maxBodyBytes_(maxBodyBytes)
        , stop_(stop)
    {}

    ~CallImpl() override
    {
        // The context went first: stop quietly.
        done_ = nullptr;
        if (reply_ && !finished_) {
            reply_->disconnect(this);
            reply_->abort();
            reply_->deleteLater();
        }
    }

    void start(QNetworkReply* reply)
    {
        reply_ = reply;
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBodyBytes_)
                fail(HttpPolicy::Error::TooLarge);
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > maxBodyBytes_ || total > maxBodyBytes_)
                fail(HttpPolicy::Error::TooLarge);
            else
                check();
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] { check(); });
        connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
        timer_.setInterval(HttpPolicy::kCheckIntervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        timer_.start();
        check();
    }

    // For a request that never went out.
    void refuse()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                failure_ = HttpPolicy::Error::RefusedBase;
                report();
            },
            Qt::QueuedConnection);
    }

    void cancel() override
    {
        done_ = nullptr;
        if (reply_ && !finished_)
            fail(HttpPolicy::Error::Transport);
        else
            deleteLater();
    }

private:
    void check()
    {
        if (finished_)
            return;
        if (stop_ && stop_->load())
            fail(HttpPolicy::Error::Transport);
        else if (clock_->now() >= deadline_)
            fail(HttpPolicy::Error::TimedOut);
    }

    void fail(HttpPolicy::Error error)
    {
        if (finished_ || !reply_)
            return;
        if (failure_ == HttpPolicy::Error::None)
            failure_ = error;
        // Emits finished at once.
        reply_->abort();
    }

    void finish()
    {
        if (finished_)
            return;
        if (failure_ == HttpPolicy::Error::None && reply_) {
            // Data that arrived after the last look still counts against the deadline.
            if (clock_->now() >= deadline_)
                failure_ = HttpPolicy::Error::TimedOut;
            else if (reply_->bytesAvailable() > maxBodyBytes_)
                failure_ = HttpPolicy::Error::TooLarge;
        }
        report();
    }

    void report()
    {
        if (finished_)
            return;
        finished_ = true;
        timer_.stop();
        HttpPolicy::Result result;
        result.error = failure_;
        if (reply_) {
            const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (failure_ == HttpPolicy::Error::None) {
                if (isTransportError(reply_->error()) || !status.isValid()) {
                    result.error = HttpPolicy::Error::Transport;
                    result.errorText = reply_->errorString();
                } else {
                    result.status = status.toInt();
                    result.headers = reply_->rawHeaderPairs();
                    result.body = reply_->readAll();
                }
            }
            reply_->disconnect(this);
            reply_->deleteLater();
        }
        switch (result.error) {
        case HttpPolicy::Error::TimedOut:
            result.errorText = QStringLiteral("The request timed out");
            break;
        case HttpPolicy::Error::TooLarge:
            result.errorText = QStringLiteral("The reply is too large");
            break;
        case HttpPolicy::Error::RefusedBase:
            result.errorText = QStringLiteral("The address is not allowed");
            break;
        case HttpPolicy::Error::Transport:
            if (result.errorText.isEmpty())
                result.errorText = QStringLiteral("The request was stopped");
            break;
        case HttpPolicy::Error::None:
            break;
        }
        HttpPolicy::Callback done = std::move(done_);
        done_ = nullptr;
        deleteLater();
        if (done)
            done(result);
    }

    HttpPolicy::Callback done_;
    std::shared_ptr<Clock> clock_;
    double deadline_;
    qint64 maxBodyBytes_;
    const std::atomic<bool>* stop_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    HttpPolicy::Error failure_ = HttpPolicy::Error::None;
    bool finished_ = false;
};

QPointer<HttpPolicy::Call> start(QNetworkAccessManager& network, const HttpPolicy::Request& request, QObject* context,
                                 HttpPolicy::Callback done, std::shared_ptr<Clock> clock, const std::atomic<bool>* stop)
{
    if (!clock)
        clock = AppContext::current().clockHandle();
    auto* call =
        new CallImpl(context, std::move(done), std::move(clock), request.deadlineSeconds, request.maxBodyBytes, stop);
    if (!HttpPolicy::isAllowed(request.url, request.target)) {
        qCWarning(httpLog).noquote() << "[Orvella] refused a request to a disallowed address:"
                                     << request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                                                    | QUrl::RemoveFragment);
        call->refuse();
        return call;
    }
    QNetworkRequest outgoing(request.url);
    outgoing.setHeader(QNetworkRequest::UserAgentHeader, HttpPolicy::userAgent());
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    QNetworkReply* reply = request.method == "GET" ? network.get(outgoing)
        : request.method == "POST"                 ? network.post(outgoing, request.body)
                                                   : network.sendCustomRequest(outgoing, request.method, request.body);
    call->start(reply);
    return call;
}

} // namespace

QByteArray HttpPolicy::Result::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpPolicy::isWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme();
    return address.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !address.host().isEmpty();
}

bool HttpPolicy::isAllowedBase(const QUrl& address)
{
    if (!isWebAddress(address))
        return false;
    return address.scheme() == QLatin1String("https") || isLoopbackHost(address.host());
}

bool HttpPolicy::isAllowed(const QUrl& address, Target target)
{
    return target == Target::WebAddress ? isWebAddress(address) : isAllowedBase(address);
}

QString HttpPolicy::userAgent()
{
    QString agent = QStringLiteral("Orvella/") + QCoreApplication::applicationVersion();
    if (const QString address = BuildInfo::productAddress(); !address.isEmpty())
        agent += QStringLiteral(" (") + address + QLatin1Char(')');
    return agent;
}

QPointer<HttpPolicy::Call> HttpPolicy::send(QNetworkAccessManager& network, const Request& request, QObject* context,
                                            Callback done, std::shared_ptr<Clock> clock)
{
    return start(network, request, context, std::move(done), std::move(clock), nullptr);
}

HttpPolicy::Result HttpPolicy::sendAndWait(const Request& request, std::shared_ptr<Clock> clock,
                                           const std::atomic<bool>* stop)
{
    Result result;
    {
        QNetworkAccessManager network;
        QEventLoop loop;
        bool reported = false;
        start(
            network, request, &loop,
            [&](const Result& answer) {
                result = answer;
                reported = true;
                loop.quit();
            },
            std::move(clock), stop);
        if (!reported)
            loop.exec();
    }
    // The network objects of this thread go before the next request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
