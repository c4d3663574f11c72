#pragma once

#include "nowplaying/AudioSourceManager.h"
#include "nowplaying/MediaKeys.h"
#include "nowplaying/NowPlayingService.h"
#include "platform/AppContext.h"
#include "platform/DebugLog.h"
#include "support/FakePlayerHost.h"
#include "support/TestContext.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using App = FakePlayerHost::App;
using Player = NowPlayingService::Player;

// A service over the fake players, with manual time and the debug log read
// back line by line.
struct ServiceFixture : ::testing::Test {
    TestContext test;
    FakePlayerHost host{test};
    std::unique_ptr<NowPlayingService> service;

    static FakePlayerHost::Track track(const QString& title, const QString& artist = QStringLiteral("Band"),
                                       double duration = 200)
    {
        return {title, artist, QStringLiteral("Album"), duration, QString()};
    }

    void setSources(std::int64_t raw) { AudioSourceManager::shared().setEnabledSources(AudioSources{raw}); }

    void start()
    {
        service = std::make_unique<NowPlayingService>();
        TestContext::flushMainQueue();
    }

    // The media keys pressed so far, oldest first.
    QList<MediaKeys::Key> sentKeys()
    {
        QList<MediaKeys::Key> keys;
        for (const KeyEventPoster::MediaKey key : test.keyEvents().pressedMediaKeys())
            keys.append(key == KeyEventPoster::MediaKey::playPause  ? MediaKeys::Key::playPause
                            : key == KeyEventPoster::MediaKey::next ? MediaKeys::Key::next
                                                                    : MediaKeys::Key::previous);
        return keys;
    }

    // The debug-log messages written since the last call, without their stamps
    // and without the capture's and the queue client's lines.
    QStringList newLog()
    {
        test.context().log().drain();
        QFile file(DebugLog::defaultPath());
        QStringList messages;
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (qsizetype i = logLinesSeen_; i < lines.size(); ++i) {
                const qsizetype end = lines[i].indexOf(QStringLiteral("] "));
                const QString message = end >= 0 ? lines[i].mid(end + 2) : lines[i];
                // Other writers share the file.
                if (message.startsWith(QStringLiteral("AudioCap: ")))
                    continue;
                if (message.startsWith(QStringLiteral("SpotifyAPI: "))) {
                    ++queueRequests;
                    continue;
                }
                messages.append(message);
            }
            logLinesSeen_ = lines.size();
        }
        return messages;
    }

    void TearDown() override { service.reset(); }

    // Queue requests seen by newLog() so far (each one logs while no account
    // is connected).
    int queueRequests = 0;

private:
    qsizetype logLinesSeen_ = 0;
};
