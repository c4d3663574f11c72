#include "FuzzService.h"

#include "FuzzChecks.h"

#include <QRegularExpression>

#include <cmath>

FuzzService::FuzzService() = default;

FuzzService::~FuzzService()
{
    if (service_)
        service_->waitForArtwork();
    service_.reset();
}

void FuzzService::start()
{
    service_ = std::make_unique<NowPlayingService>();
    TestContext::flushMainQueue();
}

void FuzzService::tick() { test().advance(1.0); }

void FuzzService::checkPublished(const QString& context)
{
    const NowPlayingService& s = *service_;
    FUZZ_CHECK(std::isfinite(s.duration()), context + QStringLiteral(": duration %1").arg(s.duration()));
    FUZZ_CHECK(std::isfinite(s.elapsed()), context + QStringLiteral(": elapsed %1").arg(s.elapsed()));
    static const QRegularExpression remaining(QStringLiteral("\\A(-[0-9]+:[0-5][0-9])?\\z"));
    const QString text = s.timeRemainingText();
    FUZZ_CHECK(remaining.match(text).hasMatch(), context + QStringLiteral(": remaining ") + quoted(text));
}
